#pragma once
#include <cstdint>
#include <vector>

#include "kodo/IVyrVideoSourceChannel.h"

// Test controls of the kodo stand-in's source-channel settings. Not for
// production callers.
namespace kodo {
namespace testing {

// Every source channel answers SetParams of `param` with `code` and keeps
// nothing; a code of 0 switches this off.
void FailSourceParam(int32_t param, int32_t code);
// Every source channel answers SetConfigParams with `code` and keeps
// nothing; 0 switches this off.
void FailSourceConfigWrites(int32_t code);
// Every source channel answers GetConfigParams with `code` and fills
// nothing; 0 switches this off.
void FailSourceConfigReads(int32_t code);
// The next StartSend of any source channel answers `code` and does not
// start sending; 0 switches this off.
void FailNextStartSend(int32_t code);
// The next SetParams of `param` on any source channel answers `code` and
// keeps nothing; 0 switches this off.
void FailNextSourceParam(int32_t param, int32_t code);
// The next StopSend of any source channel answers `code` and goes on
// sending; 0 switches this off.
void FailNextStopSend(int32_t code);
// Every parameter a source channel knows: whether every value acts, or
// else only `taken` (`takesOne`), or no value, is taken, the others
// refused with a warning.
struct SourceParamRow {
    int32_t id;
    bool acts;
    bool takesOne;
    int64_t taken;
};
std::vector<SourceParamRow> SourceParams();
// The encoder configuration a new source channel reports.
st_VyrSourceConfigParams NewSourceChannelConfig();

} // namespace testing
} // namespace kodo
