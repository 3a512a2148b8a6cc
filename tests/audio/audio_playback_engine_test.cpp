// The playback engine the audio engine pulls for a device: chunking, mixing,
// conversion and power; its provider list; the manager that keeps one engine
// per device; and the device key both device tables use.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "AudioDeviceKey.h"
#include "CaseTable.h"
#include "ZeqAudioDataPlaybackEng.h"
#include "ZeqAudioDataPlaybackEngMgr.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/LocalPlaybackTestSupport.h"
#include "tavaudioengine/testing.h"

namespace {

using zeq::CZeqAudioDataPlaybackEng;
using zeq::CZeqAudioDataPlaybackEngMgr;
using zeqtest::Hex;
using zeqtest::PcmWave;
using zeqtest::RecordingDataProvider;
using zeqtest::WithThis;

// The arguments are flow, device id, friendly name and core id. The friendly name has a part that
// the trace lines must mask, which the manager tests check.
const TavAEdeviceID kSpeaker = tavaudioengine::testing::MakeDeviceRecord(1, 3, "Jane's AirPods", "bt-airpods");

class PlaybackEngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before the engine is made, so the mask is already in force when the constructor
        // writes its trace line.
        corekit::set_external_trace_mask(2);
        engine = std::make_unique<CZeqAudioDataPlaybackEng>(kSpeaker);
    }

    // One request of `samples` samples in a format of `bits`; the output
    // lands in `bytes`.
    int Pull(int samples, uint16_t bits = 16, uint32_t rate = 48000)
    {
        // Every width other than 16 takes four bytes per sample, 24 bits included.
        const int sampleBytes = bits == 16 ? 2 : 4;
        // The filler makes a byte that the engine leaves alone differ from silence, which has to
        // be written as zeros.
        bytes.assign(static_cast<size_t>(samples) * sampleBytes, 0xAB);
        const TavWaveFormat format = PcmWave(rate, bits);
        unsigned char* data = bytes.data();
        return engine->GetData(data, static_cast<int>(bytes.size()), &format);
    }
    // Copies the bytes instead of casting the pointer, which avoids reading them through another
    // type; an odd last byte would be dropped.
    std::vector<int16_t> Shorts() const
    {
        std::vector<int16_t> v(bytes.size() / 2);
        std::memcpy(v.data(), bytes.data(), v.size() * 2);
        return v;
    }
    std::vector<float> Floats() const
    {
        std::vector<float> v(bytes.size() / 4);
        std::memcpy(v.data(), bytes.data(), v.size() * 4);
        return v;
    }
    // Trace lines end with the address of the object that wrote them, so the expected text is tied
    // to this fixture's engine.
    std::string Line(const std::string& text) const { return WithThis(text, engine.get()); }

    std::unique_ptr<CZeqAudioDataPlaybackEng> engine;
    std::vector<unsigned char> bytes;
};

TEST_F(PlaybackEngineTest, LifeLinesAndInitialPower)
{
    corekit::testing::TraceCapture capture;
    auto second = std::make_unique<CZeqAudioDataPlaybackEng>(kSpeaker);
    // Kept for the text of the destructor's line; it is never followed after the reset.
    const void* address = second.get();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataPlaybackEng::CZeqAudioDataPlaybackEng() end", address)));
    EXPECT_EQ(second->m_fPowerDb.load(), -127.0f);
    second.reset();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataPlaybackEng::~CZeqAudioDataPlaybackEng() end", address)));
}

