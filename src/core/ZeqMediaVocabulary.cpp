#include "ZeqMediaVocabulary.h"

namespace zeq {

const char* ZeqSessionTypeLabel(int sessionType)
{
    switch (sessionType) {
    case ZeqSessionType_Audio:
        return "[Audio]";
    case ZeqSessionType_Video:
        return "[Video]";
    case ZeqSessionType_ScreenShare:
        return "[ScreenShare]";
    case ZeqSessionType_AudioSlide:
        return "[AudioSlide]";
    case ZeqSessionType_Application:
        return "[Application]";
    case ZeqSessionType_Gamestate:
        return "[Gamestate]";
    default:
        return "[Unknown]";
    }
}

int ZeqVideoRawRowBytes(int rawType, int width)
{
    if (width <= 0)
        return 0;
    const long long w = width;
    long long bytes = 0;
    if (rawType >= 1 && rawType <= 4)
        bytes = w;
    else if (rawType >= 5 && rawType <= 6)
        bytes = (w * 16 + 31) / 32 * 4;
    else if (rawType >= 7 && rawType <= 10)
        bytes = (w * 24 + 31) / 32 * 4;
    else if (rawType >= 11 && rawType <= 18)
        bytes = w * 4;
    return bytes > 0x7fffffff ? 0 : static_cast<int>(bytes);
}

} // namespace zeq
