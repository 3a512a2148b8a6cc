// The video-engine stand-in's source-channel parameters: each one acts, is
// taken only with the value that asks for what the engine does anyway, or
// is refused with a warning; and what the new effects do to the stream.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "VideoFrameInputSupport.h"
#include "corekit/testing.h"
#include "fakes/RecordingRTPChannel.h"
#include "platform/kodo/KodoSampleSupport.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/encoder_testing.h"
#include "kodo/source_param_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"
#include "velo/VELOVideoMediaData.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr uint32_t kI420 = 1;
constexpr int32_t kCameraSource = 1;
constexpr int32_t kScreenSource = 3;

Bytes Word(uint32_t word)
{
    Bytes bytes(4);
    std::memcpy(bytes.data(), &word, 4);
    return bytes;
}

// One setting handed to SetParams: the value and the record.
struct Setting {
    bool given = false;
    int64_t value = 0;
    Bytes data;
};
Setting Value(int64_t value) { return {true, value, {}}; }
Setting Record(Bytes data) { return {true, 0, std::move(data)}; }
const Setting kNone{};

// A parameter: a setting the channel takes (none: it takes no value), a
// setting it refuses (none: every value acts) and what the refusal names.
struct Row {
    int32_t id;
    Setting taken;
    Setting refused;
    const char* missing;
};

const char* const kNoAV1 = "AV1 encoding: there is no AV1 encoder";

const std::vector<Row>& Rows()
{
    static const std::vector<Row> rows = {
        {0, Value(1), kNone, ""},
        {3, Record({2, 0, 0, 0, 0, 0, 0, 0}), kNone, ""},
        {6, {true, 1, Word(30)}, kNone, ""},
        {7, Record(Bytes(16, 0)), kNone, ""},
        {15, Value(101), kNone, ""},
        {16, Value(1), kNone, ""},
        {19, Value(1100), kNone, ""},
        {20, Record(Bytes(80, 0)), kNone, ""},
        {22, Record(Bytes(488, 0)), kNone, ""},
        {27, Value(1), kNone, ""},
        {29, Record({0}), Record({1}), "landscape forcing"},
        {30, Value(0), Value(1), "hardware encoding"},
        {31, Value(0), Value(1), "coordination of video orientation: no orientation goes with the pictures"},
        {32, Value(1), kNone, ""},
        {33, Value(1), Value(2), "screen coding mode"},
        {34, Value(1), kNone, ""},
        {35, Value(0), Value(1), "hardware encoder data callback"},
        {36, Value(1), kNone, ""},
        {37, Value(2), kNone, ""},
        {38, Record(Word(2)), kNone, ""},
        {40, kNone, Record(Word(5)), kNoAV1},
        {41, Record(Bytes(80, 0)), kNone, ""},
        {48, kNone, Record({2, 0, 0, 0, 7, 0, 0, 0}), "video strategy"},
        {50, Value(0), Value(1), "adaptive frame-rate adjustment"},
        {51, Value(0), Value(1), kNoAV1},
        {52, Value(1), Value(0), kNoAV1},
        {53, Value(1), Value(0), "denoising"},
        {54, Record({7, 0, 0, 0, 2, 0, 0, 0}), kNone, ""},
        {55, Value(0), Value(1), "high-fidelity high-frame-rate sharing"},
        {56, Value(0), Value(1), "content detection by a model"},
        {57, Value(1), kNone, ""},
        {64, Value(1), Value(0), kNoAV1},
        {65, Value(0), Value(1), "text recognition by a model"},
        {66, Record(Word(1)), kNone, ""},
        {71, Value(0), Value(1), "Lanczos scaling: pictures are scaled by nearest sample"},
        {80, Value(1), Value(0), "parameter 80 off"},
        {0x10001, Record(Word(360)), kNone, ""},
        {0x10002, Record(Word(720)), kNone, ""},
        {0x10005, Record(Word(3)), kNone, ""},
        {0x10007, Record(Word(3600)), kNone, ""},
        {0x10008, Value(0), Value(1), "resolution adjustment by uplink"},
        {0x10009, Value(1), kNone, ""},
        {0x10010, kNone, Record(Bytes(28, 1)), "immersive share overlap"},
        {0x10011, Record(Bytes(16, 0)), kNone, ""},
        {0x10014, Value(0), Value(1), "immersive sharing"},
        {0x10015, Value(0), Value(1), kNoAV1},
        {0x10016, Value(1), kNone, ""},
        {0x10017, kNone, Record(Word(2)), "share load status from outside: the engine measures its own load"},
        {0x10018, kNone, Record(Word(2)), "maximum share resolution"},
        {0x10019, Value(2), kNone, ""},
        {0x10020, Record(Word(1280u << 16 | 720u)), kNone, ""},
    };
    return rows;
}