// A missing format, a missing buffer, a zero length and a negative length are each refused with a
// line of their own. The power stays at its initial -127, so a refused request doesn't count as
// silence measured.
TEST_F(PlaybackEngineTest, WrongParametersAreRefused)
{
    corekit::testing::TraceCapture capture;
    const TavWaveFormat format = PcmWave(48000, 16);
    unsigned char block[8] = {};
    unsigned char* data = block;
    unsigned char* none = nullptr;
    EXPECT_EQ(engine->GetData(data, 8, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->GetData(none, 8, &format), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->GetData(data, 0, &format), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->GetData(data, -2, &format), ZEQ_E_INVALIDARG);
    EXPECT_EQ(zeqtest::CountLines(capture, Line("CZeqAudioDataPlaybackEng::GetData() wrong param!")), 4);
    EXPECT_EQ(engine->m_fPowerDb.load(), -127.0f);
}

// Requests above 4800 samples are fetched in chunks of 4800 and a last,
// shorter one, each written at its own offset.
struct ChunkCase {
    const char* name;
    uint16_t bits;
    int samples;
    std::vector<unsigned> chunks;
};

// gtest finds this by argument lookup and prints the case's name instead of its raw bytes.
void PrintTo(const ChunkCase& c, std::ostream* os) { *os << c.name; }

class PlaybackChunkTest : public PlaybackEngineTest, public ::testing::WithParamInterface<ChunkCase> {};

TEST_P(PlaybackChunkTest, ChunksAndOffsets)
{
    const ChunkCase& c = GetParam();
    // Providers live on the test's stack, while the fixture's engine is destroyed after the test
    // body. The engine's destructor therefore must not call into providers that are still listed.
    RecordingDataProvider provider;
    // With a ramp each sample's value depends on its position, so a chunk written at the wrong
    // offset shows up, which a constant value would hide.
    provider.bRamp = true;
    ASSERT_EQ(engine->AddDataSink(&provider), ZEQ_S_OK);
    const int length = Pull(c.samples, c.bits);
    ASSERT_EQ(length, c.samples * (c.bits == 16 ? 2 : 4));
    EXPECT_EQ(provider.requests, c.chunks);
    if (c.bits == 16) {
        const std::vector<int16_t> out = Shorts();
        // The ramp repeats every 1000 samples, and 4800 is not a multiple of that. The first
        // sample of the second chunk must be 800; a chunk that started the ramp again would give
        // 0.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], static_cast<int16_t>(i % 1000)) << i;
    } else {
        const std::vector<float> out = Floats();
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ(out[i], RecordingDataProvider::RampValue(static_cast<uint32_t>(i))) << i;
    }
    // Providers are asked for mono floats at the device's rate.
    EXPECT_EQ(provider.lastFormat.nSamplesPerSec, 48000u);
    EXPECT_EQ(provider.lastFormat.nChannels, 1);
    EXPECT_EQ(provider.lastFormat.wBitsPerSample, 32);
    EXPECT_EQ(provider.lastFormat.CSI, 0xFFFFFFFFu);
    EXPECT_EQ(provider.lastFormat.bFlag, 1);
}

// The sizes sit on either side of the chunk limit: 4800 is still one request, 4801 adds a request
// for a single sample, and 9600 shows that an exact multiple has no empty request at the end.
INSTANTIATE_TEST_SUITE_P(
    Requests, PlaybackChunkTest,
    ::testing::Values(ChunkCase{"Short480", 16, 480, {480}}, ChunkCase{"Exactly4800", 16, 4800, {4800}},
                      ChunkCase{"Short4801", 16, 4801, {4800, 1}}, ChunkCase{"Short9600", 16, 9600, {4800, 4800}},
                      ChunkCase{"Short9601", 16, 9601, {4800, 4800, 1}},
                      ChunkCase{"Float9601", 32, 9601, {4800, 4800, 1}}, ChunkCase{"Float1", 32, 1, {1}}),
    CaseName<ChunkCase>);

TEST_F(PlaybackEngineTest, WithoutProvidersTheOutputIsSilentAndMeasured)
{
    RecordingDataProvider provider(0.5f);
    ASSERT_EQ(engine->AddDataSink(&provider), ZEQ_S_OK);
    ASSERT_EQ(Pull(480), 960);
    // The power is in decibels relative to full scale: 20 × log10(0.5) is about -6.02.
    EXPECT_NEAR(engine->m_fPowerDb.load(), -6.02f, 0.01f);
    ASSERT_EQ(engine->RemoveDataSink(&provider), ZEQ_S_OK);
    ASSERT_EQ(Pull(480), 960);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
    // The earlier -6.02 must not linger: silence is measured as well and brings the power down to
    // the floor of -127.
    EXPECT_EQ(engine->m_fPowerDb.load(), -127.0f);
}

TEST_F(PlaybackEngineTest, AProviderWithoutDataLeavesSilence)
{
    RecordingDataProvider provider(0.5f);
    ASSERT_EQ(engine->AddDataSink(&provider), ZEQ_S_OK);
    // The negative answers are error codes, and 100 is fewer than the 480 samples asked for. A
    // short delivery is treated like none, so its samples are not played.
    for (int32_t code : {-99, -2, -1, 100}) {
        provider.answer = code;
        ASSERT_EQ(Pull(480), 960) << code;
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; })) << code;
    }
}

