/*
 * Takes RTP packets for one incoming video stream, turns them into access units, decodes them and
 * hands the pictures to renderers and the encoded units to transports. With a thread of its own
 * the channel queues packets and that thread works them off; otherwise the delivering thread does
 * the decoding. The decode lock keeps decoding to one thread at a time. m_queueMutex guards the
 * queue, m_mutex the lists and the report, and m_deliverMutex is held during a delivery so that
 * removals can wait for it. Shutdown closes the channel first, then unbinds it, ends the thread
 * and lets the receivers go.
 */
#include "listen_channel.h"

#include <algorithm>
#include <chrono>
#include <cstring>

#include "corekit/refusal_testing.h"
#include "kodo/IVyrVideoSample.h"
#include "listen_controls.h"
#include "velo/IRTPChannel.h"

namespace kodo {

namespace {

constexpr uint32_t kRawTypeI420 = 1;
// RTP ticks per millisecond: a timestamp of 180000 becomes 2000 ms. The 32-bit timestamp wraps
// after about 13 hours, so the milliseconds derived from it can jump back to 0.
constexpr uint32_t kRtpClockKhz = 90;
constexpr uint32_t kAllocatorAlignment = 64;
constexpr uint32_t kAllocatorMaxSide = 8192;

// Copies `rows` rows of `bytes` from a strided plane into another.
void CopyPlane(uint8_t* to, size_t toStride, const uint8_t* from, size_t fromStride, size_t bytes, size_t rows)
{
    // Row by row, since the two strides may differ; padding beyond `bytes` is left alone in the
    // target.
    for (size_t y = 0; y < rows; ++y)
        std::memcpy(to + y * toStride, from + y * fromStride, bytes);
}

// The channels whose decode road the running thread is on, innermost last.
thread_local std::vector<const CListenChannel*> t_decodeRoads;

} // namespace

CListenChannel::DecodeRoadLock::DecodeRoadLock(CListenChannel& channel) : m_channel(channel)
{
    // The lock comes before the entry, so a thread is listed only while it really holds the road.
    // The list is a stack because a delivery of one channel may enter the road of another.
    m_channel.m_decodeMutex.lock();
    t_decodeRoads.push_back(&m_channel);
}

CListenChannel::DecodeRoadLock::~DecodeRoadLock()
{
    // Takes off the innermost entry, which is this one only as long as the locks of a thread are
    // nested scopes.
    t_decodeRoads.pop_back();
    m_channel.m_decodeMutex.unlock();
}

bool CListenChannel::OnDecodeRoadHere() const
{
    // The list belongs to the running thread, so no lock is needed, and the answer holds for the
    // caller alone: another thread on the road does not count.
    return std::find(t_decodeRoads.begin(), t_decodeRoads.end(), this) != t_decodeRoads.end();
}

CListenChannel::CListenChannel(const void* engine, int32_t handle, uint32_t label, int32_t threadMode, int32_t rawType,
                               int32_t codec, int32_t appType, IVyrVideoSampleAllocator* allocator)
    : m_iHandle(handle), m_iThreadMode(threadMode), m_depacketizer(codec == VYR_CODEC_H264_SVC)
{
    m_report.channel = static_cast<IVyrVideoListenChannel*>(this);
    m_report.engine = engine;
    m_report.handle = handle;
    m_report.codec = codec;
    m_report.threadMode = threadMode;
    m_report.rawType = rawType;
    m_report.appType = appType;
    m_report.label = label;
    // A given allocator gets a reference of the channel's own, and a created one arrives with one,
    // so the destructor releases both alike. If creation fails the channel still runs, but
    // MakeSample returns null and no renderer gets a picture.
    m_report.ownAllocator = allocator == nullptr;
    if (allocator) {
        allocator->AddRef();
        m_pAllocator = allocator;
    } else if (CreateVideoSampleAllocator2(kAllocatorAlignment, &m_pAllocator, kAllocatorMaxSide, kAllocatorMaxSide) !=
               VYR_OK) {
        m_pAllocator = nullptr;
    }
    // The thread's reference, given back when it ends: a thread let go
    // unjoined keeps the channel until then.
    AddRef();
    m_thread = std::thread([this] { Run(); });
    // Kept apart from m_thread, whose own id is empty once it is detached, while Drain and
    // Shutdown still have to recognise the thread.
    m_threadId = m_thread.get_id();
}

CListenChannel::~CListenChannel()
{
    // After an earlier Shutdown this one finds the thread no longer joinable and the lists empty.
    // The allocator goes only afterwards, because a delivery still on the decode road may be
    // drawing a sample from it.
    Shutdown();
    if (m_pAllocator)
        m_pAllocator->Release();
}

int32_t CListenChannel::QueryInterface(const VyrInterfaceId& iid, void** ppInterface)
{
    if (!ppInterface)
        return VYR_E_INVALIDARG;
    // The one interface answered here; the reference added belongs to the caller. For every other
    // id the output is set to null.
    if (iid == VYRIID_IVyrVideoProvider) {
        AddRef();
        *ppInterface = static_cast<IVyrVideoProvider*>(this);
        return VYR_OK;
    }
    *ppInterface = nullptr;
    return VYR_E_NOTIMPL;
}

// ---- renderers and transports ----

int32_t CListenChannel::AddRender(void* render)
{
    if (!render)
        return VYR_E_INVALIDARG;
    int32_t injected = VYR_OK;
    if (TakeAddRenderFailure(injected))
        return injected;
    void* view = nullptr;
    // The pointer is read back as an IVyrUnknown, so the caller must pass the address of that
    // interface.
    auto* unknown = static_cast<IVyrUnknown*>(render);
    // Asked before m_mutex is taken, so the renderer's code does not run under it. The reference
    // this returns becomes the list's.
    if (unknown->QueryInterface(VYRIID_IVyrVideoDeliverer, &view) != VYR_OK || !view)
        return VYR_E_NOTIMPL;
    auto* deliverer = static_cast<IVyrVideoDeliverer*>(view);
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Renderer& r : m_renderers) {
        // Renderers are told apart by the pointer the caller passed, not by the interface got from
        // it. A second add of the same one fails and gives back the reference just obtained.
        if (r.key == render) {
            deliverer->Release();
            return VYR_E_FAIL;
        }
    }
    m_renderers.push_back(Renderer{render, deliverer, 0, false, 0});
    return VYR_OK;
}

