#pragma once
#include <cstdint>
#include <memory>

#include "FeedbackTransport.h"
#include "ShareRtpCounter.h"
#include "ShareTarget.h"
#include "ShareViewRenderer.h"
#include "call/CallNames.h"
#include "call/CallSteps.h"
#include "call/LoopbackTransport.h"
#include "call/PcapFile.h"
#include "call/VideoLoopback.h"
#include "call/Y4mWriter.h"
#include "common/KeyFrameAnswerer.h"
#include "common/PictureLossRelay.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"

namespace zeqshare {

// Engine A shares a display, a window or a portion over a screen-share
// session; a recording transport writes every RTP packet into the capture
// file and hands it to engine B's screen-share session, whose remote
// screen-share track decodes it into the view renderer. B's RTCP goes back
// to A through the feedback transport, and both sessions have retransmission
// on: B asks for the packets it misses and A re-sends them. Both ways cross the impairing
// network when figures are given. When B's track loses a key frame it asks
// A for one through B's session (the relay), and A's share track answers
// (the answerer), as a camera call does. Every call that fails names itself
// in Failed() and Result(); the destructor releases whatever is still held.
class ShareLoopback {
public:
    // The share's encode configuration: the display's size at up to this
    // rate, which a share of video gets and one of text is held below.
    static constexpr uint32_t kShareWidth = 1920;
    static constexpr uint32_t kShareHeight = 1080;
    static constexpr float kShareMostFps = 15.0f;

    ShareLoopback() = default;
    ~ShareLoopback();
    ShareLoopback(const ShareLoopback&) = delete;
    ShareLoopback& operator=(const ShareLoopback&) = delete;

    // The sessions, tracks and transports on the two engines (they stay the
    // caller's).
    [[nodiscard]] bool Set(zeq::IZeqMediaEngine& engineA, zeq::IZeqMediaEngine& engineB, zeqcall::PcapFile& capture,
                           zeqcall::Y4mWriter* writer, const zeqcall::ImpairmentFigures& network = {});
    // B's remote track, then A's share of the target.
    [[nodiscard]] bool Start(const ShareTarget& target);
    // A's share, then (once B rendered every picture A sent, or a few
    // seconds passed) B's remote track.
    [[nodiscard]] bool Stop();
    // Takes the tracks out of their sessions and releases every object.
    [[nodiscard]] bool Release();

    zeq::IZeqLocalScreenShareTrack* Sharer() const { return m_pShare; }
    const ShareRtpCounter& Sent() const { return m_sent; }
    ShareViewRenderer::Figures Received() { return m_renderer.Read(); }
    // What the network carried, as it was when it stopped (after Stop or
    // Release): the picture-loss indications that left B's session, and
    // what the network did to the share (A to B) and to the feedback (B to
    // A).
    struct NetworkFigures {
        uint32_t keyFrameRequests = 0;
        zeqcall::ImpairmentCounts toB, toA;
    };
    const NetworkFigures& Network() const { return m_network; }
    // The indications A's session got, and those A's share answered with a
    // key frame.
    uint32_t KeyFrameIndications() const { return m_answerer.Indications(); }
    uint32_t KeyFramesAnswered() const { return m_answerer.Answered(); }
    uint32_t KeyFramesLost() const { return m_losses.Losses(); }
    const char* Failed() const { return m_steps.Failed(); }
    ZEQRESULT Result() const { return m_steps.Result(); }

private:
    [[nodiscard]] bool Check(ZEQRESULT result, const char* what) { return m_steps.Check(result, what); }
    [[nodiscard]] bool SetViewer(zeq::IZeqMediaEngine& engineB);
    // A answers B's picture-loss indications with a key frame of the share.
    [[nodiscard]] bool SetAnswerer();
    // Nothing reaches either session from the network after this; notes
    // what it carried.
    void StopNetwork();
    // The pictures still on their way to B are decoded before B stops: a
    // bounded wait, since a picture may never come.
    void WaitForViewer();

    ShareViewRenderer m_renderer;
    zeqcall::PictureLossCounter m_losses;
    zeqcall::PictureLossRelay m_relay;
    zeqcall::KeyFrameAnswerer m_answerer{{}};
    ShareRtpCounter m_sent{zeqcall::kRetransmissionPayloadType};
    zeq::IZeqLocalScreenShareTrack* m_pShare = nullptr;
    zeq::IZeqRemoteVideoTrack* m_pRemote = nullptr;
    zeq::IZeqMediaSession* m_pSessionA = nullptr;
    zeq::IZeqMediaSession* m_pSessionB = nullptr;
    std::unique_ptr<zeqcall::LoopbackTransport> m_pTransport;
    std::unique_ptr<FeedbackTransport> m_pFeedback;
    NetworkFigures m_network;
    bool m_bShareInSession = false;
    bool m_bRemoteInSession = false;
    bool m_bRendererAdded = false;
    bool m_bObserverAdded = false;
    bool m_bRelayAdded = false;
    bool m_bAnswererAdded = false;
    bool m_bShareStarted = false;
    bool m_bRemoteStarted = false;
    zeqcall::CallSteps m_steps;
};

} // namespace zeqshare
