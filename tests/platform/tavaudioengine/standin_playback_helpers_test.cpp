// The audio engine stand-in's resampler, mixer, sample conversion and power
// helpers that local playback relies on.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <numeric>
#include <vector>

#include "tavaudioengine/AudioMixerImpl.h"
#include "tavaudioengine/AudioSampleHelpers.h"
#include "tavaudioengine/CtavResample.h"

namespace {

// Runs a stream through the resampler in blocks as the data provider does:
// unconsumed input goes in again in front of the next block.
std::vector<float> ResampleInBlocks(CtavResample& resampler, const std::vector<float>& input, unsigned block,
                                    std::vector<int>* producedPerBlock = nullptr)
{
    std::vector<float> out;
    std::vector<float> pending;
    // Counts here are samples of one channel. The largest ratio in the tests, 8 kHz to 384 kHz,
    // makes 48 samples from one, so 64 leaves room for input carried over from the block before.
    std::vector<float> buffer(block * 64); // up to 8 kHz to 384 kHz
    for (size_t pos = 0; pos < input.size(); pos += block) {
        pending.insert(pending.end(), input.begin() + pos, input.begin() + std::min(input.size(), pos + block));
        // The count goes in as the samples on offer and comes back as the samples left unconsumed,
        // so it has to be set again from the whole of pending before each call.
        unsigned count = static_cast<unsigned>(pending.size());
        const int produced =
            resampler.resample2(pending.data(), &count, buffer.data(), static_cast<unsigned>(buffer.size()), 128);
        EXPECT_GE(produced, 0);
        if (producedPerBlock)
            producedPerBlock->push_back(produced);
        out.insert(out.end(), buffer.begin(), buffer.begin() + produced);
        // Only the last count samples stay. With 8 offered and 5 reported back, the first 3 are
        // erased and the other 5 lead the next call; dropping them or repeating consumed ones
        // would put a break in the stream.
        pending.erase(pending.begin(), pending.end() - count);
    }
    return out;
}

// The samples are interleaved and count is in frames, so the result holds count * channels values.
// Each channel peaks at 0.5 and starts at phase zero, which lets the tests compute the expected
// output from the sample index alone. Channel c runs at hz + channelStepHz * c.
std::vector<float> Sine(double hz, int rate, size_t count, size_t channels = 1, double channelStepHz = 0.0)
{
    std::vector<float> out(count * channels);
    for (size_t i = 0; i < count; ++i)
        for (size_t c = 0; c < channels; ++c)
            out[i * channels + c] =
                0.5f * static_cast<float>(std::sin(2.0 * M_PI * (hz + channelStepHz * c) * i / rate));
    return out;
}

// One conversion with its rates in Hz. block and steady cover the same 10 ms on either side, so
// steady / block is the rate ratio: 441 in and 480 out for 44.1 kHz to 48 kHz.
struct RatePair {
    int in, out;
    unsigned block; // 10 ms at the input rate
    int steady;     // 10 ms at the output rate
};
// Whole-number ratios up and down, the fractional ones 160/147 and 441/80, and the extremes of 48
// and 1/48. The 384 kHz entries also use the highest rate that init() accepts.
const RatePair kTenMilliseconds[] = {{44100, 48000, 441, 480}, {16000, 48000, 160, 480}, {48000, 16000, 480, 160},
                                     {8000, 44100, 80, 441},   {48000, 8000, 480, 80},   {8000, 384000, 80, 3840},
                                     {384000, 8000, 3840, 80}};

// A constant input makes both checks simple: the output count shows the rate ratio, and once the
// filter has settled every output sample must equal the input level.
TEST(StandInResample, TenMillisecondBlocksGiveTenMillisecondsOut)
{
    for (const RatePair& c : kTenMilliseconds) {
        SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out));
        CtavResample resampler;
        ASSERT_EQ(resampler.init(c.in, c.out), 0);
        std::vector<float> input(c.block * 50, 0.25f);
        std::vector<int> produced;
        const std::vector<float> out = ResampleInBlocks(resampler, input, c.block, &produced);
        // The filter's delay comes out first as its settling; the total
        // keeps the rate ratio to within a sample.
        EXPECT_NEAR(static_cast<double>(out.size()), 50.0 * c.steady, 1.0);
        // Block 0 is left out because it holds the start of the stream; the total above still
        // counts what it produced. Later blocks may differ by one sample, since a fractional
        // position can fall on either side of a block's edge.
        for (size_t i = 1; i < produced.size(); ++i)
            EXPECT_NEAR(produced[i], c.steady, 1) << "block " << i;
        // Twice the delay, plus one sample, is allowed for the filter to stop reaching back to
        // before the stream began, where the level is not yet 0.25.
        const size_t settled = resampler.delayFrames() * 2 + 1;
        // Without this check a delay longer than the output would leave the loop below with
        // nothing to compare, and the test would pass.
        ASSERT_LT(settled, out.size());
        for (size_t i = settled; i < out.size(); ++i)
            ASSERT_NEAR(out[i], 0.25f, 1e-3f) << i;
    }
}

