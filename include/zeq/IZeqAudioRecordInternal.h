#pragma once
#include "zeq/IZeqAudioRecord.h"

namespace zeq {

// The recorder as the media engine keeps it.
class IZeqAudioRecordInternal : public IZeqAudioRecord {};

} // namespace zeq