int32_t CListenChannel::RemoveRender(void* render)
{
    if (!render)
        return VYR_E_INVALIDARG;
    if (int32_t refused = 0; corekit::testing::TakeRefusal("kodo::IVyrVideoListenChannel::RemoveRender", refused))
        return refused;
    // Waits for a picture being delivered on another thread, so that such a delivery no longer
    // uses the renderer once this returns. The mutex is recursive, so a renderer may remove itself
    // from inside DeliverImage. It is taken before m_mutex, the order the delivery uses as well;
    // the reverse could deadlock.
    std::lock_guard<std::recursive_mutex> delivering(m_deliverMutex);
    IVyrVideoDeliverer* gone = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        auto it = std::find_if(
            m_renderers.begin(), m_renderers.end(), [render](const Renderer& r) { return r.key == render; });
        if (it == m_renderers.end())
            return VYR_E_FAIL;
        gone = it->deliverer;
        m_renderers.erase(it);
        m_report.minIntervals.erase(render);
    }
    // Outside m_mutex, because this may be the last reference and run the renderer's destructor,
    // which may call back into the channel.
    gone->Release();
    return VYR_OK;
}

int32_t CListenChannel::SetRenderMinInterval(void* render, uint32_t intervalMs)
{
    if (!render)
        return VYR_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (Renderer& r : m_renderers) {
        if (r.key == render) {
            // An interval of 0 lifts the limit. The time of the last picture is kept, so a new
            // interval counts from that picture.
            r.minIntervalMs = intervalMs;
            m_report.minIntervals[render] = intervalMs;
            return VYR_OK;
        }
    }
    return VYR_E_FAIL;
}

