#pragma once
#include <cstdint>

namespace kodo {

// Source-channel parameters this file decides on beyond the layer and
// encoder ones (source_layers.h).
constexpr int32_t kParamP2P = 0;             // 1: one layer, the largest served, is sent
constexpr int32_t kParamTemporalLayers = 38; // uint32 data: temporal layers of each encoder
constexpr int32_t kParamSceneChange = 66;    // int32 data: the processor saw the scene change
constexpr int32_t kParamFpsTable = 0x10011;  // the share's frame-rate table (source_fps_table.h)
constexpr int32_t kParamPreferredContent = 0x10019;
constexpr uint32_t kLargestTemporalLayers = 4; // what OpenH264 codes

// How a source channel answers one parameter.
enum class SourceParamRule {
    Acts,      // every value acts (the encoder applies it or answers from it)
    TakesOnly, // `taken` is what the engine does anyway; any other value is refused
    Refused,   // no value is taken
};
struct SourceParamEntry {
    int32_t id;
    SourceParamRule rule;
    int64_t taken;       // TakesOnly
    bool inData;         // the setting is the first byte (or 4 bytes) of the record, not the value
    const char* missing; // what the engine lacks, for the refusal line
};

// The entry of `param`; null for a number that is no source-channel
// parameter.
[[nodiscard]] const SourceParamEntry* FindSourceParam(int32_t param);

// VYR_OK when the channel takes the setting, else the failure it answers
// (and keeps nothing): VYR_E_INVALIDARG for a number that is no
// source-channel parameter or a value out of its range, VYR_E_NOTIMPL with
// the warning "CSourceChannel::SetParams(<param>), unsupported <missing>"
// for what the engine cannot do.
[[nodiscard]] int32_t CheckSourceParam(int32_t param, int64_t value, const void* data, uint32_t size);

} // namespace kodo