class SourceParamsStandIn : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { kodo::testing::ResetSourceEncoderCounts(); }
    void TearDown() override
    {
        kodo::testing::KeepLastEncodedAccessUnit(false);
        if (channel) {
            EXPECT_EQ(channel->SetRTPChannel(nullptr), kodo::VYR_OK);
        }
        if (engine) {
            EXPECT_EQ(engine->Release(), 0u);
        }
        kodo::testing::ResetSourceEncoderCounts();
    }
    void Open(int32_t sourceType)
    {
        ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
        ASSERT_EQ(engine->CreateVideoSourceChannel(7, 0, sourceType, nullptr, &channel), kodo::VYR_OK);
        ASSERT_EQ(channel->SetRTPChannel(&rtp), kodo::VYR_OK);
        ASSERT_EQ(channel->StartSend(), kodo::VYR_OK);
    }
    int32_t Set(int32_t id, const Setting& setting)
    {
        int64_t value = setting.value;
        Bytes data = setting.data;
        return channel->SetParams(id, value, data.empty() ? nullptr : data.data(), static_cast<uint32_t>(data.size()));
    }
    int Sets(int32_t id)
    {
        for (const auto& report : kodo::testing::SourceChannels())
            if (report.channel == channel) {
                auto it = report.params.find(id);
                return it == report.params.end() ? 0 : it->second.sets;
            }
        return -1;
    }
    // A moving I420 picture of capture time `ms`; the encoder's answer.
    int32_t Offer(uint32_t width, uint32_t height, uint32_t frame, uint64_t ms)
    {
        kodo::IVyrVideoSample* sample = zeqtest::NewEngineSample(kI420, width, height, ms);
        if (!sample)
            return -1;
        uint8_t* data = nullptr;
        (void)sample->GetDataPointer(&data);
        const Bytes bytes = zeqtest::MovingI420(width, height, frame);
        std::memcpy(data, bytes.data(), bytes.size());
        const int32_t result = channel->DeliverImage(sample);
        sample->Release();
        return result;
    }
    // One layer of `width` x `height` at 30 frames/s.
    void ConfigureOneLayer(uint32_t width, uint32_t height)
    {
        kodo::st_VyrSourceConfigParams config = kodo::testing::NewSourceChannelConfig();
        config.uNumLayers = 1;
        config.stLayers[0].uEnabled = 1;
        config.stLayers[0].uWidth = width;
        config.stLayers[0].uHeight = height;
        config.stLayers[0].fMaxFrameRate = 30.0f;
        config.stLayers[0].uBitrate = 500000;
        ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    }

    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
    zeqtest::RecordingRTPChannel rtp;
};

// nal_ref_idc of the first slice of an Annex B access unit; -1 for none.
int SliceReference(const Bytes& unit)
{
    for (size_t i = 0; i + 3 < unit.size(); ++i) {
        if (unit[i] != 0 || unit[i + 1] != 0 || unit[i + 2] != 1)
            continue;
        const uint8_t header = unit[i + 3];
        const int type = header & 0x1F;
        if (type == 1 || type == 5)
            return (header >> 5) & 3;
    }
    return -1;
}

} // namespace

// The rows are the stand-in's own list: a parameter added to the channel
// without a row here (what it does, or its refusal) fails this.
TEST_F(SourceParamsStandIn, TheRowsAreTheChannelsParameters)
{
    std::set<int32_t> listed;
    for (const kodo::testing::SourceParamRow& param : kodo::testing::SourceParams()) {
        SCOPED_TRACE(param.id);
        EXPECT_TRUE(listed.insert(param.id).second) << "listed twice";
        const Row* row = nullptr;
        for (const Row& r : Rows())
            if (r.id == param.id)
                row = &r;
        ASSERT_NE(row, nullptr) << "a parameter without a row";
        EXPECT_EQ(param.acts, !row->refused.given);
        EXPECT_EQ(param.takesOne, row->taken.given && row->refused.given);
    }
    EXPECT_EQ(listed.size(), Rows().size());
}

