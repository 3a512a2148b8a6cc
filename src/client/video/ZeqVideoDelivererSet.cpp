#include "ZeqVideoDelivererSet.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

#include "ZeqTrace.h"
#include "corekit/clock.h"
#include "kodo/IVyrVideoDeliverer.h"

namespace zeq {

namespace {

constexpr int kWaitRounds = 40;
constexpr uint32_t kWaitRoundMs = 30;

void RealSleep(uint32_t milliseconds) { std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds)); }

std::atomic<CZeqVideoDelivererSet::SleepFunction> g_waitSleep{&RealSleep};

// Milliseconds of the utility framework's low-resolution tick, or of the
// test clock while it is set.
uint64_t NowMs()
{
    const unsigned long long mock = corekit::get_mock_time();
    const unsigned long long us =
        mock != corekit::kMockTimeUnset ? mock : static_cast<unsigned long long>(corekit::low_tick_policy::now());
    return us / 1000;
}

// Counts one more of something under way while it lives.
class CountedScope {
public:
    explicit CountedScope(std::atomic<int>& count) : m_count(count) { ++m_count; }
    ~CountedScope() { --m_count; }
    CountedScope(const CountedScope&) = delete;
    CountedScope& operator=(const CountedScope&) = delete;

private:
    std::atomic<int>& m_count;
};

} // namespace

#define ZEQ_DELIVERER_LINE(level, stream) ZEQ_TRACE(level, stream << ",[ScreenShare]" << self(m_pEngine))

CZeqVideoDelivererSet::CZeqVideoDelivererSet(const Texts& texts, const void* engine) : m_texts(texts), m_pEngine(engine)
{}

CZeqVideoDelivererSet::~CZeqVideoDelivererSet() { Clear(); }

void CZeqVideoDelivererSet::SetWaitSleep(SleepFunction sleep) { g_waitSleep.store(sleep ? sleep : &RealSleep); }

void CZeqVideoDelivererSet::Clear()
{
    std::lock_guard<std::mutex> lock(m_mutexDeliverer);
    for (kodo::IVyrVideoDeliverer* deliverer : m_listVideoDeliverer)
        deliverer->Release();
    m_listVideoDeliverer.clear();
    for (auto& entry : m_mapDeliverInterval)
        delete entry.second;
    m_mapDeliverInterval.clear();
}

bool CZeqVideoDelivererSet::Listed_i(kodo::IVyrVideoDeliverer* deliverer) const
{
    return std::find(m_listVideoDeliverer.begin(), m_listVideoDeliverer.end(), deliverer) != m_listVideoDeliverer.end();
}

ZEQRESULT CZeqVideoDelivererSet::Append(kodo::IVyrVideoDeliverer* deliverer)
{
    ZEQ_DELIVERER_LINE(ZEQ_TRACE_INFO, m_texts.append << ", ptr=" << static_cast<const void*>(deliverer));
    if (!deliverer)
        return ZEQ_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutexDeliverer);
    if (Listed_i(deliverer))
        return ZEQ_S_OK;
    deliverer->AddRef();
    m_listVideoDeliverer.push_back(deliverer);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoDelivererSet::ConfigInterval(kodo::IVyrVideoDeliverer* deliverer, uint32_t intervalMs)
{
    ZEQ_DELIVERER_LINE(ZEQ_TRACE_INFO, m_texts.config << ", pVideoDeliverer=" << static_cast<const void*>(deliverer)
                                                      << ",interval=" << intervalMs);
    if (!deliverer)
        return ZEQ_E_INVALIDARG;
    std::lock_guard<std::mutex> lock(m_mutexDeliverer);
    if (!Listed_i(deliverer))
        return ZEQ_S_OK;
    DELIVER_INTERVAL_STRU* record = nullptr;
    if (GetVideoDeliverInterval_i(deliverer, record)) {
        record->uInterval = intervalMs;
        record->uLastDelivery = 0;
        return ZEQ_S_OK;
    }
    m_mapDeliverInterval.emplace(deliverer, new DELIVER_INTERVAL_STRU{intervalMs, 0});
    return ZEQ_S_OK;
}

