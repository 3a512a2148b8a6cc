// Drives the camera notifier's engine callback with arbitrary device bytes
// (terminated or not), lengths up to the bytes given or negative, and any
// change type. Every record an observer receives must carry the engine's
// text and length unchanged; ASan catches any read beyond the bytes.
//
// The fixture lives for the run. Thread 0 runs in Manual mode and, with the
// notifications of the camera notifier, finishes before each input returns
// (Quiesce.h), so that no thread works on after it.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "FuzzInput.h"
#include "Quiesce.h"
#include "ZeqVideoCaptureDeviceNotifier.h"
#include "corekit/testing.h"
#include "corekit/trace.h"

namespace {

class CheckingObserver final : public zeq::IZeqMediaDeviceObserver {
public:
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged& event) override
    {
        zeqfuzz::Require(event.pGUID == expectedText && event.uLength == expectedLength);
        return ZEQ_S_OK;
    }
    const char* expectedText = nullptr;
    uint32_t expectedLength = 0;
};

struct Rig {
    zeq::CZeqVideoCaptureDeviceNotifier* notifier = nullptr;
    CheckingObserver observer;
};

Rig& TheRig()
{
    static Rig* rig = [] {
        corekit::set_external_trace_mask(3); // build every line
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        zeqfuzz::QuietFixture();
        auto* r = new Rig();
        r->notifier = new zeq::CZeqVideoCaptureDeviceNotifier();
        r->notifier->AddRef();
        zeqfuzz::Require(r->notifier->Init() == ZEQ_S_OK);
        zeqfuzz::Require(r->notifier->AddObserver(&r->observer) == ZEQ_S_OK);
        return r;
    }();
    return *rig;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = TheRig();
    zeqfuzz::Reader in{data, size};
    const int32_t type = static_cast<int32_t>(in.Take32()) % 6;
    const uint32_t lengthWord = in.Take32();
    // Exactly the remaining bytes, in a block of their own.
    std::vector<char> text(data + in.pos, data + size);
    const int room = static_cast<int>(text.size());
    const int length = (lengthWord & 0x80000000u) ? -static_cast<int>(lengthWord & 0xFF)
                                                  : static_cast<int>(lengthWord % static_cast<uint32_t>(room + 1));
    rig.observer.expectedText = text.data();
    // Observers are told the length of the text up to its terminator, never
    // more than the engine gave, and 0 for a length of 0 or less.
    const void* end = length > 0 ? std::memchr(text.data(), '\0', static_cast<size_t>(length)) : nullptr;
    rig.observer.expectedLength =
        length <= 0 ? 0u
                    : static_cast<uint32_t>(end ? static_cast<const char*>(end) - text.data() : length);
    const int32_t result =
        rig.notifier->OnCameraNotify(text.data(), length, static_cast<kodo::VyrDeviceChangeType>(type));
    zeqfuzz::Require(result == ZEQ_S_OK || result == ZEQ_E_FAIL);
    zeqfuzz::Quiesce({true});
    return 0;
}