// Block edges leave no trace: a stream cut into blocks of any size comes
// out as the same stream converted in one piece.
TEST(StandInResample, BlocksConvertAsOnePiece)
{
    for (const RatePair& c : kTenMilliseconds) {
        SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out));
        // A 10 ms block holds 9.97 periods of 997 Hz, so the tone's phase differs from one block
        // edge to the next and a slip at an edge changes the output.
        const std::vector<float> input = Sine(997.0, c.in, c.block * 20);
        CtavResample whole;
        ASSERT_EQ(whole.init(c.in, c.out), 0);
        // With the block as long as the input, the helper's loop runs once, which gives the uncut
        // conversion to compare against.
        const std::vector<float> reference = ResampleInBlocks(whole, input, static_cast<unsigned>(input.size()));
        // Blocks of 7 samples do not divide most of these inputs evenly: 1600 samples end in a
        // block of 4. From 384 kHz to 8 kHz, 7 samples are worth about 0.15 of an output sample,
        // so many calls have nothing to give and the position must carry over between calls.
        for (unsigned block : {c.block, 7u}) {
            CtavResample cut;
            ASSERT_EQ(cut.init(c.in, c.out), 0);
            const std::vector<float> out = ResampleInBlocks(cut, input, block);
            // The sizes must agree before the loop, which indexes both vectors by the length of
            // one.
            ASSERT_EQ(out.size(), reference.size()) << block;
            for (size_t i = 0; i < out.size(); ++i)
                ASSERT_NEAR(out[i], reference[i], 1e-6f) << "block " << block << ", sample " << i;
        }
    }
}

// The tone arrives at its level, delayed by what delayFrames() says to
// within one output sample (the filter's delay is fractional for most
// ratios).
TEST(StandInResample, ATonePassesAtItsLevelAfterTheReportedDelay)
{
    for (const RatePair& c : kTenMilliseconds) {
        SCOPED_TRACE(std::to_string(c.in) + "->" + std::to_string(c.out));
        CtavResample resampler;
        ASSERT_EQ(resampler.init(c.in, c.out), 0);
        const double hz = 1000.0;
        const std::vector<float> out = ResampleInBlocks(resampler, Sine(hz, c.in, c.block * 30), c.block);
        const double delay = resampler.delayFrames();
        EXPECT_GT(delay, 0.0);
        double best = 1.0;
        // The search finds the fraction of a sample that delayFrames() leaves out. It matters most
        // at low output rates: at 8 kHz one sample is 45 degrees of the 1 kHz tone, so an error of
        // a fraction of a sample would swamp the 1 % limit.
        for (double shift = -1.0; shift <= 1.0; shift += 0.05) {
            double worst = 0.0;
            // The start of the output is skipped, up to four times the delay, because the filter
            // is still settling there and the tone is not at its level yet.
            for (size_t i = static_cast<size_t>(4 * delay); i < out.size(); ++i) {
                const double t = (static_cast<double>(i) - delay - shift) / c.out;
                worst = std::max(worst, std::abs(out[i] - 0.5 * std::sin(2.0 * M_PI * hz * t)));
            }
            // For each shift the worst sample counts, and the best shift is the one whose worst
            // sample is smallest. One shift must therefore fit the whole output, not a different
            // one for each sample.
            best = std::min(best, worst);
        }
        EXPECT_LT(best, 0.5 * 0.01) << "within 1 % of the tone";
    }
}

