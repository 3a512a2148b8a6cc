// The video-engine stand-in's share path: the source processing object
// converting every picture to I420 (and refusing one its memory cannot
// hold), the source channel coding screen sources at the highest layer's
// size, bit rate and frame rate, and the encode control's answer.
#include <gtest/gtest.h>

#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "VideoFrameInputSupport.h"
#include "fakes/FakeVideoSample.h"
#include "fakes/RecordingRTPChannel.h"
#include "platform/kodo/KodoSampleSupport.h"
#include "kodo/IVyrEngine.h"
#include "kodo/IVyrVideoMetricsGetter.h"
#include "kodo/IVyrVideoProcessing.h"
#include "kodo/IVyrVideoProvider.h"
#include "kodo/IVyrVideoSourceChannelNotifySink.h"
#include "kodo/VyrShareSourceParams.h"
#include "kodo/encoder_testing.h"
#include "kodo/testing.h"
#include "kodo/vyrclient.h"

namespace {

constexpr uint32_t kI420 = 1;
// Passed as the source type when a channel is opened; the encode control records further down
// carry the same 3 in their sourceType.
constexpr int32_t kScreenSource = 3;
constexpr int32_t kCameraSource = 1;

// The caller gets a reference it must Release, and has to check for null before using the sample.
kodo::IVyrVideoSample* NewSample(uint32_t rawType, int64_t width, int64_t height, uint64_t timestamp = 0)
{
    return zeqtest::NewEngineSample(rawType, width, height, timestamp);
}

// What a deliverer saw of an I420 picture: its size and the three samples
// at the top-left corner.
struct SeenI420 {
    uint32_t rawType = 0;
    int64_t width = 0;
    int64_t height = 0;
    uint8_t y = 0;
    uint8_t u = 0;
    uint8_t v = 0;
};

// Records each delivered picture by value, so a test can look at it after the sample has been
// released. The reference counts are fixed at 1 because the keeper is a fixture member: its
// lifetime belongs to the fixture, and Release must not destroy it.
class I420Keeper : public kodo::IVyrVideoDeliverer {
public:
    uint32_t AddRef() override { return 1; }
    uint32_t Release() override { return 1; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        SeenI420 seen;
        kodo::video_frame_struct_ format{};
        (void)sample->GetFormat(&format);
        seen.rawType = format.eRawType;
        seen.width = format.iWidth;
        seen.height = format.iHeight;
        uint8_t* planes[3] = {};
        // Planes are asked for only when the type is I420. Any other type leaves the pointers
        // null, and the three samples then stay 0 and fail the colour checks.
        for (uint32_t p = 0; p < 3 && format.eRawType == kI420; ++p)
            (void)sample->GetPlaneDataPointer(p, &planes[p]);
        if (planes[0] && planes[1] && planes[2]) {
            seen.y = planes[0][0];
            seen.u = planes[1][0];
            seen.v = planes[2][0];
        }
        // The lock is taken after the sample has been read and covers both lists, so entry n of
        // one belongs to entry n of the other.
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(seen);
        // Only the address is kept, without a reference. It serves for comparing identity and must
        // not be dereferenced, since the sample may be gone.
        m_samples.push_back(sample);
        return kodo::VYR_OK;
    }
    int32_t DeliverEnd() override { return kodo::VYR_OK; }
    // Returns a copy made under the lock, so the caller can walk it while further pictures arrive.
    std::vector<SeenI420> Seen()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    std::vector<const void*> Samples()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_samples;
    }

private:
    std::mutex m_mutex;
    std::vector<SeenI420> m_seen;
    std::vector<const void*> m_samples;
};

// A source processing object (kind 1) with a keeper behind its provider.
class KodoSourceProcessing : public zeqtest::ProcessDefaultsTest {
protected:
    // Each step needs the one before it. If an assertion stops the sequence, the remaining
    // pointers stay null, and TearDown, which gtest runs even then, skips them.
    void SetUp() override
    {
        ASSERT_EQ(KodoVyrCreateVideoProcessing(1, nullptr, &processing, 0), kodo::VYR_OK);
        void* view = nullptr;
        ASSERT_EQ(processing->QueryInterface(kodo::VYRIID_IVyrVideoProvider, &view), kodo::VYR_OK);
        provider = static_cast<kodo::IVyrVideoProvider*>(view);
        ASSERT_EQ(provider->AppendDeliverer(&keeper), kodo::VYR_OK);
    }
    void TearDown() override
    {
        if (provider) {
            // The keeper is taken out before the references go, as the provider holds its address.
            // With both references returned, the live count has to be back at 0.
            EXPECT_EQ(provider->RemoveDeliverer(&keeper), kodo::VYR_OK);
            provider->Release();
        }
        if (processing)
            processing->Release();
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    }

    I420Keeper keeper;
    kodo::IVyrVideoProcessing* processing = nullptr;
    kodo::IVyrVideoProvider* provider = nullptr;
};

