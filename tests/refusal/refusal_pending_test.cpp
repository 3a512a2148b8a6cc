// The rows of the kinds that give nothing back to an engine.
#include "refusal/RefusalTable.h"

namespace {

using zeqtest::refusal::Way;

// ---- kinds that register nothing with an engine ----

constexpr const char* kCapturerNothing =
    "the file capturer registers nothing with an engine: it reads its file on a timer of its own and pushes into the "
    "application's inputter, whose track registers what it needs";
ZEQ_REFUSAL_ROW({"file capturer", Way::Remove, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::Stop, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::UnInit, kCapturerNothing, nullptr});
ZEQ_REFUSAL_ROW({"file capturer", Way::LastRelease, kCapturerNothing, nullptr});

constexpr const char* kRendererNothing =
    "the file renderer registers nothing with an engine itself: the track it renders for registers a transport "
    "that calls it, and gives it back in its RemoveExternalRenderer; row not written yet (suspected: an audio send "
    "track's transport holds no reference on its renderer, so one the engine keeps after a refused removal reaches "
    "a renderer the application let go, src/client/audiotrack/ZeqAudioDataExternalTransport.h)";
ZEQ_REFUSAL_ROW({"file renderer", Way::Remove, kRendererNothing, nullptr});
ZEQ_REFUSAL_ROW({"file renderer", Way::Stop, kRendererNothing, nullptr});
ZEQ_REFUSAL_ROW({"file renderer", Way::UnInit, kRendererNothing, nullptr});
ZEQ_REFUSAL_ROW({"file renderer", Way::LastRelease, kRendererNothing, nullptr});

} // namespace
