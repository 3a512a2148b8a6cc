// Feeds the sync controller arbitrary time stamps, jitters and clock steps:
// media time stamps come from received packets, so every value must be
// handled without undefined behaviour.
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "ZeqMediaSyncController.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

// Takes up to four bytes, fewer at the end of the input, and moves data and size by what it took,
// so it never reads past the end. Bytes that are missing stay zero: with only 34 12 left, a
// little-endian machine gets 0x1234, and with nothing left the value is 0.
uint32_t Take32(const uint8_t*& data, size_t& size)
{
    uint32_t v = 0;
    const size_t n = size < 4 ? size : 4;
    std::memcpy(&v, data, n);
    data += n;
    size -= n;
    return v;
}

} // namespace

// Each input gets its own controller and a clock that starts at 0, so its steps do not depend on
// earlier inputs. Each round uses up at least the operation byte, which ends the loop.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(4); // every line is formatted
    unsigned long long nowMs = 0;
    corekit::testing::SetMockTime(0);
    zeq::CZeqMediaSyncController* c = new zeq::CZeqMediaSyncController();
    c->AddRef();
    while (size > 0) {
        const uint8_t op = *data++;
        --size;
        const uint32_t v = Take32(data, size);
        switch (op % 12) {
        case 0:
            nowMs += v % 20000; // the local clock moves on (it may wrap its 32 bits)
            // nowMs counts milliseconds and the mock clock is given a thousand times that. A step
            // adds at most 19999, so time never runs backwards here.
            corekit::testing::SetMockTime(nowMs * 1000ULL);
            break;
        case 1:
            c->SetCommonTimestamp(v);
            break;
        case 2: {
            zeq::ZeqSyncPlayMode mode;
            c->DecidePlay(v, mode);
            break;
        }
        case 3: {
            int32_t diff = 0;
            (void)c->DecideTimeDiff(v, diff);
            break;
        }
        case 4:
            // Takes a second value, so this operation uses up to nine bytes.
            c->SetRenderJitterTime(v, Take32(data, size));
            break;
        case 5: {
            int8_t state = 0, action = 0;
            int32_t diff = 0;
            c->GetAvSyncDirective(state, action, diff);
            break;
        }
        case 6:
            c->SetAudioWaitVideoSyncFlag(v & 1);
            break;
        case 7:
            c->SetReceivingBufferFrameCount(v);
            break;
        case 8:
            // The low four bits of one value give four separate flags: 5 sets the first and the
            // third.
            c->SetNtpTimeRecoveredStatus(v & 1, v & 2);
            c->SetSyncSourceStatus(v & 4);
            c->UpdateAvSyncVideoShrunk(v & 8);
            break;
        case 9:
            c->ResetCommonTimestamp();
            break;
        case 10:
            c->ResetTempStatistics();
            break;
        default: {
            zeq::_tagSyncStatistics s;
            c->GetStatistics(s);
            break;
        }
        }
    }
    c->Release();
    corekit::testing::ClearMockTime();
    return 0;
}