int32_t CListenChannel::SetVideoTransport(IVyrVideoTransport* transport, int32_t attach)
{
    if (!transport)
        return VYR_E_INVALIDARG;
    // Only a detach waits for the frame being sent: a delivery works on a
    // copy of the list, so an attach never has to.
    std::unique_lock<std::recursive_mutex> delivering(m_deliverMutex, std::defer_lock);
    // Any value other than 1 is a detach. The delivery lock has to come before m_mutex, as in
    // RemoveRender.
    if (attach != 1)
        delivering.lock();
    std::unique_lock<std::mutex> lock(m_mutex);
    auto it = std::find(m_transports.begin(), m_transports.end(), transport);
    if (attach == 1) {
        // A repeated attach takes no second reference, so one detach is enough to undo it.
        if (it != m_transports.end())
            return VYR_S_ALREADY;
        transport->AddRef();
        m_transports.push_back(transport);
        return VYR_OK;
    }
    if (it == m_transports.end())
        return VYR_E_FAIL;
    m_transports.erase(it);
    // The release may destroy the transport, so m_mutex is given up first; the delivery lock stays
    // until the return.
    lock.unlock();
    transport->Release();
    return VYR_OK;
}

// The deliverer's address itself becomes the key, so RemoveDeliverer must be given the same
// pointer.
int32_t CListenChannel::AppendDeliverer(IVyrVideoDeliverer* deliverer) { return AddRender(deliverer); }
int32_t CListenChannel::RemoveDeliverer(IVyrVideoDeliverer* deliverer) { return RemoveRender(deliverer); }

int32_t CListenChannel::OnExternalRenderSizeChanged(int32_t, int32_t, int32_t width, int32_t height, void* render)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_report.renderSizeChanges;
    m_report.renderWidth = width;
    m_report.renderHeight = height;
    m_report.renderSizeOf = render;
    return VYR_OK;
}

// ---- what the channel keeps ----

int32_t CListenChannel::SetNotifySink(IVyrVideoListenChannelNotifySink* sink)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.notifySink = sink;
    // Null takes the sink off, as Shutdown does.
    m_pSink = sink;
    return VYR_OK;
}

int32_t CListenChannel::SetAVSyncListenController(IAVSyncListenController* controller, int32_t)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.syncController = controller;
    m_pSync = controller;
    return VYR_OK;
}

int32_t CListenChannel::SetParams(int32_t param, uint64_t& value, void* data, uint32_t size)
{
    if (!data && size)
        return VYR_E_INVALIDARG;
    int32_t refusal = VYR_OK;
    if (TakeSettingRefusal(refusal))
        return refusal;
    if (const char* missing = MissingForListenParam(param, value))
        return RefuseListenSetting("SetParams", param, missing);
    std::lock_guard<std::mutex> lock(m_mutex);
    // A first set creates the entry, and a later one replaces its value and bytes while the count
    // goes on. Refused settings have returned before this and leave the entry as it was.
    testing::ListenParam& kept = m_report.params[param];
    kept.value = value;
    const auto* bytes = static_cast<const uint8_t*>(data);
    // Null data gives an empty range here and so clears the bytes of an earlier set.
    kept.data.assign(bytes, bytes + (bytes ? size : 0));
    ++kept.sets;
    // The identity packs two values: the low 32 bits are the call id, the four bits above them the
    // session type. 0x0000000300001234 gives call id 0x1234 and session type 3. Data of another
    // size is kept as a parameter but not taken apart.
    if (param == VYR_LISTEN_IDENTITY && size == sizeof(uint64_t)) {
        uint64_t identity = 0;
        std::memcpy(&identity, data, sizeof identity);
        m_report.identity = identity;
        ++m_report.identitySets;
        m_uCallId = static_cast<uint32_t>(identity);
        m_uSessionType = static_cast<uint32_t>(identity >> 32) & 0xFu;
    }
    return VYR_OK;
}

int32_t CListenChannel::GetParams(int32_t param, uint64_t& value, void* data, uint32_t size)
{
    if (param == VYR_LISTEN_CHANNEL_STATISTICS)
        return GetStatistics(value, data, size);
    std::lock_guard<std::mutex> lock(m_mutex);
    if (param == VYR_LISTEN_LATEST_DECODED_TIMESTAMP)
        return LatestDecodedTimestampLocked(value);
    auto it = m_report.params.find(param);
    if (it == m_report.params.end())
        return VYR_E_NOTIMPL;
    // Null data or a size of 0 asks for the value alone. A buffer that is too small fails before
    // anything is written, so both outputs keep what they held.
    if (data && size) {
        if (size < it->second.data.size())
            return VYR_E_OUTOFMEMORY;
        std::memcpy(data, it->second.data.data(), it->second.data.size());
    }
    value = it->second.value;
    return VYR_OK;
}