TEST_F(KodoSourceProcessing, PackedPicturesBecomeI420)
{
    // One colour (red 200, green 100, blue 50) in each byte order:
    // BT.601 gives Y 123, U 91, V 175.
    struct Row {
        uint32_t rawType;
        // The bytes of one pixel in memory order. The size of the vector doubles as the bytes per
        // pixel when the picture is filled: 3 for types 7 to 10, 4 for 11 to 18.
        std::vector<uint8_t> pixel;
    };
    // The types come in pairs that share a byte order. The expected values are limited range: Y is
    // 16 + (66 x 200 + 129 x 100 + 25 x 50) / 256, which is 16 + 107 = 123. Full range would give
    // 124, so the exact comparison tells the two apart.
    const Row rows[] = {
        {7, {50, 100, 200}},       {8, {50, 100, 200}},       {9, {200, 100, 50}},       {10, {200, 100, 50}},
        {11, {50, 100, 200, 255}}, {12, {50, 100, 200, 255}}, {13, {200, 100, 50, 255}}, {14, {200, 100, 50, 255}},
        {15, {255, 200, 100, 50}}, {16, {255, 200, 100, 50}}, {17, {255, 50, 100, 200}}, {18, {255, 50, 100, 200}},
    };
    size_t delivered = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.rawType);
        kodo::IVyrVideoSample* sample = NewSample(row.rawType, 6, 4);
        ASSERT_NE(sample, nullptr);
        uint8_t* data = nullptr;
        uint64_t stride = 0;
        ASSERT_EQ(sample->GetDataPointer(&data), kodo::VYR_OK);
        // Rows are placed by the sample's own stride, since a row may be longer than 6 pixels.
        // Pixel (x, y) starts at y x stride + x x pixel size.
        ASSERT_EQ(sample->GetStride(&stride), kodo::VYR_OK);
        for (uint64_t y = 0; y < 4; ++y)
            for (uint64_t x = 0; x < 6; ++x)
                std::memcpy(data + y * stride + x * row.pixel.size(), row.pixel.data(), row.pixel.size());
        EXPECT_EQ(processing->DeliverImage(sample), kodo::VYR_OK);
        sample->Release();
        const std::vector<SeenI420> seen = keeper.Seen();
        // The keeper is read straight after DeliverImage returns, so delivery has to be
        // synchronous and has to hand on exactly one picture for each one given.
        ASSERT_EQ(seen.size(), ++delivered);
        EXPECT_EQ(seen.back().rawType, kI420);
        EXPECT_EQ(seen.back().width, 6);
        EXPECT_EQ(seen.back().height, 4);
        EXPECT_EQ(seen.back().y, 123);
        EXPECT_EQ(seen.back().u, 91);
        EXPECT_EQ(seen.back().v, 175);
    }
}

TEST_F(KodoSourceProcessing, I420PassesAsItIs)
{
    kodo::IVyrVideoSample* sample = NewSample(kI420, 8, 4);
    ASSERT_NE(sample, nullptr);
    EXPECT_EQ(processing->DeliverImage(sample), kodo::VYR_OK);
    ASSERT_EQ(keeper.Samples().size(), 1u);
    // The same address shows that no copy was made. The check comes before Release, while the
    // address cannot belong to another sample.
    EXPECT_EQ(keeper.Samples()[0], static_cast<const void*>(sample));
    sample->Release();
}

TEST_F(KodoSourceProcessing, ASampleThatCannotHoldItsPictureIsRefused)
{
    struct Row {
        const char* name;
        uint32_t rawType;
        int64_t width, height;
        // The last row needs only its pixels and not a whole stride. A padded stride of 80
        // therefore needs 15 x 80 + 64 = 1264 bytes, not 1280. At three bytes per pixel a row is
        // 48 bytes, so 47 is refused however long the data is.
        uint64_t stride, length;
        bool taken;
    };
    // 16 x 16 at four bytes: rows of 64 bytes, 15 x stride + 64 needed.
    const Row rows[] = {
        {"tight", 11, 16, 16, 64, 1024, true},
        {"padded stride", 11, 16, 16, 80, 15 * 80 + 64, true},
        {"stride below a row", 11, 16, 16, 63, 4096, false},
        {"one byte short", 11, 16, 16, 64, 1023, false},
        {"no data", 11, 16, 16, 64, 0, false},
        {"three bytes, tight", 7, 16, 16, 48, 15 * 48 + 48, true},
        {"three bytes, stride of four short", 7, 16, 16, 47, 4096, false},
        {"a stride beyond the data", 12, 16, 16, 1u << 30, 4096, false},
    };
    size_t taken = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        zeqtest::FakeVideoSample sample;
        sample.format.eRawType = row.rawType;
        sample.format.iWidth = row.width;
        sample.format.iHeight = row.height;
        sample.stride = row.stride;
        sample.length = row.length;
        // The samples are built by hand here so that stride and length can contradict the format,
        // and the refusal has to come from those figures alone.
        EXPECT_EQ(processing->DeliverImage(&sample), row.taken ? kodo::VYR_OK : kodo::VYR_E_INVALIDARG);
        taken += row.taken ? 1 : 0;
        EXPECT_EQ(keeper.Seen().size(), taken) << "a refused sample reaches no deliverer";
    }
    // An I420 sample of the allocator whose length was cut.
    kodo::IVyrVideoSample* sample = NewSample(kI420, 16, 16);
    ASSERT_NE(sample, nullptr);
    // A 16 x 16 I420 picture needs 256 bytes of luma and 2 x 64 of chroma, 384 in all. Cutting the
    // length to 256 leaves the luma whole and the chroma outside, so a check of the first plane
    // alone would not be enough.
    ASSERT_EQ(sample->SetDataLength(16 * 16), kodo::VYR_OK);
    EXPECT_EQ(processing->DeliverImage(sample), kodo::VYR_E_INVALIDARG);
    sample->Release();
    EXPECT_EQ(keeper.Seen().size(), taken);
}

