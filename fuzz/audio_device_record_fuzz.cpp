// Feeds arbitrary engine device records to the audio device: texts that fill
// their fields without a terminator, lengths that lie, any Bluetooth mode and
// device kind. Every getter is called with buffers of the stated size and the
// identity comparisons with arbitrary names; ASan and UBSan catch any read
// or write outside a field or a buffer.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "ZeqAudioDevice.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "corekit/trace.h"

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

using TextGetter = ZEQRESULT (zeq::IZeqMediaDevice::*)(char*, int&);
constexpr TextGetter kGetters[] = {
    &zeq::IZeqMediaDevice::GetUniqueName,      &zeq::IZeqMediaDevice::GetFriendlyName,
    &zeq::IZeqMediaDevice::GetShortName,       &zeq::IZeqMediaDevice::GetInterfaceID,
    &zeq::IZeqMediaDevice::GetUSBSerialNumber, &zeq::IZeqMediaDevice::GetBluetoothAdapterID,
};

zeq::CZeqAudioDevice* Make(const uint8_t* data, size_t size, zeq::ZeqDeviceInOutType type)
{
    zeq::CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    const ZEQRESULT made = zeq::CZeqAudioDevice::CreateFilled(
        type,
        [&](TavAEdeviceID* record) {
            std::memcpy(record, data, size < sizeof *record ? size : sizeof *record);
            return 0;
        },
        device, engineResult);
    Require(made == ZEQ_S_OK && device);
    return device;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    corekit::set_external_trace_mask(3); // build every line, masked names included
    const size_t recordSize = sizeof(TavAEdeviceID);
    zeq::CZeqAudioDevice* device = Make(data, size, zeq::ZeqDeviceIn);
    const uint8_t* rest = size > recordSize ? data + recordSize : nullptr;
    const size_t restSize = size > recordSize ? size - recordSize : 0;

    // Each getter with a buffer of exactly the stated length, one byte for
    // the stated length taken from the input.
    for (size_t i = 0; i < sizeof kGetters / sizeof kGetters[0]; ++i) {
        const int stated = restSize > i ? static_cast<int>(rest[i]) * 5 : 1024;
        std::vector<char> buffer(static_cast<size_t>(stated) + 1, '\x7f');
        int iLen = stated;
        const ZEQRESULT result = (device->*kGetters[i])(buffer.data(), iLen);
        if (result == ZEQ_S_OK) {
            Require(iLen >= 0 && iLen <= stated);
            Require(buffer[static_cast<size_t>(stated)] == '\x7f');
        }
    }
    zeq::ZeqDeviceTransType trans;
    unsigned rate;
    static_cast<void>(device->GetDeviceTransType(trans));
    static_cast<void>(device->GetDeviceDefaultSampleRate(rate));

    // A name of the remaining bytes, at its own length and at a wrong one.
    std::vector<char> name(rest, rest + restSize);
    name.push_back('\0');
    const int nameLen = static_cast<int>(restSize);
    static_cast<void>(device->IsSameDevice(name.data(), nameLen));
    static_cast<void>(device->IsSameFriendname(name.data(), nameLen));
    static_cast<void>(device->IsSameDevice(name.data(), nameLen > 0 ? nameLen - 1 : 0));

    // The same record as the other side: itself, then as a USB pair.
    zeq::CZeqAudioDevice* other = Make(data, size, zeq::ZeqDeviceOut);
    // A friendly name filling its whole field is too long for the 1023 bytes
    // the comparison offers and surfaces as that getter's refusal.
    const ZEQRESULT same = device->IsSameDevice(static_cast<zeq::IZeqMediaDevice*>(other));
    Require(same == ZEQ_S_OK || same == ZEQ_E_INVALIDARG);
    zeq::IZeqMediaDeviceEnumerator* list = zeq::CreateAudioEnumerator(nullptr, zeq::ZeqDeviceIn);
    static_cast<void>(list->IsSameUSBDevice(device, other));
    list->Release();
    other->Release();
    device->Release();
    return 0;
}
