#pragma once
#include "zeq/ZeqVideoEncoderRecords.h"

namespace zeq {

// What of an application's capability record goes to the video engine:
// a zeroed record with the encoder's limits, the stream identifiers and
// the sizes; the flags, the reference count, the engine's answer byte and
// the decoder sizes stay zero. At most 8 identifiers are copied, and the
// count says so.
[[nodiscard]] _tagVideoEncoderCapability EngineCapabilityOf(const _tagVideoEncoderCapability& from);

// One subscribed stream as the share track hands it on: every field but the
// engine's answer byte, which stays zero, and at most 8 identifiers.
[[nodiscard]] _tagVideoEncoderCapability SubscribedStreamOf(const _tagVideoEncoderCapability& from);

} // namespace zeq