// Different tones on the two channels make a leak or a swap visible, since either would put the
// wrong frequency into an output channel.
TEST(StandInResample, ChannelsAreConvertedApart)
{
    CtavResample resampler;
    ASSERT_EQ(resampler.init(16000, 48000, 2), 0);
    // Left 1 kHz, right 2 kHz, interleaved.
    const std::vector<float> in = Sine(1000.0, 16000, 1600, 2, 1000.0);
    // resample2() counts in frames, not in floats: 1600 frames are 3200 input values, and the
    // capacity of 4808 frames passed below needs these 9616 values.
    std::vector<float> out(4800 * 2 + 16);
    unsigned count = 1600;
    const int produced = resampler.resample2(in.data(), &count, out.data(), 4800 + 8, 128);
    ASSERT_NEAR(produced, 4800, 1);
    EXPECT_EQ(count, 0u);
    const size_t delay = resampler.delayFrames();
    for (size_t i = 4 * delay; i < static_cast<size_t>(produced); ++i) {
        // No shift is searched for here, so the reported delay itself must be right. The 2 kHz
        // tone moves by up to 0.13 per output sample, so the tolerance of 0.01 allows less than a
        // tenth of a sample of error.
        const double t = (static_cast<double>(i) - static_cast<double>(delay)) / 48000.0;
        ASSERT_NEAR(out[2 * i], 0.5 * std::sin(2.0 * M_PI * 1000.0 * t), 0.01) << i;
        ASSERT_NEAR(out[2 * i + 1], 0.5 * std::sin(2.0 * M_PI * 2000.0 * t), 0.01) << i;
    }
}

TEST(StandInResample, EqualRatesPassThroughAndFullOutputLeavesTheRest)
{
    CtavResample resampler;
    ASSERT_EQ(resampler.init(8000, 8000), 0);
    EXPECT_EQ(resampler.delayFrames(), 0u);
    std::vector<float> in = {1, 2, 3, 4, 5, 6, 7, 8};
    float out[3] = {};
    unsigned count = 8;
    EXPECT_EQ(resampler.resample2(in.data(), &count, out, 3, 128), 3);
    EXPECT_EQ(out[0], 1.0f);
    EXPECT_EQ(out[2], 3.0f);
    EXPECT_EQ(count, 5u) << "the rest comes back as unconsumed, to be handed in again";
    // With no room for output nothing may be consumed either, so the count stays at 5 and no input
    // is lost.
    unsigned none = 5;
    EXPECT_EQ(resampler.resample2(in.data() + 3, &none, out, 0, 128), 0);
    EXPECT_EQ(none, 5u);
    unsigned rest = 5;
    // The caller moves its pointer past the 3 samples already taken. The call then yields 4, 5 and
    // 6 and leaves 7 and 8.
    EXPECT_EQ(resampler.resample2(in.data() + 3, &rest, out, 3, 128), 3);
    EXPECT_EQ(out[0], 4.0f);
    EXPECT_EQ(out[2], 6.0f);
    EXPECT_EQ(rest, 2u);
}

