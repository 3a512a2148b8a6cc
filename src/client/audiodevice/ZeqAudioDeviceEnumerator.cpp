/*
 * Lists the audio devices of one direction, fixed at construction, by asking the engine's
 * enumerator afresh on each call. GetDeviceNumber gives the count and GetDevice turns an index
 * below that count into a new device object. Since nothing is cached, the list can change between
 * the two calls, so GetDevice reads the count again and checks the index against it.
 * IsSameUSBDevice works apart from the engine and compares only what two device objects say about
 * themselves. Trace lines of the calls expected to run often are thinned by counters shared by all
 * enumerators in the process.
 */
#include "ZeqAudioDeviceEnumerator.h"

#include <algorithm>
#include <new>

#include "ZeqAudioDevice.h"
#include "ZeqCallReference.h"
#include "ZeqDefaultSlots.h"
#include "ZeqDeviceNameMask.h"
#include "ZeqSafeString.h"
#include "ZeqTrace.h"
#include "ZeqTraceRateLimit.h"
#include "tavaudioengine/ITAVDeviceEnumerator.h"

namespace zeq {

namespace {
constexpr int kEveryHundredth = 100;
// Shared by every enumerator object, so calls on one instance also advance the trace rhythm of the
// others. ResetTraceCounters resets both.
CZeqTraceRateLimit g_deviceNumberTrace;
CZeqTraceRateLimit g_sameUSBTrace;

// Serves both as the array size and as the length passed into GetFriendlyName.
constexpr int kNameBufferSize = 1024;

// Whether two zero-filled buffers hold the same friendly name. The compare is
// bounded by the first buffer: its returned length and the terminator after
// it. An empty name never matches.
bool SameFriendlyName(const char (&first)[kNameBufferSize], int iFirstLen, const char (&second)[kNameBufferSize])
{
    if (iFirstLen <= 0)
        return false;
    // A returned length of 7 gives a bound of 8, so the terminator is compared too and a longer
    // second name can't match on its first 7 characters. The cap keeps a length of 1024 from
    // giving a bound of 1025, one past the buffer.
    const size_t bound = std::min<size_t>(static_cast<size_t>(iFirstLen) + 1, kNameBufferSize);
    // Starts as nonzero so that a compare that fails without writing it can't be taken for a
    // match.
    int indicator = -1;
    return strcmp_s(first, bound, second, &indicator) == 0 && indicator == 0;
}
} // namespace

CZeqAudioDeviceEnumerator::CZeqAudioDeviceEnumerator(ITAVDeviceEnumerator* pAudioEnu, ZeqDeviceInOutType eInOutType)
    : m_eInOutType(eInOutType), m_pAudioEnu(pAudioEnu)
{
    // The reference taken here is paired with the Release in the destructor. A null enumerator is
    // accepted, and each method then checks for it.
    if (m_pAudioEnu)
        m_pAudioEnu->AddRef();
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceEnumerator::CZeqAudioDeviceEnumerator(), pAudioEnu:"
                        << static_cast<const void*>(pAudioEnu) << ", InOutType:" << eInOutType << self(this));
}

CZeqAudioDeviceEnumerator::~CZeqAudioDeviceEnumerator()
{
    if (m_pAudioEnu) {
        m_pAudioEnu->Release();
        m_pAudioEnu = nullptr;
    }
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceEnumerator::~CZeqAudioDeviceEnumerator()" << self(this));
}

ZEQRESULT CZeqAudioDeviceEnumerator::QueryInterface(const _tagUUID& iid, void** ppInterface)
{
    ZEQ_QI_OWN(IID_IZeqMediaDeviceEnumerator, IZeqMediaDeviceEnumerator)
    return QueryUnknown(static_cast<IZeqMediaDeviceEnumerator*>(this), iid, ppInterface);
}

void CZeqAudioDeviceEnumerator::ResetTraceCounters()
{
    g_deviceNumberTrace.Reset();
    g_sameUSBTrace.Reset();
}

// iCount is written only when the direction is capture or playback; on an error return it keeps
// the caller's value.
ZEQRESULT CZeqAudioDeviceEnumerator::GetDeviceNumber(int& iCount)
{
    CZeqCallReference keepAlive(this);
    if (!m_pAudioEnu) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceEnumerator::GetDeviceNumber, Audio engine [m_pAudioEnu] is NULL"
                             << self(this));
        return ZEQ_E_POINTER;
    }
    if (m_eInOutType == ZeqDeviceIn)
        iCount = m_pAudioEnu->GetCaptureDeviceCount();
    else if (m_eInOutType == ZeqDeviceOut)
        iCount = m_pAudioEnu->GetPlaybackDeviceCount();
    else
        return ZEQ_E_INVALIDARG;
    if (g_deviceNumberTrace.Step(kEveryHundredth))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceEnumerator::GetDeviceNumber(), InOutType:" << m_eInOutType << ", Number:"
                                                                                       << iCount << self(this));
    return ZEQ_S_OK;
}

