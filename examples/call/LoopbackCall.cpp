/*
 * Builds, runs and takes down an audio call between two media engines in one process: microphone
 * audio from engine A passes through A's session, an in-process transport and B's session to B's
 * remote track. Set makes everything, Start runs the tracks, Stop ends them and reads the figures,
 * and TakePlayed fetches what B's device played. Results go through Check into m_steps, and Set
 * and Start return at the first failure. Four flags record which tracks are in a session or
 * started, so that Release, which the destructor also runs, can undo a call that got only part of
 * the way.
 */
#include "LoopbackCall.h"

#include "CallNames.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "zeq/IZeqMediaCodecEnumerator.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqSessionOption.h"

namespace zeqcall {

namespace {

constexpr uint32_t kMicrophoneLabel = 10;
constexpr uint32_t kRemoteLabel = 20;
// The payload-type map both ends of the call agree on.
constexpr uint8_t kOpusPayloadType = 111;
// PCMU and PCMA have fixed RTP payload types, 0 and 8. Opus has none, so both sessions must be
// given the same number from the dynamic range (96 to 127); its RTP clock is 48000 Hz whatever the
// audio's own rate.
const zeq::ZeqCodecPayloadTypeMap kPayloadTypes[] = {
    {zeq::ZeqCodecType_PCMU, 0, 8000},
    {zeq::ZeqCodecType_PCMA, 8, 8000},
    {zeq::ZeqCodecType_OPUS, kOpusPayloadType, 48000},
};

} // namespace

LoopbackCall::~LoopbackCall() { (void)Release(); }

// Keeps the first codec of the wanted type in m_pCodec, which holds that reference until
// ReleaseObjects; nulling `candidate` keeps the loop from releasing it. Candidates passed over are
// released at once. An empty list ends in ZEQ_E_FAIL.
bool LoopbackCall::FindCodec(zeq::ZeqCodecType codec)
{
    zeq::IZeqMediaCodecEnumerator* list = nullptr;
    if (!Check(m_pEngineA->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Audio, &list),
               "making engine A's audio codec list"))
        return false;
    int count = 0;
    bool ok = Check(list->GetNumber(count), "counting the audio codecs");
    for (int i = 0; ok && i < count && !m_pCodec; ++i) {
        zeq::IZeqMediaCodec* candidate = nullptr;
        ok = Check(list->GetCodec(i, &candidate), "reading the audio codec list");
        zeq::ZeqCodecType type{};
        if (ok && Check(candidate->GetCodecType(type), "reading a codec's type") && type == codec) {
            m_pCodec = candidate;
            candidate = nullptr;
        }
        if (candidate)
            candidate->Release();
    }
    list->Release();
    // Reached with `ok` still true only when the list gave no match; a failed read was already
    // recorded by Check.
    if (ok && !m_pCodec)
        return Check(ZEQ_E_FAIL, "finding the codec in engine A's audio codec list");
    return ok;
}

bool LoopbackCall::MapPayloadTypes(zeq::IZeqMediaSession& session, const char* what)
{
    for (zeq::ZeqCodecPayloadTypeMap map : kPayloadTypes)
        if (!Check(session.SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), what))
            return false;
    return true;
}

// On failure, what was already made stays in the members for Release to take down. The transport
// keeps a reference to `capture`, so the file must stay alive until Release or the destructor has
// run.
bool LoopbackCall::Set(zeq::ZeqCodecType codec, PcapFile& capture, const ImpairmentFigures& network)
{
    if (!Check(ZeqCreateMediaEngineEx(&m_pEngineA, false, kCallIdA, false), "creating media engine A") ||
        !Check(ZeqCreateMediaEngineEx(&m_pEngineB, false, kCallIdB, false), "creating media engine B"))
        return false;
    if (!FindCodec(codec))
        return false;
    if (!Check(m_pEngineA->CreateLocalAudioTrack(&m_pMicrophone), "creating engine A's microphone track") ||
        !Check(m_pMicrophone->SetCodec(m_pCodec), "giving the microphone track its codec") ||
        !Check(m_pMicrophone->SetTrackLabel(kMicrophoneLabel), "labelling the microphone track") ||
        !Check(m_pEngineB->CreateRemoteAudioTrack(&m_pRemote), "creating engine B's remote audio track") ||
        !Check(m_pRemote->SetTrackLabel(kRemoteLabel), "labelling the remote audio track"))
        return false;
    if (!Check(m_pEngineA->CreateMediaSession(zeq::ZeqSessionType_Audio, &m_pSessionA),
               "creating engine A's audio session") ||
        !Check(m_pEngineB->CreateMediaSession(zeq::ZeqSessionType_Audio, &m_pSessionB),
               "creating engine B's audio session") ||
        !MapPayloadTypes(*m_pSessionA, "telling engine A's session the payload types") ||
        !MapPayloadTypes(*m_pSessionB, "telling engine B's session the payload types") ||
        !Check(m_pSessionA->SetLocalCName(kCNameA), "naming engine A's audio session") ||
        !Check(m_pSessionB->SetLocalCName(kCNameB), "naming engine B's audio session"))
        return false;
    if (!Check(m_pSessionB->AddTrack(m_pRemote), "adding the remote audio track to engine B's session"))
        return false;
    // Set straight after AddTrack, so that Release removes the track even if a transport step
    // below fails.
    m_bRemoteInSession = true;
    // Made only now because it holds references to B's session and remote track. It is connected
    // before the microphone track is added, so A's session already has its way out by then.
    m_pTransport = std::make_unique<LoopbackTransport>(capture, *m_pSessionB, *m_pRemote, kRtpPort, network);
    if (!Check(m_pTransport->Connect(*m_pSessionA), "giving the audio sessions the transport both ways") ||
        !Check(m_pSessionA->AddTrack(m_pMicrophone), "adding the microphone track to engine A's session"))
        return false;
    m_bMicrophoneInSession = true;
    return true;
}