// An output at an odd address, and a length that ends inside a sample: the
// samples and their power are the same either way (the power read from an
// aligned copy), and the bytes past the last whole sample are silent.
TEST_F(PlaybackEngineTest, OddAddressesAndPartialSamples)
{
    RecordingDataProvider provider(0.5f);
    ASSERT_EQ(engine->AddDataSink(&provider), ZEQ_S_OK);
    struct Case {
        uint16_t bits;
        size_t samples; // more than one chunk takes the power from a copy of its own
    };
    for (const Case c : {Case{16, 480}, Case{16, 9601}, Case{32, 4801}}) {
        const size_t sampleBytes = c.bits == 16 ? 2 : 4;
        const TavWaveFormat format = PcmWave(48000, c.bits);
        // The vector's storage is aligned, so a start of 1 puts the output at an odd address.
        for (const size_t start : {size_t{0}, size_t{1}}) {
            SCOPED_TRACE(testing::Message() << c.bits << " bits, " << c.samples << " samples at +" << start);
            // The extra byte is too short for a sample. With 480 samples of 16 bits the length is
            // 961, and all 961 bytes are still reported as written.
            const int length = static_cast<int>(c.samples * sampleBytes + 1);
            std::vector<unsigned char> buffer(start + static_cast<size_t>(length), 0xAB);
            unsigned char* data = buffer.data() + start;
            // Preset to a value the test doesn't expect, so the power checked below must come from
            // this request and not from the one before.
            engine->m_fPowerDb = 0.0f;
            ASSERT_EQ(engine->GetData(data, length, &format), length);
            // A stride of 97 reaches every chunk without checking each sample; the samples are
            // copied out because their address may be odd.
            for (size_t i = 0; i < c.samples; i += 97) {
                if (c.bits == 16) {
                    int16_t sample = 0;
                    std::memcpy(&sample, data + 2 * i, 2);
                    // 0.5 × 32768 is 16384.
                    ASSERT_EQ(sample, 16384) << i;
                } else {
                    float sample = 0;
                    std::memcpy(&sample, data + 4 * i, 4);
                    ASSERT_EQ(sample, 0.5f) << i;
                }
            }
            // This is the byte past the last whole sample, which held 0xAB before the call.
            EXPECT_EQ(data[length - 1], 0);
            EXPECT_NEAR(engine->m_fPowerDb.load(), -6.02f, 0.01f);
            if (start == 1) {
                EXPECT_EQ(buffer[0], 0xAB) << "nothing before the output is touched";
            }
        }
    }
}

TEST_F(PlaybackEngineTest, FloatAndOtherWidths)
{
    RecordingDataProvider provider(0.5f);
    ASSERT_EQ(engine->AddDataSink(&provider), ZEQ_S_OK);
    ASSERT_EQ(Pull(480, 32), 1920);
    const std::vector<float> floats = Floats();
    EXPECT_TRUE(std::all_of(floats.begin(), floats.end(), [](float v) { return v == 0.5f; }));
    EXPECT_NEAR(engine->m_fPowerDb.load(), -6.02f, 0.01f);
    // 24 bits: four bytes per sample, the floats as they are, no power.
    provider.fill = 1.0f;
    ASSERT_EQ(Pull(480, 24), 1920);
    EXPECT_EQ(provider.requests.back(), 480u);
    EXPECT_EQ(Floats()[479], 1.0f);
    // Full-scale samples would measure 0 dB, so the unchanged -6.02 shows that a 24-bit request
    // leaves the last power in place.
    EXPECT_NEAR(engine->m_fPowerDb.load(), -6.02f, 0.01f);
}

