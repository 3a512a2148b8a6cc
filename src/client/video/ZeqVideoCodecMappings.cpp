// Conversions between the library's video numbering and the video engine's.
#include <cstddef>

#include "kodo/IVyrVideoCapDevice.h"
#include "zeq/ZeqVideoDevices.h"

namespace zeq {

namespace {
// Transport types of the engine's camera types 3 to 21.
constexpr int32_t kFirstMappedCameraType = 3;
constexpr int32_t kTransportOfCameraType[] = {3, 18, 19, 1, 2, 20, 4, 5, 6, 7, 8, 9, 10, 11, 12, 15, 16, 0, 0};
constexpr int32_t kMappedCameraTypes = static_cast<int32_t>(sizeof kTransportOfCameraType / sizeof(int32_t));
static_assert(kMappedCameraTypes == 19, "engine camera types 3 to 21");

struct Resolution {
    unsigned int width;
    unsigned int height;
};
// Quality levels 0 to 7; level 3 has no size.
constexpr int32_t kInvalidQualityLevel = 3;
constexpr Resolution kQualityResolution[] = {
    {160, 90}, {320, 180}, {640, 360}, {0, 0}, {1280, 720}, {1920, 1080}, {2560, 1440}, {4096, 2160}};
constexpr int32_t kQualityLevels = static_cast<int32_t>(sizeof kQualityResolution / sizeof(Resolution));
} // namespace

ZeqVideoCodecType mapToVyr(ZeqCodecType eType)
{
    switch (eType) {
    case ZeqCodecType_H264:
        return ZeqVideoCodecType_H264;
    case ZeqCodecType_AV1:
        return ZeqVideoCodecType_AV1;
    default:
        return ZeqVideoCodecType_H264SVC;
    }
}

ZeqCodecType mapToZeq(ZeqVideoCodecType eType)
{
    switch (eType) {
    case ZeqVideoCodecType_H264:
        return ZeqCodecType_H264;
    case ZeqVideoCodecType_H264SVC:
        return ZeqCodecType_Video1;
    case ZeqVideoCodecType_AV1:
        return ZeqCodecType_AV1;
    default:
        return static_cast<ZeqCodecType>(0);
    }
}

ZeqDeviceTransType mapToZeqForDeviceType(kodo::VyrCameraDeviceType eType)
{
    const int32_t index = static_cast<int32_t>(eType) - kFirstMappedCameraType;
    if (index < 0 || index >= kMappedCameraTypes)
        return ZeqDeviceTransType_Unknown;
    return static_cast<ZeqDeviceTransType>(kTransportOfCameraType[index]);
}

ZEQRESULT GetVideoQualityDefaultResolution(ZeqVideoQualityType eLevel, unsigned int& uWidth, unsigned int& uHeight)
{
    const int32_t level = static_cast<int32_t>(eLevel);
    if (level < 0 || level >= kQualityLevels || level == kInvalidQualityLevel)
        return ZEQ_E_INVALIDARG;
    uWidth = kQualityResolution[level].width;
    uHeight = kQualityResolution[level].height;
    return ZEQ_S_OK;
}

} // namespace zeq
