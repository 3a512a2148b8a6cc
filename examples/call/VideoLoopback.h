#pragma once
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "CallSrtp.h"
#include "CallSteps.h"
#include "LoopbackTransport.h"
#include "PcapFile.h"
#include "VideoStreams.h"
#include "Y4mWriter.h"
#include "common/KeyFrameAnswerer.h"
#include "common/PictureLossRelay.h"
#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrack.h"
#include "zeq/IZeqRemoteVideoTrackObserver.h"

namespace zeqcall {

// What engine B's remote video track renders: every picture is counted and
// written into the Y4M file (when there is one). Called on the video
// engine's threads.
class Y4mRenderer : public zeq::IZeqExternalRenderer {
public:
    // Before the renderer is attached to a track.
    void SetWriter(Y4mWriter* writer) { m_pWriter = writer; }

    ZEQRESULT IsPushModeSupport(bool& supported) override;
    ZEQRESULT RenderMediaData(zeq::IZeqMediaPackage* package) override;
    ZEQRESULT RenderMediaData(int64_t, zeq::ZeqMediaFormatType, void*, uint8_t*, uint32_t) override;
    ZEQRESULT IsPullModeSupport(bool& supported) override;
    ZEQRESULT RegisterRequestAnswerer(zeq::IZeqExternalRenderAnswerer*) override;
    ZEQRESULT UnregisterRequestAnswerer() override;
    // I420 pictures.
    int32_t GetRequestedVideoRawType() override { return 1; }

    uint32_t Pictures() const { return m_uPictures.load(); }
    // The longest time between two pictures' arrivals, 0 before the second.
    uint32_t LongestGapMs() const;

private:
    void NoteArrival();

    Y4mWriter* m_pWriter = nullptr;
    std::atomic<uint32_t> m_uPictures{0};
    mutable std::mutex m_arrivalMutex;
    bool m_bArrived = false; // under m_arrivalMutex, as the two below
    std::chrono::steady_clock::time_point m_lastArrival;
    std::chrono::steady_clock::duration m_longestGap{};
};

// Counts the remote video track's key-frame-lost reports.
class PictureLossCounter : public zeq::IZeqRemoteVideoTrackObserver {
public:
    ZEQRESULT OnKeyFrameLost(uint32_t, uint32_t, uint64_t, bool, bool&) override;
    ZEQRESULT OnRenderBlocked(uint32_t, bool, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnDecodeSizeChanged(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnRenderSizeChanged(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnVideoListenChannelError(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnRenderIndication(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnKeyFrameLostTimeout(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnVideoOverlapShareFramePos(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t&) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnDetectFlickering(bool, zeq::ZeqSessionType, uint64_t, uint32_t) override { return ZEQ_S_OK; }

    uint32_t Losses() const { return m_uLosses.load(); }

private:
    std::atomic<uint32_t> m_uLosses{0};
};

// Engine A's camera to engine B's remote video track, beside the audio call
// and over the same kind of recording transport, on a port pair of its own:
// A's camera track in A's video session sends two layers, 320x180 at 15
// frames/s and 640x360 at 30, as two RTP streams; the transport hands one
// of them (the listened layer) to B's remote video track in B's video
// session, which renders into the Y4M renderer. Every call that fails names itself in Failed() and
// Result(); the destructor releases whatever is still held.
class VideoLoopback {
public:
    static constexpr uint16_t kVideoRtpPort = 5006;
    static constexpr size_t kLowLayer = 0;
    static constexpr size_t kHighLayer = 1;

    // The frame rate A's camera is asked for in `layer`.
    static float LayerFrameRate(size_t layer);

    // `listened`: the layer B's track gets, kLowLayer or kHighLayer.
    explicit VideoLoopback(size_t listened = kLowLayer);
    ~VideoLoopback();
    VideoLoopback(const VideoLoopback&) = delete;
    VideoLoopback& operator=(const VideoLoopback&) = delete;

    // The sessions, tracks and transport on the two engines (they stay the
    // caller's).
    [[nodiscard]] bool Set(zeq::IZeqMediaEngine& engineA, zeq::IZeqMediaEngine& engineB, PcapFile& capture,
                           Y4mWriter* writer, const ImpairmentFigures& network = {});
    // B's remote track, then A's camera.
    // SRTP both ways between engine A's session and engine B's, a key per
    // direction (after Set).
    [[nodiscard]] bool Protect(const CallSrtp& srtp);
    [[nodiscard]] bool Start();
    // A's camera, then B's remote track.
    [[nodiscard]] bool Stop();
    // Takes the tracks out of their sessions and releases every object.
    [[nodiscard]] bool Release();

    // Pictures of the listened layer that left engine A: its RTP packets
    // with the marker bit.
    uint32_t FramesSent() const;
    // Every stream engine A sent, in the order they appeared (the layers,
    // smallest first).
    std::vector<VideoStreams::Stream> Streams() const { return m_streams.Streams(); }
    size_t Listened() const { return m_streams.Listened(); }
    uint32_t FramesReceived() const { return m_renderer.Pictures(); }
    uint32_t PictureLoss() const { return m_losses.Losses(); }
    // Picture-loss requests engine B's session sent, and the indications
    // engine A's session got and answered with a key frame.
    uint32_t KeyFrameRequests() const { return m_relay.Sent(); }
    uint32_t KeyFrameIndications() const { return m_answerer.Indications(); }
    uint32_t KeyFramesAnswered() const { return m_answerer.Answered(); }
    // NACKs engine B's video session sent and engine A's received, and the
    // retransmissions A sent.
    uint32_t NacksSent() const;
    uint32_t NacksReceived() const;
    uint32_t Retransmissions() const { return m_streams.Retransmissions(); }
    // The longest time between two pictures B rendered, after its first.
    uint32_t LongestFreezeMs() const { return m_renderer.LongestGapMs(); }
    // What the network did, each way (after Set).
    const LoopbackTransport* Transport() const { return m_pTransport.get(); }
    const char* Failed() const { return m_steps.Failed(); }
    ZEQRESULT Result() const { return m_steps.Result(); }

private:
    [[nodiscard]] bool Check(ZEQRESULT result, const char* what) { return m_steps.Check(result, what); }
    // Retransmission of the video both ways, in the session of `whose`.
    [[nodiscard]] bool Retransmit(zeq::IZeqMediaSession& session, const char* whose);
    // The two layers and the subscription of both, on A's camera track.
    [[nodiscard]] bool AskForLayers();

    Y4mRenderer m_renderer;
    PictureLossCounter m_losses;
    PictureLossRelay m_relay;
    KeyFrameAnswerer m_answerer;
    zeq::IZeqLocalVideoTrack* m_pCamera = nullptr;
    zeq::IZeqRemoteVideoTrack* m_pRemote = nullptr;
    zeq::IZeqMediaSession* m_pSessionA = nullptr;
    zeq::IZeqMediaSession* m_pSessionB = nullptr;
    std::unique_ptr<LoopbackTransport> m_pTransport;
    VideoStreams m_streams;
    bool m_bCameraInSession = false;
    bool m_bRemoteInSession = false;
    bool m_bRendererAdded = false;
    bool m_bObserverAdded = false;
    bool m_bRelayAdded = false;
    bool m_bAnswererAdded = false;
    bool m_bCameraStarted = false;
    bool m_bRemoteStarted = false;
    CallSteps m_steps;
};

} // namespace zeqcall
