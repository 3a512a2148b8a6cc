#pragma once
#include "tavaudioengine/TavAEdeviceID.h"

namespace zeq {

// Copies an engine device record into another: the flow, device id,
// transport, Bluetooth mode, device kind and default sample rate as they are,
// and each text with its length clamped to the field, copying only that many
// bytes. Bytes of the destination that no text covers keep what they held
// (a fresh record is zero there). Nothing happens for a null record or a
// record copied onto itself.
void CopyAudioDeviceRecord(TavAEdeviceID* pDestination, const TavAEdeviceID* pSource);

} // namespace zeq
