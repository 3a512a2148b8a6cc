/*
 * Builds both records by value from a zeroed one, so a field that is not copied here reads as
 * zero.
 */
#include "ZeqVideoCapabilityCopy.h"

#include "ZeqEncoderCapabilityCopy.h"

namespace zeq {

_tagVideoEncoderCapability EngineCapabilityOf(const _tagVideoEncoderCapability& from)
{
    _tagVideoEncoderCapability to{};
    CopyEncoderLimits(from, to);
    to.uTier = from.uTier;
    to.uProfile = from.uProfile;
    to.uLevel = from.uLevel;
    return to;
}

_tagVideoEncoderCapability SubscribedStreamOf(const _tagVideoEncoderCapability& from)
{
    // Starts from the engine's subset, so a field added to EngineCapabilityOf reaches subscribed
    // streams as well.
    _tagVideoEncoderCapability to = EngineCapabilityOf(from);
    to.bMAvatar = from.bMAvatar;
    to.uMaxNumRef = from.uMaxNumRef;
    to.maxHSize = from.maxHSize;
    to.maxVSize = from.maxVSize;
    to.maxPicSize = from.maxPicSize;
    to.maxDecodeRate = from.maxDecodeRate;
    return to;
}

} // namespace zeq