// Every setting taken is kept with no warning; every one refused answers
// VYR_E_NOTIMPL with its warning line (module "kodo", level 1) and leaves
// nothing kept.
TEST_F(SourceParamsStandIn, EachParameterActsOrIsRefusedWithAWarning)
{
    Open(kScreenSource);
    for (const Row& row : Rows()) {
        SCOPED_TRACE(row.id);
        if (row.taken.given) {
            corekit::testing::TraceCapture capture;
            const int before = Sets(row.id);
            EXPECT_EQ(Set(row.id, row.taken), kodo::VYR_OK);
            EXPECT_EQ(Sets(row.id), before + 1);
            EXPECT_FALSE(capture.Contains("unsupported"));
        }
        if (row.refused.given) {
            corekit::testing::TraceCapture capture;
            const int before = Sets(row.id);
            EXPECT_EQ(Set(row.id, row.refused), kodo::VYR_E_NOTIMPL);
            EXPECT_EQ(Sets(row.id), before) << "nothing kept";
            const std::string line =
                "CSourceChannel::SetParams(" + std::to_string(row.id) + "), unsupported " + row.missing;
            bool found = false;
            for (const corekit::testing::TraceRecord& record : capture.Lines())
                if (record.text == line) {
                    found = true;
                    EXPECT_EQ(record.module, "kodo");
                    EXPECT_EQ(record.level, 1u);
                }
            EXPECT_TRUE(found) << line;
        }
    }
    int64_t value = 0;
    EXPECT_EQ(channel->SetParams(1000, value, nullptr, 0), kodo::VYR_E_INVALIDARG) << "no such parameter";
    // The engine codec acts for H.264; AV1 is refused and not kept.
    corekit::testing::TraceCapture capture;
    const int before = Sets(kodo::VYR_ENGINE_CODEC_TYPE);
    EXPECT_EQ(Set(kodo::VYR_ENGINE_CODEC_TYPE, Value(3)), kodo::VYR_E_NOTIMPL);
    EXPECT_EQ(Sets(kodo::VYR_ENGINE_CODEC_TYPE), before);
    EXPECT_TRUE(capture.Contains(std::string("CSourceChannel::SetParams(27), unsupported ") + kNoAV1));
}

// Temporal layers: the encoder marks each frame's layer in its reference
// level (OpenH264: the base 3, the top 0, nothing refers to it), so the
// frames after a key frame show as many levels as there are layers; every
// frame decodes.
TEST_F(SourceParamsStandIn, TheTemporalLayerCountIsCodedAndDecodes)
{
    Open(kCameraSource);
    ConfigureOneLayer(320, 180);
    kodo::testing::KeepLastEncodedAccessUnit(true);
    int64_t none = 0;
    uint64_t ms = 0;
    for (const uint32_t layers : {1u, 2u, 3u, 4u}) {
        SCOPED_TRACE(layers);
        uint32_t count = layers;
        ASSERT_EQ(channel->SetParams(38, none, &count, sizeof count), kodo::VYR_OK);
        // A fresh start begins a new group with a key frame.
        ASSERT_EQ(channel->StartSend(), kodo::VYR_S_ALREADY);
        zeqtest::H264Decoder decoder;
        std::set<int> levels;
        int decoded = 0;
        for (uint32_t frame = 0; frame < 9; ++frame) {
            ms += 34;
            ASSERT_EQ(Offer(320, 180, frame, ms), kodo::VYR_OK);
            Bytes unit = kodo::testing::LastEncodedAccessUnit().bytes;
            ASSERT_FALSE(unit.empty());
            if (frame == 0) {
                EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().key);
            } else {
                levels.insert(SliceReference(unit));
            }
            uint8_t* planes[3] = {};
            int width = 0;
            int height = 0;
            int stride = 0;
            decoded += decoder.Decode(unit, planes, width, height, stride) ? 1 : 0;
        }
        EXPECT_EQ(levels.size(), layers);
        EXPECT_EQ(levels.count(0), layers > 1 ? 1u : 0u) << "the top layer is referred to by nothing";
        EXPECT_EQ(decoded, 9);
    }
    // No more than the encoder codes.
    uint32_t five = 5;
    EXPECT_EQ(channel->SetParams(38, none, &five, sizeof five), kodo::VYR_E_INVALIDARG);
}