// A sharper filter leaves less of a tone above the new band's edge.
TEST(StandInResample, QualityScalesTheFilter)
{
    // Starts above the tone's own peak of 0.5, so the first quality passes if it does not amplify
    // the tone; each later one must beat the one before.
    double previous = 1.0;
    for (int quality : {1, 64, 128, 255}) {
        SCOPED_TRACE(quality);
        CtavResample resampler;
        ASSERT_EQ(resampler.init(48000, 8000), 0);
        // At 8 kHz output the band ends at 4 kHz. Whatever the filter lets through of 4600 Hz
        // folds down to 3400 Hz, so any output here is leakage.
        const std::vector<float> in = Sine(4600.0, 48000, 48000);
        std::vector<float> out(8000 + 8);
        unsigned count = 48000;
        const int produced = resampler.resample2(in.data(), &count, out.data(), 8008, quality);
        ASSERT_GT(produced, 4000);
        double peak = 0.0;
        // Only the second half is measured, because the tone's sudden start makes a transient that
        // says nothing about the steady attenuation.
        for (int i = produced / 2; i < produced; ++i)
            peak = std::max(peak, static_cast<double>(std::abs(out[i])));
        EXPECT_LT(peak, previous);
        previous = peak;
    }
    EXPECT_LT(previous, 0.5 * 1e-4) << "below -80 dB at the sharpest";
}

TEST(StandInResample, RefusesWithoutRatesChannelsOrPointers)
{
    CtavResample resampler;
    float buffer[4] = {};
    unsigned count = 4;
    // Conversion is refused before the first init() and, as the later calls show, after a failed
    // one, so a failed init() does not leave a usable converter behind.
    EXPECT_EQ(resampler.resample2(buffer, &count, buffer, 4, 128), -1);
    EXPECT_EQ(resampler.init(0, 48000), -1);
    EXPECT_EQ(resampler.resample2(buffer, &count, buffer, 4, 128), -1);
    // One above the limit: the table's conversions to and from 384000 succeed.
    EXPECT_EQ(resampler.init(8000, 384001), -1);
    EXPECT_EQ(resampler.init(8000, 16000, 0), -1);
    EXPECT_EQ(resampler.resample2(buffer, &count, buffer, 4, 128), -1);
    // Earlier failures do not block a valid init(), and from here on only the null pointers can be
    // the cause of a refusal.
    ASSERT_EQ(resampler.init(8000, 16000), 0);
    EXPECT_EQ(resampler.resample2(nullptr, &count, buffer, 4, 128), -1);
    EXPECT_EQ(resampler.resample2(buffer, nullptr, buffer, 4, 128), -1);
    // Refused calls leave the count alone, so a caller does not take its input for consumed.
    EXPECT_EQ(count, 4u);
}

TEST(StandInMixer, SumsAndLimits)
{
    // Three samples per stream and at most four inputs; the call with five inputs below is refused
    // for that reason.
    AudioMixerImpl mixer(48000, 3, 4);
    float a[3] = {0.5f, -0.75f, 0.1f};
    float b[3] = {0.75f, -0.5f, 0.2f};
    // The 9s are a value the mixer cannot produce, so they show that a refused call has not
    // written to the output.
    float out[3] = {9, 9, 9};
    float* inputs[2] = {a, b};
    EXPECT_EQ(mixer.Process(inputs, 2, out), -1) << "not initialised";
    EXPECT_EQ(out[0], 9.0f);
    ASSERT_EQ(mixer.Init(), 0);
    ASSERT_EQ(mixer.Process(inputs, 2, out), 0);
    // The sums are 1.25, -1.25 and 0.3; the first two are cut to the limits and the third passes
    // unchanged.
    EXPECT_FLOAT_EQ(out[0], 1.0f);
    EXPECT_FLOAT_EQ(out[1], -1.0f);
    EXPECT_FLOAT_EQ(out[2], 0.3f);
    float* five[5] = {a, b, a, b, a};
    EXPECT_EQ(mixer.Process(five, 5, out), -1);
    float* withNull[2] = {a, nullptr};
    EXPECT_EQ(mixer.Process(withNull, 2, out), -1);
    EXPECT_EQ(AudioMixerImpl(48000, 0, 4).Init(), -1);
}

