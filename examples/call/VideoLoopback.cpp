/*
 * Runs a one-way video call between two engines: A's camera track sends two layers, the
 * transport's filter lets one of them through, and B's remote track pushes its pictures into
 * Y4mRenderer. Set builds the chain, Protect may follow it, Start and Stop run it, and Release
 * takes it apart. Steps that need undoing raise a flag once they succeed, so Release, which the
 * destructor also runs, can clean up a call that was built only part-way. Loss reports travel
 * backwards, from B's track through m_relay to m_answerer on A's side.
 */
#include "VideoLoopback.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "CallNames.h"
#include "common/Retransmission.h"

#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqSessionOption.h"
#include "zeq/ZeqVideoEncoderRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqcall {

namespace {

// The camera track's default codec, "H264-SVC", and its payload type.
const zeq::ZeqCodecPayloadTypeMap kVideoPayloadType{zeq::ZeqCodecType_Video1, 98, 90000};
// The camera track's layers are 160x90, 320x180, 640x360 and 1280x720; an
// encode configuration writes the largest layer of the count it names and
// keeps the ones below, so two writes set the second and the third.
constexpr zeq::_tagVideoEncodeConfiguration kLowLayerConfig{320, 180, 2, 15};
constexpr zeq::_tagVideoEncodeConfiguration kHighLayerConfig{640, 360, 3, 30};
// Macroblocks of a frame of each layer: what each subscribed stream takes.
constexpr uint32_t kLowLayerMacroblocks = 20 * 12;
// A macroblock is 16x16 pixels and a partial row counts as a whole one: 360 / 16 = 22.5 gives 23
// rows of 40, 920 in all. The low layer's 180 lines give 11.25, so 12 rows of 20, 240 in all.
constexpr uint32_t kHighLayerMacroblocks = 40 * 23;

} // namespace

// ---- the renderer ----

ZEQRESULT Y4mRenderer::IsPushModeSupport(bool& supported)
{
    // Push is the one mode offered: the track hands over each picture through
    // RenderMediaData(package), and the pull-side methods below answer ZEQ_E_NOTIMPL.
    supported = true;
    return ZEQ_S_OK;
}

ZEQRESULT Y4mRenderer::IsPullModeSupport(bool& supported)
{
    supported = false;
    return ZEQ_S_OK;
}

ZEQRESULT Y4mRenderer::RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) { return ZEQ_E_NOTIMPL; }
ZEQRESULT Y4mRenderer::UnregisterRequestAnswerer() { return ZEQ_E_NOTIMPL; }
ZEQRESULT Y4mRenderer::RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t)
{
    return ZEQ_E_NOTIMPL;
}

// The three planes where the picture's format says they are: by their
// offsets and strides when it is planar, else one after the other.
ZEQRESULT Y4mRenderer::RenderMediaData(zeq::IZeqMediaPackage* package)
{
    // The format must be at least as large as the struct copied out of it below; a shorter one
    // would make the memcpy read past its end.
    uint8_t* format = nullptr;
    uint8_t* data = nullptr;
    uint32_t offset = 0;
    uint32_t formatSize = 0;
    if (!package || package->GetFormatPointer(&format) != ZEQ_S_OK || !format ||
        package->GetFormatSize(formatSize) != ZEQ_S_OK || formatSize < sizeof(zeq::_tagVideoRawFormatWithStride) ||
        package->GetDataPointer(&data) != ZEQ_S_OK || !data || package->GetDataOffset(offset) != ZEQ_S_OK)
        return ZEQ_E_FAIL;
    // Copied rather than cast, since a byte pointer promises no alignment for the struct.
    zeq::_tagVideoRawFormatWithStride f;
    std::memcpy(&f, format, sizeof f);
    // Checked while still signed: a negative size would turn into a huge unsigned one in the casts
    // below.
    if (f.stVideoRawFormat.iWidth <= 0 || f.stVideoRawFormat.iHeight <= 0)
        return ZEQ_E_FAIL;
    const auto width = static_cast<uint32_t>(f.stVideoRawFormat.iWidth);
    const auto height = static_cast<uint32_t>(f.stVideoRawFormat.iHeight);
    const uint8_t* base = data + offset;
    const uint8_t* planes[3];
    uint32_t strides[3];
    if (f.bPlaneFlag && f.uPlaneCount >= 3) {
        for (int p = 0; p < 3; ++p) {
            planes[p] = base + f.iPlaneOffset[p];
            strides[p] = static_cast<uint32_t>(f.iPlaneStride[p]);
        }
    } else {
        // Chroma is halved both ways and rounded up, so odd sizes keep their last column and row.
        // For 320x180 the luma takes 57,600 bytes, U starts there with a stride of 160, and V
        // starts 160 * 90 = 14,400 bytes later, at 72,000.
        const uint32_t chromaWidth = (width + 1) / 2;
        strides[0] = width;
        strides[1] = strides[2] = chromaWidth;
        planes[0] = base;
        planes[1] = base + size_t{width} * height;
        planes[2] = planes[1] + size_t{chromaWidth} * ((height + 1) / 2);
    }
    // Counted and timed before the writer is looked at, so the figures also hold for a call
    // without a Y4M file.
    m_uPictures.fetch_add(1);
    NoteArrival();
    if (m_pWriter)
        m_pWriter->Write(width, height, planes, strides);
    return ZEQ_S_OK;
}