bool LoopbackCall::Protect(const CallSrtp& srtp)
{
    return Check(srtp.Protect(*m_pSessionA, *m_pSessionB), "giving the audio sessions the call's SRTP key");
}

bool LoopbackCall::Start()
{
    // B's track is running before the microphone can send its first packet. If the microphone then
    // fails to start, m_bRemoteStarted has Release stop this track.
    if (!Check(m_pRemote->Start(true), "starting the remote audio track with its playback device"))
        return false;
    m_bRemoteStarted = true;
    if (!Check(m_pMicrophone->Start(true), "starting the microphone track with its capture device"))
        return false;
    m_bMicrophoneStarted = true;
    return true;
}

bool LoopbackCall::ReadFigures(CallFigures& figures)
{
    const char* failed = "";
    return Check(figures.Read(*m_pSessionA, *m_pSessionB, *m_pRemote, &failed), failed);
}

bool LoopbackCall::Stop(CallFigures& figures)
{
    // Cleared before the attempt, so that Release does not stop the track a second time even if
    // this stop fails.
    m_bMicrophoneStarted = false;
    if (!Check(m_pMicrophone->Stop(), "stopping the microphone track"))
        return false;
    // Packets still on their way would change the figures after they are
    // read.
    m_pTransport->Stop();
    if (!ReadFigures(figures))
        return false;
    m_bRemoteStarted = false;
    return Check(m_pRemote->Stop(), "stopping the remote audio track");
}

bool LoopbackCall::TakePlayed(tavaudioengine::WavAudio& played)
{
    // The engine of B's call, reached as the audio engine's own programs do.
    std::shared_ptr<ITavAudioEngine> engine;
    // Found by the call id that engine B was created with. The lock yields null if the audio
    // engine is gone; otherwise the shared pointer keeps it alive while the audio is taken.
    if (auto wrapper = CTavAudioEngineWrapperManager::CreateInstance(kCallIdB))
        engine = wrapper->GetAudioEngine().lock();
    if (!engine)
        return Check(ZEQ_E_FAIL, "finding engine B's audio engine");
    return Check(tavaudioengine::TakePlayedAudio(*engine, played) == 0 ? ZEQ_S_OK : ZEQ_E_FAIL,
                 "taking what engine B's playback device played");
}

bool LoopbackCall::Release()
{
    // Nothing reaches a session from the network while it is taken apart.
    if (m_pTransport)
        m_pTransport->Stop();
    // The flags tell which of these steps have something to undo, so a Set or Start that failed
    // half-way can be released too. Tracks stop before they leave their sessions.
    m_steps.UndoOnce(
        m_bMicrophoneStarted, [&] { return m_pMicrophone->Stop(); }, "stopping the microphone track");
    m_steps.UndoOnce(
        m_bRemoteStarted, [&] { return m_pRemote->Stop(); }, "stopping the remote audio track");
    m_steps.UndoOnce(
        m_bMicrophoneInSession, [&] { return m_pSessionA->RemoveTrack(m_pMicrophone); },
        "taking the microphone track out of its session");
    m_steps.UndoOnce(
        m_bRemoteInSession, [&] { return m_pSessionB->RemoveTrack(m_pRemote); },
        "taking the remote audio track out of its session");
    // Each track lets go of its engine's resources while the engine is there.
    if (m_pMicrophone)
        (void)Check(m_pMicrophone->UnInit(), "uninitialising the microphone track");
    if (m_pRemote)
        (void)Check(m_pRemote->UnInit(), "uninitialising the remote audio track");
    ReleaseObjects();
    return Result() == ZEQ_S_OK;
}

void LoopbackCall::ReleaseObjects()
{
    // Everything goes before the engines, the sessions before the transport
    // they were given.
    ReleaseAndClear(m_pSessionA);
    ReleaseAndClear(m_pSessionB);
    m_pTransport.reset();
    ReleaseAndClear(m_pMicrophone);
    ReleaseAndClear(m_pRemote);
    ReleaseAndClear(m_pCodec);
    ReleaseAndClear(m_pEngineB);
    ReleaseAndClear(m_pEngineA);
}

} // namespace zeqcall
