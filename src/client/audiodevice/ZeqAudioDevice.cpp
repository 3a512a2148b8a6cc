#include "ZeqAudioDevice.h"

#include <algorithm>
#include <array>

#include "ZeqDefaultSlots.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"

namespace zeq {

namespace {
// Getters whose success line is written on every tenth pass only.
constexpr int kEveryTenth = 10;
enum TraceCounter : size_t {
    kUniqueName,
    kFriendlyName,
    kShortName,
    kInterfaceID,
    kUSBSerialNumber,
    kMediaType,
    kInOutType,
    kDeviceID,
    kDeviceTransType,
    kDefaultSampleRate,
    kCapabilities,
    kTraceCounterCount,
};
std::array<CZeqTraceRateLimit, kTraceCounterCount> g_traceCounters;

bool Pass(TraceCounter counter) { return g_traceCounters[counter].Step(kEveryTenth); }

// The device kind whose transport the engine does not tell.
constexpr int32_t kDeviceKindWithoutTransport = 10;

// The name buffers IsSameDevice fetches the other device's names into.
constexpr int kNameBufferSize = 1024;

// The text the other device wrote into one of those buffers.
std::string_view BufferText(const char* buffer, int iLen)
{
    const size_t n = static_cast<size_t>(std::clamp(iLen, 0, kNameBufferSize));
    const void* end = std::memchr(buffer, '\0', n);
    return std::string_view(buffer, end ? static_cast<const char*>(end) - buffer : n);
}
} // namespace

// How one text getter treats its buffer.
struct CZeqAudioDevice::TextGetter {
    const char* name;           // the operation's name in trace lines
    const char* nullLine;       // the error line for a missing buffer; null: none
    bool bLengthMustBePositive; // a length of 0 or below counts as a missing buffer
    bool bZeroLengthWhenShort;  // a too-short buffer sets the length to 0
    bool bClearFirst;           // the buffer's stated length is zeroed before the copy
};

CZeqAudioDevice::CZeqAudioDevice(ZeqDeviceInOutType eInOutType) : m_eInOutType(eInOutType)
{
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDevice::CZeqAudioDevice begin" << self(this));
    ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::CZeqAudioDevice end, InOutType:" << m_eInOutType << self(this));
}

CZeqAudioDevice::~CZeqAudioDevice() { ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::~CZeqAudioDevice()" << self(this)); }

ZEQRESULT CZeqAudioDevice::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaDevice, IZeqMediaDevice)
    return QueryUnknown(static_cast<IZeqMediaDevice*>(this), iid, ppInterface);
}

ZEQRESULT CZeqAudioDevice::AudioDeviceInfoSyncUp()
{
    const TavAEdeviceID& record = m_deviceRecord;
    m_info.sFriendlyName = std::string(RecordText(record.sFriendlyName));
    m_info.sUniqueName = std::string(RecordText(record.sCoreID));
    m_info.sShortName = std::string(RecordText(record.sShortName));
    m_info.sInterfaceID = std::string(RecordText(record.sInterfaceID));
    m_info.sUSBSerialNumber = std::string(RecordText(record.sUSBSerialNumber));
    m_info.sBluetoothAdapterID = std::string(RecordText(record.sBluetoothAdapterID));
    m_info.iDeviceID = record.dwWaveID;
    m_info.eBluetoothMode = record.eBluetoothMode;
    m_info.dwDefaultSampleRate = record.dwDefaultSampleRate;
    return ZEQ_S_OK;
}

void CZeqAudioDevice::ResetTraceCounters()
{
    for (CZeqTraceRateLimit& counter : g_traceCounters)
        counter.Reset();
}