// Keeps the largest distance between consecutive arrivals. The first picture has no predecessor
// and just sets the starting point; arrivals at 0, 30 and 130 ms leave a longest gap of 100 ms. A
// freeze that no later picture ends is not measured.
void Y4mRenderer::NoteArrival()
{
    const auto now = std::chrono::steady_clock::now();
    std::lock_guard<std::mutex> lock(m_arrivalMutex);
    if (m_bArrived)
        m_longestGap = std::max(m_longestGap, now - m_lastArrival);
    m_bArrived = true;
    m_lastArrival = now;
}

uint32_t Y4mRenderer::LongestGapMs() const
{
    std::lock_guard<std::mutex> lock(m_arrivalMutex);
    // The cast drops the fraction: 66.7 ms is reported as 66.
    return static_cast<uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(m_longestGap).count());
}

ZEQRESULT PictureLossCounter::OnKeyFrameLost(uint32_t, uint32_t, uint64_t, bool, bool&)
{
    m_uLosses.fetch_add(1);
    return ZEQ_S_OK;
}

// ---- the video call ----

float VideoLoopback::LayerFrameRate(size_t layer)
{
    // Any index other than kHighLayer gets the low layer's rate.
    return (layer == kHighLayer ? kHighLayerConfig : kLowLayerConfig).iMaxFrameRate;
}

// The answerer's sizes stand in layer order, low then high, matching kLowLayer and kHighLayer.
// m_streams gets the same payload type that Retransmit turns on in both sessions; if the two
// differed, retransmitted packets would be counted as a stream of their own.
VideoLoopback::VideoLoopback(size_t listened)
    : m_answerer({{kLowLayerConfig.iMaxWidth, kLowLayerConfig.iMaxHeight},
                  {kHighLayerConfig.iMaxWidth, kHighLayerConfig.iMaxHeight}}),
      m_streams(listened, kRetransmissionPayloadType)
{}

VideoLoopback::~VideoLoopback() { (void)Release(); }

