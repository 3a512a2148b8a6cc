#include "ZeqDtmfGenerator.h"

#include <algorithm>
#include <cstring>

namespace zeq {

namespace {

struct DtmfRateRow {
    uint32_t rate;
    int16_t coef[8];
    int16_t start[8];
};

// Q14 values per rate: columns 0 to 3 the low group (697, 770, 852, 941 Hz),
// 4 to 7 the high group (1209, 1336, 1477, 1633 Hz). The coefficient is
// 2·cos(2πf/rate), the start value sin(2πf/rate); the 8000 Hz row is the
// one in use since the first tone players and stays as it is.
constexpr DtmfRateRow kRows[] = {
    {8000,
     {27978, 26956, 25701, 24219, 19073, 16325, 13085, 9314},
     {8527, 9315, 10163, 11036, 13322, 14206, 15021, 15708}},
    {16000, {31548, 31281, 30951, 30556, 29144, 28361, 27409, 26258}, {4429, 4879, 5380, 5918, 7490, 8207, 8979, 9801}},
    {32000, {32462, 32394, 32311, 32210, 31849, 31647, 31400, 31098}, {2235, 2468, 2728, 3010, 3853, 4249, 4685, 5164}},
    {44100, {32607, 32571, 32527, 32474, 32283, 32176, 32045, 31885}, {1624, 1794, 1984, 2190, 2808, 3100, 3422, 3778}},
    {48000, {32632, 32602, 32564, 32520, 32359, 32268, 32157, 32022}, {1493, 1649, 1823, 2013, 2582, 2851, 3148, 3476}},
};

// 16141 × 10^(−i/20): one decibel of attenuation per step, Q14.
constexpr int16_t kLevels[kDtmfMaxVolume + 1] = {16141, 14386, 12821, 11427, 10184, 9077, 8090, 7210, 6426, 5727,
                                                 5104,  4549,  4054,  3614,  3221,  2870, 2558, 2280, 2032, 1811,
                                                 1614,  1439,  1282,  1143,  1018,  908,  809,  721,  643,  573,
                                                 510,   455,   405,   361,   322,   287,  256};

// Column of the low and the high tone of a key; -1 for a key without one.
constexpr int8_t kLowColumn[kDtmfMaxKey + 1] = {3, 0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 0, 1, 2, 3};
constexpr int8_t kHighColumn[kDtmfMaxKey + 1] = {5, 4, 5, 6, 4, 5, 6, 4, 5, 6, 4, 6, 7, 7, 7, 7};

const DtmfRateRow* FindRow(uint32_t rate)
{
    for (const auto& row : kRows)
        if (row.rate == rate)
            return &row;
    return nullptr;
}

int16_t Step(int16_t coef, int16_t& y2, int16_t& y1)
{
    const auto y = static_cast<int16_t>(((coef * y1 + 8192) >> 14) - y2);
    y2 = y1;
    y1 = y;
    return y;
}

} // namespace

uint32_t DtmfFix_sampleCount(uint32_t rate, uint16_t durationMs)
{
    if (!FindRow(rate))
        return 0;
    return durationMs == 0 ? rate / 10 : durationMs * (rate / 1000);
}

void DtmfFix_generateSignal(int16_t lowCoef, int16_t highCoef, int16_t* out, uint16_t samples, int16_t volume,
                            DtmfOscillators& state)
{
    const int32_t level = kLevels[std::clamp<int16_t>(volume, 0, kDtmfMaxVolume)];
    for (uint16_t i = 0; i < samples; ++i) {
        const int32_t low = Step(lowCoef, state.sLow2, state.sLow1);
        const int32_t high = Step(highCoef, state.sHigh2, state.sHigh1);
        const int32_t tone = (23171 * low + 32768 * high + 16384) >> 15;
        out[i] = static_cast<int16_t>((tone * level + 8192) >> 14);
    }
}

int DtmfFix_generate(int16_t* out, int key, int16_t volume, uint32_t rate, uint16_t durationMs, bool reset,
                     DtmfOscillators& state)
{
    const DtmfRateRow* row = FindRow(rate);
    if (!row)
        return -1;
    const auto samples = static_cast<uint16_t>(DtmfFix_sampleCount(rate, durationMs));
    if (key < 0 || key > kDtmfMaxKey) {
        std::memset(out, 0, samples * sizeof(int16_t));
        return 0;
    }
    const int low = kLowColumn[key];
    const int high = kHighColumn[key];
    if (reset) {
        state.sLow2 = row->start[low];
        state.sLow1 = 0;
        state.sHigh2 = row->start[high];
        state.sHigh1 = 0;
    }
    DtmfFix_generateSignal(row->coef[low], row->coef[high], out, samples, volume, state);
    return 0;
}

} // namespace zeq
