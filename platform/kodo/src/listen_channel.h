#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "corekit/ref_counted.h"
#include "h264_decoder.h"
#include "h264_depacketizer.h"
#include "key_frame_requester.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/IVyrVideoSample.h"
#include "kodo/listen_testing.h"
#include "listen_packet.h"
#include "rtp_reorder_buffer.h"
#include "velo/VELOMediaData.h"

namespace kodo {

// The receiving end of one video stream. As the RTP channel's media-data
// sink it takes every payload between Start and Stop, puts the packets back
// in sequence order (a short reorder window that drops duplicates and
// declares a gap lost once it has waited long enough), reassembles RFC 6184
// access units, hands each to the attached transports, decodes it with
// OpenH264 and delivers the pictures (I420 samples) to its renderers. It
// asks for a key frame (OnKeyFrameLost to the notify sink) when a picture
// is lost or none could be shown soon after the first packet, and again,
// less and less often, until one comes.
//
// Threads: in thread mode 1 packets are copied into a bounded queue and a
// thread of the channel decodes; in mode 0 the delivering thread decodes,
// and the channel's thread only releases what the reorder window held too
// long, asks again for a key frame that does not come, and empties the
// window after Stop, when no packet comes to do it.
// m_decodeMutex serialises reassembly, decoding and delivery, m_deliverMutex
// the delivery against the removal of a renderer; m_mutex guards
// what the application changes and the report, and is never held while a
// renderer or transport runs. Shutdown unbinds the RTP channel (which waits
// for a running delivery) and ends the thread; from then on no renderer,
// transport, notify sink or sync view is called. A delivery keeps the channel alive while it runs, so
// that a deletion from within one completes when it returns.
class CListenChannel : public corekit::CRefCounted<IVyrVideoListenChannel>,
                       public velo::IMediaDataRecvSink,
                       public IVyrRenderNotifySink {
public:
    CListenChannel(const void* engine, int32_t handle, uint32_t label, int32_t threadMode, int32_t rawType,
                   int32_t codec, int32_t appType, IVyrVideoSampleAllocator* allocator);

    int32_t QueryInterface(const VyrInterfaceId& iid, void** ppInterface) override;

    // IVyrVideoProvider: every deliverer appended gets the pictures too.
    int32_t AppendDeliverer(IVyrVideoDeliverer* deliverer) override;
    int32_t RemoveDeliverer(IVyrVideoDeliverer* deliverer) override;
    // IVyrVideoMetricsGetter
    int32_t GetMetrics(int32_t kind, char* buffer, uint32_t size) override;

    int32_t SetNotifySink(IVyrVideoListenChannelNotifySink* sink) override;
    int32_t SetAVSyncListenController(IAVSyncListenController* controller, int32_t reserved) override;
    int32_t SetRTPChannel(velo::IRTPChannel* channel) override;
    int32_t SetParams(int32_t param, uint64_t& value, void* data, uint32_t size) override;
    int32_t GetParams(int32_t param, uint64_t& value, void* data, uint32_t size) override;
    int32_t SetOption(int32_t option, void* value) override;
    int32_t GetOption(int32_t option, void* value) override;
    int32_t Start() override;
    int32_t Stop() override;
    int32_t SetLabel(uint32_t label) override;
    int32_t InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction) override;
    int32_t GetChannelHandle() override { return m_iHandle; }
    int32_t AddRender(void* render) override;
    int32_t RemoveRender(void* render) override;
    int32_t SetRenderMinInterval(void* render, uint32_t intervalMs) override;
    int32_t SetVideoTransport(IVyrVideoTransport* transport, int32_t attach) override;
    int32_t EnableSmoothPlay(bool enable) override;
    int32_t SetListenEnable(bool enable) override;
    // listen_ocr.cpp: no text recognition here, unless a test asked for
    // an answer.
    int32_t RequestOcr(IVyrVideoSample* sample, int32_t flags) override;

    // velo::IMediaDataRecvSink
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo* integrity,
                            velo::VELONetworkStat* network) override;
    int32_t QueryRTXStartingSeq(uint32_t& ssrc, uint16_t& sequence) override;
    int32_t GetCodecFECFlag(uint32_t& ssrc, bool& fec) override;

    // IVyrRenderNotifySink: the size is kept.
    int32_t OnExternalRenderSizeChanged(int32_t x, int32_t y, int32_t width, int32_t height, void* render) override;

    // The engine lets the channel go; see the class comment.
    void Shutdown();
    [[nodiscard]] testing::ListenChannelReport Report();
    // Until the queue is empty and no access unit is being decoded.
    void Drain();
    // The test control of the same name (listen_notify.cpp).
    [[nodiscard]] int32_t RaiseNotification(const testing::ListenNotifyCall& call);
    // Runs `call` on the decode road: on the channel's thread in mode 1, on
    // the caller's in mode 0; VYR_E_FAIL when the channel closes first.
    [[nodiscard]] int32_t OnDecodeRoad(const std::function<int32_t()>& call);
    // Test controls: the timed work now, and the reorder window emptied as
    // if its time had passed.
    void TickNow();
    void EndReorderWindowNow();

