#pragma once
#include <cstdio>
#include <string>

#include "zeq/ZeqMediaTypes.h"

namespace zeq {

// One open output file of the file renderer, with the format of the buffer
// that opened it (refreshed by every raw video buffer in dump mode).
struct _tagExternalRenderFileInfo {
    FILE* pFile = nullptr;
    std::string strFileName;
    ZeqMediaFormatType eFormatType = ZeqMediaFormatAudioRaw;
    _tagVideoRawFormat stVideoFormat{}; // zero for an audio entry
    _tagAudioRawFormat stAudioFormat{};
};

} // namespace zeq
