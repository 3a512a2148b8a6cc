// The application audio data provider: storing, plain and loop fetches, the
// drain notice and fetching at another sample rate.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <stdexcept>
#include <vector>

#include "ZeqAudioDataProvider.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/LocalPlaybackTestSupport.h"

namespace {

using zeq::CZeqAudioDataProvider;
using zeqtest::BytesOf;
using zeqtest::Hex;
using zeqtest::PcmWave;
using zeqtest::RecordingStatusSink;
using zeqtest::WithThis;
// Output samples within which the resampling filter settles from 16 kHz to
// 48 kHz: twice its delay (2.5 ms).
constexpr size_t kSettled = 240;

class AudioDataProviderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(2);
        provider = std::make_unique<CZeqAudioDataProvider>(9600);
        provider->SetAudioPlayStatusSink(&sink);
    }

    // Stores float samples at a rate.
    ZEQRESULT Store(const std::vector<float>& samples, uint32_t rate = 48000)
    {
        const TavWaveFormat format = PcmWave(rate, 32);
        std::vector<unsigned char> bytes = BytesOf(samples);
        return provider->StoreData(&format, bytes.data(), static_cast<unsigned>(bytes.size()));
    }
    // One fetch of n samples at a rate; the samples land in `out`.
    int32_t Fetch(unsigned n, uint32_t rate = 48000)
    {
        out.assign(n, -7.0f);
        TavWaveFormat format = PcmWave(rate, 32);
        return provider->FetchMediaData(out.data(), n, &format);
    }
    std::string Line(const std::string& text) const { return WithThis(text, provider.get()); }

    RecordingStatusSink sink;
    std::unique_ptr<CZeqAudioDataProvider> provider;
    std::vector<float> out;
};

TEST_F(AudioDataProviderTest, LifeLinesAndWhatItIs)
{
    corekit::testing::TraceCapture capture;
    auto second = std::make_unique<CZeqAudioDataProvider>(0);
    const void* address = second.get();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataProvider::CZeqAudioDataProvider() end", address)));
    EXPECT_EQ(second->GetHandlerType(), 1);
    EXPECT_EQ(second->GetProviderCapacity(), 9600u);
    EXPECT_FALSE(second->GetLoopMode());
    EXPECT_EQ(second->SetAudioPlayStatusSink(nullptr), 0);
    EXPECT_TRUE(
        capture.Has(WithThis("CZeqAudioDataProvider::SetProviderPlayStatusSink() m_pDataStatusSink = 0x0", address)));
    second.reset();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataProvider::~CZeqAudioDataProvider() end", address)));
    EXPECT_EQ(CZeqAudioDataProvider(5760001).GetProviderCapacity(), 5760000u);
}

TEST_F(AudioDataProviderTest, BadArgumentsAreRefusedWithTheirLines)
{
    corekit::testing::TraceCapture capture;
    const TavWaveFormat format = PcmWave(48000, 16);
    unsigned char data[4] = {};
    EXPECT_EQ(provider->StoreData(nullptr, data, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataProvider::StoreData() invalid parameter! pData = " + Hex(data) +
                                 ", length = 4, Format = 0x0")));
    EXPECT_EQ(provider->StoreData(&format, nullptr, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(provider->StoreData(&format, data, 0), ZEQ_E_INVALIDARG);
    EXPECT_EQ(provider->FetchMediaData(nullptr, 480, nullptr), -1);
    EXPECT_TRUE(
        capture.Has(Line("CZeqAudioDataProvider::FetchMediaData() invalid parameter! pData = 0x0, Samples = 480")));
    float buffer[4] = {};
    EXPECT_EQ(provider->FetchMediaData(buffer, 0, nullptr), -1);
    EXPECT_EQ(provider->DoResample(buffer, 0), -1);
    EXPECT_TRUE(capture.Has(
        Line("CZeqAudioDataProvider::DoResample() invalid parameter! pData = " + Hex(buffer) + ", Samples = 0")));
}

// 16-bit data of odd length: the last byte is ignored; samples come back as
// floats.
TEST_F(AudioDataProviderTest, SixteenBitDataOfOddLength)
{
    const std::vector<int16_t> shorts = {16384, -8192, 0x7F7F};
    std::vector<unsigned char> bytes = BytesOf(shorts);
    const TavWaveFormat format = PcmWave(48000, 16);
    ASSERT_EQ(provider->StoreData(&format, bytes.data(), 5), ZEQ_S_OK);
    ASSERT_EQ(Fetch(4), 4);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -0.25f, 0.0f, 0.0f}));
    // The same from an odd address.
    std::vector<unsigned char> shifted(bytes.size() + 1);
    std::copy(bytes.begin(), bytes.end(), shifted.begin() + 1);
    ASSERT_EQ(provider->StoreData(&format, shifted.data() + 1, 4), ZEQ_S_OK);
    ASSERT_EQ(Fetch(2), 2);
    EXPECT_EQ(out, (std::vector<float>{0.5f, -0.25f}));
}