private:
    ~CListenChannel() override;

    using PacketFacts = ListenPacketFacts;
    using Packet = ListenPacket;
    struct Renderer {
        void* key;
        IVyrVideoDeliverer* deliverer; // one reference
        uint32_t minIntervalMs;
        bool delivered;
        uint64_t lastMs;
    };
    struct Target {
        IVyrVideoDeliverer* deliverer; // one reference while delivering
        size_t index;
    };

    // m_decodeMutex, held by a thread known to be on this channel's decode
    // road for the guard's life.
    class DecodeRoadLock {
    public:
        explicit DecodeRoadLock(CListenChannel& channel);
        ~DecodeRoadLock();
        DecodeRoadLock(const DecodeRoadLock&) = delete;
        DecodeRoadLock& operator=(const DecodeRoadLock&) = delete;

    private:
        CListenChannel& m_channel;
    };
    // True on a thread inside this channel's decode road (a renderer or
    // sink it calls that shuts the channel down from there).
    [[nodiscard]] bool OnDecodeRoadHere() const;

    void Run();
    // One round of the channel's thread, under m_queueMutex (released while
    // the decode road runs); false once the channel stops.
    [[nodiscard]] bool RunOnce(std::unique_lock<std::mutex>& lock);
    void WaitForWork(std::unique_lock<std::mutex>& lock);
    [[nodiscard]] static Packet PacketOf(const velo::VELOMediaData& data);
    void Enqueue(const velo::VELOMediaData& data);
    // The decode road: a packet that arrived goes through the reorder
    // window; what leaves it in order is depacketised.
    void Process(Packet packet);
    void Depacketize(const Packet& packet);
    // The decode road's timed work: the reorder window's gaps that waited
    // long enough, the deadlines and the key-frame request due; and, after
    // Stop, what the window still holds. `queuedSinceMs`: the arrival of the
    // oldest packet still in the decode queue, which may fill a gap.
    void Tick(uint64_t queuedSinceMs = UINT64_MAX);
    void EndReorderWindow();
    // Mirrors the reorder counts into the report; wakes the channel's thread
    // in mode 0 while packets are held.
    void NoteReorderState();
    void OnAccessUnit(const AccessUnit& unit);
    // False when no transport was attached to take the unit.
    [[nodiscard]] bool SendToTransports(const AccessUnit& unit);
    void DeliverPicture(const DecodedPicture& picture, uint32_t timestamp);
    [[nodiscard]] IVyrVideoSample* MakeSample(const DecodedPicture& picture, uint64_t ms);
    [[nodiscard]] std::vector<Target> TakeTargets(uint64_t ms);
    void MarkDelivered(const std::vector<Target>& targets, uint64_t ms);
    static void ReleaseTargets(std::vector<Target>& targets);

    // ---- play decisions and reports (listen_notify.cpp) ----
    // A picture the sync view said to hold, copied out of the decoder.
    struct HeldPicture {
        std::vector<uint8_t> planes[3];
        int strides[2];
        int width;
        int height;
        uint32_t timestamp;
        uint64_t frameMs;
    };
    struct Task {
        std::function<int32_t()> call;
        bool done;
        int32_t result;
    };
    static PacketFacts FactsOf(const velo::VELOMediaData& data);
    // The notify sink and the sync view as they stand now (null once the
    // channel is shut down), read anew for every call: a call may take them
    // off, or delete the channel and its owner, from inside.
    [[nodiscard]] IVyrVideoListenChannelNotifySink* CurrentSink();
    [[nodiscard]] IAVSyncListenController* CurrentSync();
    // The decode road, under m_decodeMutex.
    void NotePacket(const PacketFacts& facts);
    void NoteKeyFrameState(uint64_t brokenBefore);
    // A request due is made (OnKeyFrameLost with `timestamp`).
    void AskForKeyFrameIfDue(uint32_t timestamp);
    void RaiseKeyFrameLost(uint32_t timestamp, bool fullIntra);
    void CheckDeadlines();
    void ReportSizes(uint32_t width, uint32_t height);
    void OnPicture(const DecodedPicture& picture, uint32_t timestamp);
    [[nodiscard]] bool RetryHeld();
    void Play(const DecodedPicture& picture, uint32_t timestamp, uint64_t frameMs);
    void ReportDepth(size_t depth);
    [[nodiscard]] uint64_t FrameMs(uint32_t timestamp) const;
    // Start, under m_mutex.
    void NoteStartedLocked();
    // Mode 1: runs the queued tasks; under m_queueMutex (released while
    // they run).
    void RunTasks(std::unique_lock<std::mutex>& lock);
    void FailTasks();

    // ---- options, queries and metrics (listen_options.cpp) ----
    // Under m_mutex.
    [[nodiscard]] int32_t LatestDecodedTimestampLocked(uint64_t& value) const;
    void NoteDecodedLocked(const AccessUnit& unit);
    // Under m_queueMutex: access units queued; drops the oldest beyond the
    // bound of option 2 and answers how many went; whether a packet waited
    // the time of option 3.
    [[nodiscard]] size_t UnitsQueuedLocked() const;
    [[nodiscard]] uint64_t BoundUnitsLocked();
    [[nodiscard]] bool OldEnoughLocked(const Packet& packet) const;
    // The decode road: the key frame asked for with option 6.
    void ReportRequestedIdr();

    // ---- statistics (listen_statistics.cpp) ----
    // GetParams(VYR_LISTEN_CHANNEL_STATISTICS); takes m_queueMutex, then
    // m_mutex, never both.
    [[nodiscard]] int32_t GetStatistics(uint64_t& value, void* data, uint32_t size);
    // Every packet that arrives, under m_mutex, after it was counted: the
    // per-second window (a packet that closes a second counts in the next
    // one).
    void NoteArrivalLocked(uint64_t payloadBytes);
    void RestartSecondIfDueLocked(uint64_t bytesBefore);
    void RestartSecondLocked(uint64_t now, uint64_t bytesBefore);
    // Decode queue fill, 100 at its bound (option 2's units, else
    // `packetLimit` packets); under m_queueMutex.
    [[nodiscard]] uint32_t QueueFillX100Locked(size_t packetLimit) const;

    std::atomic<bool> m_bExternalDecoder{false};
    std::atomic<bool> m_bIdrRequested{false};
    std::atomic<uint32_t> m_uUnitLimit{0}; // 0: no bound
    std::atomic<uint64_t> m_uMinBufferMs{0};
    bool m_bHaveDecoded = false; // under m_mutex
    // Statistics, under m_mutex: the counters of the second running (from
    // the window's start) and of the last whole one.
    uint64_t m_uSecondStartMs = 0;
    uint64_t m_uSecondStartBytes = 0;
    uint64_t m_uSecondStartPictures = 0;
    bool m_bHaveLastSecond = false;
    double m_dLastSecondBitRate = 0.0;
    float m_fLastSecondFrameRate = 0.0f;
    uint32_t m_uLatestDecodedTimestamp = 0; // under m_mutex

    IVyrVideoListenChannelNotifySink* m_pSink = nullptr; // under m_mutex
    IAVSyncListenController* m_pSync = nullptr;          // under m_mutex
    // The decode road's own, under m_decodeMutex.
    PacketFacts m_facts{};
    bool m_bHaveFacts = false;
    bool m_bHolding = false;
    HeldPicture m_held{};
    uint64_t m_uLastDeliverMs = 0;
    uint64_t m_uLastFrameMs = 0;
    bool m_bDeliveredOnce = false;
    double m_fJitterMs = 0.0;
    size_t m_uReportedDepth = 0;
    // Also set by Start, under m_mutex.
    bool m_bIndicate = false;
    uint64_t m_uBlockSinceMs = 0; // last picture, or Start
    bool m_bPacketSinceBlockMark = false;
    bool m_bBlocked = false;
    uint64_t m_uKeyFrameDeadlineMs = 0;
    CKeyFrameRequester m_requests;             // under m_mutex
    std::deque<std::shared_ptr<Task>> m_tasks; // under m_queueMutex

    const int32_t m_iHandle;
    const int32_t m_iThreadMode;
    IVyrVideoSampleAllocator* m_pAllocator = nullptr; // one reference

    std::mutex m_mutex;
    testing::ListenChannelReport m_report;
    std::vector<Renderer> m_renderers;
    std::vector<IVyrVideoTransport*> m_transports; // one reference each
    velo::IRTPChannel* m_pRTPChannel = nullptr;    // one reference
    std::atomic<bool> m_bStarted{false};
    // A sender's simulcast reaches the channel as streams of their own SSRC;
    // it decodes one, the first to arrive after Start (in
    // m_report.listenedSsrc), so that pictures of two sizes and two
    // sequence spaces are never mixed. Under m_mutex.
    [[nodiscard]] bool ListensToLocked(uint32_t ssrc);
    bool m_bStreamChosen = false;
    std::atomic<bool> m_bClosed{false};

    std::recursive_mutex m_decodeMutex;
    // Held while pictures or access units go out; a removal takes it, so
    // that a renderer or transport removed gets no call once it returns.
    std::recursive_mutex m_deliverMutex;
    CRtpReorderBuffer m_reorder;
    // What leaves the window in order goes on to the depacketiser.
    const CRtpReorderBuffer::Sink m_handOn{[this](Packet& packet) {
        if (!m_bClosed.load())
            Depacketize(packet);
    }};
    // Set by Start: the next packet begins a new sequence. Set by Stop: the
    // channel's thread empties the window.
    std::atomic<bool> m_bReorderRestart{false};
    std::atomic<bool> m_bReorderEnd{false};
    CH264Depacketizer m_depacketizer;
    CH264Decoder m_decoder;

    // The channel's thread and, in thread mode 1, its queue.
    std::mutex m_queueMutex;
    std::condition_variable m_queueWake;
    std::condition_variable m_queueIdle;
    std::deque<Packet> m_queue;
    bool m_bBusy = false;
    bool m_bStopping = false;
    bool m_bTimedWork = false; // mode 0: the thread looks every few ms
    std::thread m_thread;
    std::thread::id m_threadId;
};

} // namespace kodo
