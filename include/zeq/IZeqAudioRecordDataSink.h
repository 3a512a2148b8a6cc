#pragma once
#include <cstdint>

#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// The application's receiver of what the audio recorder captures. Called on
// the audio engine's capture thread for every block, with the block's bytes
// as captured, their length and their format; the application keeps the
// sink alive while it is registered.
class IZeqAudioRecordDataSink {
public:
    virtual ~IZeqAudioRecordDataSink() {}
    virtual void OnRecordData(uint8_t* pData, uint32_t uLength, _tagAudioRawFormat* pFormat) = 0;
};

} // namespace zeq
