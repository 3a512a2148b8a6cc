/*
 * Reports the machine's model name, from a test override when one is set, else from the DMI
 * product name in Linux sysfs.
 */
#include "corekit/device_model.h"

#include <fstream>
#include <mutex>

#include "corekit/device_model_testing.h"

namespace {

struct ModelOverride {
    std::mutex mutex;
    // Kept apart from the text, so that an override with an empty model still counts.
    bool set = false;
    std::string model;
};

ModelOverride& Override()
{
    static ModelOverride value;
    return value;
}

std::string SystemModel()
{
    // Read anew on each call; a file that cannot be opened gives an empty string.
    std::ifstream file("/sys/class/dmi/id/product_name");
    std::string model;
    if (file)
        std::getline(file, model);
    return model;
}

} // namespace

std::string zeq_get_devicemodel()
{
    {
        ModelOverride& o = Override();
        std::lock_guard<std::mutex> lock(o.mutex);
        if (o.set)
            return o.model;
    }
    return SystemModel();
}

namespace corekit {
namespace testing {

void SetDeviceModel(const std::string& model)
{
    ModelOverride& o = Override();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.set = true;
    o.model = model;
}

void ClearDeviceModel()
{
    ModelOverride& o = Override();
    std::lock_guard<std::mutex> lock(o.mutex);
    o.set = false;
    o.model.clear();
}

} // namespace testing
} // namespace corekit
