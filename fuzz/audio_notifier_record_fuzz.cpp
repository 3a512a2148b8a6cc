// Feeds arbitrary engine device records and event data to both audio
// notifiers: texts that fill their fields without a terminator, lengths that
// lie, any flow, error code, reserved value and engine event. Every record an
// observer receives must keep its texts terminated within their fields and
// its lengths within the texts; the copy kept for thread 0 must clamp every
// length to its field. ASan and UBSan catch any read or write outside a
// field.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "ZeqAudioDeviceNotifier.h"
#include "ZeqAudioDeviceRecordCopy.h"
#include "ZeqAudioEngineStatusNotifier.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/event_testing.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

// Device status events carry types of their own, apart from the engine events.
constexpr int kDeviceStatusTypes = 100;

template <size_t N>
bool TerminatedWithin(const char (&text)[N], uint32_t length)
{
    return length < N && std::memchr(text, '\0', N) != nullptr;
}

class CheckingObserver final : public zeq::IZeqMediaDeviceObserver, public zeq::IZeqAudioEngineStatusObserver {
public:
    ZEQRESULT OnDeviceChanged(zeq::IZeqMediaEventNotifier*, zeq::_tagEventDataDeviceChanged& event) override
    {
        if (event.pGUID) {
            Require(event.uLength <= sizeof(TavAEdeviceID::sCoreID));
            Require(event.pGUID[event.uLength] == '\0');
        }
        return ZEQ_S_OK;
    }
    ZEQRESULT OnAudioEngineStatus(const zeq::_tagEventAudioEngineStatus&,
                                  const zeq::_tagAudioDeviceErrorInfo* p) override
    {
        Require(p && TerminatedWithin(p->sCoreID, p->uCoreIDLen));
        return ZEQ_S_OK;
    }
    ZEQRESULT OnAudioEngineEvent(int type, const void* data, uint32_t size) override
    {
        if (type >= kDeviceStatusTypes) {
            Require(size == sizeof(zeq::_tagAudioDeviceStatusInfo));
            zeq::_tagAudioDeviceStatusInfo info;
            std::memcpy(&info, data, sizeof info);
            Require(TerminatedWithin(info.sCoreID, info.uCoreIDLen));
        }
        return ZEQ_S_OK;
    }
    ZEQRESULT GetAudioConfigData(int, void*, uint32_t&, unsigned long) override { return ZEQ_S_OK; }
};

// One engine with both notifiers for the whole run; never destroyed.
struct Rig {
    std::shared_ptr<ITavAudioEngine> engine;
    ITAVDeviceEnumerator* enumerator = nullptr;
    zeq::IZeqMediaDeviceNotifier* capture = nullptr;
    zeq::IZeqMediaDeviceNotifier* playback = nullptr;
    zeq::IZeqAudioEngineStatusNotifier* status = nullptr;
    CheckingObserver observer;
};

Rig& TheRig()
{
    static Rig* rig = [] {
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        corekit::set_external_trace_mask(2); // build every line
        auto* r = new Rig();
        std::shared_ptr<ITavAudioEngineWrapper> wrapper = CTavAudioEngineWrapperManager::CreateInstance(1);
        int32_t rate = 48000, state = -1;
        Require(wrapper->Init(&rate, 0, false, true, &state) == 0);
        r->engine = wrapper->GetAudioEngine().lock();
        Require(r->engine && r->engine->GetDeviceEnumerator(&r->enumerator) == 0);
        r->capture = zeq::CreateAudiotDeviceNotifier(r->enumerator, zeq::ZeqDeviceIn);
        r->playback = zeq::CreateAudiotDeviceNotifier(r->enumerator, zeq::ZeqDeviceOut);
        r->status = zeq::CreateZeqAudioEngineStatusNotifier(r->engine);
        Require(r->capture->AddObserver(&r->observer) == ZEQ_S_OK);
        Require(r->playback->AddObserver(&r->observer) == ZEQ_S_OK);
        Require(r->status->AddObserver(&r->observer) == ZEQ_S_OK);
        return r;
    }();
    return *rig;
}

uint32_t Word(const uint8_t* data, size_t size, size_t at)
{
    uint32_t v = 0;
    if (at + sizeof v <= size)
        std::memcpy(&v, data + at, sizeof v);
    return v;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    Rig& rig = TheRig();
    TavAEdeviceID record;
    std::memcpy(&record, data, size < sizeof record ? size : sizeof record);
    const size_t at = sizeof record;
    const long code = static_cast<int32_t>(Word(data, size, at));
    const long reserved = static_cast<int32_t>(Word(data, size, at + 4));
    const int32_t eventType = size > at + 8 ? data[at + 8] % 10 : 1;
    const uint8_t* rest = size > at + 9 ? data + at + 9 : data;
    const unsigned restSize = size > at + 9 ? static_cast<unsigned>(size - at - 9) : 0;

    TavAEdeviceID copy;
    zeq::CopyAudioDeviceRecord(&copy, &record);
    Require(copy.uFriendlyNameLen <= 1024 && copy.uCoreIDLen <= 1024 && copy.uGUIDLen <= 1024 &&
            copy.uInterfaceIDLen <= 1024 && copy.uShortNameLen <= 1024 && copy.uUSBSerialNumberLen <= 256 &&
            copy.uBluetoothAdapterIDLen <= 256);

    ITavAudioEngine* engine = rig.engine.get();
    tavaudioengine::testing::RaiseDeviceChange(&record, static_cast<TavAEDeviceChangeType>(code & 7));
    tavaudioengine::testing::RaiseDeviceErrNotification(engine, &record, code, reserved, reserved, 0);
    tavaudioengine::testing::RaiseEngineError(
        engine, static_cast<int>(code), "fuzz", 0, &record, static_cast<int>(reserved), 0);
    const auto statusType = static_cast<zeq::ZeqMediaEngineEventType>(kDeviceStatusTypes + eventType);
    tavaudioengine::testing::RaiseDeviceStatus(engine, &record, statusType, static_cast<int>(reserved), 0);
    tavaudioengine::testing::RaiseAudioEngineEvent(engine, static_cast<TAVAEEventType>(eventType), rest, restSize);
    corekit::testing::RunThread0Queue();
    return 0;
}
