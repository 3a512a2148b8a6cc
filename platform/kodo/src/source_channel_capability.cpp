#include "source_channel_capability.h"

#include <algorithm>
#include <cstring>

namespace kodo {

namespace {

uint64_t PixelsOf(const VyrCameraCapability& entry)
{
    return static_cast<uint64_t>(std::max<int64_t>(entry.iWidth, 0)) *
           static_cast<uint64_t>(std::max<int64_t>(entry.iHeight, 0));
}

uint64_t TopEnabledLayerPixels(const st_VyrSourceConfigParams& config)
{
    uint64_t top = 0;
    uint64_t topOfAll = 0;
    const uint64_t layers = std::min<uint64_t>(config.uNumLayers, kVyrSourceConfigLayers);
    for (uint64_t i = 0; i < layers; ++i) {
        const st_VyrSourceLayerConfig& layer = config.stLayers[i];
        topOfAll = std::max(topOfAll, layer.uWidth * layer.uHeight);
        if (layer.uEnabled)
            top = std::max(top, layer.uWidth * layer.uHeight);
    }
    // Layers nobody has enabled yet are the channel's defaults: they speak
    // for what it will be asked to send.
    return top != 0 ? top : topOfAll;
}

} // namespace

VyrCameraCapability PreferredCapability(const st_VyrSourceConfigParams& config, const VyrCameraCapability* list,
                                        uint32_t count)
{
    const uint64_t top = TopEnabledLayerPixels(config);
    const VyrCameraCapability* best = nullptr;
    const VyrCameraCapability* smallest = &list[0];
    for (uint32_t i = 0; i < count; ++i) {
        const VyrCameraCapability& entry = list[i];
        if (PixelsOf(entry) < PixelsOf(*smallest))
            smallest = &entry;
        if (PixelsOf(entry) > top)
            continue;
        if (!best || PixelsOf(entry) > PixelsOf(*best) ||
            (PixelsOf(entry) == PixelsOf(*best) && entry.fMaxFrameRate > best->fMaxFrameRate))
            best = &entry;
    }
    return best ? *best : *smallest;
}

bool PreferredCapabilityChanged(const st_VyrSourceConfigParams& config, const std::vector<VyrCameraCapability>& list,
                                VyrCameraCapability& last)
{
    if (list.empty())
        return false;
    const VyrCameraCapability now = PreferredCapability(config, list.data(), static_cast<uint32_t>(list.size()));
    if (std::memcmp(&now, &last, sizeof now) == 0)
        return false;
    last = now;
    return true;
}

} // namespace kodo
