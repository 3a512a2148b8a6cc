// Values read at the moment they are needed, with their length in bytes.
#include "config_store.h"
#include "trackvault/ZeqConfigHelper.h"

namespace zeqStore {

namespace {

// Length by kind, not by magnitude: the text "auto" counts 4, a flag 1, and the number 5 counts 8.
// Any kind not listed counts 0.
[[nodiscard]] uint32_t ByteLengthOf(const corekit::ConfigData& value)
{
    switch (value.GetKind()) {
    case corekit::ConfigData::Text:
        return static_cast<uint32_t>(value.ToString().size());
    case corekit::ConfigData::Bool:
        return 1;
    case corekit::ConfigData::Int:
    case corekit::ConfigData::UInt:
        return 8;
    default:
        return 0;
    }
}

} // namespace

int32_t ZeqConfigHelper::GetDynamicConfig(const std::string& key, corekit::ConfigData& value, uint32_t group,
                                          const corekit::ConfigData& defaultValue, uint32_t* pByteLength) const
{
    // Reading into a local lets `value` and `defaultValue` be the same object: nothing is
    // overwritten before the choice is made.
    corekit::ConfigData found;
    const bool has = detail::ConfigStore::Instance().GetValue(GetCallId(), GetSessionType(), key, group, found);
    value = has ? found : defaultValue;
    // Measured on the value handed out, so a missing key reports the default's length along with
    // -1.
    if (pByteLength)
        *pByteLength = ByteLengthOf(value);
    return has ? 0 : -1;
}

} // namespace zeqStore