TEST(StandInSampleHelpers, ConversionRoundsAndLimits)
{
    // The scale is 32768 both ways, so the range is lopsided: -32768 becomes exactly -1.0, while
    // 32767 stays just below 1.0.
    const int16_t shorts[4] = {-32768, -16384, 0, 32767};
    float floats[4] = {};
    ShortToFloat(shorts, floats, 4);
    EXPECT_FLOAT_EQ(floats[0], -1.0f);
    EXPECT_FLOAT_EQ(floats[1], -0.5f);
    EXPECT_FLOAT_EQ(floats[3], 32767.0f / 32768.0f);
    const float in[6] = {1.5f, -2.0f, 0.5f, 1.0f / 65536.0f, -1.0f, std::numeric_limits<float>::quiet_NaN()};
    int16_t out[6] = {};
    FloatToShort(in, out, 6);
    EXPECT_EQ(out[0], 32767);
    EXPECT_EQ(out[1], -32768);
    EXPECT_EQ(out[2], 16384);
    EXPECT_EQ(out[3], 1) << "half a step rounds away from zero";
    EXPECT_EQ(out[4], -32768);
    EXPECT_EQ(out[5], 0);
}

// The vector loops answer exactly what the plain formulas answer, for every
// length (so also for the tail a vector does not cover).
TEST(StandInSampleHelpers, LoopsMatchThePlainFormulas)
{
    // The special values go in last because the short lengths below are taken from the end. Length
    // 3 gets NaN and the two values next to half a step; length 7 adds both infinities and the
    // last two values of the sweep, so the tail meets the hard cases too.
    std::vector<float> floats;
    for (int step = -70000; step <= 70000; ++step)
        floats.push_back(static_cast<float>(step) / 2.0f / 32768.0f); // every half step, past both limits
    floats.push_back(std::numeric_limits<float>::infinity());
    floats.push_back(-std::numeric_limits<float>::infinity());
    floats.push_back(std::numeric_limits<float>::quiet_NaN());
    // The largest float below one half must give 0. Rounding by adding 0.5 and truncating would
    // fail here, because the float sum comes out as 1.0.
    floats.push_back(std::nextafter(0.5f, 0.0f) / 32768.0f);
    floats.push_back(-std::nextafter(0.5f, 0.0f) / 32768.0f);
    for (const size_t length : {floats.size(), size_t{1}, size_t{3}, size_t{7}}) {
        SCOPED_TRACE(length);
        std::vector<int16_t> out(length, 1234);
        FloatToShort(floats.data() + floats.size() - length, out.data(), static_cast<unsigned>(length));
        for (size_t i = 0; i < length; ++i) {
            const float x = floats[floats.size() - length + i];
            // NaN is handled first, since std::clamp would pass it on and converting it to an
            // integer is undefined. Rounding comes before limiting, so 32767.5 becomes 32768 and
            // then 32767.
            const float plain = std::isnan(x) ? 0.0f : std::clamp(std::round(x * 32768.0f), -32768.0f, 32767.0f);
            ASSERT_EQ(out[i], static_cast<int16_t>(plain)) << "input " << x;
        }
    }

    // 7919 is odd and so shares no factor with 65536, which makes all 4801 samples distinct and
    // spreads them over the whole range, from -32768 and -24849 on.
    std::vector<int16_t> shorts(4801);
    for (size_t i = 0; i < shorts.size(); ++i)
        shorts[i] = static_cast<int16_t>((static_cast<int>(i) * 7919) % 65536 - 32768);
    for (const unsigned count : {4801u, 1u, 5u, 480u, 27u, 4799u}) {
        // Each square is at most 2^30 and the whole sum stays below 2^43, which a double holds
        // exactly. The order of adding therefore cannot change the result, and the comparison
        // below can be exact.
        double sum = 0.0;
        for (unsigned i = 0; i < count; ++i)
            sum += static_cast<double>(shorts[i]) * shorts[i];
        const float plain =
            std::max(kTavPowerFloorDb, static_cast<float>(10.0 * std::log10(sum / count / (32768.0 * 32768.0))));
        EXPECT_EQ(GetPowerdBShort(shorts.data(), count, 32768.0f), plain) << count;
    }
}