TEST_F(AudioDataProviderTest, AChunkIsStoredWholeOrNotAtAll)
{
    ASSERT_EQ(Store(std::vector<float>(9000, 0.1f)), ZEQ_S_OK);
    EXPECT_EQ(Store(std::vector<float>(1000, 0.2f)), ZEQ_S_FALSE);
    EXPECT_EQ(Store(std::vector<float>(600, 0.3f)), ZEQ_S_OK);
    EXPECT_EQ(Store(std::vector<float>(1, 0.4f)), ZEQ_S_FALSE);
    ASSERT_EQ(Fetch(9600), 9600);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.1f), 9000);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.3f), 600);
    // Too short for one float.
    const TavWaveFormat format = PcmWave(48000, 32);
    unsigned char three[3] = {};
    EXPECT_EQ(provider->StoreData(&format, three, 3), ZEQ_S_FALSE);
}

// 480 asked of 100 stored: the 100 first, silence after; then no data, told
// once per run of stored data.
TEST_F(AudioDataProviderTest, DrainIsReportedOncePerRun)
{
    ASSERT_EQ(Store(std::vector<float>(100, 0.5f)), ZEQ_S_OK);
    ASSERT_EQ(Fetch(480), 480);
    EXPECT_EQ(std::count(out.begin(), out.begin() + 100, 0.5f), 100);
    EXPECT_EQ(std::count(out.begin() + 100, out.end(), 0.0f), 380);
    EXPECT_EQ(sink.finished, 0);
    EXPECT_EQ(Fetch(480), -99);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.0f), 480) << "silence, not what the buffer held";
    EXPECT_EQ(sink.finished, 1);
    EXPECT_EQ(Fetch(480), -99);
    EXPECT_EQ(sink.finished, 1);
    ASSERT_EQ(Store(std::vector<float>(10, 0.5f)), ZEQ_S_OK);
    EXPECT_EQ(Fetch(480), 480);
    EXPECT_EQ(Fetch(480), -99);
    EXPECT_EQ(sink.finished, 2);
}

// Three loops of a clip: every fetch is full until the clip has played
// three times; the next fetch empties the ring and reports the drain.
TEST_F(AudioDataProviderTest, LoopModeReplaysTheClip)
{
    std::vector<float> clip(1000);
    for (size_t i = 0; i < clip.size(); ++i)
        clip[i] = static_cast<float>(i + 1) / 1000.0f;
    ASSERT_EQ(Store(clip), ZEQ_S_OK);
    EXPECT_EQ(provider->SetLoopNum(3), 0);
    EXPECT_TRUE(provider->GetLoopMode());
    std::vector<float> played;
    for (int i = 0; i < 8; ++i) {
        ASSERT_EQ(Fetch(400), 400) << i;
        played.insert(played.end(), out.begin(), out.end());
    }
    for (size_t i = 0; i < played.size(); ++i)
        ASSERT_EQ(played[i], clip[i % 1000]) << i;
    EXPECT_EQ(sink.finished, 0);
    EXPECT_EQ(Fetch(400), -99);
    EXPECT_EQ(sink.finished, 1);
    // The ring was emptied: a plain fetch finds nothing either.
    provider->SetLoopNum(0);
    EXPECT_EQ(Fetch(400), -99);
    EXPECT_EQ(sink.finished, 1);
}

// Loop mode switched off keeps the loops remaining: above 1, a drain in
// plain mode is not reported.
TEST_F(AudioDataProviderTest, LoopsRemainingAboveOneHideTheDrain)
{
    provider->SetLoopNum(3);
    provider->SetLoopNum(0);
    EXPECT_FALSE(provider->GetLoopMode());
    ASSERT_EQ(Store(std::vector<float>(100, 0.5f)), ZEQ_S_OK);
    ASSERT_EQ(Fetch(480), 480);
    EXPECT_EQ(Fetch(480), -99);
    EXPECT_EQ(sink.finished, 0);
}

TEST_F(AudioDataProviderTest, ANewSampleRateDropsWhatWasStored)
{
    ASSERT_EQ(Store(std::vector<float>(100, 0.5f)), ZEQ_S_OK);
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(Store(std::vector<float>(50, 0.25f), 16000), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataProvider::StoreData() Sample rate changed:16000")));
    ASSERT_EQ(Fetch(480, 16000), 480);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.25f), 50);
    EXPECT_EQ(std::count(out.begin(), out.end(), 0.5f), 0);
}

