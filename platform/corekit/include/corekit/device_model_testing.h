#pragma once
#include <string>

// Test controls of corekit's device model. Not for production callers.
namespace corekit {
namespace testing {

// zeq_get_devicemodel answers `model` until ClearDeviceModel.
void SetDeviceModel(const std::string& model);
void ClearDeviceModel();

} // namespace testing
} // namespace corekit
