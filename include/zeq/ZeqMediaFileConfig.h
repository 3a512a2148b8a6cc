#pragma once
#include <cstdint>

namespace zeq {

// What SetConfig of the file capturer and the file renderer sets; the size
// each takes is given beside it.
enum ZeqMediaFileConfig : int32_t {
    ZeqMediaFileConfig_VideoRawFormat = 0,   // capturer: a _tagVideoRawFormat (32)
    ZeqMediaFileConfig_AudioRawFormat = 1,   // capturer and renderer: a _tagAudioRawFormat (24)
    ZeqMediaFileConfig_AudioWavFormat = 2,   // capturer: 24, nothing read (the format comes from the file)
    ZeqMediaFileConfig_GoLoop = 100,         // capturer: a bool (1), start the file again at its end
    ZeqMediaFileConfig_TimestampMode = 102,  // capturer: a bool (1), timestamps from the frame index
    ZeqMediaFileConfig_DumpWithFormat = 103, // renderer
    ZeqMediaFileConfig_SaveToFile = 104,     // renderer
    ZeqMediaFileConfig_SetFPS = 105,         // capturer: a uint32 frame rate (4)
};

} // namespace zeq
