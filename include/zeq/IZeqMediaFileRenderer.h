#pragma once
#include <cstdint>

#include "zeq/IZeqExternalRenderer.h"
#include "zeq/IZeqUnknown.h"
#include "zeq/ZeqMediaFileConfig.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// Takes every buffer a file renderer is given instead of the files. The
// renderer holds no reference on it.
class IZeqMediaFileRenderSink {
public:
    virtual ZEQRESULT OnRenderData(int64_t timestamp, ZeqMediaFormatType type, void* format, uint8_t* data,
                                   uint32_t length) = 0;
    virtual ~IZeqMediaFileRenderSink() {}
};

// Writes the media it is given into files: raw audio appended to the
// target, raw video in one file per picture size, dump records of raw video
// with their format, or a WAV file. Made by the media engine's
// CreateMediaFileRenderer; handed to a track as its external renderer, or
// given media by the application.
class IZeqMediaFileRenderer : public IZeqUnknown, public IZeqExternalRenderer {
public:
    // The target: the first `iLength` bytes of `pFilePath`. A target ending
    // in ".wav" is opened at once by the WAV writer.
    virtual ZEQRESULT SetTargetFile(char* pFilePath, int iLength) = 0;
    virtual ZEQRESULT SetConfig(ZeqMediaFileConfig eConfig, void* pValue, unsigned int uSize) = 0;
    // Null turns the pass-through off.
    virtual ZEQRESULT SetRenderSink(IZeqMediaFileRenderSink* pSink) = 0;
};

} // namespace zeq