// A scene change makes the next picture a key frame; without one the
// pictures go on as predicted frames.
TEST_F(SourceParamsStandIn, ASceneChangeMakesTheNextPictureAKeyFrame)
{
    Open(kCameraSource);
    ConfigureOneLayer(320, 180);
    kodo::testing::KeepLastEncodedAccessUnit(true);
    for (uint32_t frame = 0; frame < 3; ++frame) {
        ASSERT_EQ(Offer(320, 180, frame, 100 + frame * 34), kodo::VYR_OK);
        EXPECT_EQ(kodo::testing::LastEncodedAccessUnit().key, frame == 0) << frame;
    }
    int64_t none = 0;
    int32_t type = 1;
    ASSERT_EQ(channel->SetParams(66, none, &type, sizeof type), kodo::VYR_OK);
    ASSERT_EQ(Offer(320, 180, 3, 100 + 3 * 34), kodo::VYR_OK);
    EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().key);
    ASSERT_EQ(Offer(320, 180, 4, 100 + 4 * 34), kodo::VYR_OK);
    EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().key);
}

// Two layers, two subscribed streams: both go out, each its own stream;
// point to point, only the larger one.
TEST_F(SourceParamsStandIn, PointToPointSendsOneLayer)
{
    for (int64_t p2p : {0, 1}) {
        SCOPED_TRACE(p2p);
        Open(kCameraSource);
        kodo::st_VyrSourceConfigParams config = kodo::testing::NewSourceChannelConfig();
        config.uNumLayers = 2;
        const uint32_t sizes[2][2] = {{320, 180}, {640, 360}};
        for (int i = 0; i < 2; ++i) {
            config.stLayers[i].uEnabled = 1;
            config.stLayers[i].uWidth = sizes[i][0];
            config.stLayers[i].uHeight = sizes[i][1];
            config.stLayers[i].fMaxFrameRate = 30.0f;
            config.stLayers[i].uBitrate = 300000;
        }
        ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
        // Two streams, one up to 240 macroblocks (320x180), one up to 920.
        Bytes subscription(488, 0);
        const uint32_t streams = 2;
        std::memcpy(subscription.data(), &streams, 4);
        const uint32_t largest[2] = {240, 920};
        for (int i = 0; i < 2; ++i)
            std::memcpy(subscription.data() + 8 + i * 80 + 8, &largest[i], 4);
        int64_t none = 0;
        ASSERT_EQ(channel->SetParams(22, none, subscription.data(), 488), kodo::VYR_OK);
        ASSERT_EQ(channel->SetParams(0, p2p, nullptr, 0), kodo::VYR_OK);
        const size_t sentBefore = rtp.Sent().size();
        for (uint32_t frame = 0; frame < 3; ++frame)
            ASSERT_EQ(Offer(640, 360, frame, 200 + frame * 34), kodo::VYR_OK);
        std::set<uint8_t> sent;
        const auto all = rtp.Sent();
        for (size_t i = sentBefore; i < all.size(); ++i)
            sent.insert(
                reinterpret_cast<const uint8_t*>(&all[i].record)[offsetof(velo::VELOVideoMediaData, uStreamIndex)]);
        EXPECT_EQ(sent.size(), p2p ? 1u : 2u);
        EXPECT_EQ(channel->SetRTPChannel(nullptr), kodo::VYR_OK);
        EXPECT_EQ(engine->Release(), 0u);
        engine = nullptr;
        channel = nullptr;
    }
}

// A share told no content type codes at the rate of the one it prefers:
// text is held to 5 frames/s.
TEST_F(SourceParamsStandIn, TheContentTypePreferredSetsTheScreensRate)
{
    for (int64_t preferred : {0, 1}) {
        SCOPED_TRACE(preferred);
        Open(kScreenSource);
        kodo::testing::ResetSourceEncoderCounts();
        if (preferred) {
            ASSERT_EQ(channel->SetParams(kodo::VYR_SHARE_CONTENT_TYPE_PREFERRED, preferred, nullptr, 0), kodo::VYR_OK);
        }
        // A second of pictures at 30 frames/s.
        for (uint32_t frame = 0; frame < 30; ++frame)
            ASSERT_EQ(Offer(640, 360, frame, 1000 + frame * 1000 / 30), kodo::VYR_OK);
        const uint64_t encoded = kodo::testing::SourceEncoderCounts().encoded;
        if (preferred) {
            EXPECT_LE(encoded, 5u);
        } else {
            EXPECT_GE(encoded, 25u);
        }
        EXPECT_EQ(channel->SetRTPChannel(nullptr), kodo::VYR_OK);
        EXPECT_EQ(engine->Release(), 0u);
        engine = nullptr;
        channel = nullptr;
    }
}

