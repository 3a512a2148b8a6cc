// A 10 ms capture block at 48 kHz through the audio engine's capture
// processing with echo cancelling, noise suppression and gain control on,
// against the Speex DSP echo canceller and preprocessor called alone on the
// same blocks with the same settings. The far end is a second of noise the
// playback played, the capture its echo 40 ms later at -6 dB with a quiet
// tone of its own.
#include <benchmark/benchmark.h>
#include <speex/speex_echo.h>
#include <speex/speex_preprocess.h>

#include <cmath>
#include <random>
#include <vector>

#include "tavaudioengine/device_io.h"
#include "tavaudioengine/testing.h"

namespace {

constexpr int kRate = 48000;
constexpr int kBlock = kRate / 100;
constexpr int kBlocks = 100;              // a second of blocks, cycled
constexpr int kTail = kRate * 128 / 1000; // the engine's echo tail
constexpr int kEchoDelay = kRate * 40 / 1000;
constexpr float kLevelToLoudness = 2.0f; // as the engine gives the gain target

struct Signals {
    std::vector<int16_t> farEnd, capture;
};

const Signals& TheSignals()
{
    static const Signals signals = [] {
        Signals s;
        std::mt19937 random(83);
        std::normal_distribution<double> noise(0.0, 3000.0);
        s.farEnd.resize(kRate);
        s.capture.resize(kRate);
        for (auto& v : s.farEnd)
            v = static_cast<int16_t>(std::lround(noise(random)));
        for (int i = 0; i < kRate; ++i) {
            const double echo = 0.5 * s.farEnd[static_cast<size_t>((i + kRate - kEchoDelay) % kRate)];
            const double tone = 300.0 * std::sin(2.0 * M_PI * 440.0 * i / kRate);
            s.capture[static_cast<size_t>(i)] = static_cast<int16_t>(std::lround(echo + tone));
        }
        return s;
    }();
    return signals;
}

void BM_CaptureProcessingThroughEngine(benchmark::State& state)
{
    const Signals& s = TheSignals();
    tavaudioengine::testing::CaptureProcessingProbe probe(kRate);
    probe.Switch(true, true, true);
    std::vector<int16_t> block(kBlock);
    int k = 0;
    for (auto _ : state) {
        const size_t at = static_cast<size_t>(k) * kBlock;
        probe.Played(s.farEnd.data() + at, kBlock);
        std::copy_n(s.capture.data() + at, kBlock, block.data());
        benchmark::DoNotOptimize(probe.Process(block.data(), kBlock));
        benchmark::ClobberMemory();
        k = (k + 1) % kBlocks;
    }
}

void BM_CaptureProcessingSpeexAlone(benchmark::State& state)
{
    const Signals& s = TheSignals();
    SpeexEchoState* echo = speex_echo_state_init(kBlock, kTail);
    int rate = kRate;
    speex_echo_ctl(echo, SPEEX_ECHO_SET_SAMPLING_RATE, &rate);
    SpeexPreprocessState* pre = speex_preprocess_state_init(kBlock, kRate);
    int on = 1;
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_DENOISE, &on);
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_AGC, &on);
    float level = tavaudioengine::kCaptureGainTarget * kLevelToLoudness;
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_AGC_LEVEL, &level);
    speex_preprocess_ctl(pre, SPEEX_PREPROCESS_SET_ECHO_STATE, echo);
    std::vector<int16_t> block(kBlock);
    std::vector<int16_t> farEnd(kBlock);
    int k = 0;
    for (auto _ : state) {
        const size_t at = static_cast<size_t>(k) * kBlock;
        std::copy_n(s.farEnd.data() + at, kBlock, farEnd.data());
        speex_echo_cancellation(echo, s.capture.data() + at, farEnd.data(), block.data());
        benchmark::DoNotOptimize(speex_preprocess_run(pre, block.data()));
        benchmark::ClobberMemory();
        k = (k + 1) % kBlocks;
    }
    speex_preprocess_state_destroy(pre);
    speex_echo_state_destroy(echo);
}

BENCHMARK(BM_CaptureProcessingThroughEngine);
BENCHMARK(BM_CaptureProcessingSpeexAlone);

} // namespace
