#include "trackvault/ZeqConfigHelper.h"

namespace zeqStore {

// A toggle the store does not hold counts as on.
bool ZeqConfigHelper::IsFeatureToggleDefaultOn(uint32_t toggleId) const
{
    const corekit::ConfigData value = GetFeatureToggle(toggleId);
    return !value.IsValid() || value.ToBool();
}

} // namespace zeqStore