// The identity the track gives is what the channel's metrics name.
TEST_F(SourceParamsStandIn, TheIdentityIsNamedInTheMetrics)
{
    Open(kCameraSource);
    kodo::IVyrVideoMetricsGetter* metrics = nullptr;
    ASSERT_EQ(
        channel->QueryInterface(kodo::VYRIID_IVyrVideoMetricsGetter, reinterpret_cast<void**>(&metrics)), kodo::VYR_OK);
    char text[256] = {};
    ASSERT_EQ(metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, text, sizeof text), kodo::VYR_OK);
    EXPECT_EQ(std::string(text).find(",call="), std::string::npos);
    const uint64_t identity = 4321u | (uint64_t{3} << 32);
    int64_t none = 0;
    uint64_t given = identity;
    ASSERT_EQ(channel->SetParams(kodo::VYR_SOURCE_IDENTITY, none, &given, sizeof given), kodo::VYR_OK);
    ASSERT_EQ(metrics->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, text, sizeof text), kodo::VYR_OK);
    const std::string after(text);
    EXPECT_EQ(after.substr(after.size() - std::string(",call=4321,session=3").size()), ",call=4321,session=3");
    metrics->Release();
}

// The share's frame-rate table: the first entry that holds the coded size
// gives its rate (a copy of the entries: the caller's memory may change),
// the encode control answers it, and no more pictures than it allows are
// coded; a table of no entries lifts the limit.
TEST_F(SourceParamsStandIn, TheFrameRateTableLimitsTheCodedRate)
{
    Open(kScreenSource);
    struct Entry {
        uint32_t width;
        uint32_t height;
        float fps;
        uint32_t reserved[2];
    };
    static_assert(sizeof(Entry) == 20, "an entry is 20 bytes");
    Entry entries[2] = {{320, 180, 15.0f, {}}, {1920, 1080, 10.0f, {}}};
    struct Table {
        uint32_t count;
        Entry* entries;
    } table{2, entries};
    int64_t none = 0;
    ASSERT_EQ(channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, none, &table, sizeof table), kodo::VYR_OK);
    entries[1].fps = 30.0f;
    uint64_t ms = 1000;
    const auto second = [&] {
        kodo::testing::ResetSourceEncoderCounts();
        for (uint32_t frame = 0; frame < 30; ++frame, ms += 1000 / 30)
            EXPECT_EQ(Offer(640, 360, frame, ms), kodo::VYR_OK);
        return kodo::testing::SourceEncoderCounts().encoded;
    };
    EXPECT_LE(second(), 10u);
    int32_t limit = 0;
    ASSERT_EQ(channel->GetParams(kodo::VYR_SHARE_SPC_FPS, none, &limit, sizeof limit), kodo::VYR_OK);
    EXPECT_EQ(limit, 10);
    table.count = 0;
    ASSERT_EQ(channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, none, &table, sizeof table), kodo::VYR_OK);
    EXPECT_GE(second(), 25u);
    ASSERT_EQ(channel->GetParams(kodo::VYR_SHARE_SPC_FPS, none, &limit, sizeof limit), kodo::VYR_OK);
    EXPECT_EQ(limit, 0);
    // Counted entries without their memory, and a rate of 0, are refused.
    Table missing{2, nullptr};
    EXPECT_EQ(channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, none, &missing, sizeof missing), kodo::VYR_E_INVALIDARG);
    entries[0].fps = 0;
    EXPECT_EQ(channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, none, &table, sizeof table), kodo::VYR_OK)
        << "no entry counted";
    table.count = 1;
    EXPECT_EQ(channel->SetParams(kodo::VYR_SHARE_SPC_FPS_INFO, none, &table, sizeof table), kodo::VYR_E_INVALIDARG);
}