// With several providers nothing is mixed until one delivers a full chunk;
// from then on every chunk is their limited sum.
TEST_F(PlaybackEngineTest, MixingStartsWithTheFirstFullChunk)
{
    RecordingDataProvider first(0.25f);
    RecordingDataProvider second(0.125f);
    // Both providers fail at first, so the engine has nothing to mix and the output stays silent.
    first.answer = second.answer = -99;
    ASSERT_EQ(engine->AddDataSink(&first), ZEQ_S_OK);
    ASSERT_EQ(engine->AddDataSink(&second), ZEQ_S_OK);
    ASSERT_EQ(Pull(480), 960);
    EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](unsigned char b) { return b == 0; }));
    second.answer = RecordingDataProvider::kAll;
    ASSERT_EQ(Pull(480), 960);
    // Only the second provider delivers, so the mix is its signal alone: 0.125 × 32768 is 4096.
    EXPECT_EQ(Shorts()[0], 4096);
    first.answer = RecordingDataProvider::kAll;
    ASSERT_EQ(Pull(480), 960);
    // 0.25 + 0.125 is 0.375, and 0.375 × 32768 is 12288. The last sample is checked to show that
    // the mix covers the whole chunk.
    EXPECT_EQ(Shorts()[479], 12288);
    // The sum of 1.5 lies beyond full scale and must stop at the largest 16-bit value instead of
    // wrapping to a negative one.
    first.fill = second.fill = 0.75f;
    ASSERT_EQ(Pull(480), 960);
    EXPECT_EQ(Shorts()[0], 32767) << "the sum is limited";
}

// The mixer follows the chunk length: a long request after short ones mixes
// every sample of each chunk, within the engine's buffers.
TEST_F(PlaybackEngineTest, MixingFollowsTheChunkLength)
{
    RecordingDataProvider first(0.25f);
    RecordingDataProvider second(0.125f);
    ASSERT_EQ(engine->AddDataSink(&first), ZEQ_S_OK);
    ASSERT_EQ(engine->AddDataSink(&second), ZEQ_S_OK);
    // The length grows from 480 to full chunks of 4800, shrinks to 1 and grows again, so a mixer
    // that kept an earlier length would leave samples unmixed or go past the chunk.
    for (int samples : {480, 9601, 1, 960}) {
        SCOPED_TRACE(samples);
        ASSERT_EQ(Pull(samples, 32), samples * 4);
        const std::vector<float> out = Floats();
        // 0.25, 0.125 and their sum are exact in binary, so the floats can be compared for
        // equality; the count must cover every sample.
        EXPECT_EQ(std::count(out.begin(), out.end(), 0.375f), samples);
    }
}

// A removed provider's successors move up and mix from their new places.
TEST_F(PlaybackEngineTest, RemovalKeepsTheOthersMixing)
{
    RecordingDataProvider a(0.5f), b(0.25f), c(0.125f);
    for (auto* p : {&a, &b, &c})
        ASSERT_EQ(engine->AddDataSink(p), ZEQ_S_OK);
    ASSERT_EQ(Pull(480, 32), 1920);
    // 0.5 + 0.25 + 0.125 is 0.875, which shows that all three providers take part before the
    // removal.
    EXPECT_EQ(Floats()[0], 0.875f);
    corekit::testing::TraceCapture capture;
    ASSERT_EQ(engine->RemoveDataSink(&a), ZEQ_S_OK);
    EXPECT_TRUE(
        capture.Has(Line("CZeqAudioDataPlaybackEng::RemoveDataSink(), datasink = " + Hex(&a) + ", vector size = 2")));
    ASSERT_EQ(Pull(480, 32), 1920);
    // Without the first provider 0.25 + 0.125 is left. Had the mixer kept the old places, one of
    // the remaining two would be missing from the sum.
    EXPECT_EQ(Floats()[100], 0.375f);
    // Removing an absent provider still returns success; only the trace line tells the two cases
    // apart, and the list keeps its 2 entries.
    ASSERT_EQ(engine->RemoveDataSink(&a), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEng::RemoveDataSink(), datasink do not exist, datasink = " +
                                 Hex(&a) + ", vector size = 2")));
}