// ---- the source channel ----

kodo::st_VyrSourceConfigParams OneLayer(uint64_t width, uint64_t height, float frameRate, uint64_t bitrate)
{
    // Everything not set here is zero. Tests that need a second layer raise uNumLayers and copy
    // layer 0 into layer 1, which carries the enabled flag over.
    kodo::st_VyrSourceConfigParams config{};
    config.uNumLayers = 1;
    config.stLayers[0].uEnabled = 1;
    config.stLayers[0].uWidth = width;
    config.stLayers[0].uHeight = height;
    config.stLayers[0].fMaxFrameRate = frameRate;
    config.stLayers[0].uBitrate = bitrate;
    return config;
}

// A sending source channel of the stand-in into a recording RTP channel.
class KodoShareEncode : public zeqtest::ProcessDefaultsTest {
protected:
    // Clears the encoder counts, which are read without naming a channel. Tests with several rows
    // call SetUp and TearDown by hand for each row, so every row counts from zero.
    void SetUp() override { kodo::testing::ResetSourceEncoderCounts(); }
    void TearDown() override
    {
        // The engine's last Release takes its channel with it.
        if (channel) {
            // The channel lets go of rtp before it is destroyed; rtp is a fixture member and
            // outlives both.
            EXPECT_EQ(channel->SetRTPChannel(nullptr), kodo::VYR_OK);
        }
        if (engine) {
            EXPECT_EQ(engine->Release(), 0u);
        }
        kodo::testing::ResetSourceEncoderCounts();
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
    // Opens a channel that is ready to send, with the RTP channel in place before StartSend.
    // Configure is a separate step: a channel encodes without it too, as
    // TheLastUnitIsKeptOnlyWhileATestAsksForIt relies on.
    void Open(int32_t sourceType)
    {
        ASSERT_EQ(KodoVyrCreateEngine(&engine), kodo::VYR_OK);
        ASSERT_EQ(engine->CreateVideoSourceChannel(7, 0, sourceType, nullptr, &channel), kodo::VYR_OK);
        ASSERT_EQ(channel->SetRTPChannel(&rtp), kodo::VYR_OK);
        ASSERT_EQ(channel->StartSend(), kodo::VYR_OK);
    }
    // Takes the record by value, so tests can pass a temporary and go on changing their own copy.
    void Configure(kodo::st_VyrSourceConfigParams config)
    {
        ASSERT_EQ(channel->SetConfigParams(&config), kodo::VYR_OK);
    }
    // An I420 picture of `width` x `height` that moves with `frame`; with
    // `noisy`, fine detail that changes every frame, so that the encoder
    // has more to say than any bit rate lets it.
    int32_t Offer(uint32_t width, uint32_t height, uint32_t frame, uint64_t ms, bool noisy = false)
    {
        kodo::IVyrVideoSample* sample = NewSample(kI420, width, height, ms);
        // With no sample there is nothing to deliver; -1 makes the caller's comparison with VYR_OK
        // fail.
        if (!sample)
            return -1;
        uint8_t* data = nullptr;
        (void)sample->GetDataPointer(&data);
        std::vector<uint8_t> bytes = zeqtest::MovingI420(width, height, frame);
        // Fixed noise everywhere, and new noise in a band of a quarter of
        // the rows that moves down frame by frame.
        uint32_t fixed = 2463534242u;
        // The first seed is the same in each call, so its sequence repeats from frame to frame.
        // This one depends on the frame number and gives different noise every time.
        uint32_t fresh = 88675123u + frame * 7919u;
        // A xorshift generator. Its state must not be 0, because shifting and xoring 0 gives 0 for
        // good.
        const auto step = [](uint32_t& seed) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            return seed;
        };
        const uint32_t band = height / 4;
        // At height 180 the band is 45 rows and its top moves 8 rows a frame modulo 135: frame 16
        // starts at row 128, frame 17 wraps to row 1. The modulus keeps the whole band inside the
        // picture.
        const uint32_t top = (frame * 8) % (height - band);
        for (uint32_t y = 0; noisy && y < height; ++y)
            for (uint32_t x = 0; x < width; ++x) {
                // Both generators advance at every pixel, whichever value is used. If the fixed
                // one paused inside the band, the noise below the band would shift as the band
                // moves, and the still part would change as well.
                const uint32_t noise = step(fixed);
                const uint32_t changing = step(fresh);
                const bool moving = y >= top && y < top + band;
                // Writes the luma plane, the first width x height bytes, with values from 64 to
                // 191. The chroma stays as MovingI420 made it.
                bytes[size_t{y} * width + x] = static_cast<uint8_t>(64 + ((moving ? changing : noise) & 0x7F));
            }
        // One copy for all three planes, which relies on the sample's rows being packed without
        // padding, as they are in the vector.
        std::memcpy(data, bytes.data(), bytes.size());
        const int32_t result = channel->DeliverImage(sample);
        sample->Release();
        return result;
    }
    // Sums the payloads recorded since the start of the test, so a caller that wants one stretch
    // takes the difference of two calls.
    uint64_t SentBytes()
    {
        uint64_t bytes = 0;
        for (const auto& sent : rtp.Sent())
            bytes += sent.payload.size();
        return bytes;
    }

