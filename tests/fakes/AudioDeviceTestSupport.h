#pragma once
#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "TraceLines.h"
#include "ZeqAudioDevice.h"
#include "ZeqAudioDeviceEnumerator.h"
#include "ZeqAudioSysDefaultDevice.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqMediaDevice.h"

namespace zeqtest {

// One reference to a library object, given back when the holder goes.
template <class T>
class ZeqRef {
public:
    ZeqRef() = default;
    explicit ZeqRef(T* p) : m_p(p) {}
    ~ZeqRef() { reset(); }
    ZeqRef(const ZeqRef&) = delete;
    ZeqRef& operator=(const ZeqRef&) = delete;
    ZeqRef(ZeqRef&& other) noexcept : m_p(other.m_p) { other.m_p = nullptr; }
    ZeqRef& operator=(ZeqRef&& other) noexcept
    {
        if (this != &other) {
            reset();
            m_p = other.m_p;
            other.m_p = nullptr;
        }
        return *this;
    }

    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    explicit operator bool() const { return m_p != nullptr; }
    // For an out-parameter: what it held is given back first.
    T** out()
    {
        reset();
        return &m_p;
    }
    void reset()
    {
        if (m_p)
            m_p->Release();
        m_p = nullptr;
    }

private:
    T* m_p = nullptr;
};

// The " [this=0x...]" that ends the lines of an object method.
inline std::string This(const void* p) { return " [this=" + Hex(p) + "]"; }
// The address that an audio device's trace lines carry.
inline const void* AddressOf(zeq::IZeqMediaDevice* device) { return static_cast<zeq::CZeqAudioDevice*>(device); }

// The call's audio engine as the stand-in makes it, with its device
// enumerator held. The system's devices are the stand-in's announced ones
// until a test sets others.
class StandInAudioEngine {
public:
    explicit StandInAudioEngine(uint32_t callId = 1) : m_callId(callId)
    {
        tavaudioengine::testing::ResetDevices();
        tavaudioengine::testing::ClearFailures();
        m_wrapper = CTavAudioEngineWrapperManager::CreateInstance(callId);
        int32_t rate = 48000, status = -1;
        if (m_wrapper->Init(&rate, 0, false, true, &status) == 0)
            m_engine = m_wrapper->GetAudioEngine().lock();
        if (m_engine)
            static_cast<void>(m_engine->GetDeviceEnumerator(&m_enumerator));
    }
    ~StandInAudioEngine()
    {
        if (m_enumerator)
            m_enumerator->Release();
        ReleaseEngine();
        tavaudioengine::testing::ResetDevices();
        tavaudioengine::testing::ClearFailures();
    }
    StandInAudioEngine(const StandInAudioEngine&) = delete;
    StandInAudioEngine& operator=(const StandInAudioEngine&) = delete;

    ITAVDeviceEnumerator* enumerator() const { return m_enumerator; }
    std::weak_ptr<ITavAudioEngine> weak() const { return m_engine; }
    ITavAudioEngine* engine() const { return m_engine.get(); }
    // Drops the engine as the end of a call does; weak pointers expire.
    void ReleaseEngine()
    {
        m_engine.reset();
        m_wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(m_callId);
    }