int32_t CListenChannel::SetLabel(uint32_t label)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.label = label;
    ++m_report.labelSets;
    return VYR_OK;
}

int32_t CListenChannel::InitZeqConfig(uint32_t callId, int32_t sessionType, int32_t direction)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.configCallId = callId;
    m_report.configSessionType = sessionType;
    m_report.configDirection = direction;
    ++m_report.configCalls;
    return VYR_OK;
}

int32_t CListenChannel::Start()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_report.starts;
    m_report.started = true;
    m_bStarted.store(true);
    // Forgets the stream chosen before, so the first packet after this start picks the one
    // listened to.
    m_bStreamChosen = false;
    // The stream listened to may be another, in a sequence space of its own.
    m_bReorderRestart.store(true);
    NoteStartedLocked();
    return VYR_OK;
}

// The caller holds m_mutex. While stopped, packets of every stream pass, and OnRecvMediaData then
// counts them as dropped. After Start the first packet decides: if it carries SSRC 7, a packet
// with SSRC 9 is refused until the next Start.
bool CListenChannel::ListensToLocked(uint32_t ssrc)
{
    if (!m_bStarted.load())
        return true;
    if (!m_bStreamChosen) {
        m_bStreamChosen = true;
        m_report.listenedSsrc = ssrc;
    }
    return ssrc == m_report.listenedSsrc;
}

int32_t CListenChannel::Stop()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ++m_report.stops;
        m_report.started = false;
        m_bStarted.store(false);
        // No packet comes any more to ask for a key frame or to push what
        // the reorder window holds out of it: the channel's thread empties
        // the window, and nothing more is asked.
        m_requests.Stop();
        m_bReorderEnd.store(true);
    }
    // The flag above was set without this mutex. Taking it before the wake means the thread is
    // either already waiting or has yet to test its condition, so the wake cannot fall between the
    // test and the wait.
    std::lock_guard<std::mutex> lock(m_queueMutex);
    m_queueWake.notify_all();
    return VYR_OK;
}

// SetOption, GetOption, smooth play, listen enabling and the metrics are
// in listen_options.cpp.
int32_t CListenChannel::QueryRTXStartingSeq(uint32_t&, uint16_t&) { return VYR_E_NOTIMPL; }
int32_t CListenChannel::GetCodecFECFlag(uint32_t&, bool& fec)
{
    fec = false;
    return VYR_OK;
}

// ---- binding ----

// No lock is held while the RTP channel's sink changes: taking this channel
// off waits for a delivery in progress, and that delivery (decoding on the
// delivering thread, a renderer of this channel) may bind or shut down the
// channel from inside. Two bindings at once each install theirs in one step
// under m_mutex; one that finds itself overtaken once its registration is
// made takes that registration back.
int32_t CListenChannel::SetRTPChannel(velo::IRTPChannel* channel)
{
    velo::IRTPChannel* old = nullptr;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Shutdown sets m_bClosed before it unbinds, and this test shares the lock with the swap
        // below. So a binding either sees the channel closed or is in place for Shutdown to take
        // off.
        if (channel && m_bClosed.load())
            return VYR_E_FAIL;
        old = m_pRTPChannel;
        if (old == channel)
            return VYR_OK;
        if (channel) {
            channel->AddRef(); // the member's
            channel->AddRef(); // this call's, while it registers
        }
        m_pRTPChannel = channel;
        m_report.rtpChannel = channel;
    }
    if (old) {
        (void)old->SetMediaDataRecvSink(nullptr);
        // Gives back the member's reference, only after the old channel has been told to drop this
        // sink.
        old->Release();
    }
    if (!channel)
        return VYR_OK;
    (void)channel->SetMediaDataRecvSink(this);
    bool overtaken = false;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Example: this call installs X, then another installs Y and clears X's sink before this
        // one has registered. The late registration would leave X delivering here, so it is
        // undone.
        overtaken = m_pRTPChannel != channel;
    }
    if (overtaken)
        (void)channel->SetMediaDataRecvSink(nullptr);
    // Until here this call's own reference kept the channel alive, since an overtaking binding may
    // already have released the member's.
    channel->Release();
    return VYR_OK;
}