    zeqtest::RecordingRTPChannel rtp;
    // The fixture holds a reference to the engine, while channel is borrowed and becomes invalid
    // with the engine's last Release.
    kodo::IVyrEngine* engine = nullptr;
    kodo::IVyrVideoSourceChannel* channel = nullptr;
};

TEST_F(KodoShareEncode, ScreenPicturesFitTheHighestLayer)
{
    kodo::testing::KeepLastEncodedAccessUnit(true);
    struct Row {
        const char* name;
        uint32_t width, height;
        uint32_t encodedWidth, encodedHeight;
    };
    // The smaller of the two ratios decides. For 400 x 300 in 320 x 180 they are 0.8 and 0.6,
    // giving 240 x 180. For 330 x 200 the ratio is 0.9, giving 297 x 180, and the odd width goes
    // down to 296. A picture inside the layer is not enlarged.
    const Row rows[] = {
        {"larger, same shape", 640, 360, 320, 180},   {"larger, taller", 400, 300, 240, 180},
        {"larger, wider", 640, 180, 320, 90},         {"smaller stays", 160, 90, 160, 90},
        {"odd result made even", 330, 200, 296, 180},
    };
    Open(kScreenSource);
    kodo::st_VyrSourceConfigParams config = OneLayer(160, 90, 30.0f, 200000);
    config.uNumLayers = 2;
    // The copy keeps the flag, rate and bit rate of layer 0; only the size grows. Since layer 0 is
    // 160 x 90, the larger results can come only from layer 1.
    config.stLayers[1] = config.stLayers[0];
    config.stLayers[1].uWidth = 320;
    config.stLayers[1].uHeight = 180;
    Configure(config);
    uint64_t ms = 0;
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ASSERT_EQ(Offer(row.width, row.height, 0, ms), kodo::VYR_OK);
        // A second between pictures keeps the layer's 30 frames/s from leaving one out, so the
        // last unit read below belongs to this row.
        ms += 1000;
        const kodo::testing::EncodedAccessUnit unit = kodo::testing::LastEncodedAccessUnit();
        EXPECT_EQ(unit.width, row.encodedWidth);
        EXPECT_EQ(unit.height, row.encodedHeight);
    }
}

TEST_F(KodoShareEncode, TheLayersFrameRateDropsPicturesByTheirTimestamps)
{
    Open(kScreenSource);
    Configure(OneLayer(320, 180, 10.0f, 500000));
    // The timestamps run 0, 33, 66, 100 and so on. At 10 frames/s a picture is due every 100 ms,
    // so the first of every three is coded.
    for (uint32_t i = 0; i < 30; ++i)
        (void)Offer(320, 180, i, uint64_t{i} * 1000 / 30);
    kodo::testing::EncoderCounts counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 10u) << "one in three";
    EXPECT_EQ(counts.rateDropped, 20u);
    EXPECT_EQ(rtp.Sent().empty(), false);
    // A new configuration counts from the next picture: 30 frames/s now.
    Configure(OneLayer(320, 180, 30.0f, 500000));
    // The timestamps carry on from 1000 ms, and the counts carry on too: 10 + 30 = 40 coded, with
    // the 20 left out unchanged.
    for (uint32_t i = 30; i < 60; ++i)
        (void)Offer(320, 180, i, uint64_t{i} * 1000 / 30);
    counts = kodo::testing::SourceEncoderCounts();
    EXPECT_EQ(counts.encoded, 40u);
    EXPECT_EQ(counts.rateDropped, 20u);
}

// A camera is held to its layer's frame rate as a screen is: a second of
// pictures at 30 frames/s gives the layer its own rate, 20 included, and a
// picture left out is neither a failure nor a dropped one.
TEST_F(KodoShareEncode, EverySourceIsHeldToItsLayersRate)
{
    struct Row {
        int32_t sourceType;
        float frameRate;
        uint64_t encoded;
    };
    // The 20 frames/s rows show how due times must be kept. On a fixed grid of 50 ms the pictures
    // at 0, 66, 100, 166 and 200 are coded, two in three. Counting 50 ms from each coded picture
    // would give 0, 66, 133 and 200, just 15 in the second.
    const Row rows[] = {{kCameraSource, 15.0f, 15},
                        {kCameraSource, 20.0f, 20},
                        {kCameraSource, 10.0f, 10},
                        {kCameraSource, 30.0f, 30},
                        {kScreenSource, 20.0f, 20}};
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.sourceType) + " at " + std::to_string(row.frameRate));
        // Runs on top of gtest's own SetUp for the first row, which is harmless because it only
        // resets counts.
        SetUp();
        Open(row.sourceType);
        Configure(OneLayer(320, 180, row.frameRate, 500000));
        // A picture left out for the rate still answers VYR_OK, so the caller cannot tell it from
        // a coded one by the result.
        for (uint32_t i = 0; i < 30; ++i)
            EXPECT_EQ(Offer(320, 180, i, uint64_t{i} * 1000 / 30), kodo::VYR_OK) << i;
        const kodo::testing::EncoderCounts counts = kodo::testing::SourceEncoderCounts();
        EXPECT_EQ(counts.encoded, row.encoded);
        // Coded and left out must add up to the 30 offered, so no picture may go missing
        // uncounted.
        EXPECT_EQ(counts.rateDropped, 30 - row.encoded);
        EXPECT_EQ(counts.dropped, 0u);
        // Zero-filled, so text shorter than the buffer is terminated when it is made into a string
        // below.
        char metrics[256] = {};
        void* view = nullptr;
        ASSERT_EQ(channel->QueryInterface(kodo::VYRIID_IVyrVideoMetricsGetter, &view), kodo::VYR_OK);
        auto* getter = static_cast<kodo::IVyrVideoMetricsGetter*>(view);
        EXPECT_EQ(getter->GetMetrics(kodo::IVyrVideoMetricsGetter::MetricsGetter_Common, metrics, sizeof metrics),
                  kodo::VYR_OK);
        // Gives back the reference from QueryInterface before TearDown, which expects the engine's
        // last Release to take the channel with it.
        getter->Release();
        // The commas on both sides match the whole field: a longer name that ends in "dropped"
        // does not fit, nor does a longer value that starts with 0.
        EXPECT_NE(std::string(metrics).find(",dropped=0,"), std::string::npos) << metrics;
        TearDown();
        // TearDown leaves the pointers as they are. They are cleared here because gtest calls
        // TearDown once more after the body, and it would otherwise use a destroyed channel and
        // engine.
        channel = nullptr;
        engine = nullptr;
    }
}

