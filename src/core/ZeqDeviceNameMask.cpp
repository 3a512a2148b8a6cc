#include "ZeqDeviceNameMask.h"

namespace zeq {

std::string MaskDeviceNameForLog(std::string name)
{
    // The name is handled as bytes: "'s" hides everything in front of it.
    const std::string::size_type pos = name.find("'s");
    if (pos != std::string::npos)
        return name.replace(0, pos, "******");
    // Otherwise every third byte, never the last one.
    for (std::string::size_type i = 0; i + 1 < name.size(); i += 3)
        name[i] = '*';
    return name;
}

} // namespace zeq