void CListenChannel::Shutdown()
{
    // Set before everything else: the steps of the decode road and the delivery loops test it, so
    // work in progress stops at its next test and new bindings are refused.
    m_bClosed.store(true);
    (void)SetRTPChannel(nullptr);
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        // Packets still queued are discarded, not decoded. Both conditions are signalled, one for
        // the channel's thread to end and one for callers waiting in Drain.
        m_bStopping = true;
        m_queue.clear();
        m_queueWake.notify_all();
        m_queueIdle.notify_all();
    }
    FailTasks();
    {
        // A shutdown from inside a call of the decode road returns into
        // that road, whose owner may be gone by then.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pSink = nullptr;
        m_pSync = nullptr;
    }
    if (m_thread.joinable()) {
        // From inside a call of the decode road the channel's thread may be
        // waiting for that road: it finds the channel closed once it gets
        // there, and lets its reference go.
        if (std::this_thread::get_id() == m_threadId || OnDecodeRoadHere())
            m_thread.detach();
        else
            m_thread.join();
    }
    // A delivery on the caller's thread (mode 0) ends before this returns,
    // unless the caller is that delivery.
    DecodeRoadLock decoding(*this);
    std::vector<Renderer> renderers;
    std::vector<IVyrVideoTransport*> transports;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Swapped out under the lock and released after it, since a release may run foreign code.
        // A delivery that this shutdown came from holds references of its own to its targets.
        renderers.swap(m_renderers);
        transports.swap(m_transports);
    }
    for (Renderer& r : renderers)
        r.deliverer->Release();
    for (IVyrVideoTransport* t : transports)
        t->Release();
}

// ---- receive road ----

int32_t CListenChannel::OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                                        velo::VELONetworkStat*)
{
    if (!data)
        return VYR_E_INVALIDARG;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // The order decides where a packet is counted: received always, then as another stream's,
        // as dropped when stopped or closed, or as disabled. Only packets of the stream listened
        // to count as arrivals.
        ++m_report.packetsReceived;
        m_report.bytesReceived += data->uPayloadLength;
        if (!ListensToLocked(data->uSSRC)) {
            ++m_report.packetsOtherStream;
            return VYR_OK;
        }
        NoteArrivalLocked(data->uPayloadLength);
        if (!m_bStarted.load() || m_bClosed.load()) {
            ++m_report.packetsDropped;
            return VYR_OK;
        }
        if (!m_report.listenEnabled) {
            ++m_report.packetsDisabled;
            return VYR_OK;
        }
    }
    if (m_iThreadMode == VYR_LISTEN_THREAD_OWN) {
        // Copies the packet and returns, so a slow decoder or renderer does not hold up the
        // delivering thread.
        Enqueue(*data);
        return VYR_OK;
    }
    // A deletion from a renderer must not free the channel under this call.
    AddRef();
    {
        DecodeRoadLock decoding(*this);
        // m_bClosed is read again before each step, so a shutdown during one step keeps the next
        // from running.
        if (!m_bClosed.load())
            NotePacket(FactsOf(*data));
        if (!m_bClosed.load())
            ReportRequestedIdr();
        if (!m_bClosed.load())
            Process(PacketOf(*data));
    }
    // May free the channel, so no member is touched after it.
    Release();
    return VYR_OK;
}

CListenChannel::Packet CListenChannel::PacketOf(const velo::VELOMediaData& data)
{
    // The payload is copied because the packet may wait in the queue after the caller's buffer is
    // gone.
    Packet packet;
    if (data.pPayload && data.uPayloadLength)
        packet.payload.assign(data.pPayload, data.pPayload + data.uPayloadLength);
    packet.sequence = data.uSequence;
    packet.timestamp = data.uRTPTimestamp;
    packet.marker = data.Marker();
    packet.facts = FactsOf(data);
    packet.arrivalMs = ListenNowMs();
    return packet;
}