// A key-frame request that comes with a picture its rate leaves out: a
// camera answers it on that picture and counts its rate on from there; a
// shared screen answers on the next picture its rate takes.
TEST_F(KodoShareEncode, AKeyFrameRequestWaitsForAPictureEncoded)
{
    for (const int32_t sourceType : {kCameraSource, kScreenSource}) {
        SCOPED_TRACE(sourceType);
        const bool camera = sourceType == kCameraSource;
        SetUp();
        kodo::testing::KeepLastEncodedAccessUnit(true);
        Open(sourceType);
        Configure(OneLayer(320, 180, 15.0f, 500000));
        // At 15 frames/s the pictures at 0 and 66 are coded and the next is due at 133. The
        // request then meets the picture at 100. A camera codes it at once and is next due at 166,
        // so 133 is left out. A screen leaves out 100 and codes 133. Both end with three coded and
        // one left out.
        ASSERT_EQ(Offer(320, 180, 0, 0), kodo::VYR_OK);
        ASSERT_EQ(Offer(320, 180, 1, 66), kodo::VYR_OK);
        // The unit before the request must not be a key frame, otherwise the checks below would
        // prove nothing about the request.
        EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().key);
        ASSERT_EQ(channel->ForceKeyFrame(true, 0, 0, 0), kodo::VYR_OK);
        ASSERT_EQ(Offer(320, 180, 2, 100), kodo::VYR_OK);
        EXPECT_EQ(kodo::testing::SourceEncoderCounts().rateDropped, camera ? 0u : 1u);
        // For a screen the last unit is still the one from 66 ms, which is why its key flag is
        // false here.
        EXPECT_EQ(kodo::testing::LastEncodedAccessUnit().key, camera);
        ASSERT_EQ(Offer(320, 180, 3, 133), kodo::VYR_OK);
        EXPECT_EQ(kodo::testing::SourceEncoderCounts().rateDropped, 1u) << "the next due at 166 ms";
        EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 3u);
        // For a camera this is still the unit from 100 ms, as the picture at 133 was left out.
        EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().key);
        TearDown();
        channel = nullptr;
        engine = nullptr;
    }
}

// The encoder copies what it produced for the test control only while a
// test asks for it.
TEST_F(KodoShareEncode, TheLastUnitIsKeptOnlyWhileATestAsksForIt)
{
    Open(kCameraSource);
    ASSERT_EQ(Offer(320, 180, 0, 0), kodo::VYR_OK);
    // The picture counts as encoded although its bytes are not kept, so counting does not depend
    // on the switch.
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 1u);
    EXPECT_TRUE(kodo::testing::LastEncodedAccessUnit().bytes.empty());
    kodo::testing::KeepLastEncodedAccessUnit(true);
    ASSERT_EQ(Offer(320, 180, 1, 100), kodo::VYR_OK);
    EXPECT_FALSE(kodo::testing::LastEncodedAccessUnit().bytes.empty());
}

TEST_F(KodoShareEncode, TheLayersBitRateIsApplied)
{
    Open(kScreenSource);
    std::vector<uint64_t> bytes;
    uint32_t frame = 0;
    // The frame number runs on through both rounds, so the second starts at 2000 ms and timestamps
    // keep rising when the bit rate changes. Noisy pictures are needed: with plain ones the
    // content could set the size, and both rounds might come out alike.
    for (uint64_t bitrate : {2000000u, 200000u}) {
        Configure(OneLayer(320, 180, 30.0f, bitrate));
        const uint64_t before = SentBytes();
        for (uint32_t i = 0; i < 60; ++i, ++frame)
            ASSERT_EQ(Offer(320, 180, frame, uint64_t{frame} * 1000 / 30, true), kodo::VYR_OK);
        bytes.push_back(SentBytes() - before);
    }
    // Both rounds must code all 60 pictures, so the drop in bytes comes from smaller pictures and
    // not from fewer.
    EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, 120u);
    // Two seconds at 2 Mbit/s are about 500000 bytes, at 200 kbit/s about 50000. Asking for a
    // factor of three instead of ten leaves room for the rate control to settle.
    EXPECT_LT(bytes[1] * 3, bytes[0]) << "2 Mbit/s: " << bytes[0] << " bytes, 200 kbit/s: " << bytes[1];
}

