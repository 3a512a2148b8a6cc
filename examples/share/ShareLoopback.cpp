/*
 * Builds a screen share between two engines, runs it and takes it down. Set makes engine B's side
 * first, because A's transport needs B's session and remote track, and makes the feedback
 * transport last, because that needs A's session and share. The m_b flags record which steps
 * succeeded, so Release can clean up after a Set or Start that failed half-way as well as after a
 * full run. Stop comes before Release when the last pictures are to be rendered and counted.
 */
#include "ShareLoopback.h"

#include <chrono>
#include <thread>

#include "call/CallNames.h"
#include "common/Retransmission.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqshare {

ShareLoopback::~ShareLoopback() { (void)Release(); }

bool ShareLoopback::SetViewer(zeq::IZeqMediaEngine& engineB)
{
    // The chain ends at the first failing call, so m_pSessionB and m_pRemote are dereferenced only
    // after the calls that create them have succeeded.
    if (!Check(engineB.CreateMediaSession(zeq::ZeqSessionType_ScreenShare, &m_pSessionB),
               "creating engine B's screen-share session") ||
        !Check(zeqcall::TurnOnRetransmission(*m_pSessionB, zeqcall::kRetransmissionPayloadType),
               "turning on retransmission in engine B's screen-share session") ||
        !Check(engineB.CreateRemoteScreenShareTrack(&m_pRemote), "creating engine B's remote screen-share track") ||
        !Check(m_pSessionB->AddTrack(m_pRemote), "adding the remote screen-share track to engine B's session"))
        return false;
    m_bRemoteInSession = true;
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    if (!Check(
            m_pRemote->AddExternalRenderer(&m_renderer, &format), "giving the remote screen-share track its renderer"))
        return false;
    m_bRendererAdded = true;
    // Two observers sit on this track: m_losses keeps the count that the figures and the renderer
    // read, while m_relay, added below, is the one that asks for a key frame.
    if (!Check(m_pRemote->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_losses)),
               "observing the remote screen-share track"))
        return false;
    m_bObserverAdded = true;
    // B asks A for a key frame when its track loses one.
    m_relay.SetSession(m_pSessionB);
    if (!Check(m_pRemote->AddObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_relay)),
               "relaying the remote screen-share track's picture losses"))
        return false;
    m_bRelayAdded = true;
    return true;
}

bool ShareLoopback::SetAnswerer()
{
    if (!Check(m_answerer.Answer(*m_pSessionA, *m_pShare), "answering picture-loss indications on engine A's session"))
        return false;
    m_bAnswererAdded = true;
    return true;
}

void ShareLoopback::StopNetwork()
{
    // The figures are read once the transport has stopped, and copied to m_network because Release
    // destroys the transports. Either pointer may still be null when Set failed early.
    if (m_pTransport) {
        m_pTransport->Stop();
        m_network.toB = m_pTransport->CountsToB();
    }
    if (m_pFeedback) {
        m_pFeedback->Stop();
        m_network.keyFrameRequests = m_pFeedback->KeyFrameRequests();
        m_network.toA = m_pFeedback->Counts();
    }
}

bool ShareLoopback::Set(zeq::IZeqMediaEngine& engineA, zeq::IZeqMediaEngine& engineB, zeqcall::PcapFile& capture,
                        zeqcall::Y4mWriter* writer, const zeqcall::ImpairmentFigures& network)
{
    // The renderer gets its writer and loss counter before SetViewer attaches it to the track, so
    // no picture is rendered without them.
    m_renderer.SetWriter(writer);
    m_renderer.SetLosses(&m_losses);
    if (!Check(engineA.CreateMediaSession(zeq::ZeqSessionType_ScreenShare, &m_pSessionA),
               "creating engine A's screen-share session") ||
        !Check(zeqcall::TurnOnRetransmission(*m_pSessionA, zeqcall::kRetransmissionPayloadType),
               "turning on retransmission in engine A's screen-share session") ||
        !SetViewer(engineB))
        return false;
    m_pTransport =
        std::make_unique<zeqcall::LoopbackTransport>(capture, *m_pSessionB, *m_pRemote, zeqcall::kRtpPort, network);
    // Installed before A's session is given the transport, so counting starts with the first
    // packet. The filter answers true each time, as it is there to count and not to select.
    m_pTransport->SetRtpFilter([this](const uint8_t* packet, uint32_t length) {
        m_sent.Count(packet, length);
        return true;
    });
    if (!Check(m_pSessionA->SetTransport(m_pTransport.get()), "giving engine A's session the transport") ||
        !Check(engineA.CreateLocalScreenShareTrack(&m_pShare), "creating engine A's share track") ||
        !Check(m_pSessionA->AddTrack(m_pShare), "adding the share track to engine A's session"))
        return false;
    m_bShareInSession = true;
    zeq::_tagVideoEncodeConfiguration most{kShareWidth, kShareHeight, 1, kShareMostFps};
    if (!Check(m_pShare->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &most, sizeof most),
               "configuring the share's size and highest rate") ||
        !SetAnswerer())
        return false;
    // Both directions get the same network figures; FeedbackTransport changes the seed for its own
    // way.
    m_pFeedback = std::make_unique<FeedbackTransport>(capture, *m_pSessionA, *m_pShare, network);
    return Check(m_pSessionB->SetTransport(m_pFeedback.get()), "giving engine B's session the feedback transport");
}

