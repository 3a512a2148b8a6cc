#include "velo/velo.h"

#include <atomic>
#include <string>

#include "corekit/testing.h"
#include "velo/testing.h"

namespace velo {

namespace {
constexpr int32_t kNotStarted = -1;

std::atomic<int> g_initDepth{0};
std::atomic<int32_t> g_failInit{0};
std::atomic<int32_t> g_failUninit{0};
std::atomic<int> g_liveClients{0};

class CRTPSessionClient : public IRTPSessionClient {
public:
    explicit CRTPSessionClient(const VELOSessionParams& params) : m_params(params) { g_liveClients.fetch_add(1); }
    uint32_t AddRef() override { return m_nRef.fetch_add(1) + 1; }
    uint32_t Release() override
    {
        const uint32_t count = m_nRef.fetch_sub(1) - 1;
        if (count == 0)
            delete this;
        return count;
    }
    const VELOSessionParams& Params() const { return m_params; }

private:
    ~CRTPSessionClient() override { g_liveClients.fetch_sub(1); }

    std::atomic<uint32_t> m_nRef{0};
    VELOSessionParams m_params;
};
} // namespace

int32_t VELOInit()
{
    corekit::testing::RecordCall("velo::VELOInit");
    if (const int32_t fail = g_failInit.exchange(0))
        return fail;
    g_initDepth.fetch_add(1);
    return 0;
}

int32_t VELOUninit()
{
    corekit::testing::RecordCall("velo::VELOUninit");
    if (const int32_t fail = g_failUninit.exchange(0))
        return fail;
    int depth = g_initDepth.load();
    while (depth > 0) {
        if (g_initDepth.compare_exchange_weak(depth, depth - 1))
            return 0;
    }
    return kNotStarted;
}

IRTPSessionClient* VELOCreateRTPSessionClient(VELOSessionParams& params, bool /*flag*/)
{
    if (g_initDepth.load() <= 0)
        return nullptr;
    auto* client = new CRTPSessionClient(params);
    client->AddRef();
    return client;
}

namespace testing {
void FailNextInit(int32_t result) { g_failInit.store(result); }
void FailNextUninit(int32_t result) { g_failUninit.store(result); }
int InitDepth() { return g_initDepth.load(); }
int LiveSessionClients() { return g_liveClients.load(); }
} // namespace testing

} // namespace velo
