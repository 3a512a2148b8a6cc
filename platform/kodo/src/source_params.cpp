// Every parameter a source channel takes, and what it does with each: the
// ones the encoder applies or answers from act; the ones naming work this
// engine does not do are refused with a warning, except for the one value
// that asks for what the engine does anyway (a switch left off, "disable
// AV1" on an engine without AV1).
#include "source_params.h"

#include <algorithm>
#include <cstring>
#include <string>

#include "corekit/trace.h"
#include "kodo/VyrResult.h"
#include "kodo/source_param_testing.h"
#include "source_encoder.h"
#include "source_fps_table.h"

namespace kodo {

namespace {

constexpr SourceParamRule kActs = SourceParamRule::Acts;
constexpr SourceParamRule kTakes = SourceParamRule::TakesOnly;
constexpr SourceParamRule kRefused = SourceParamRule::Refused;
constexpr const char* kNoAV1 = "AV1 encoding: there is no AV1 encoder";

constexpr SourceParamEntry kEntries[] = {
    {kParamP2P, kActs, 0, false, nullptr},
    {3, kActs, 0, false, nullptr},
    {6, kActs, 0, false, nullptr},
    {7, kActs, 0, false, nullptr},
    {15, kActs, 0, false, nullptr},
    {16, kActs, 0, false, nullptr},
    {19, kActs, 0, false, nullptr},
    {20, kActs, 0, false, nullptr},
    {22, kActs, 0, false, nullptr},
    {27, kActs, 0, false, nullptr},
    {29, kTakes, 0, true, "landscape forcing"},
    {30, kTakes, 0, false, "hardware encoding"},
    {31, kTakes, 0, false, "coordination of video orientation: no orientation goes with the pictures"},
    {32, kActs, 0, false, nullptr},
    // Mode 1, the share's own, is the one coding this encoder has: it
    // follows the source type (screen content, or camera video on the
    // video pipeline).
    {33, kTakes, 1, false, "screen coding mode"},
    {34, kActs, 0, false, nullptr},
    {35, kTakes, 0, false, "hardware encoder data callback"},
    {36, kActs, 0, false, nullptr},
    {37, kActs, 0, false, nullptr},
    {kParamTemporalLayers, kActs, 0, true, nullptr},
    {40, kRefused, 0, true, kNoAV1},
    {41, kActs, 0, false, nullptr},
    {48, kRefused, 0, false, "video strategy"},
    {50, kTakes, 0, false, "adaptive frame-rate adjustment"},
    {51, kTakes, 0, false, kNoAV1},
    {52, kTakes, 1, false, kNoAV1},
    // The encoder does not denoise: "disable denoising" is what it does.
    {53, kTakes, 1, false, "denoising"},
    {54, kActs, 0, false, nullptr},
    {55, kTakes, 0, false, "high-fidelity high-frame-rate sharing"},
    {56, kTakes, 0, false, "content detection by a model"},
    {57, kActs, 0, false, nullptr},
    {64, kTakes, 1, false, kNoAV1},
    {65, kTakes, 0, false, "text recognition by a model"},
    {kParamSceneChange, kActs, 0, true, nullptr},
    {71, kTakes, 0, false, "Lanczos scaling: pictures are scaled by nearest sample"},
    // The value a call starts with (feature 214 on) is the engine's only way.
    {80, kTakes, 1, false, "parameter 80 off"},
    {0x10001, kActs, 0, false, nullptr},
    {0x10002, kActs, 0, false, nullptr},
    {0x10005, kActs, 0, false, nullptr},
    {0x10007, kActs, 0, false, nullptr},
    {0x10008, kTakes, 0, false, "resolution adjustment by uplink"},
    {0x10009, kActs, 0, false, nullptr},
    {0x10010, kRefused, 0, true, "immersive share overlap"},
    {0x10011, kActs, 0, true, nullptr},
    {0x10014, kTakes, 0, false, "immersive sharing"},
    {0x10015, kTakes, 0, false, kNoAV1},
    {0x10016, kActs, 0, false, nullptr},
    {0x10017, kRefused, 0, true, "share load status from outside: the engine measures its own load"},
    {0x10018, kRefused, 0, true, "maximum share resolution"},
    {kParamPreferredContent, kActs, 0, false, nullptr},
    // The capturer's source size: the encoder takes each picture's size
    // from the picture, which is what the record tells.
    {0x10020, kActs, 0, true, nullptr},
};

// The setting of a record parameter: its first byte for a one-byte record,
// its first 32 bits for a longer one; the value without a record.
int64_t SettingOf(const SourceParamEntry& entry, int64_t value, const void* data, uint32_t size)
{
    if (!entry.inData || !data || size == 0)
        return value;
    if (size < sizeof(int32_t))
        return *static_cast<const uint8_t*>(data);
    int32_t first = 0;
    std::memcpy(&first, data, sizeof first);
    return first;
}

int32_t Refuse(int32_t param, const char* missing)
{
    constexpr unsigned long kWarningLevel = 1;
    if (corekit::external_trace_mask_relaxed() >= static_cast<int>(kWarningLevel)) {
        const std::string line =
            "CSourceChannel::SetParams(" + std::to_string(param) + "), unsupported " + std::string(missing);
        corekit::rido_trace_write(kWarningLevel, "kodo", line.c_str());
    }
    return VYR_E_NOTIMPL;
}

} // namespace

const SourceParamEntry* FindSourceParam(int32_t param)
{
    const auto* it = std::find_if(
        std::begin(kEntries), std::end(kEntries), [param](const SourceParamEntry& entry) { return entry.id == param; });
    return it == std::end(kEntries) ? nullptr : it;
}

int32_t CheckSourceParam(int32_t param, int64_t value, const void* data, uint32_t size)
{
    const SourceParamEntry* entry = FindSourceParam(param);
    if (!entry)
        return VYR_E_INVALIDARG;
    const int64_t setting = SettingOf(*entry, value, data, size);
    switch (entry->rule) {
    case SourceParamRule::Refused:
        return Refuse(param, entry->missing);
    case SourceParamRule::TakesOnly:
        return setting == entry->taken ? VYR_OK : Refuse(param, entry->missing);
    case SourceParamRule::Acts:
        break;
    }
    // The engine codes H.264 only: an engine codec of AV1 is refused and
    // the channel goes on with the codec it had.
    if (param == VYR_ENGINE_CODEC_TYPE && value == kEngineCodecAV1)
        return Refuse(param, kNoAV1);
    // 0 CAVLC, 1 CABAC.
    if (param == 16 && value != 0 && value != 1)
        return VYR_E_INVALIDARG;
    if (param == kParamFpsTable && !FpsTableValid(data, size))
        return VYR_E_INVALIDARG;
    if (param == kParamTemporalLayers &&
        (!data || size < sizeof(uint32_t) || setting < 1 || setting > static_cast<int64_t>(kLargestTemporalLayers)))
        return VYR_E_INVALIDARG;
    return VYR_OK;
}

namespace testing {

std::vector<SourceParamRow> SourceParams()
{
    std::vector<SourceParamRow> rows;
    for (const SourceParamEntry& entry : kEntries)
        rows.push_back(
            {entry.id, entry.rule == SourceParamRule::Acts, entry.rule == SourceParamRule::TakesOnly, entry.taken});
    return rows;
}

} // namespace testing

} // namespace kodo