    // The number of references on the engine's enumerator.
    uint32_t EnumeratorRefs() const
    {
        m_enumerator->AddRef();
        return m_enumerator->Release();
    }

private:
    uint32_t m_callId;
    std::shared_ptr<ITavAudioEngineWrapper> m_wrapper;
    std::shared_ptr<ITavAudioEngine> m_engine;
    ITAVDeviceEnumerator* m_enumerator = nullptr;
};

// A device of the list of `flow` at `index`, made through an enumerator.
inline ZeqRef<zeq::IZeqMediaDevice> ListedDevice(ITAVDeviceEnumerator* enumerator, int32_t flow, int index)
{
    ZeqRef<zeq::IZeqMediaDeviceEnumerator> list(
        zeq::CreateAudioEnumerator(enumerator, static_cast<zeq::ZeqDeviceInOutType>(flow)));
    ZeqRef<zeq::IZeqMediaDevice> device;
    static_cast<void>(list->GetDevice(index, device.out()));
    return device;
}

// Puts one record into the system's list of its direction (alone) and makes
// the device object for it.
inline ZeqRef<zeq::IZeqMediaDevice> DeviceFor(ITAVDeviceEnumerator* enumerator, const TavAEdeviceID& record)
{
    if (record.flow == 0)
        tavaudioengine::testing::SetDevices({record}, {});
    else
        tavaudioengine::testing::SetDevices({}, {record});
    return ListedDevice(enumerator, record.flow == 0 ? 0 : 1, 0);
}

// Every rate-limited line of the device classes back to its first pass.
inline void ResetDeviceTraceCounters()
{
    zeq::CZeqAudioDevice::ResetTraceCounters();
    zeq::CZeqAudioDeviceEnumerator::ResetTraceCounters();
    zeq::CZeqAudioSysDefaultDevice::ResetTraceCounters();
}

// An application's own device object (not one of the library's): names,
// transport and direction as set, and getters that can be made to fail or
// to claim a length of their own.
class FakeMediaDevice : public zeq::IZeqMediaDevice {
public:
    std::string uniqueName;
    std::string friendlyName;
    zeq::ZeqDeviceTransType transType = zeq::ZeqDeviceTransType_USB;
    zeq::ZeqDeviceInOutType inOut = zeq::ZeqDeviceIn;
    ZEQRESULT uniqueNameResult = ZEQ_S_OK;
    ZEQRESULT friendlyNameResult = ZEQ_S_OK;
    // When not negative, the length the friendly-name getter reports.
    int claimedFriendlyLength = -1;

    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override { return --m_refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void**) override { return ZEQ_E_NOINTERFACE; }
    uint32_t GetRefCount() override { return m_refs; }

    ZEQRESULT GetMediaType(zeq::ZeqMediaType& e) override
    {
        e = zeq::ZeqMediaType_Audio;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetInOutType(zeq::ZeqDeviceInOutType& e) override
    {
        e = inOut;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetUniqueName(char* buffer, int& iLen) override
    {
        return Copy(uniqueName, uniqueNameResult, -1, buffer, iLen);
    }
    ZEQRESULT GetFriendlyName(char* buffer, int& iLen) override
    {
        return Copy(friendlyName, friendlyNameResult, claimedFriendlyLength, buffer, iLen);
    }
    ZEQRESULT GetShortName(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetInterfaceID(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetDeviceID(int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetCapabilities(int, zeq::_tagDeviceCapability*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT IsSameDevice(zeq::IZeqMediaDevice*) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT IsSameDevice(char*, int) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetDeviceTransType(zeq::ZeqDeviceTransType& e) override
    {
        e = transType;
        return ZEQ_S_OK;
    }
    ZEQRESULT GetDeviceDefaultSampleRate(unsigned int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetUSBSerialNumber(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetBluetoothMode(zeq::ZeqBlueToothMode&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetBluetoothAdapterID(char*, int&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT GetExtendedProperty(int, void*, int&) override { return ZEQ_E_NOTIMPL; }

private:
    // Copies as much as the buffer takes; the reported length may be a lie.
    static ZEQRESULT Copy(const std::string& text, ZEQRESULT result, int claimed, char* buffer, int& iLen)
    {
        if (result != ZEQ_S_OK)
            return result;
        const size_t n = std::min(text.size(), static_cast<size_t>(iLen > 0 ? iLen : 0));
        std::memcpy(buffer, text.data(), n);
        iLen = claimed >= 0 ? claimed : static_cast<int>(n);
        return ZEQ_S_OK;
    }

    uint32_t m_refs = 1;
};

} // namespace zeqtest