ZEQRESULT CZeqAudioDevice::GetMediaType(ZeqMediaType& eType)
{
    eType = m_eMediaType;
    if (Pass(kMediaType))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetMediaType(),media type:" << eType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetInOutType(ZeqDeviceInOutType& eType)
{
    eType = m_eInOutType;
    if (Pass(kInOutType))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetInOutType(),InOut type:" << eType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::CopyText(const TextGetter& getter, const std::string& text, char* buffer, int& iLen)
{
    if (!buffer || (getter.bLengthMustBePositive && iLen <= 0)) {
        if (getter.nullLine)
            ZEQ_TRACE_ERROR_LINE(getter.nullLine << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const int length = static_cast<int>(text.size());
    if (iLen < length) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDevice::" << getter.name << "(), Invalid arguments, iLen = " << iLen
                                                 << " is samll than " << length << self(this));
        if (getter.bZeroLengthWhenShort)
            iLen = 0;
        return ZEQ_E_INVALIDARG;
    }
    if (getter.bClearFirst)
        std::memset(buffer, 0, static_cast<size_t>(iLen));
    if (length)
        std::memcpy(buffer, text.data(), text.size());
    iLen = length;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetUniqueName(char* szUniqueName, int& iLen)
{
    static constexpr TextGetter kGetter{"GetUniqueName",
                                        "CZeqAudioDevice::GetUniqueName(), Invalid arguments, szUniqueName = NULL",
                                        false, false, true};
    const ZEQRESULT result = CopyText(kGetter, m_info.sUniqueName, szUniqueName, iLen);
    if (result == ZEQ_S_OK && Pass(kUniqueName))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetUniqueName(), sCoreID:" << m_info.sUniqueName << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetFriendlyName(char* szFriendName, int& iLen)
{
    static constexpr TextGetter kGetter{"GetFriendlyName",
                                        "CZeqAudioDevice::GetFriendlyName(), Invalid arguments, szFriendName = NULL",
                                        false, false, true};
    const ZEQRESULT result = CopyText(kGetter, m_info.sFriendlyName, szFriendName, iLen);
    if (result == ZEQ_S_OK && Pass(kFriendlyName))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetFriendlyName(), sFriendlyName:"
                            << MaskDeviceNameForLog(m_info.sFriendlyName) << ", iLen:" << iLen << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetShortName(char* szShortName, int& iLen)
{
    static constexpr TextGetter kGetter{
        "GetShortName", "CZeqAudioDevice::GetShortName(), Invalid arguments, szShortName = NULL", false, true, true};
    const ZEQRESULT result = CopyText(kGetter, m_info.sShortName, szShortName, iLen);
    if (result == ZEQ_S_OK && Pass(kShortName))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetShortName(), sShortName:" << m_info.sShortName << ", iLen:" << iLen
                                                                           << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetInterfaceID(char* szInterfaceID, int& iLen)
{
    static constexpr TextGetter kGetter{"GetInterfaceID",
                                        "CZeqAudioDevice::GetInterfaceID(), Invalid arguments, szInterfaceID = NULL",
                                        false, false, true};
    const ZEQRESULT result = CopyText(kGetter, m_info.sInterfaceID, szInterfaceID, iLen);
    if (result == ZEQ_S_OK && Pass(kInterfaceID))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetInterfaceID(), sInterfaceID:" << m_info.sInterfaceID << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetUSBSerialNumber(char* szUSBSerialNumber, int& iLen)
{
    static constexpr TextGetter kGetter{
        "GetUSBSerialNumber", "CZeqAudioDevice::GetUSBSerialNumber(), Invalid arguments, szUSBSerialNumber = nullptr",
        true, true, false};
    const ZEQRESULT result = CopyText(kGetter, m_info.sUSBSerialNumber, szUSBSerialNumber, iLen);
    if (result == ZEQ_S_OK && Pass(kUSBSerialNumber))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetUSBSerialNumber(), GetUSBSerialNumber:"
                            << m_info.sUSBSerialNumber << ", iLen:" << iLen << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetBluetoothAdapterID(char* szAdapterID, int& iLen)
{
    // Only the Bluetooth modes 0 and 1 carry an adapter id.
    if (m_info.eBluetoothMode != 0 && m_info.eBluetoothMode != 1)
        return ZEQ_S_FALSE;
    static constexpr TextGetter kGetter{"GetBluetoothAdapterID", nullptr, false, true, false};
    const ZEQRESULT result = CopyText(kGetter, m_info.sBluetoothAdapterID, szAdapterID, iLen);
    if (result == ZEQ_S_OK)
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetBluetoothAdapterID(), BluetoothAdapterID:"
                            << m_info.sBluetoothAdapterID << ", iLen:" << iLen << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetDeviceID(int& iDeviceID)
{
    iDeviceID = m_info.iDeviceID;
    if (Pass(kDeviceID))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetDeviceID(), deviceID:" << iDeviceID << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetCapabilities(int iIndex, _tagDeviceCapability* pCapability)
{
    if (!pCapability) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDevice::GetCapabilities(), Invalid arguments, pCapability = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    const ZEQRESULT result = NotImplementedSlot();
    if (Pass(kCapabilities))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetCapabilities(),audio capability,index:"
                            << iIndex << ",audio capability type:" << pCapability->uType << ",ret=" << result
                            << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::CompareName(const std::string& stored, const char* name, int iLen) const
{
    // The given text ends at iLen or at a terminator among those bytes; it
    // matches only when it is exactly the stored text.
    if (iLen < 0 || static_cast<size_t>(iLen) != stored.size())
        return ZEQ_S_FALSE;
    const size_t n = static_cast<size_t>(iLen);
    if (n && (std::memchr(name, '\0', n) || std::memcmp(name, stored.data(), n) != 0))
        return ZEQ_S_FALSE;
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::IsSameDevice(char* szUniqueName, int iLen)
{
    if (!szUniqueName) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDevice::IsSameDevice(), Invalid arguments, szUniqueName = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return CompareName(m_info.sUniqueName, szUniqueName, iLen);
}

ZEQRESULT CZeqAudioDevice::IsSameFriendname(char* szFriendName, int iLen)
{
    if (!szFriendName) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDevice::IsSameFriendname(), Invalid arguments, szFriendName = NULL"
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }
    return CompareName(m_info.sFriendlyName, szFriendName, iLen);
}

ZEQRESULT CZeqAudioDevice::IsSameDevice(IZeqMediaDevice* pDevice)
{
    if (!pDevice) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDevice::IsSameDevice(), Invalid arguments, pDevice = NULL" << self(this));
        return ZEQ_E_INVALIDARG;
    }
    char szUniqueName[kNameBufferSize] = {};
    int iUniqueLen = kNameBufferSize;
    ZEQRESULT result = pDevice->GetUniqueName(szUniqueName, iUniqueLen);
    if (result != ZEQ_S_OK)
        return result;
    result = IsSameDevice(szUniqueName, iUniqueLen);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDevice::IsSameDevice(), UinqueName:" << BufferText(szUniqueName, iUniqueLen)
                                                                         << kv("result", result) << self(this));
    if (result != ZEQ_S_OK)
        return result;

    char szFriendName[kNameBufferSize] = {};
    int iFriendLen = kNameBufferSize - 1;
    result = pDevice->GetFriendlyName(szFriendName, iFriendLen);
    if (result != ZEQ_S_OK)
        return result;
    result = IsSameFriendname(szFriendName, iFriendLen);
    ZEQ_TRACE_DETAIL_LINE("CZeqAudioDevice::IsSameDevice(), FriendlyName:"
                          << MaskDeviceNameForLog(std::string(BufferText(szFriendName, iFriendLen)))
                          << kv("result", result) << self(this));
    return result;
}

ZEQRESULT CZeqAudioDevice::GetDeviceTransType(ZeqDeviceTransType& eType)
{
    eType = m_deviceRecord.iDeviceKind == kDeviceKindWithoutTransport
                ? ZeqDeviceTransType_Unknown
                : static_cast<ZeqDeviceTransType>(m_deviceRecord.transType);
    if (Pass(kDeviceTransType))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetDeviceTransType(), deviceType:" << eType << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetDeviceDefaultSampleRate(unsigned int& ulSampleRate)
{
    ulSampleRate = m_deviceRecord.dwDefaultSampleRate;
    if (Pass(kDefaultSampleRate))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDevice::GetDeviceDefaultSampleRate(), ulSampleRate:" << ulSampleRate
                                                                                           << self(this));
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetBluetoothMode(ZeqBlueToothMode& eMode)
{
    eMode = static_cast<ZeqBlueToothMode>(m_info.eBluetoothMode);
    return ZEQ_S_OK;
}

ZEQRESULT CZeqAudioDevice::GetExtendedProperty(int, void*, int&) { return NotImplementedSlot(); }

} // namespace zeq
