#pragma once
#include <string>
#include <vector>

#include "kodo/IVyrVideoCapDevice.h"

// What the capture engines ask of the camera registry.
namespace kodo {
namespace detail {

// The unique name of a camera device this engine handed out; false for any
// other object.
bool CameraNameOf(IVyrVideoCapDevice* device, std::string& name);
// True, with the camera's capability list, while a camera of that unique
// name is plugged in.
bool PluggedCamera(const std::string& name, std::vector<VyrCameraCapability>& capabilities);

} // namespace detail
} // namespace kodo