bool ShareLoopback::Start(const ShareTarget& target)
{
    // The viewer runs before the sharer sends anything, so the key frame that opens the stream
    // finds a started track.
    if (!Check(m_pRemote->Start(false), "starting the remote screen-share track"))
        return false;
    m_bRemoteStarted = true;
    if (!Check(target.Select(*m_pShare), "selecting what the share captures") ||
        !Check(m_pShare->Start(false), "starting the share track"))
        return false;
    m_bShareStarted = true;
    return true;
}

bool ShareLoopback::Stop()
{
    // Cleared before the call, so that Release does not stop the track again even if this attempt
    // fails. After such a failure the viewer and the network are still running, and Release ends
    // both.
    m_bShareStarted = false;
    if (!Check(m_pShare->Stop(), "stopping the share track"))
        return false;
    // The network has to keep delivering while the viewer catches up, so it is stopped only after
    // the wait, and before the viewer's renderer and track go.
    WaitForViewer();
    StopNetwork();
    // The renderer leaves while the track still renders, which is when the
    // track can take it off.
    m_bRendererAdded = false;
    if (!Check(m_pRemote->RemoveExternalRenderer(&m_renderer), "taking the renderer off the remote screen-share track"))
        return false;
    m_bRemoteStarted = false;
    return Check(m_pRemote->Stop(), "stopping the remote screen-share track");
}

void ShareLoopback::WaitForViewer()
{
    constexpr auto kPoll = std::chrono::milliseconds(10);
    constexpr auto kMostWait = std::chrono::seconds(3);
    const auto until = std::chrono::steady_clock::now() + kMostWait;
    // Compares pictures rendered with pictures sent. With 120 sent and 118 rendered it looks again
    // every 10 ms until 120 is reached; if one of them never arrives, the full 3 seconds pass and
    // the stop goes on without it.
    while (m_renderer.Read().pictures < m_sent.Frames() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(kPoll);
}

bool ShareLoopback::Release()
{
    // Packets are cut off first, so none enters a session while its tracks and observers are being
    // removed.
    StopNetwork();
    // The lambdas dereference pointers that are null after an early failure. A raised flag means
    // the object exists, which is why each undo step is tied to one.
    m_steps.UndoOnce(
        m_bShareStarted, [&] { return m_pShare->Stop(); }, "stopping the share track");
    m_steps.UndoOnce(
        m_bRemoteStarted, [&] { return m_pRemote->Stop(); }, "stopping the remote screen-share track");
    m_steps.UndoOnce(
        m_bShareInSession, [&] { return m_pSessionA->RemoveTrack(m_pShare); },
        "taking the share track out of its session");
    m_steps.UndoOnce(
        m_bAnswererAdded, [&] { return m_answerer.StopAnswering(*m_pSessionA); },
        "no longer answering picture-loss indications");
    m_steps.UndoOnce(
        m_bObserverAdded,
        [&] { return m_pRemote->RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_losses)); },
        "no longer observing the remote screen-share track");
    m_steps.UndoOnce(
        m_bRelayAdded,
        [&] { return m_pRemote->RemoveObserver(static_cast<zeq::IZeqRemoteVideoTrackObserver*>(&m_relay)); },
        "no longer relaying the remote screen-share track's picture losses");
    // The relay holds its own reference to B's session. It is dropped once the relay no longer
    // observes, or the session would outlive the release of m_pSessionB below.
    m_relay.SetSession(nullptr);
    // Only after a failure part-way: the renderer is taken off whatever the
    // track answers.
    if (m_bRendererAdded) {
        m_bRendererAdded = false;
        (void)m_pRemote->RemoveExternalRenderer(&m_renderer);
    }
    m_steps.UndoOnce(
        m_bRemoteInSession, [&] { return m_pSessionB->RemoveTrack(m_pRemote); },
        "taking the remote screen-share track out of its session");
    // Each track lets go of its engine's resources while the engine is
    // there. Each session's transport leads into the other session, so both
    // are taken off before either session goes; the viewer's goes first, as
    // its feedback is what reaches into the sharer's.
    if (m_pShare)
        (void)Check(m_pShare->UnInit(), "uninitialising the share track");
    if (m_pRemote)
        (void)Check(m_pRemote->UnInit(), "uninitialising the remote screen-share track");
    for (zeq::IZeqMediaSession* session : {m_pSessionB, m_pSessionA})
        if (session)
            (void)session->SetTransport(nullptr);
    zeqcall::ReleaseAndClear(m_pSessionB);
    zeqcall::ReleaseAndClear(m_pSessionA);
    // The sessions were given bare pointers to the transports, which this object owns, so these
    // are destroyed only after both sessions have let go. The tracks, which the transports were
    // given by reference, are released after them.
    m_pTransport.reset();
    m_pFeedback.reset();
    zeqcall::ReleaseAndClear(m_pShare);
    zeqcall::ReleaseAndClear(m_pRemote);
    // The same m_steps serves Set, Start and Stop, so a failure recorded there makes this false
    // even when the release itself went well.
    return Result() == ZEQ_S_OK;
}

} // namespace zeqshare