// One second stored at 44,100 Hz comes out at 48,000 Hz in full fetches of
// 480 while it lasts: about 48,000 samples of it.
TEST_F(AudioDataProviderTest, ResamplesFrom44100To48000)
{
    provider = std::make_unique<CZeqAudioDataProvider>(44100);
    ASSERT_EQ(Store(std::vector<float>(44100, 0.5f), 44100), ZEQ_S_OK);
    int delivered = 0;
    int fetches = 0;
    int32_t result = 0;
    while ((result = Fetch(480)) == 480) {
        delivered += static_cast<int>(std::count_if(out.begin(), out.end(), [](float v) { return v != 0.0f; }));
        ASSERT_LT(++fetches, 200);
    }
    EXPECT_EQ(result, -99);
    EXPECT_NEAR(delivered, 48000, 480);
    EXPECT_GE(fetches, 99);
    EXPECT_LE(fetches, 101);
}

// A constant signal keeps its value through the conversion once the
// filter has settled (its delay, 2.5 ms, lies in the first fetch), and the
// fetch that runs the ring dry still returns the full count; the silence
// padded after what was there is the next test's.
TEST_F(AudioDataProviderTest, ResamplesFrom16000To48000)
{
    ASSERT_EQ(Store(std::vector<float>(1600, 0.5f), 16000), ZEQ_S_OK);
    for (int i = 0; i < 9; ++i) {
        ASSERT_EQ(Fetch(480), 480) << i;
        for (size_t s = (i == 0 ? kSettled : 0); s < out.size(); ++s)
            ASSERT_NEAR(out[s], 0.5f, 1e-3f) << i << "/" << s;
    }
    ASSERT_EQ(Fetch(480), 480);
    EXPECT_NEAR(out[0], 0.5f, 1e-3f);
    EXPECT_EQ(Fetch(480), -99);
    EXPECT_EQ(sink.finished, 1);
}

TEST_F(AudioDataProviderTest, ARateBelow8000IsRefused)
{
    ASSERT_EQ(Store(std::vector<float>(1600, 0.5f), 16000), ZEQ_S_OK);
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(Fetch(480, 4000), -2);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataProvider::FetchMediaData() invalid sample rate!")));
    // The fetch rate stayed 48,000: a fetch without a format converts to it.
    out.assign(480, 0.0f);
    EXPECT_EQ(provider->FetchMediaData(out.data(), 480, nullptr), 480);
    EXPECT_NEAR(out[kSettled], 0.5f, 1e-3f);
    // A store rate below 8000 with no conversion set up yet.
    auto low = std::make_unique<CZeqAudioDataProvider>(9600);
    std::vector<unsigned char> bytes = BytesOf(std::vector<float>(100, 0.5f));
    const TavWaveFormat lowFormat = PcmWave(4000, 32);
    ASSERT_EQ(low->StoreData(&lowFormat, bytes.data(), static_cast<unsigned>(bytes.size())), ZEQ_S_OK);
    out.assign(480, 0.0f);
    EXPECT_EQ(low->FetchMediaData(out.data(), 480, nullptr), -2);
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataProvider::DoResample() invalid sample rate!", low.get())));
}

// A block the ring could only partly fill is padded with silence: nothing
// of an earlier block reaches the output once the filter's delay and
// length have passed the end of what was stored.
TEST_F(AudioDataProviderTest, APartlyFilledBlockIsPaddedWithSilence)
{
    // One full 10 ms block at 16 kHz and 10 samples more: 510 at 48 kHz.
    ASSERT_EQ(Store(std::vector<float>(170, 0.75f), 16000), ZEQ_S_OK);
    ASSERT_EQ(Fetch(960), 960);
    const auto loud = std::count_if(out.begin(), out.end(), [](float v) { return v > 0.7f; });
    EXPECT_GE(loud, 505 - static_cast<long>(kSettled));
    EXPECT_LE(loud, 512);
    for (size_t s = 510 + kSettled; s < out.size(); ++s)
        ASSERT_EQ(out[s], 0.0f) << s;
}

TEST_F(AudioDataProviderTest, CleanDataEmptiesTheRing)
{
    ASSERT_EQ(Store(std::vector<float>(100, 0.5f)), ZEQ_S_OK);
    provider->CleanData();
    EXPECT_EQ(Fetch(10), -99);
    EXPECT_EQ(sink.finished, 1);
}

// A sink that raises stays on this side: the fetch still answers no data.
TEST_F(AudioDataProviderTest, ARaisingSinkDoesNotEscape)
{
    sink.action = [] { throw std::runtime_error("sink"); };
    corekit::testing::TraceCapture capture;
    EXPECT_EQ(Fetch(10), -99);
    EXPECT_EQ(sink.finished, 1);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataProvider::FetchDataInMode() exception: sink")));
}

} // namespace