// Stops at the first failure and leaves what exists so far in place for Release. B's receiving
// side is built before A's camera is connected.
bool VideoLoopback::Set(zeq::IZeqMediaEngine& engineA, zeq::IZeqMediaEngine& engineB, PcapFile& capture,
                        Y4mWriter* writer, const ImpairmentFigures& network)
{
    m_renderer.SetWriter(writer);
    zeq::ZeqCodecPayloadTypeMap mapA = kVideoPayloadType;
    zeq::ZeqCodecPayloadTypeMap mapB = kVideoPayloadType;
    // The chain short-circuits, so a session is not dereferenced unless its creation succeeded.
    if (!Check(
            engineA.CreateMediaSession(zeq::ZeqSessionType_Video, &m_pSessionA), "creating engine A's video session") ||
        !Check(
            engineB.CreateMediaSession(zeq::ZeqSessionType_Video, &m_pSessionB), "creating engine B's video session") ||
        !Check(m_pSessionA->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &mapA, sizeof mapA),
               "telling engine A's video session the payload type") ||
        !Check(m_pSessionB->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &mapB, sizeof mapB),
               "telling engine B's video session the payload type") ||
        !Check(m_pSessionA->SetLocalCName(kCNameA), "naming engine A's video session") ||
        !Check(m_pSessionB->SetLocalCName(kCNameB), "naming engine B's video session") ||
        !Retransmit(*m_pSessionA, "engine A's") || !Retransmit(*m_pSessionB, "engine B's"))
        return false;
    if (!Check(engineB.CreateRemoteVideoTrack(&m_pRemote), "creating engine B's remote video track") ||
        !Check(m_pSessionB->AddTrack(m_pRemote), "adding the remote video track to engine B's video session"))
        return false;
    m_bRemoteInSession = true;
    // The same raw type that Y4mRenderer::GetRequestedVideoRawType names, I420; the two have to
    // agree.
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    if (!Check(m_pRemote->AddExternalRenderer(&m_renderer, &format), "giving the remote video track its renderer"))
        return false;
    m_bRendererAdded = true;
    if (!Check(m_pRemote->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_losses)),
               "observing the remote video track"))
        return false;
    m_bObserverAdded = true;
    // B asks A for a key frame when its track loses one.
    m_relay.SetSession(m_pSessionB);
    // The relay already has its session here, so a loss reported as soon as it observes can be
    // passed on.
    if (!Check(m_pRemote->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_relay)),
               "relaying the remote video track's picture losses"))
        return false;
    m_bRelayAdded = true;
    // Takes B's session and remote track by reference, so both must exist by now.
    m_pTransport = std::make_unique<LoopbackTransport>(capture, *m_pSessionB, *m_pRemote, kVideoRtpPort, network);
    // Installed before Connect so that the first packet is already counted and filtered. The
    // lambda holds this, which is why the transport must not outlive m_streams; Release destroys
    // it first.
    m_pTransport->SetRtpFilter(
        [this](const uint8_t* packet, uint32_t length) { return m_streams.Forward(packet, length); });
    if (!Check(engineA.CreateLocalVideoTrack(&m_pCamera), "creating engine A's camera track") ||
        !Check(m_pTransport->Connect(*m_pSessionA), "giving the video sessions the transport both ways") ||
        !Check(m_pSessionA->AddTrack(m_pCamera), "adding the camera track to engine A's video session"))
        return false;
    m_bCameraInSession = true;
    // A answers B's picture-loss indications with a key frame of the layer.
    if (!Check(m_answerer.Answer(*m_pSessionA, *m_pCamera),
               "answering picture-loss indications on engine A's video session"))
        return false;
    m_bAnswererAdded = true;
    return AskForLayers();
}

bool VideoLoopback::AskForLayers()
{
    zeq::_tagVideoEncodeConfiguration low = kLowLayerConfig;
    zeq::_tagVideoEncodeConfiguration high = kHighLayerConfig;
    if (!Check(m_pCamera->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &low, sizeof low),
               "asking the camera track for a 320x180 layer at 15 frames/s") ||
        !Check(m_pCamera->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &high, sizeof high),
               "asking the camera track for a 640x360 layer at 30 frames/s above it"))
        return false;
    // The track writes its answer into this same struct: uEngineFeedback starts at 0 and must read
    // 1 for both streams afterwards. A successful SetOption alone does not show that both layers
    // are served, so a missing 1 is turned into ZEQ_E_FAIL.
    zeq::_tagVideoSubscribeMultiStream subscription{};
    subscription.uNumbStreams = 2;
    subscription.stStreams[0].MaxFS = kLowLayerMacroblocks;
    subscription.stStreams[1].MaxFS = kHighLayerMacroblocks;
    if (!Check(m_pCamera->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &subscription, sizeof subscription),
               "subscribing the camera track's two layers"))
        return false;
    const bool served =
        subscription.stStreams[0].uEngineFeedback == 1 && subscription.stStreams[1].uEngineFeedback == 1;
    return Check(served ? ZEQ_S_OK : ZEQ_E_FAIL, "the camera track serving both layers");
}

uint32_t VideoLoopback::FramesSent() const
{
    // Works on a snapshot taken under the lock of m_streams. Streams are added as their first
    // packet passes, so until the listened one has appeared, say index 1 with one stream known,
    // the answer is 0.
    const std::vector<VideoStreams::Stream> streams = m_streams.Streams();
    return m_streams.Listened() < streams.size() ? streams[m_streams.Listened()].frames : 0;
}

bool VideoLoopback::Retransmit(zeq::IZeqMediaSession& session, const char* whose)
{
    const std::string what = std::string("turning on retransmission in ") + whose + " video session";
    return Check(TurnOnRetransmission(session, kRetransmissionPayloadType), what.c_str());
}

