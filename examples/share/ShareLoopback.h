#pragma once
#include <cstdint>
#include <memory>

#include "FeedbackTransport.h"
#include "ShareRtpCounter.h"
#include "ShareViewRenderer.h"
#include "call/CallSteps.h"
#include "call/LoopbackTransport.h"
#include "call/PcapFile.h"
#include "call/VideoLoopback.h"
#include "call/Y4mWriter.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"

namespace zeqshare {

// Engine A shares the framework's first display over a screen-share
// session; a recording transport writes every RTP packet into the capture
// file and hands it to engine B's screen-share session, whose remote
// screen-share track decodes it into the view renderer. B's RTCP goes back
// to A through the feedback transport. Every call that fails names itself
// in Failed() and Result(); the destructor releases whatever is still held.
class ShareLoopback {
public:
    ShareLoopback() = default;
    ~ShareLoopback();
    ShareLoopback(const ShareLoopback&) = delete;
    ShareLoopback& operator=(const ShareLoopback&) = delete;

    // The sessions, tracks and transports on the two engines (they stay the
    // caller's).
    [[nodiscard]] bool Set(zeq::IZeqMediaEngine& engineA, zeq::IZeqMediaEngine& engineB, zeqcall::PcapFile& capture,
                           zeqcall::Y4mWriter* writer);
    // B's remote track, then A's share of `display`.
    [[nodiscard]] bool Start(unsigned long display);
    // A's share, then (once B rendered every picture A sent, or a few
    // seconds passed) B's remote track.
    [[nodiscard]] bool Stop();
    // Takes the tracks out of their sessions and releases every object.
    [[nodiscard]] bool Release();

    zeq::IZeqLocalScreenShareTrack* Sharer() const { return m_pShare; }
    const ShareRtpCounter& Sent() const { return m_sent; }
    ShareViewRenderer::Figures Received() { return m_renderer.Read(); }
    uint32_t KeyFrameRequests() const { return m_pFeedback ? m_pFeedback->KeyFrameRequests() : 0; }
    uint32_t KeyFramesLost() const { return m_losses.Losses(); }
    const char* Failed() const { return m_steps.Failed(); }
    ZEQRESULT Result() const { return m_steps.Result(); }

private:
    [[nodiscard]] bool Check(ZEQRESULT result, const char* what) { return m_steps.Check(result, what); }
    [[nodiscard]] bool SetViewer(zeq::IZeqMediaEngine& engineB);
    // The pictures still on their way to B are decoded before B stops: a
    // bounded wait, since a picture may never come.
    void WaitForViewer();

    ShareViewRenderer m_renderer;
    zeqcall::PictureLossCounter m_losses;
    ShareRtpCounter m_sent;
    zeq::IZeqLocalScreenShareTrack* m_pShare = nullptr;
    zeq::IZeqRemoteVideoTrack* m_pRemote = nullptr;
    zeq::IZeqMediaSession* m_pSessionA = nullptr;
    zeq::IZeqMediaSession* m_pSessionB = nullptr;
    std::unique_ptr<zeqcall::LoopbackTransport> m_pTransport;
    std::unique_ptr<FeedbackTransport> m_pFeedback;
    bool m_bShareInSession = false;
    bool m_bRemoteInSession = false;
    bool m_bRendererAdded = false;
    bool m_bObserverAdded = false;
    bool m_bShareStarted = false;
    bool m_bRemoteStarted = false;
    zeqcall::CallSteps m_steps;
};

} // namespace zeqshare