TEST_F(PlaybackEngineTest, ProviderListFullOrDuplicate)
{
    corekit::testing::TraceCapture capture;
    // One more than the four providers an engine accepts.
    RecordingDataProvider p[5];
    EXPECT_EQ(engine->AddDataSink(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->RemoveDataSink(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Lines().empty()) << "null is refused without a line";
    ASSERT_EQ(engine->AddDataSink(&p[0]), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(
        Line("CZeqAudioDataPlaybackEng::AddDataSink(), add new DataSink = " + Hex(&p[0]) + ", vector size = 1")));
    // A duplicate returns success without taking a second place, so three more providers fit
    // afterwards.
    EXPECT_EQ(engine->AddDataSink(&p[0]), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEng AddDataSink::" + Hex(&p[0]) + ", already exist!")));
    for (int i = 1; i < 4; ++i)
        ASSERT_EQ(engine->AddDataSink(&p[i]), ZEQ_S_OK);
    EXPECT_EQ(engine->AddDataSink(&p[4]), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEng AddDataSink::Full")));
    // The same provider was accepted as a duplicate while there was room. With four in the list
    // the fullness check runs first, so callers can't expect success for a repeated add.
    EXPECT_EQ(engine->AddDataSink(&p[0]), ZEQ_E_FAIL) << "full comes before duplicate";
    ASSERT_EQ(Pull(480), 960);
    EXPECT_TRUE(p[4].requests.empty());
    EXPECT_EQ(p[0].requests.size(), 1u) << "a provider added twice is asked once";
}

class PlaybackEngineManagerTest : public ::testing::Test {
protected:
    void SetUp() override { corekit::set_external_trace_mask(2); }
    std::string Line(const std::string& text) const { return WithThis(text, &manager); }

    // As a member the manager is constructed before SetUp sets the trace mask, so this fixture
    // doesn't check the constructor's line; the manager life test below sets the mask first.
    CZeqAudioDataPlaybackEngMgr manager;
};

TEST_F(PlaybackEngineManagerTest, OneEnginePerDevice)
{
    EXPECT_EQ(manager.GetHandlerType(), 1);
    corekit::testing::TraceCapture capture;
    // With false the manager only looks up and returns null for an unknown device; with true it
    // makes the engine if there is none.
    EXPECT_EQ(manager.GetZeqAudioPlayEng(kSpeaker, false), nullptr);
    EXPECT_EQ(manager.GetZeqAudioPlayEng(kSpeaker, false), nullptr) << "a lookup makes nothing";
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEngMgr::GetZeqAudioPlayEng() dwWaveID:3,  flow:1, "
                                 "sCoreID:bt-airpods, sFriendlyName:******'s AirPods")));
    CZeqAudioDataPlaybackEng* speaker = manager.GetZeqAudioPlayEng(kSpeaker, true);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(manager.GetZeqAudioPlayEng(kSpeaker, false), speaker);
    // The friendly name and transport type are not part of the device key, so a renamed device
    // must find the same engine even when creation is allowed.
    TavAEdeviceID renamed = kSpeaker;
    tavaudioengine::testing::SetRecordText(renamed.sFriendlyName, renamed.uFriendlyNameLen, "Living room");
    renamed.transType = 5;
    EXPECT_EQ(manager.GetZeqAudioPlayEng(renamed, true), speaker);
    TavAEdeviceID capture0 = kSpeaker;
    // The flow is part of the key: the same id with flow 0 gives the number 30 instead of 31, and
    // so a second engine.
    capture0.flow = 0;
    CZeqAudioDataPlaybackEng* other = manager.GetZeqAudioPlayEng(capture0, true);
    ASSERT_NE(other, nullptr);
    EXPECT_NE(other, speaker);
}

TEST_F(PlaybackEngineManagerTest, RequestersReachTheDevicesEngine)
{
    TavAEdeviceID speaker = kSpeaker;
    RecordingDataProvider p[5];
    corekit::testing::TraceCapture capture;
    // A null requester is reported as success but must not make an engine, which the lookup after
    // it confirms.
    EXPECT_EQ(manager.AddAudioLocalDataRequester(speaker, nullptr), ZEQ_S_OK);
    EXPECT_EQ(manager.GetZeqAudioPlayEng(speaker, false), nullptr);
    for (int i = 0; i < 4; ++i)
        ASSERT_EQ(manager.AddAudioLocalDataRequester(speaker, &p[i]), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEngMgr::AddAudioLocalDataRequester() dwWaveID:3,  flow:1, "
                                 "sCoreID:bt-airpods, sFriendlyName:******'s AirPods")));
    // The engine's refusal of a fifth provider reaches the caller.
    EXPECT_EQ(manager.AddAudioLocalDataRequester(speaker, &p[4]), ZEQ_E_FAIL);

    CZeqAudioDataPlaybackEng* engine = manager.GetZeqAudioPlayEng(speaker, false);
    ASSERT_NE(engine, nullptr);
    // Drops the lines of the adds and of the lookup just above, so the loop below sees only what
    // the removals write.
    capture.Clear();
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(manager.RemoveAudioLocalDataRequester(speaker, &p[i]), ZEQ_S_OK);
    // A removal looks its engine up without the lookup's own line.
    const std::string removeLine = Line("CZeqAudioDataPlaybackEngMgr::RemoveAudioLocalDataRequester() dwWaveID:3,  "
                                        "flow:1, sCoreID:bt-airpods, sFriendlyName:******'s AirPods");
    size_t removeLines = 0;
    for (const auto& record : capture.Lines()) {
        EXPECT_EQ(record.text.find("GetZeqAudioPlayEng()"), std::string::npos) << record.text;
        // Compares the whole text, so each of the four removals has to write exactly this line.
        removeLines += record.text == removeLine ? 1 : 0;
    }
    EXPECT_EQ(removeLines, 4u);
    // Removing the last provider doesn't delete the engine, so a pointer to it from an earlier
    // lookup stays valid as long as the manager lives.
    EXPECT_EQ(manager.GetZeqAudioPlayEng(speaker, false), engine) << "the engine stays without providers";
    EXPECT_EQ(manager.RemoveAudioLocalDataRequester(speaker, nullptr), ZEQ_S_OK);

    TavAEdeviceID unknown = tavaudioengine::testing::MakeDeviceRecord(1, 9, "Desk", "desk-speaker");
    capture.Clear();
    // An unknown device is success for the caller and only a trace line, and the removal must not
    // make an engine for it.
    EXPECT_EQ(manager.RemoveAudioLocalDataRequester(unknown, &p[0]), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(Line("CZeqAudioDataPlaybackEngMgr::RemoveAudioLocalDataRequester() DONT find device !")));
    EXPECT_EQ(manager.GetZeqAudioPlayEng(unknown, false), nullptr);
}