// The conversion's answer at its edges, each one alone (the plain loop) and
// inside a block long enough for the vector loop.
TEST(StandInSampleHelpers, ConversionEdges)
{
    constexpr float kStep = 1.0f / 32768.0f;
    const float belowHalf = std::nextafter(0.5f, 0.0f);
    // Inputs are mostly written in 16-bit steps. Halves go away from zero, so 2.5 gives 3, where
    // rounding to even would give 2. The limits differ by sign: 32767.5 rounds to 32768 and is cut
    // to 32767, while -32767.5 rounds to -32768, which fits.
    const struct {
        float input;
        int16_t expected;
    } cases[] = {
        {1.0f, 32767},
        {-1.0f, -32768},
        {32767.0f * kStep, 32767},
        {32767.5f * kStep, 32767},
        {-32767.5f * kStep, -32768},
        {-32768.5f * kStep, -32768},
        {1.5f, 32767},
        {-1.5f, -32768},
        {std::numeric_limits<float>::max(), 32767},
        {std::numeric_limits<float>::lowest(), -32768},
        {std::numeric_limits<float>::infinity(), 32767},
        {-std::numeric_limits<float>::infinity(), -32768},
        {std::numeric_limits<float>::quiet_NaN(), 0},
        {-std::numeric_limits<float>::quiet_NaN(), 0},
        {0.0f, 0},
        {-0.0f, 0},
        {std::numeric_limits<float>::denorm_min(), 0},
        {0.5f * kStep, 1},
        {-0.5f * kStep, -1},
        {belowHalf * kStep, 0},
        {-belowHalf * kStep, 0},
        {1.5f * kStep, 2},
        {-1.5f * kStep, -2},
        {2.5f * kStep, 3},
        {-2.5f * kStep, -3},
        {std::nextafter(1.5f, 0.0f) * kStep, 1},
        {std::nextafter(-1.5f, 0.0f) * kStep, -1},
        {32766.5f * kStep, 32767},
        {-32766.5f * kStep, -32767},
        {std::nextafter(32766.5f, 0.0f) * kStep, 32766},
        {std::nextafter(-32766.5f, 0.0f) * kStep, -32766},
        {16383.5f * kStep, 16384},
        {std::nextafter(16383.5f, 0.0f) * kStep, 16383},
    };
    std::vector<float> block;
    std::vector<int16_t> expected;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.input);
        int16_t alone = 1234;
        FloatToShort(&c.input, &alone, 1);
        EXPECT_EQ(alone, c.expected);
        // Eight equal neighbours put each value into every position of a loop that takes up to
        // eight samples at a time.
        for (int copy = 0; copy < 8; ++copy) {
            block.push_back(c.input);
            expected.push_back(c.expected);
        }
    }
    std::vector<int16_t> out(block.size(), 1234);
    FloatToShort(block.data(), out.data(), static_cast<unsigned>(block.size()));
    EXPECT_EQ(out, expected);

    // Full-scale samples everywhere: the largest sum of squares there is.
    const std::vector<int16_t> full(40, -32768);
    // Two of these squares already add up to 2^31, one more than a signed 32-bit integer holds, so
    // a narrow sum would overflow. The mean is exactly full scale, hence exactly 0 dB.
    EXPECT_EQ(GetPowerdBShort(full.data(), 40, 32768.0f), 0.0f);
}