void CListenChannel::Enqueue(const velo::VELOMediaData& data)
{
    Packet packet = PacketOf(data);
    const size_t limit = ListenQueueLimit();
    uint64_t overflowed = 0;
    {
        std::lock_guard<std::mutex> lock(m_queueMutex);
        if (m_bStopping)
            return;
        m_queue.push_back(std::move(packet));
        // The oldest access unit goes whole; the gap it leaves makes the
        // decoder wait for the next IDR picture.
        while (m_queue.size() > limit) {
            // With a limit of 3 and timestamps 100, 100, 200, 200 queued, both packets of 100 go,
            // two stay, and one unit is counted. The last packet in the queue is never removed
            // here.
            const uint32_t oldest = m_queue.front().timestamp;
            while (!m_queue.empty() && m_queue.front().timestamp == oldest && m_queue.size() > 1)
                m_queue.pop_front();
            ++overflowed;
        }
        overflowed += BoundUnitsLocked();
        m_queueWake.notify_all();
    }
    if (overflowed) {
        // Taken only after m_queueMutex has been released, so the two locks are not nested here.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_report.unitsOverflowed += overflowed;
    }
}

void CListenChannel::Run()
{
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // RunOnce is entered and left with the lock held and gives it up while it works.
    while (RunOnce(lock)) {
    }
    m_queueIdle.notify_all();
    // The mutex is a member, so it must be free before the release below, which may destroy it.
    lock.unlock();
    // The last reference may be this thread's, after a deletion from one of
    // its own deliveries.
    Release();
}

void CListenChannel::WaitForWork(std::unique_lock<std::mutex>& lock)
{
    if (m_iThreadMode == VYR_LISTEN_THREAD_OWN) {
        // Wakes at least every 10 ms: held pictures are asked about again
        // and the deadlines looked at.
        m_queueWake.wait_for(lock, std::chrono::milliseconds(10), [this] {
            // The wait may also end with none of these true. RunOnce then finds the queue empty
            // and uses the turn for held pictures and deadlines.
            return m_bStopping || !m_queue.empty() || !m_tasks.empty() || m_bReorderEnd.load();
        });
        return;
    }
    // Mode 0 decodes where packets arrive: this thread looks often only
    // while the reorder window holds packets or a key frame is wanted.
    const bool timed = m_bTimedWork;
    // A wake that finds m_bTimedWork changed ends the wait, so that the next one uses the new
    // length. The queue is not looked at, since packets enter it only in the own-thread mode.
    m_queueWake.wait_for(lock, std::chrono::milliseconds(timed ? 10 : 100),
                         [this, timed] { return m_bStopping || m_bTimedWork != timed || m_bReorderEnd.load(); });
}

bool CListenChannel::RunOnce(std::unique_lock<std::mutex>& lock)
{
    WaitForWork(lock);
    // Tested before tasks and packets, so a stopping channel starts neither.
    if (m_bStopping)
        return false;
    if (!m_tasks.empty()) {
        RunTasks(lock);
        return true;
    }
    const bool own = m_iThreadMode == VYR_LISTEN_THREAD_OWN;
    // A turn without a packet: mode 0, an empty queue, or a front packet that is not old enough
    // yet, which stays queued for a later turn.
    if (!own || m_queue.empty() || !OldEnoughLocked(m_queue.front())) {
        // The largest value stands for an empty queue, so it compares as later than any real
        // arrival time.
        const uint64_t queuedSinceMs = m_queue.empty() ? UINT64_MAX : m_queue.front().arrivalMs;
        // Set before the lock is let go, otherwise Drain could find the queue empty while work is
        // still under way. The lock has to go so that packets can be queued while this thread
        // waits for the decode road or works on it.
        m_bBusy = true;
        lock.unlock();
        {
            DecodeRoadLock decoding(*this);
            if (own && !m_bClosed.load())
                (void)RetryHeld();
            if (!m_bClosed.load())
                Tick(queuedSinceMs);
            if (own && !m_bClosed.load())
                ReportRequestedIdr();
        }
        lock.lock();
        m_bBusy = false;
        m_queueIdle.notify_all();
        return true;
    }
    Packet packet = std::move(m_queue.front());
    m_queue.pop_front();
    // Counted after the packet in hand has left the queue, and still under the lock.
    const size_t depth = UnitsQueuedLocked();
    m_bBusy = true;
    lock.unlock();
    {
        DecodeRoadLock decoding(*this);
        if (!m_bClosed.load())
            ReportDepth(depth);
        if (!m_bClosed.load())
            NotePacket(packet.facts);
        if (!m_bClosed.load())
            Process(std::move(packet));
    }
    lock.lock();
    m_bBusy = false;
    m_queueIdle.notify_all();
    return true;
}