ZEQRESULT CZeqVideoDelivererSet::Remove(kodo::IVyrVideoDeliverer* deliverer)
{
    ZEQ_DELIVERER_LINE(ZEQ_TRACE_INFO, m_texts.remove << ", ptr=" << static_cast<const void*>(deliverer));
    if (!deliverer)
        return ZEQ_E_INVALIDARG;
    CountedScope removing(m_iRemovingDeliverer);
    // Waits with the mutex free: a pass that has just begun needs it for
    // its snapshot.
    WaitForDeliverDone();
    std::lock_guard<std::mutex> lock(m_mutexDeliverer);
    auto it = std::find(m_listVideoDeliverer.begin(), m_listVideoDeliverer.end(), deliverer);
    if (it == m_listVideoDeliverer.end())
        return ZEQ_S_OK;
    auto record = m_mapDeliverInterval.find(deliverer);
    if (record != m_mapDeliverInterval.end()) {
        delete record->second;
        m_mapDeliverInterval.erase(record);
    }
    m_listVideoDeliverer.erase(it);
    deliverer->Release();
    return ZEQ_S_OK;
}

void CZeqVideoDelivererSet::WaitForDeliverDone()
{
    for (int round = 0; round < kWaitRounds; ++round) {
        if (m_iDelivering.load() == 0)
            return;
        g_waitSleep.load()(kWaitRoundMs);
    }
    if (m_iDelivering.load() != 0)
        ZEQ_DELIVERER_LINE(ZEQ_TRACE_ERROR, m_texts.wait << ", deliver callback blocked for more than 1.2 seconds.");
}

bool CZeqVideoDelivererSet::GetVideoDeliverInterval_i(kodo::IVyrVideoDeliverer* deliverer,
                                                      DELIVER_INTERVAL_STRU*& record)
{
    auto it = m_mapDeliverInterval.find(deliverer);
    if (it == m_mapDeliverInterval.end())
        return false;
    record = it->second;
    return true;
}

bool CZeqVideoDelivererSet::CanDeliver_i(kodo::IVyrVideoDeliverer* deliverer)
{
    std::lock_guard<std::mutex> lock(m_mutexDeliverer);
    // A deliverer removed since the snapshot gets nothing more.
    if (!Listed_i(deliverer))
        return false;
    DELIVER_INTERVAL_STRU* record = nullptr;
    if (!GetVideoDeliverInterval_i(deliverer, record))
        return true;
    const uint64_t now = NowMs();
    if (record->uLastDelivery == 0) {
        record->uLastDelivery = now;
        return true;
    }
    if (now - record->uLastDelivery < record->uInterval)
        return false;
    record->uLastDelivery = now;
    return true;
}

void CZeqVideoDelivererSet::DoDeliverImage(kodo::IVyrVideoSample* sample)
{
    CountedScope delivering(m_iDelivering);
    if (m_iRemovingDeliverer.load() != 0) {
        ZEQ_DELIVERER_LINE(ZEQ_TRACE_INFO, m_texts.discard << ", in removing, so discard.");
        return;
    }
    std::vector<kodo::IVyrVideoDeliverer*> snapshot;
    {
        std::lock_guard<std::mutex> lock(m_mutexDeliverer);
        snapshot.reserve(m_listVideoDeliverer.size());
        for (kodo::IVyrVideoDeliverer* deliverer : m_listVideoDeliverer) {
            deliverer->AddRef();
            snapshot.push_back(deliverer);
        }
    }
    bool stopped = false;
    for (kodo::IVyrVideoDeliverer* deliverer : snapshot) {
        if (!stopped) {
            if (CanDeliver_i(deliverer))
                static_cast<void>(deliverer->DeliverImage(sample));
            // A removal under way ends the pass.
            stopped = m_iRemovingDeliverer.load() != 0;
        }
        deliverer->Release();
    }
}

#undef ZEQ_DELIVERER_LINE

} // namespace zeq