// 205 is the RTCP packet type of transport-layer feedback, which carries NACKs; the flag selects
// sent or received. Without a session the count is 0, so read it before Release.
uint32_t VideoLoopback::NacksSent() const { return m_pSessionB ? m_pSessionB->GetRTCPPacketCnt(205, true) : 0; }
uint32_t VideoLoopback::NacksReceived() const { return m_pSessionA ? m_pSessionA->GetRTCPPacketCnt(205, false) : 0; }

// Dereferences both sessions, so Set must have succeeded.
bool VideoLoopback::Protect(const CallSrtp& srtp)
{
    return Check(srtp.Protect(*m_pSessionA, *m_pSessionB), "giving the video sessions the call's SRTP key");
}

// The receiving track starts first, so it is ready for the camera's first picture. If the camera
// then fails, m_bRemoteStarted stays up and Release stops the track.
bool VideoLoopback::Start()
{
    if (!Check(m_pRemote->Start(false), "starting the remote video track"))
        return false;
    m_bRemoteStarted = true;
    if (!Check(m_pCamera->Start(true), "starting the camera track on the default camera"))
        return false;
    m_bCameraStarted = true;
    return true;
}

// Goes from source to sink: camera, network, renderer, remote track. Each flag is cleared before
// its call, so Release does not repeat a step that was tried here, even one that failed. An early
// return leaves the later steps to Release.
bool VideoLoopback::Stop()
{
    m_bCameraStarted = false;
    if (!Check(m_pCamera->Stop(), "stopping the camera track"))
        return false;
    m_pTransport->Stop();
    // The renderer leaves while the track still renders, which is when the
    // track can take it off.
    m_bRendererAdded = false;
    if (!Check(m_pRemote->RemoveExternalRenderer(&m_renderer), "taking the renderer off the remote video track"))
        return false;
    m_bRemoteStarted = false;
    return Check(m_pRemote->Stop(), "stopping the remote video track");
}

// May run after a partial Set, after Stop, or a second time from the destructor: flags and null
// checks skip what is not there.
bool VideoLoopback::Release()
{
    // Nothing reaches a session from the network while it is taken apart.
    if (m_pTransport)
        m_pTransport->Stop();
    m_steps.UndoOnce(
        m_bCameraStarted, [&] { return m_pCamera->Stop(); }, "stopping the camera track");
    m_steps.UndoOnce(
        m_bRemoteStarted, [&] { return m_pRemote->Stop(); }, "stopping the remote video track");
    m_steps.UndoOnce(
        m_bCameraInSession, [&] { return m_pSessionA->RemoveTrack(m_pCamera); },
        "taking the camera track out of its session");
    m_steps.UndoOnce(
        m_bAnswererAdded, [&] { return m_answerer.StopAnswering(*m_pSessionA); },
        "no longer answering picture-loss indications");
    m_steps.UndoOnce(
        m_bObserverAdded,
        [&] { return m_pRemote->RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_losses)); },
        "no longer observing the remote video track");
    m_steps.UndoOnce(
        m_bRelayAdded,
        [&] { return m_pRemote->RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_relay)); },
        "no longer relaying the remote video track's picture losses");
    // The relay must let go of B's session before that session is released below.
    m_relay.SetSession(nullptr);
    // Only after a failure part-way: the renderer is taken off whatever the
    // track answers.
    if (m_bRendererAdded) {
        m_bRendererAdded = false;
        (void)m_pRemote->RemoveExternalRenderer(&m_renderer);
    }
    m_steps.UndoOnce(
        m_bRemoteInSession, [&] { return m_pSessionB->RemoveTrack(m_pRemote); },
        "taking the remote video track out of its session");
    // Each track lets go of its engine's resources while the engine is
    // there; then the sessions go, before the transport they were given.
    if (m_pCamera)
        (void)Check(m_pCamera->UnInit(), "uninitialising the camera track");
    if (m_pRemote)
        (void)Check(m_pRemote->UnInit(), "uninitialising the remote video track");
    ReleaseAndClear(m_pSessionA);
    ReleaseAndClear(m_pSessionB);
    // Destroyed after the sessions that use it and before the remote track it was built on.
    m_pTransport.reset();
    ReleaseAndClear(m_pCamera);
    ReleaseAndClear(m_pRemote);
    // Reports the result kept in m_steps for the whole call, not for the release steps alone.
    return Result() == ZEQ_S_OK;
}

} // namespace zeqcall
