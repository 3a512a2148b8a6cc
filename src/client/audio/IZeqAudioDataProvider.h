#pragma once
#include <cstdint>

#include "tavaudioengine/TavWaveFormat.h"
#include "zeq/IZeqExtendHandler.h"
#include "zeq/ZeqResult.h"

namespace zeq {

// Audio that a player of the library stores and a playback engine pulls as
// float samples at the device's rate. Samples are single values of the
// interleaved stream; channels are not looked at.
class IZeqAudioDataProvider : public IZeqExtendHandler {
public:
    // Fills `samples` floats of `data` (silence where nothing is stored) at
    // the rate of `format` (may be null: the last rate asked for). The
    // number asked for on success; -1 bad argument or read failure, -2 a
    // rate that cannot be converted, -99 no data.
    virtual int32_t FetchMediaData(float* data, unsigned samples, TavWaveFormat* format) = 0;
    // Capacity in samples.
    virtual uint32_t GetProviderCapacity() = 0;
    // Stores `length` bytes of 16-bit or float samples: ZEQ_S_OK stored,
    // ZEQ_S_FALSE not stored (no room for the whole chunk), ZEQ_E_INVALIDARG.
    virtual ZEQRESULT StoreData(TavWaveFormat const* format, unsigned char* data, unsigned length) = 0;
    virtual void CleanData() = 0;
    // Reads at the stored rate: 0, -1 read failure, -99 no data.
    virtual int32_t FetchDataInMode(float* data, unsigned samples) = 0;
};

// The format providers keep and are asked in: mono floats at `rate`.
[[nodiscard]] inline TavWaveFormat ProviderWaveFormat(uint32_t rate)
{
    TavWaveFormat format{};
    format.nChannels = 1;
    format.nSamplesPerSec = rate;
    format.wBitsPerSample = 32;
    format.CSI = 0xFFFFFFFFu;
    format.bFlag = 1;
    return format;
}

} // namespace zeq