TEST_F(KodoShareEncode, TheEncodeControlAnswersWhatTheCaptureMustGive)
{
    // Handed to the channel as raw bytes with its size, so the order and width of these fields are
    // the layout the channel reads and writes. They must not be rearranged.
    struct Source {
        uint32_t sourceType;
        int32_t width;
        int32_t height;
        float frameRate;
    };
    struct Row {
        const char* name;
        Source source;
        // A limit of 0 means none: the rows with three zeros are shaped by the layer alone.
        int32_t minHeight, maxHeight, maxFs;
        // 1080 x 1920 fits 720 rows at 405 wide, made even as 404. 3840 x 400 would shrink to 133
        // rows, so the smallest height wins and gives 3456 x 360, wider than the layer. A 200-row
        // source is not enlarged to 360. With maxFs 920, 640 x 360 just fits: 40 x 23 blocks of
        // 16, the half row counted whole.
        int32_t width, height;
        float frameRate;
    };
    // The highest layer is 1280 x 720 at 15 frames/s.
    const Row rows[] = {
        {"scaled down to the layer", {3, 1920, 1080, 30.0f}, 0, 0, 0, 1280, 720, 15.0f},
        {"smaller stays, slower rate kept", {3, 800, 600, 5.0f}, 0, 0, 0, 800, 600, 5.0f},
        {"taller than the layer", {3, 1080, 1920, 30.0f}, 0, 0, 0, 404, 720, 15.0f},
        {"held to the largest height", {3, 1920, 1080, 30.0f}, 0, 540, 0, 960, 540, 15.0f},
        {"never below the smallest height", {3, 3840, 400, 30.0f}, 360, 0, 0, 3456, 360, 15.0f},
        {"a low source stays low", {3, 640, 200, 30.0f}, 360, 0, 0, 640, 200, 15.0f},
        {"within the macroblocks", {3, 1920, 1080, 30.0f}, 0, 0, 920, 640, 360, 15.0f},
    };
    Open(kScreenSource);
    kodo::st_VyrSourceConfigParams config = OneLayer(640, 360, 30.0f, 500000);
    config.uNumLayers = 2;
    // The lower layer runs at 30 frames/s and the highest at 15, so an answer of 15 shows that the
    // rate, like the size, comes from the highest layer.
    config.stLayers[1] = config.stLayers[0];
    config.stLayers[1].uWidth = 1280;
    config.stLayers[1].uHeight = 720;
    config.stLayers[1].fMaxFrameRate = 15.0f;
    Configure(config);
    Source answer{};
    int64_t value = 0;
    EXPECT_EQ(channel->GetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, value, &answer, sizeof answer), kodo::VYR_E_FAIL)
        << "no source yet";
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // All three limits are written for every row, zeros included, because the channel lives
        // through the loop and would keep the previous row's limits.
        const std::pair<int32_t, int32_t> limits[] = {{kodo::VYR_DOWNSAMPLE_MIN_HEIGHT, row.minHeight},
                                                      {kodo::VYR_DOWNSAMPLE_MAX_HEIGHT, row.maxHeight},
                                                      {kodo::VYR_CAPTURE_MAX_FS, row.maxFs}};
        for (auto [param, limit] : limits) {
            int64_t none = 0;
            ASSERT_EQ(channel->SetParams(param, none, &limit, sizeof limit), kodo::VYR_OK);
        }
        Source source = row.source;
        int64_t none = 0;
        ASSERT_EQ(channel->SetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, none, &source, sizeof source), kodo::VYR_OK);
        // Cleared so that the previous row's answer cannot pass for this one.
        answer = Source{};
        ASSERT_EQ(
            channel->GetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, value, &answer, sizeof answer), kodo::VYR_OK);
        EXPECT_EQ(answer.sourceType, 3u);
        EXPECT_EQ(answer.width, row.width);
        EXPECT_EQ(answer.height, row.height);
        EXPECT_FLOAT_EQ(answer.frameRate, row.frameRate);
    }
    // One byte less than the record is refused, so the buffer size is compared with the full
    // record.
    EXPECT_EQ(channel->GetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, value, &answer, sizeof answer - 1),
              kodo::VYR_E_OUTOFMEMORY);
    // The other share parameters are kept and read back.
    const int32_t kept[] = {kodo::VYR_DOWNSAMPLE_MIN_HEIGHT, kodo::VYR_DOWNSAMPLE_MAX_HEIGHT, kodo::VYR_CAPTURE_MAX_FS,
                            kodo::VYR_SOURCE_CAPTURER_SOURCE_INFO};
    for (int32_t param : kept) {
        SCOPED_TRACE(param);
        uint32_t given = 0x05000300u + static_cast<uint32_t>(param & 0xFF);
        int64_t none = 0;
        ASSERT_EQ(channel->SetParams(param, none, &given, sizeof given), kodo::VYR_OK);
        // Starts at 0, which differs from every value given, so a read that writes nothing fails.
        uint32_t read = 0;
        ASSERT_EQ(channel->GetParams(param, value, &read, sizeof read), kodo::VYR_OK);
        EXPECT_EQ(read, given);
    }
}