void CListenChannel::Drain()
{
    // In mode 0 there is no queue to wait for, and the channel's own thread would wait for itself
    // for ever.
    if (m_iThreadMode != VYR_LISTEN_THREAD_OWN || std::this_thread::get_id() == m_threadId)
        return;
    std::unique_lock<std::mutex> lock(m_queueMutex);
    // An empty queue is not enough: the last packet may have been taken out and still be in
    // decoding, which m_bBusy shows. Stopping ends the wait too.
    m_queueIdle.wait(lock, [this] { return m_bStopping || (m_queue.empty() && !m_bBusy); });
}

void CListenChannel::Depacketize(const Packet& packet)
{
    // Read before Add, so that NoteKeyFrameState can tell whether this packet brought a broken
    // unit.
    const uint64_t brokenBefore = m_depacketizer.Counts().unitsBroken;
    m_depacketizer.Add(packet.payload.data(), packet.payload.size(), packet.sequence, packet.timestamp, packet.marker,
                       [this](const AccessUnit& unit) {
                           if (!m_bClosed.load())
                               OnAccessUnit(unit);
                       });
    NoteKeyFrameState(brokenBefore);
    const DepacketizerCounts& counts = m_depacketizer.Counts();
    // Not held during Add, whose callback takes m_mutex itself through OnAccessUnit. The counts
    // are running totals, so they are assigned, not added.
    std::lock_guard<std::mutex> lock(m_mutex);
    m_report.packetsUnsupported = counts.unsupported;
    m_report.unitsDropped = counts.unitsDropped;
    m_report.accessUnits = counts.accessUnits;
}

// The transports are served first in every case, because the call stands on the left of the test.
// With an external decoder and at least one transport the unit ends there; otherwise it is decoded
// here, and a unit that yields no picture is not counted as decoded.
void CListenChannel::OnAccessUnit(const AccessUnit& unit)
{
    // Decoding is left to the application only while a receiver of the
    // encoded units takes them: a unit handed to nobody is decoded here, so
    // that a detached receiver loses no picture.
    if (SendToTransports(unit) && m_bExternalDecoder.load())
        return;
    DecodedPicture picture{};
    if (m_bClosed.load() || !m_decoder.Decode(unit.pData, unit.uSize, picture))
        return;
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        NoteDecodedLocked(unit);
        ++m_report.picturesDecoded;
        m_report.lastWidth = static_cast<uint32_t>(picture.width);
        m_report.lastHeight = static_cast<uint32_t>(picture.height);
    }
    ReportSizes(static_cast<uint32_t>(picture.width), static_cast<uint32_t>(picture.height));
    OnPicture(picture, unit.uTimestamp);
}

bool CListenChannel::SendToTransports(const AccessUnit& unit)
{
    std::lock_guard<std::recursive_mutex> delivering(m_deliverMutex);
    std::vector<IVyrVideoTransport*> transports;
    video_frame_struct_ frame{};
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        transports = m_transports;
        // The size of the last picture decoded here, not one read from this unit; it is 0 until a
        // first picture has been decoded.
        frame.iWidth = m_report.lastWidth;
        frame.iHeight = m_report.lastHeight;
    }
    if (transports.empty())
        return false;
    // References for the length of the loop: a transport detached from inside SendData would
    // otherwise be gone before its turn or its release.
    for (IVyrVideoTransport* t : transports)
        t->AddRef();
    frame.uTimestamp = unit.uTimestamp / kRtpClockKhz;
    frame.uFrameTag = unit.bIdr ? 1 : 0;
    std::vector<uint8_t> copy(unit.pData, unit.pData + unit.uSize);
    for (IVyrVideoTransport* t : transports) {
        // After a shutdown the remaining transports get no data, but their references are still
        // given back.
        if (!m_bClosed.load())
            (void)t->SendData(frame, copy.data(), static_cast<int>(copy.size()), unit.bIdr ? 1 : 0);
        t->Release();
    }
    return true;
}

std::vector<CListenChannel::Target> CListenChannel::TakeTargets(uint64_t ms)
{
    std::vector<Target> targets;
    std::lock_guard<std::mutex> lock(m_mutex);
    for (size_t i = 0; i < m_renderers.size(); ++i) {
        const Renderer& r = m_renderers[i];
        // With an interval of 100 ms and a last picture at 1000, one at 1060 is skipped and one at
        // 1100 goes through. A time before the last one, as after a timestamp wrap, is let
        // through, because the unsigned difference would be meaningless.
        if (r.delivered && r.minIntervalMs && ms >= r.lastMs && ms - r.lastMs < r.minIntervalMs)
            continue;
        r.deliverer->AddRef();
        targets.push_back(Target{r.deliverer, i});
    }
    return targets;
}

