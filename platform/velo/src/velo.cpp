/*
 * Starts and stops the library by a nesting depth, and creates session clients only while that
 * depth is above zero. The testing functions plant a failure for the next start or stop, and read
 * values from channels and clients.
 */
#include "velo/velo.h"

#include <atomic>
#include <new>

#include "corekit/testing.h"
#include "rtp_channel.h"
#include "rtp_session_client.h"
#include "velo/testing.h"

namespace velo {

namespace {
constexpr int32_t kNotStarted = -1;

std::atomic<int> g_initDepth{0};
std::atomic<int32_t> g_failInit{0};
std::atomic<int32_t> g_failUninit{0};
} // namespace

int32_t VELOInit()
{
    corekit::testing::RecordCall("velo::VELOInit");
    // The exchange takes the planted result and resets it in one step, so it fails a single call
    // and leaves the depth alone.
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
    // A failed exchange reloads `depth`, so the loop ends at zero rather than going below it.
    while (depth > 0) {
        if (g_initDepth.compare_exchange_weak(depth, depth - 1))
            return 0;
    }
    return kNotStarted;
}

IRTPSessionClient* VELOCreateRTPSessionClient(VELOSessionParams& params, bool flag)
{
    if (g_initDepth.load() <= 0)
        return nullptr;
    auto* client = new (std::nothrow) CRTPSessionClient(params, flag);
    // The client is returned with this reference already taken.
    if (client)
        client->AddRef();
    return client;
}

namespace testing {
void FailNextInit(int32_t result) { g_failInit.store(result); }
void FailNextUninit(int32_t result) { g_failUninit.store(result); }
int InitDepth() { return g_initDepth.load(); }

ChannelCounters GetChannelCounters(IRTPChannel* channel)
{
    // The cast gives null for a null or foreign channel, which then reads as empty counters.
    auto* own = dynamic_cast<CRTPChannel*>(channel);
    return own ? own->Counters() : ChannelCounters{};
}

uint32_t GetChannelSsrc(IRTPChannel* channel)
{
    auto* own = dynamic_cast<CRTPChannel*>(channel);
    return own ? own->Ssrc() : 0;
}

bool GetClientSetting(IRTPSessionClient* client, const std::string& operation, uint64_t& value)
{
    auto* own = dynamic_cast<CRTPSessionClient*>(client);
    return own && own->Setting(operation, value);
}
} // namespace testing

} // namespace velo