// A screen is coded at the rate its content wants, and the encode control
// answers the capture that rate or the source's when it is lower: text at
// most 5 frames/s, video at the source's rate (up to 30) whatever the layer
// says, and a screen not told its content at the layer's rate. A second of
// pictures at 30 frames/s gives the coded rate's count, never fewer than
// the answer's.
TEST_F(KodoShareEncode, AScreenIsCodedAtTheRateItsContentWantsAndAnswersIt)
{
    // Means that the content type is not sent at all, which is a separate case from sending 0 in
    // the last row; both end at the layer's rate.
    constexpr int64_t kNone = -1;
    struct Row {
        const char* name;
        int64_t contentType; // VYR_SHARE_CONTENT_TYPE, kNone for none
        bool videoPipeline;  // VYR_SOURCE_TYPE 6
        float sourceRate;
        // The answer takes the lower of the content's rate and the source's, while the coded count
        // follows the content's rate alone. Text from a 3 frames/s source is answered 3 but coded
        // 5 times, since the test offers 30 pictures whatever the source claims. For video the
        // source's rate is the content's rate, capped at 30.
        float answered;
        uint64_t coded;
    };
    // The layer's rate is 10.
    const Row rows[] = {
        {"not told: the layer's rate", kNone, false, 15.0f, 10.0f, 10},
        {"not told, slower source", kNone, false, 6.0f, 6.0f, 10},
        {"text", 1, false, 15.0f, 5.0f, 5},
        {"text, slower source", 1, false, 3.0f, 3.0f, 5},
        {"video", 2, false, 15.0f, 15.0f, 15},
        {"video, at most 30", 2, false, 60.0f, 30.0f, 30},
        {"video pipeline", kNone, true, 15.0f, 15.0f, 15},
        {"no content type", 0, false, 15.0f, 10.0f, 10},
    };
    struct Source {
        uint32_t sourceType;
        int32_t width;
        int32_t height;
        float frameRate;
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        SetUp();
        Open(kScreenSource);
        Configure(OneLayer(320, 180, 10.0f, 500000));
        // The content type travels in the value argument with no buffer, unlike the source type
        // and source info, which travel in the buffer.
        int64_t value = row.contentType;
        if (row.contentType != kNone) {
            ASSERT_EQ(channel->SetParams(kodo::VYR_SHARE_CONTENT_TYPE, value, nullptr, 0), kodo::VYR_OK);
        }
        uint32_t pipeline = 6;
        int64_t none = 0;
        if (row.videoPipeline) {
            ASSERT_EQ(channel->SetParams(kodo::VYR_SOURCE_TYPE, none, &pipeline, sizeof pipeline), kodo::VYR_OK);
        }
        // The content goes in before the source, and the answer is read before a picture is
        // offered, so it rests on parameters alone.
        Source source{3, 320, 180, row.sourceRate};
        ASSERT_EQ(channel->SetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, none, &source, sizeof source), kodo::VYR_OK);
        Source answer{};
        ASSERT_EQ(
            channel->GetParams(kodo::VYR_ENCODE_CONTROL_SOURCE_INFO, value, &answer, sizeof answer), kodo::VYR_OK);
        EXPECT_FLOAT_EQ(answer.frameRate, row.answered);
        // Pictures come faster than or exactly at every coded rate in the table, so the count
        // shows the channel's own limit.
        for (uint32_t i = 0; i < 30; ++i)
            ASSERT_EQ(Offer(320, 180, i, uint64_t{i} * 1000 / 30), kodo::VYR_OK) << i;
        EXPECT_EQ(kodo::testing::SourceEncoderCounts().encoded, row.coded);
        TearDown();
        channel = nullptr;
        engine = nullptr;
    }
}

