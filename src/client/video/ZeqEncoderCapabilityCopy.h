#pragma once
#include <algorithm>
#include <cstring>

#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

// The encoder's limits that every copy of a capability record carries: the
// rates and sizes, the stream identifiers in use (a count above eight is
// held to eight, so no byte past the field is read or written) and the
// largest picture.
inline void CopyEncoderLimits(const _tagVideoEncoderCapability& from, _tagVideoEncoderCapability& to)
{
    to.ProfileLevelID = from.ProfileLevelID;
    to.MaxMBPS = from.MaxMBPS;
    to.MaxFS = from.MaxFS;
    to.MaxFPS = from.MaxFPS;
    to.MaxBitRate = from.MaxBitRate;
    to.MaxNalUnitSize = from.MaxNalUnitSize;
    to.MaxDPB = from.MaxDPB;
    to.nNumVids = std::min(from.nNumVids, kZeqMaxCapabilityVids);
    std::memcpy(to.VIDs, from.VIDs, to.nNumVids);
    to.uMaxWidth = from.uMaxWidth;
    to.uMaxHeight = from.uMaxHeight;
}

// The fields a read-back copies of one capability record; a count of VID
// bytes above eight is held to eight. A subscribed stream also carries its
// avatar flag and its reference count.
inline void CopyCapability(_tagVideoEncoderCapability& to, const _tagVideoEncoderCapability& from, bool subscribed)
{
    CopyEncoderLimits(from, to);
    if (subscribed) {
        to.bMAvatar = from.bMAvatar;
        to.uMaxNumRef = from.uMaxNumRef;
    }
}

} // namespace zeq
