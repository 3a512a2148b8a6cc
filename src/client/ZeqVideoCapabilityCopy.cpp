/*
 * Copies encoder capabilities field by field in two widths: a base set for the engine, and the
 * same set plus further limits for a subscribed stream. A field added to the structure reaches
 * neither copy until it is named here.
 */
#include "ZeqVideoCapabilityCopy.h"

#include <algorithm>
#include <cstring>

namespace zeq {

namespace {

// The identifiers in use; a count beyond the field is held to it, so that
// no byte past the field is read.
void CopyVids(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    to.nNumVids = std::min<uint32_t>(from.nNumVids, kZeqMaxCapabilityVids);
    // The count doubles as the byte length, which relies on one-byte identifiers.
    std::memcpy(to.VIDs, from.VIDs, to.nNumVids);
}

} // namespace

_tagVideoEncoderCapability EngineCapabilityOf(const _tagVideoEncoderCapability& from)
{
    // Zeroing first gives uncopied fields and unused identifier places a defined value.
    _tagVideoEncoderCapability to{};
    to.ProfileLevelID = from.ProfileLevelID;
    to.MaxMBPS = from.MaxMBPS;
    to.MaxFS = from.MaxFS;
    to.MaxFPS = from.MaxFPS;
    to.MaxBitRate = from.MaxBitRate;
    to.MaxNalUnitSize = from.MaxNalUnitSize;
    to.MaxDPB = from.MaxDPB;
    CopyVids(from, to);
    to.uMaxWidth = from.uMaxWidth;
    to.uMaxHeight = from.uMaxHeight;
    to.uTier = from.uTier;
    to.uProfile = from.uProfile;
    to.uLevel = from.uLevel;
    return to;
}

_tagVideoEncoderCapability SubscribedStreamOf(const _tagVideoEncoderCapability& from)
{
    // Builds on the base copy, so the identifier limit applies here too.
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