void CListenChannel::MarkDelivered(const std::vector<Target>& targets, uint64_t ms)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    for (const Target& t : targets) {
        for (Renderer& r : m_renderers) {
            // Matched by pointer and not by position, since a renderer may have been added or
            // removed during the delivery; one that is gone is simply not found.
            if (r.deliverer == t.deliverer) {
                r.delivered = true;
                // The picture's own time, not the clock's, so the intervals follow the stream even
                // when pictures arrive in a burst.
                r.lastMs = ms;
            }
        }
    }
}

void CListenChannel::ReleaseTargets(std::vector<Target>& targets)
{
    for (Target& t : targets)
        t.deliverer->Release();
    targets.clear();
}

// The sample returned carries a reference that the caller must release. Null means that there is
// no allocator, that it gave no sample, or that a plane could not be reached.
IVyrVideoSample* CListenChannel::MakeSample(const DecodedPicture& picture, uint64_t ms)
{
    if (!m_pAllocator)
        return nullptr;
    video_frame_struct_ format{};
    format.eRawType = kRawTypeI420;
    format.iWidth = picture.width;
    format.iHeight = picture.height;
    format.uTimestamp = ms;
    IVyrVideoSample* sample = nullptr;
    if (m_pAllocator->GetVideoSample(format, &sample, 0) != VYR_OK || !sample)
        return nullptr;
    const auto w = static_cast<size_t>(picture.width);
    const auto h = static_cast<size_t>(picture.height);
    for (uint32_t plane = 0; plane < 3; ++plane) {
        uint8_t* to = nullptr;
        uint64_t stride = 0;
        if (sample->GetPlaneDataPointer(plane, &to) != VYR_OK || !to ||
            sample->GetPlaneStride(plane, &stride) != VYR_OK) {
            sample->Release();
            return nullptr;
        }
        // The two chroma planes have half the width and height, rounded up so that an odd edge
        // keeps its samples: a 641x481 picture has chroma planes of 321x241.
        const size_t bytes = plane == 0 ? w : (w + 1) / 2;
        const size_t rows = plane == 0 ? h : (h + 1) / 2;
        // The decoder gives one stride for luma and one shared by both chroma planes.
        const int fromStride = picture.strides[plane == 0 ? 0 : 1];
        CopyPlane(to, static_cast<size_t>(stride), picture.planes[plane], static_cast<size_t>(fromStride), bytes, rows);
    }
    return sample;
}

void CListenChannel::DeliverPicture(const DecodedPicture& picture, uint32_t timestamp)
{
    const uint64_t ms = timestamp / kRtpClockKhz;
    std::lock_guard<std::recursive_mutex> delivering(m_deliverMutex);
    // Chosen before the sample is made, so a picture that every renderer skips costs no allocation
    // or copy.
    std::vector<Target> targets = TakeTargets(ms);
    if (targets.empty())
        return;
    IVyrVideoSample* sample = MakeSample(picture, ms);
    if (!sample) {
        // Nothing is marked as delivered, so a failed sample does not start the minimum interval
        // and the next picture may go out at once.
        ReleaseTargets(targets);
        return;
    }
    for (const Target& t : targets) {
        if (!m_bClosed.load())
            (void)t.deliverer->DeliverImage(sample);
    }
    MarkDelivered(targets, ms);
    // Gives back this call's reference; a renderer that keeps the sample beyond DeliverImage needs
    // one of its own.
    sample->Release();
    ReleaseTargets(targets);
}

testing::ListenChannelReport CListenChannel::Report()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // A copy taken under the lock, so its fields belong together. The renderers and transports in
    // it are bare pointers without references and may be gone by the time the caller looks at
    // them.
    testing::ListenChannelReport report = m_report;
    report.identityCallId = m_uCallId;
    for (const Renderer& r : m_renderers)
        report.renderers.push_back(r.key);
    for (IVyrVideoTransport* t : m_transports)
        report.transports.push_back(t);
    return report;
}

} // namespace kodo