// Every input count, at lengths that end inside the widest vector loop, the
// narrower one and the plain loop: each sample is its inputs' sum in input
// order, limited as std::clamp limits (signs of zero and NaN included).
TEST(StandInMixer, EveryInputCountSumsInInputOrder)
{
    for (const unsigned samples : {7u, 29u}) {
        std::vector<std::vector<float>> streams(5, std::vector<float>(samples));
        for (size_t p = 0; p < streams.size(); ++p)
            for (unsigned s = 0; s < samples; ++s)
                streams[p][s] = 0.3f * static_cast<float>(s + 1) / static_cast<float>(p + 2) - (p % 2 ? 0.4f : 0.0f);
        // A sum that starts at +0.0 stays +0.0 when -0.0 is added. With one or two inputs this
        // sample must therefore be positive zero, which a mixer that merely copied its first input
        // would get wrong.
        streams[0][3] = -0.0f;
        streams[1][3] = -0.0f;
        // These positions exist only in the longer streams. Each special value takes effect once
        // its stream is among the inputs: the negative infinity from two inputs on, where it is
        // limited to -1, and the NaN from three on, where it must come through as NaN.
        if (samples > 20) {
            streams[2][9] = std::numeric_limits<float>::quiet_NaN();
            streams[3][17] = std::numeric_limits<float>::infinity();
            streams[1][22] = -std::numeric_limits<float>::infinity();
            streams[0][27] = 1e-30f;
        }
        // Zero inputs are valid and must give silence, overwriting the 9s in the output.
        for (unsigned count = 0; count <= 5; ++count) {
            SCOPED_TRACE(testing::Message() << samples << " samples, " << count << " inputs");
            AudioMixerImpl mixer(48000, samples, 5);
            ASSERT_EQ(mixer.Init(), 0);
            // Entries from count on stay null, so they hold no stream that the mixer could add by
            // mistake.
            float* inputs[5] = {};
            for (unsigned p = 0; p < count; ++p)
                inputs[p] = streams[p].data();
            std::vector<float> out(samples, 9.0f);
            ASSERT_EQ(mixer.Process(inputs, count, out.data()), 0);
            for (unsigned s = 0; s < samples; ++s) {
                float sum = 0.0f;
                for (unsigned p = 0; p < count; ++p)
                    sum += streams[p][s];
                const float plain = std::clamp(sum, -1.0f, 1.0f);
                // The sign needs its own check because +0.0 and -0.0 compare equal; NaN needs its
                // own branch because it does not equal even itself.
                EXPECT_EQ(std::signbit(out[s]), std::signbit(plain)) << s;
                if (std::isnan(plain))
                    EXPECT_TRUE(std::isnan(out[s])) << s;
                else
                    EXPECT_EQ(out[s], plain) << s;
            }
        }
    }
}

TEST(StandInSampleHelpers, PowerInDecibels)
{
    std::vector<float> full(100, 1.0f);
    EXPECT_NEAR(GetPowerdB(full.data(), 100, 1.0f), 0.0f, 1e-4);
    std::vector<float> half(100, 0.5f);
    // Half of full scale is a quarter of the power, and 10 * log10(0.25) is -6.0206. The 16-bit
    // samples of 16384 against 32768 are the same case.
    EXPECT_NEAR(GetPowerdB(half.data(), 100, 1.0f), -6.0206f, 1e-3);
    std::vector<int16_t> shorts(100, 16384);
    EXPECT_NEAR(GetPowerdBShort(shorts.data(), 100, 32768.0f), -6.0206f, 1e-3);
    std::vector<float> silence(100, 0.0f);
    EXPECT_EQ(GetPowerdB(silence.data(), 100, 1.0f), kTavPowerFloorDb);
    // A level of 1e-9 works out at -180 dB and is raised to the floor, so very quiet input reads
    // the same as silence.
    std::vector<float> tiny(100, 1e-9f);
    EXPECT_EQ(GetPowerdB(tiny.data(), 100, 1.0f), kTavPowerFloorDb);
    // A null pointer, an empty block and a full scale of zero all answer with the floor, so no
    // division by zero or infinite level reaches the caller.
    EXPECT_EQ(GetPowerdB(nullptr, 100, 1.0f), kTavPowerFloorDb);
    EXPECT_EQ(GetPowerdBShort(shorts.data(), 0, 32768.0f), kTavPowerFloorDb);
    EXPECT_EQ(GetPowerdB(full.data(), 100, 0.0f), kTavPowerFloorDb);
}

} // namespace