// The reports a channel's sink is told: the kind (the parameter kind of
// OnSourceParameterChanged, else a number of the call) with its value and
// thread.
class ReportSink : public kodo::IVyrVideoSourceChannelNotifySink {
public:
    // These three share one list with the kinds of OnSourceParameterChanged, so they must differ
    // from the kinds looked up there, or Of would mix the reports.
    static constexpr unsigned long kSourceBitrate = 102;
    static constexpr unsigned long kEncoderBitrate = 109;
    static constexpr unsigned long kIdr = 110;
    struct Report {
        unsigned long kind;
        unsigned long value;
        std::thread::id thread;
    };
    int32_t OnSourceChannelStateChanged(unsigned long, unsigned long) override { return 0; }
    int32_t OnSourceParameterChanged(unsigned long, unsigned long kind, unsigned long value) override
    {
        // For this kind the value is the address of a record. The layer count is read during the
        // call and stored in its place, so nothing depends on how long the record lives. A value
        // of 0 is left alone.
        if (kind == kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER && value)
            value = static_cast<unsigned long>(reinterpret_cast<const kodo::VyrEncodedParameter*>(value)->iLayerCount);
        return Note(kind, value);
    }
    int32_t OnSourceCaptureInfo(unsigned long, unsigned long) override { return 0; }
    int32_t OnNotifySourceBitrateInfo(unsigned long, unsigned long max, unsigned long) override
    {
        // Keeps the second argument as the value; the test checks only that such a report arrived.
        return Note(kSourceBitrate, max);
    }
    int32_t OnCaptureParameterChanged(kodo::VyrCameraCapability) override { return 0; }
    int32_t OnMqeInfoUpdate(void*) override { return 0; }
    int32_t OnVideoContentTypeChanged(int32_t, uint64_t, int32_t) override { return 0; }
    int32_t OnVideoUseEarlyDenoise(bool) override { return 0; }
    int32_t OnNotifyAV1RGBEncoding(bool) override { return 0; }
    int32_t OnNewShareDpcStatus(int32_t) override { return 0; }
    int32_t OnNotifyVideoEncoderBitrateInfo(unsigned long instant, unsigned long) override
    {
        return Note(kEncoderBitrate, instant);
    }
    int32_t OnNotifyIDRInfo(unsigned long, unsigned long sent, int) override { return Note(kIdr, sent); }
    int32_t OnVideoSourceChannelError(uint32_t, uint32_t) override { return 0; }
    int32_t OnNotifyStreamBandwidthChanged(unsigned int, kodo::tagStreamInfo*) override { return 0; }
    int32_t OnNotifyResDownChangeInfo(unsigned int, unsigned int, int32_t) override { return 0; }

    // Returns copies in order of arrival, so back() is the latest report of that kind.
    std::vector<Report> Of(unsigned long kind)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        std::vector<Report> found;
        for (const Report& r : m_reports)
            if (r.kind == kind)
                found.push_back(r);
        return found;
    }

private:
    // The single way into the list. It notes the calling thread, which the test later compares
    // with the channel's own.
    int32_t Note(unsigned long kind, unsigned long value)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_reports.push_back({kind, value, std::this_thread::get_id()});
        return 0;
    }
    std::mutex m_mutex;
    std::vector<Report> m_reports;
};

TEST_F(KodoShareEncode, AShareChannelReportsAsTheCamerasDoes)
{
    Open(kScreenSource);
    // Lives on the stack of the test body, which ends before TearDown destroys the channel; hence
    // the sink is taken out in the last line of the test.
    ReportSink sink;
    ASSERT_EQ(channel->SetNotifySink(&sink), kodo::VYR_OK);
    kodo::st_VyrSourceConfigParams config = OneLayer(320, 180, 30.0f, 400000);
    config.uNumLayers = 2;
    config.stLayers[1] = config.stLayers[0];
    config.stLayers[0].uWidth = 160;
    config.stLayers[0].uHeight = 90;
    Configure(config);
    // Over a second of media at 30 frames/s, the picture larger than the
    // layer; a key frame asked for half-way.
    for (uint32_t i = 0; i < 40; ++i) {
        // The timestamps reach 1300 ms, enough to complete one second of media but not two, which
        // is why a single rate report is expected below.
        if (i == 20) {
            ASSERT_EQ(channel->ForceKeyFrame(true, 0, 0, 0), kodo::VYR_OK);
        }
        ASSERT_EQ(Offer(640, 360, i, uint64_t{i} * 1000 / 30), kodo::VYR_OK);
    }
    // The reports arrive on the channel's own thread, so the test has to wait for them before it
    // reads the sink; without this the last ones could still be on their way.
    kodo::testing::WaitForSourceNotifications(channel);
    const std::thread::id notifying = kodo::testing::SourceChannelThread(channel);
    const auto sizes = sink.Of(kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE);
    // One size report for 40 pictures: the size is told when it changes, not with every picture.
    ASSERT_EQ(sizes.size(), 1u);
    EXPECT_EQ(sizes[0].value, 320ul | (180ul << 16)) << "width in bits 0 to 15, height above";
    const auto rates = sink.Of(kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS);
    ASSERT_EQ(rates.size(), 1u);
    // A lower bound instead of exactly 30, as the measured second need not line up with the
    // pictures.
    EXPECT_GE(rates[0].value, 25ul);
    const auto layers = sink.Of(kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER);
    ASSERT_FALSE(layers.empty());
    EXPECT_EQ(layers.back().value, 2ul);
    ASSERT_FALSE(sink.Of(ReportSink::kSourceBitrate).empty());
    ASSERT_EQ(sink.Of(ReportSink::kEncoderBitrate).size(), 1u);
    EXPECT_GT(sink.Of(ReportSink::kEncoderBitrate)[0].value, 0ul);
    const auto idr = sink.Of(ReportSink::kIdr);
    ASSERT_FALSE(idr.empty());
    EXPECT_GE(idr.back().value, 1ul) << "the key frame asked for went out";
    // The source bit rate is left out of this list, so the test makes no demand on the thread that
    // reports it.
    for (unsigned long kind :
         {kodo::VYR_SOURCE_CHANNEL_ENCODED_PIC_SIZE, kodo::VYR_SOURCE_CHANNEL_ENCODED_FPS,
          kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, ReportSink::kEncoderBitrate, ReportSink::kIdr})
        for (const ReportSink::Report& r : sink.Of(kind))
            EXPECT_EQ(r.thread, notifying) << kind;
    ASSERT_EQ(channel->SetNotifySink(nullptr), kodo::VYR_OK);
}

} // namespace
