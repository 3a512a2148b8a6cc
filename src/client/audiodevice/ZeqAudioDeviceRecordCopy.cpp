/*
 * Copies a device record field by field, so that each text ends up with a length that fits its own
 * array even when the source claims more. CopyAudioDeviceRecord assigns the plain fields directly
 * and passes each text together with its length through CopyText.
 */
#include "ZeqAudioDeviceRecordCopy.h"

#include <cstddef>
#include <cstring>

namespace zeq {

namespace {
template <size_t N>
void CopyText(char (&to)[N], uint32_t& toLength, const char (&from)[N], uint32_t fromLength)
{
    // N comes from the array type, so each field is bounded by its own size. With N of 4, a length
    // of 3 copies 3 bytes, while a length of 9 copies 4 bytes and is stored as 4.
    const uint32_t length = fromLength < N ? fromLength : static_cast<uint32_t>(N);
    std::memcpy(to, from, length);
    toLength = length;
}
} // namespace

void CopyAudioDeviceRecord(TavAEdeviceID* pDestination, const TavAEdeviceID* pSource)
{
    if (!pDestination || !pSource || pDestination == pSource)
        return;
    TavAEdeviceID& to = *pDestination;
    const TavAEdeviceID& from = *pSource;
    to.flow = from.flow;
    to.dwWaveID = from.dwWaveID;
    to.transType = from.transType;
    to.eBluetoothMode = from.eBluetoothMode;
    to.iDeviceKind = from.iDeviceKind;
    to.dwDefaultSampleRate = from.dwDefaultSampleRate;
    CopyText(to.sFriendlyName, to.uFriendlyNameLen, from.sFriendlyName, from.uFriendlyNameLen);
    CopyText(to.sCoreID, to.uCoreIDLen, from.sCoreID, from.uCoreIDLen);
    CopyText(to.sGUID, to.uGUIDLen, from.sGUID, from.uGUIDLen);
    CopyText(to.sInterfaceID, to.uInterfaceIDLen, from.sInterfaceID, from.uInterfaceIDLen);
    CopyText(to.sShortName, to.uShortNameLen, from.sShortName, from.uShortNameLen);
    CopyText(to.sUSBSerialNumber, to.uUSBSerialNumberLen, from.sUSBSerialNumber, from.uUSBSerialNumberLen);
    CopyText(to.sBluetoothAdapterID, to.uBluetoothAdapterIDLen, from.sBluetoothAdapterID, from.uBluetoothAdapterIDLen);
}

} // namespace zeq