// Valid indexes run from 0 to count - 1: with three devices 0, 1 and 2 pass and 3 is refused.
// *ppDevice is set only on success.
ZEQRESULT CZeqAudioDeviceEnumerator::GetDevice(int iIndex, IZeqMediaDevice** ppDevice)
{
    CZeqCallReference keepAlive(this);
    if (!m_pAudioEnu)
        return ZEQ_E_POINTER;
    const bool bCapture = m_eInOutType == ZeqDeviceIn;
    // Past this test a false bCapture can only mean playback, which the choices below rely on.
    if (!bCapture && m_eInOutType != ZeqDeviceOut)
        return ZEQ_E_INVALIDARG;
    const int count = bCapture ? m_pAudioEnu->GetCaptureDeviceCount() : m_pAudioEnu->GetPlaybackDeviceCount();
    if (!ppDevice || count < 1 || iIndex < 0 || iIndex >= count) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceEnumerator::GetDevice(), Invalid arguments, iIndex:"
                             << iIndex << ",Number:" << count << ",ppDevice=" << static_cast<const void*>(ppDevice)
                             << self(this));
        return ZEQ_E_INVALIDARG;
    }

    ITAVDeviceEnumerator* engine = m_pAudioEnu;
    CZeqAudioDevice* device = nullptr;
    int32_t engineResult = 0;
    // Unlike a plain allocation this has three outcomes: an error code, success with a device, and
    // success without one. The filler returns the engine's own answer, which decides between the
    // last two.
    const ZEQRESULT made = CZeqAudioDevice::CreateFilled(
        m_eInOutType,
        [&](TavAEdeviceID* record) {
            return bCapture ? engine->GetCaptureDevice(iIndex, record) : engine->GetPlaybackDevice(iIndex, record);
        },
        device, engineResult);
    if (made != ZEQ_S_OK) {
        ZEQ_TRACE_ERROR_LINE("CZeqAudioDeviceEnumerator::GetDevice(), out of memory, iIndex:" << iIndex << self(this));
        return made;
    }
    // No memory problem, but the engine gave no record for this index, for instance because the
    // device went away after the count was read. The error code names the direction.
    if (!device) {
        ZEQ_TRACE_WARNING_LINE("CZeqAudioDeviceEnumerator::GetDevice() failed, iIndex:" << iIndex << self(this));
        return bCapture ? ZEQ_E_AUDIO_NO_CAPTURE_DEVICE : ZEQ_E_AUDIO_NO_PLAYBACK_DEVICE;
    }
    *ppDevice = device;
    const CZeqAudioDevice::AudioDeviceInfo& info = device->Info();
    ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceEnumerator::GetDevice(), iIndex:"
                        << iIndex << ", device CoreID:" << info.sUniqueName
                        << ", friendlyName:" << MaskDeviceNameForLog(info.sFriendlyName) << ", dwDefaultSampleRate:"
                        << info.dwDefaultSampleRate << ", USB serial number:" << info.sUSBSerialNumber
                        << ", total device number:" << count << self(this));
    return ZEQ_S_OK;
}

// Tells whether two objects are the microphone and the speaker side of one USB device: both on
// USB, opposite directions, same friendly name. The name is the only link, so the microphone of
// one headset also matches the speaker of a second one with the same name. Both pointers must be
// non-null.
bool CZeqAudioDeviceEnumerator::IsUSBPair(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond)
{
    ZeqDeviceTransType eFirstTrans = ZeqDeviceTransType_Unknown;
    ZeqDeviceTransType eSecondTrans = ZeqDeviceTransType_Unknown;
    static_cast<void>(pFirst->GetDeviceTransType(eFirstTrans));
    static_cast<void>(pSecond->GetDeviceTransType(eSecondTrans));
    // Both directions start out equal, so if neither query writes its value the pair is rejected
    // by the test below.
    ZeqDeviceInOutType eFirstDir = ZeqDeviceIn;
    ZeqDeviceInOutType eSecondDir = ZeqDeviceIn;
    static_cast<void>(pFirst->GetInOutType(eFirstDir));
    static_cast<void>(pSecond->GetInOutType(eSecondDir));
    if (eFirstTrans != ZeqDeviceTransType_USB || eSecondTrans != ZeqDeviceTransType_USB || eFirstDir == eSecondDir)
        return false;

    // Zero-filled because the results of the name queries are ignored; a buffer left untouched
    // then reads as an empty string.
    char szFirst[kNameBufferSize] = {};
    char szSecond[kNameBufferSize] = {};
    int iFirstLen = kNameBufferSize;
    int iSecondLen = kNameBufferSize;
    static_cast<void>(pFirst->GetFriendlyName(szFirst, iFirstLen));
    static_cast<void>(pSecond->GetFriendlyName(szSecond, iSecondLen));
    return SameFriendlyName(szFirst, iFirstLen, szSecond);
}

bool CZeqAudioDeviceEnumerator::IsSameUSBDevice(IZeqMediaDevice* pFirst, IZeqMediaDevice* pSecond)
{
    CZeqCallReference keepAlive(this);
    // The short circuit keeps null pointers away from IsUSBPair, so a missing device simply gives
    // false.
    const bool bSame = pFirst && pSecond && IsUSBPair(pFirst, pSecond);
    if (g_sameUSBTrace.Step(kEveryHundredth))
        ZEQ_TRACE_INFO_LINE("CZeqAudioDeviceEnumerator::IsSameUSBDevice, result = " << (bSame ? 1 : 0) << self(this));
    return bSame;
}

// Without an engine enumerator the preference is dropped silently; it isn't kept for later.
void CZeqAudioDeviceEnumerator::SetDuckingPreference(const bool& bPrefer)
{
    CZeqCallReference keepAlive(this);
    if (m_pAudioEnu)
        m_pAudioEnu->SetDuckingPreference(bPrefer);
}

ZEQRESULT CZeqAudioDeviceEnumerator::SetEnableVirtualCamera(bool) { return NotImplementedSlot(); }

IZeqMediaDeviceEnumerator* CreateAudioEnumerator(ITAVDeviceEnumerator* pAudioEnu, ZeqDeviceInOutType type)
{
    auto* enumerator = new (std::nothrow) CZeqAudioDeviceEnumerator(pAudioEnu, type);
    if (!enumerator) {
        ZEQ_TRACE_ERROR_LINE("CreateAudioEnumerator, out of memory");
        return nullptr;
    }
    enumerator->AddRef();
    return enumerator;
}

} // namespace zeq