TEST(PlaybackEngineManagerLife, LinesAndEnginesGoWithTheManager)
{
    corekit::set_external_trace_mask(2);
    corekit::testing::TraceCapture capture;
    auto manager = std::make_unique<CZeqAudioDataPlaybackEngMgr>();
    const void* address = manager.get();
    EXPECT_TRUE(capture.Has(WithThis("CZeqAudioDataPlaybackEngMgr::CZeqAudioDataPlaybackEngMgr() end", address)));
    // Stored as a plain address because the engine is destroyed with the manager and only its
    // trace line is looked for.
    const void* engine = manager->GetZeqAudioPlayEng(kSpeaker, true);
    manager.reset();
    const auto lines = capture.Lines();
    // Gives the position of the first line with exactly this text, or the end if there is none.
    auto at = [&](const std::string& text) {
        return std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == text; });
    };
    const auto engineGone = at(WithThis("CZeqAudioDataPlaybackEng::~CZeqAudioDataPlaybackEng() end", engine));
    const auto managerGone = at(WithThis("CZeqAudioDataPlaybackEngMgr::~CZeqAudioDataPlaybackEngMgr() end", address));
    // Both lines must exist before their order is compared: a missing manager line would be the
    // end position, and any engine line would pass as earlier.
    ASSERT_NE(engineGone, lines.end());
    ASSERT_NE(managerGone, lines.end());
    // The manager's line marks the end of its destructor, so the engines have to be destroyed
    // inside the destructor body. Leaving them to the destruction of the members would write their
    // lines too late.
    EXPECT_LT(engineGone, managerGone);
}

