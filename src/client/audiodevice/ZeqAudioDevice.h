#pragma once
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <new>
#include <string>
#include <string_view>

#include "ZeqUnknown.h"
#include "tavaudioengine/TavAEdeviceID.h"
#include "zeq/IZeqMediaDevice.h"

namespace zeq {

// One capture or playback device of the audio engine. It holds the engine's
// record as the engine filled it and a copy of its texts and values taken
// once, before the object is handed out; from then on neither changes. No
// lock: only the reference count moves after hand-out.
class CZeqAudioDevice : public CZeqUnknown, public IZeqMediaDevice {
public:
    // The texts and values the getters answer from.
    struct AudioDeviceInfo {
        std::string sFriendlyName;
        std::string sUniqueName;
        std::string sInterfaceID;
        std::string sShortName;
        int32_t iDeviceID = -1;
        std::string sUSBSerialNumber;
        int32_t eBluetoothMode = -1;
        std::string sBluetoothAdapterID;
        uint32_t dwDefaultSampleRate = 0;
    };

    explicit CZeqAudioDevice(ZeqDeviceInOutType eInOutType);
    ~CZeqAudioDevice() override;

    ZEQ_IMPLEMENT_REFCOUNT()
    ZEQRESULT QueryInterface(const _tagUUID& iid, void** ppInterface) override;

    ZEQRESULT GetMediaType(ZeqMediaType& eType) override;
    ZEQRESULT GetInOutType(ZeqDeviceInOutType& eType) override;
    ZEQRESULT GetUniqueName(char* szUniqueName, int& iLen) override;
    ZEQRESULT GetFriendlyName(char* szFriendName, int& iLen) override;
    ZEQRESULT GetShortName(char* szShortName, int& iLen) override;
    ZEQRESULT GetInterfaceID(char* szInterfaceID, int& iLen) override;
    ZEQRESULT GetDeviceID(int& iDeviceID) override;
    ZEQRESULT GetCapabilities(int iIndex, _tagDeviceCapability* pCapability) override;
    ZEQRESULT IsSameDevice(IZeqMediaDevice* pDevice) override;
    // The friendly-name twin of IsSameDevice(char*, int).
    virtual ZEQRESULT IsSameFriendname(char* szFriendName, int iLen);
    ZEQRESULT IsSameDevice(char* szUniqueName, int iLen) override;
    ZEQRESULT GetDeviceTransType(ZeqDeviceTransType& eType) override;
    ZEQRESULT GetDeviceDefaultSampleRate(unsigned int& ulSampleRate) override;
    ZEQRESULT GetUSBSerialNumber(char* szUSBSerialNumber, int& iLen) override;
    ZEQRESULT GetBluetoothMode(ZeqBlueToothMode& eMode) override;
    ZEQRESULT GetBluetoothAdapterID(char* szAdapterID, int& iLen) override;
    ZEQRESULT GetExtendedProperty(int iProperty, void* pValue, int& iSize) override;

    // Copies the record's texts and values into the device's own copy.
    // Run once, after the engine filled the record; always ZEQ_S_OK.
    [[nodiscard]] ZEQRESULT AudioDeviceInfoSyncUp();

    const TavAEdeviceID& Record() const { return m_deviceRecord; }
    const AudioDeviceInfo& Info() const { return m_info; }

    // Makes a device of `eType`, has `fill` write its record (fill answers
    // the engine's result) and, when the engine answered 0, copies the record
    // and hands the device out with one reference. Otherwise the device is
    // destroyed and pDevice stays null. `engineResult` is fill's answer;
    // ZEQ_E_OUTOFMEMORY when no device could be made.
    template <class Fill>
    [[nodiscard]] static ZEQRESULT CreateFilled(ZeqDeviceInOutType eType, Fill&& fill, CZeqAudioDevice*& pDevice,
                                                int32_t& engineResult)
    {
        pDevice = nullptr;
        engineResult = 0;
        CZeqAudioDevice* device = new (std::nothrow) CZeqAudioDevice(eType);
        if (!device)
            return ZEQ_E_OUTOFMEMORY;
        device->AddRef();
        engineResult = fill(&device->m_deviceRecord);
        if (engineResult != 0) {
            device->Release();
            return ZEQ_S_OK;
        }
        pDevice = device;
        return device->AudioDeviceInfoSyncUp();
    }

    // The text of a record field up to its terminator, never past the field.
    template <size_t N>
    static std::string_view RecordText(const char (&field)[N])
    {
        const void* end = std::memchr(field, '\0', N);
        return std::string_view(field, end ? static_cast<const char*>(end) - field : N);
    }

    // Back to the first pass for every rate-limited trace line of the class.
    static void ResetTraceCounters();

private:
    struct TextGetter;
    // The shared body of the six text getters; success traces are the
    // getters' own.
    [[nodiscard]] ZEQRESULT CopyText(const TextGetter& getter, const std::string& text, char* buffer, int& iLen);
    [[nodiscard]] ZEQRESULT CompareName(const std::string& stored, const char* name, int iLen) const;

    AudioDeviceInfo m_info;
    ZeqDeviceInOutType m_eInOutType;
    ZeqMediaType m_eMediaType = ZeqMediaType_Audio;
    TavAEdeviceID m_deviceRecord;
};

} // namespace zeq