// Keys order by the core id's bytes as unsigned values, a prefix first, then
// by device id × 10 + flow in 32 bits; nothing else of a record counts.
struct KeyCase {
    const char* name;
    TavAEdeviceID a;
    TavAEdeviceID b;
    int order; // -1 a before b, 0 the same key, 1 b before a
};

// Takes the core id before the friendly name, the reverse of MakeDeviceRecord, so that cases which
// don't care about the friendly name can leave it out.
TavAEdeviceID Record(int32_t flow, int32_t id, const char* core, const char* friendly = "Speaker")
{
    return tavaudioengine::testing::MakeDeviceRecord(flow, id, friendly, core);
}
// Changes one byte of a copy of the record. For "usb" the terminator is at index 3, so a byte at
// index 5 lies behind the text and must not affect the key.
TavAEdeviceID WithTail(TavAEdeviceID r, size_t at, char c)
{
    r.sCoreID[at] = c;
    return r;
}

void PrintTo(const KeyCase& c, std::ostream* os) { *os << c.name; }

class AudioDeviceKeyOrder : public ::testing::TestWithParam<KeyCase> {};

// Checks less-than in both directions and equality for each pair, since a key whose operators
// disagree would break lookups in an ordered table.
TEST_P(AudioDeviceKeyOrder, Orders)
{
    const KeyCase& c = GetParam();
    const zeq::AudioDeviceKey a(c.a), b(c.b);
    EXPECT_EQ(a < b, c.order < 0);
    EXPECT_EQ(b<a, c.order> 0);
    EXPECT_EQ(a == b, c.order == 0);
}

// The text decides first: "abc" with number 91 still precedes "abd" with 0. The byte 0x80 is 128
// and comes after 'z', 122; compared as signed characters it would come before. For equal text the
// numbers decide: 31 follows 30, and id 2 with flow 1 gives 21, ahead of 30 for id 3 with flow 0.
INSTANTIATE_TEST_SUITE_P(
    Keys, AudioDeviceKeyOrder,
    ::testing::Values(KeyCase{"TextFirst", Record(1, 9, "abc"), Record(0, 0, "abd"), -1},
                      KeyCase{"PrefixFirst", Record(1, 5, "ab"), Record(1, 1, "abc"), -1},
                      KeyCase{"HighBytesAfterAscii", Record(1, 1, "\x80"), Record(1, 1, "z"), 1},
                      KeyCase{"ThenTheNumber", Record(1, 3, "usb"), Record(0, 3, "usb"), 1},
                      KeyCase{"IdBeforeFlow", Record(1, 2, "usb"), Record(0, 3, "usb"), -1},
                      KeyCase{"FriendlyNameIgnored", Record(1, 3, "usb", "One"), Record(1, 3, "usb", "Two"), 0},
                      KeyCase{"TextEndsAtItsTerminator", WithTail(Record(1, 3, "usb"), 5, 'x'), Record(1, 3, "usb"), 0},
                      // 429496730 × 10 wraps to 4 in 32 bits.
                      KeyCase{"NumberWrapsIn32Bits", Record(0, 429496730, "usb"), Record(1, 0, "usb"), 1}),
    CaseName<KeyCase>);

TEST(AudioDeviceKeyNumber, IsDeviceIdTimesTenPlusFlow)
{
    EXPECT_EQ(zeq::AudioDeviceKey(Record(1, 3, "x")).uNumber, 31u);
    EXPECT_EQ(zeq::AudioDeviceKey(Record(0, 3, "x")).uNumber, 30u);
    // The product is 4294967300, and taking away 2^32, 4294967296, leaves 4. Such an id would
    // share its number with a small one, and only the core id would then keep the two keys apart.
    EXPECT_EQ(zeq::AudioDeviceKey(Record(0, 429496730, "x")).uNumber, 4u);
    // A negative id wraps as well: -1 × 10 + 1 is -9, which is 0xFFFFFFF7 as an unsigned 32-bit
    // value.
    EXPECT_EQ(zeq::AudioDeviceKey(Record(1, -1, "x")).uNumber, 0xFFFFFFF7u);
}

} // namespace
