/*
 * Checks GetOption on the share track: which sizes and pointers it takes, what it writes, and
 * which bytes of the caller's buffer it leaves alone. Answers come from three places: values kept
 * in the track, an encode configuration computed from them, and the source channel or capture
 * engine behind the track. The tests therefore go from a bare track through refusals to one that
 * has its engine objects. Buffers are filled with a known value beforehand, so an unwanted write
 * shows. The log prefix tells whether the share layer or the base layer answered.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "ShareTrackSupport.h"
#include "kodo/VyrResult.h"

namespace {

using zeqtest::ShareTrackHarness;
using zeqtest::ThisLine;
using ShareTrackOptionQueries = zeqtest::ShareTrackTest;

// Both prefixes end at the open bracket; a test adds the option's name and the closing one. Which
// of the two matches proves the layer that handled the option.
const std::string kShare = "CZeqLocalScreenShareTrackNew::GetOption(";
const std::string kBase = "CZeqLocalVideoTrackBase::GetOption(";
// Fills a buffer before a read. A zero fill would not do, because many answers contain zero bytes
// and a write of them would go unnoticed.
constexpr uint8_t kPattern = 0xA5;

// Copies the object's memory as it stands, so the result has the byte order of the machine, as the
// track's answer does. It suits plain values: an int32_t gives 4 bytes, an array of three uint32_t
// gives 12.
template <class V>
std::vector<uint8_t> Bytes(const V& v)
{
    std::vector<uint8_t> b(sizeof v);
    std::memcpy(b.data(), &v, sizeof v);
    return b;
}

// An option that answers a kept value: its exact size and what it writes.
struct ValueCase {
    const char* prefix; // the layer's text
    // Also the option's name in the log line, so it has to match that text exactly.
    const char* name;
    zeq::ZeqTrackOption option;
    // Serves twice: its length is the one size the option accepts, and its bytes are the expected
    // answer. {1} therefore also states that the option is a one-byte flag.
    std::vector<uint8_t> written;
};

// The values every track of the table holds.
void GiveValues(ShareTrackHarness* t)
{
    // The flags are mixed on purpose: the table expects 1, 0, 1 for them, so exchanging the middle
    // one with a neighbour would fail.
    t->SetAV1Flags(true, false, true);
    // The minimum is 360 and the maximum 0. The table expects both back as they are, so 0 is a
    // normal answer and not an error.
    t->SetDownSampleHeights(360, 0);
    t->SetCaptureMode(static_cast<zeq::ZeqScreenCaptureMode>(2));
    // The up count comes first, then the down count; the different numbers reveal a swap.
    t->SetDpcActionCounts(4, 7);
    t->SetSendFlags(true, true, false);
    t->SetLandscapeForce(true);
    // A fresh track answers 1 for this option, so the expected 0 shows that the set value is read
    // and not the default.
    t->SetSendingData(false);
    // Three different numbers, because the answer is one block of 12 bytes and their order within
    // it is part of the check.
    t->SetBandwidths(1000, 200, 3000);
}

// The byte lists have to agree with GiveValues, which sets up the track for every row. The CanDown
// and CanUp rows expect 0 even though the counts are set to 4 and 7, so those two answers do not
// follow from the counts.
const std::vector<ValueCase> kValueCases = {
    {"share", "ZeqTrackOption_DisableAV1Encode", zeq::ZeqTrackOption_DisableAV1Encode, {1}},
    {"share", "ZeqTrackOption_DisableAV1EncodeInNormalShare", zeq::ZeqTrackOption_DisableAV1EncodeInNormalShare, {0}},
    {"share", "ZeqTrackOption_EnableAV1RGBEncoding", zeq::ZeqTrackOption_EnableAV1RGBEncoding, {1}},
    {"share", "ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight",
     zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMinHeight, Bytes(int32_t{360})},
    {"share", "ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight",
     zeq::ZeqTrackOption_MaxScreenCaptureDownSampleMaxHeight, Bytes(int32_t{0})},
    {"share", "ZeqTrackOption_ConfigCaptureMode", zeq::ZeqTrackOption_ConfigCaptureMode, Bytes(int32_t{2})},
    {"share", "ZeqTrackOption_GetNewShareDpcUpActionCnt", zeq::ZeqTrackOption_GetNewShareDpcUpActionCnt,
     Bytes(uint32_t{4})},
    {"share", "ZeqTrackOption_GetNewShareDpcDownActionCnt", zeq::ZeqTrackOption_GetNewShareDpcDownActionCnt,
     Bytes(uint32_t{7})},
    {"share", "ZeqTrackOption_GetNewShareDpcCanDown", zeq::ZeqTrackOption_GetNewShareDpcCanDown, {0}},
    {"share", "ZeqTrackOption_GetNewShareDpcCanUp", zeq::ZeqTrackOption_GetNewShareDpcCanUp, {0}},
    {"base", "ZeqTrackOption_EnableHardwareVideoCapencoder", zeq::ZeqTrackOption_EnableHardwareVideoCapencoder, {1}},
    {"base", "ZeqTrackOption_VideoStabilization", zeq::ZeqTrackOption_VideoStabilization, {1}},
    {"base", "ZeqTrackOption_LandscapeForce", zeq::ZeqTrackOption_LandscapeForce, {1}},
    {"base", "ZeqTrackOption_EnableCVO", zeq::ZeqTrackOption_EnableCVO, {0}},
    {"base", "ZeqTrackOption_SendingData", zeq::ZeqTrackOption_SendingData, {0}},
    {"base", "ZeqTrackOption_Bandwidth", zeq::ZeqTrackOption_Bandwidth,
     Bytes(std::array<uint32_t, 3>{1000, 200, 3000})},
};

TEST_F(ShareTrackOptionQueries, KeptValuesAsOneTable)
{
    for (const ValueCase& c : kValueCases) {
        SCOPED_TRACE(c.name);
        const std::string prefix = (std::string(c.prefix) == "share" ? kShare : kBase) + c.name + ")";
        const auto size = static_cast<uint32_t>(c.written.size());
        ShareTrackHarness* t = Make();
        GiveValues(t);
        // One byte longer than the answer. The spare byte makes the oversized request below a real
        // buffer of that length, and later shows whether the write ran past the end.
        std::vector<uint8_t> value(size + 1, kPattern);
        EXPECT_EQ(t->GetOption(c.option, value.data(), size + 1), ZEQ_E_INVALIDARG);
        // The line gives the size that was expected, not the one passed: a one-byte flag asked for
        // with 2 logs uSize = 1.
        EXPECT_TRUE(HasLine(prefix + ", Invalid argument, uSize = " + std::to_string(size), t));
        EXPECT_EQ(t->GetOption(c.option, nullptr, size), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(prefix + ", Invalid argument, pValue = NULL", t));
        // Checked after both refusals: a refused read must leave the buffer as it was.
        EXPECT_EQ(value, std::vector<uint8_t>(size + 1, kPattern));
        EXPECT_EQ(t->GetOption(c.option, value.data(), size), ZEQ_S_OK);
        EXPECT_EQ(std::vector<uint8_t>(value.begin(), value.begin() + size), c.written);
        EXPECT_EQ(value[size], kPattern);
        Drop(t);
    }
}

TEST_F(ShareTrackOptionQueries, AFreshTrack)
{
    ShareTrackHarness* t = Make();
    // The variables in this test start with a value other than the expected one, so an option that
    // returned ZEQ_S_OK without writing would be caught.
    uint32_t counts[2] = {9, 9};
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_GetNewShareDpcUpActionCnt, &counts[0], 4), ZEQ_S_OK);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_GetNewShareDpcDownActionCnt, &counts[1], 4), ZEQ_S_OK);
    EXPECT_EQ(counts[0], 0u);
    EXPECT_EQ(counts[1], 0u);
    uint32_t bandwidth[3] = {9, 9, 9};
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_Bandwidth, bandwidth, sizeof bandwidth), ZEQ_S_OK);
    EXPECT_EQ(std::vector<uint32_t>(bandwidth, bandwidth + 3), std::vector<uint32_t>(3, 0));
    uint8_t sending = 0;
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_SendingData, &sending, 1), ZEQ_S_OK);
    EXPECT_EQ(sending, 1);
    int32_t mode = 9;
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_ConfigCaptureMode, &mode, 4), ZEQ_S_OK);
    EXPECT_EQ(mode, 0);
    EXPECT_TRUE(HasLine(kShare + "ZeqTrackOption_ConfigCaptureMode), m_eZeqScreenCaptureMode = 0,[ScreenShare]", t));
}

TEST_F(ShareTrackOptionQueries, TheEncodeConfigurationIsComputed)
{
    // Just below the int32_t maximum of 2147483647, so the height itself still fits while a width
    // scaled from it does not.
    constexpr int32_t kHuge = 2000000000;
    constexpr uint32_t kInt32Max = std::numeric_limits<int32_t>::max();
    struct Case {
        const char* label;
        uint32_t quality;
        int32_t maxHeight;
        int32_t sourceWidth, sourceHeight;
        int32_t fpsMax;
        uint32_t width, height;
        float fps;
    };
    // Without a maximum height the size comes from the quality row, and a quality past the end,
    // such as 7, gives 8192x4320. With one, the width follows the source: 720 * 1920 / 1080 =
    // 1280. If either source side is 0, the width is 1152, which is 720 * 2880 / 1800. A negative
    // height counts as not set. In the huge rows the width would be 4e18 or 3.2e9, so it stops at
    // the int32_t maximum while the height is kept.
    const Case cases[] = {
        {"fresh", 0, 0, 0, 0, 5, 2880, 1800, 5.0f},
        {"quality 1", 1, 0, 0, 0, 5, 4096, 2160, 5.0f},
        {"quality above the table", 7, 0, 0, 0, 5, 8192, 4320, 5.0f},
        {"720 with a source", 0, 720, 1920, 1080, 15, 1280, 720, 15.0f},
        {"720 without a source", 0, 720, 0, 0, 5, 1152, 720, 5.0f},
        {"720 with half a source", 0, 720, 1920, 0, 5, 1152, 720, 5.0f},
        {"a negative height", 0, -1, 1920, 1080, 5, 2880, 1800, 5.0f},
        {"huge with a huge source", 0, kHuge, kHuge, 1, 5, kInt32Max, static_cast<uint32_t>(kHuge), 5.0f},
        {"huge without a source", 0, kHuge, 0, 0, 5, kInt32Max, static_cast<uint32_t>(kHuge), 5.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ShareTrackHarness* t = Make();
        t->SetMaxSharingVideoQuality(c.quality);
        // The maximum height is the second argument; the minimum stays 0 and plays no part in
        // these rows.
        t->SetDownSampleHeights(0, c.maxHeight);
        t->SetSourceSize(c.sourceWidth, c.sourceHeight);
        t->SetFpsMax(c.fpsMax);
        zeq::_tagVideoEncodeConfiguration config{};
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
        EXPECT_EQ(config.iMaxWidth, c.width);
        EXPECT_EQ(config.iMaxHeight, c.height);
        EXPECT_EQ(config.iMaxSpacialLayer, 1u);
        // An exact comparison of floats is fine here, as 5 and 15 have exact float values.
        EXPECT_EQ(config.iMaxFrameRate, c.fps);
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, 15), ZEQ_E_INVALIDARG);
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, nullptr, 16), ZEQ_E_INVALIDARG);
        // This line comes from the call with 15 bytes and again names the required size. The
        // option's name is spelled this way in both the enum and the log text, so the two have to
        // stay alike.
        EXPECT_TRUE(HasLine(kShare + "ZeqTrackOption_VideoEncodeConfiguraion), Invalid argument, uSize = 16", t));
        Drop(t);
    }
}

// Builds a capability with non-zero values in the fields it sets, so that a skipped or misplaced
// field shows in the byte comparison. All eight ID slots are filled whatever vids says. A count
// such as 10 is stored as given, which lets a test check how the reader limits it.
zeq::_tagVideoEncoderCapability Capability(uint32_t vids)
{
    zeq::_tagVideoEncoderCapability c{};
    c.ProfileLevelID = 0x42e01f;
    c.MaxMBPS = 108000;
    c.MaxFS = 3600;
    c.MaxFPS = 3000;
    c.MaxBitRate = 2500;
    c.MaxNalUnitSize = 1200;
    c.MaxDPB = 6;
    for (uint32_t i = 0; i < 8; ++i)
        c.VIDs[i] = static_cast<uint8_t>(0x30 + i);
    c.nNumVids = vids;
    c.bMAvatar = 1;
    c.uEngineFeedback = 0x77;
    c.uMaxWidth = 1280;
    c.uMaxHeight = 720;
    c.uMaxNumRef = 3;
    c.uTier = 2;
    c.uProfile = 100;
    return c;
}

// `got`, patterned before the read, holds the fields a read-back copies of
// `from` and the pattern everywhere else.
void ExpectCopied(const uint8_t* got, const zeq::_tagVideoEncoderCapability& from, bool subscribed)
{
    // The comparison runs over raw bytes instead of fields, so that gaps and fields which must not
    // be written are checked too.
    const auto* src = reinterpret_cast<const uint8_t*>(&from);
    // The expected count after limiting: 10 or 9 becomes 8, while 2 stays 2.
    const uint32_t vids = std::min(from.nNumVids, 8u);
    for (size_t i = 0; i < 80; ++i) {
        // Bytes 28 to 35 hold the IDs and 36 to 39 their count. Just the IDs that count are
        // copied: with 2 of them, bytes 28 and 29 come from the source and 30 to 35 keep the
        // pattern.
        bool copied = i < 28 || (i >= 36 && i < 40) || (i >= 44 && i < 52) || (i >= 28 && i < 28 + vids);
        // A subscription read also copies these two single bytes, which the plain capability read
        // leaves alone. The bytes next to them, such as 41 to 43, keep the pattern in both cases.
        if (subscribed && (i == 40 || i == 52))
            copied = true;
        // The count is compared with the limited number and not with the source, since the two
        // differ once the source says more than 8. It is checked lowest byte first, so 8 reads as
        // 08 00 00 00.
        if (i >= 36 && i < 40) {
            EXPECT_EQ(got[i], static_cast<uint8_t>(vids >> (8 * (i - 36)))) << i;
            continue;
        }
        EXPECT_EQ(got[i], copied ? src[i] : kPattern) << i;
    }
}

TEST_F(ShareTrackOptionQueries, TheSubscriptionWithoutSimulcastIsTheCapability)
{
    ShareTrackHarness* t = Make();
    // The built-in channel is needed here because it can store a capability and give it back; the
    // fixture's recording channel cannot.
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    // Claims 10 IDs where there is room for 8, so the read has to limit the count and log that it
    // did.
    zeq::_tagVideoEncoderCapability capability = Capability(10);
    int64_t none = 0;
    ASSERT_EQ(t->SourceChannel()->SetParams(kodo::VYR_MAX_ENCODER_CAPABILITY, none, &capability, sizeof capability),
              kodo::VYR_OK);
    // 488 bytes are a head of 8 and six entries of 80.
    std::vector<uint8_t> value(488, kPattern);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, value.data(), 488), ZEQ_S_OK);
    uint32_t count = 0;
    std::memcpy(&count, value.data(), 4);
    EXPECT_EQ(count, 1u);
    // The count takes up four bytes of the head; the other four are not written and keep the
    // caller's content.
    EXPECT_EQ(std::vector<uint8_t>(value.begin() + 4, value.begin() + 8), std::vector<uint8_t>(4, kPattern));
    ExpectCopied(value.data() + 8, capability, true);
    // The five unused entries, 5 * 80 = 400 bytes, stay untouched, so a reader has to go by the
    // count.
    EXPECT_EQ(std::vector<uint8_t>(value.begin() + 88, value.end()), std::vector<uint8_t>(400, kPattern));
    EXPECT_TRUE(
        HasLine(kShare + "ZeqTrackOption_VideoMultiStreamSubscribe), nNumVids=10 is more than 8,[ScreenShare]", t));
}

TEST_F(ShareTrackOptionQueries, TheSubscriptionsRefusals)
{
    ShareTrackHarness* t = Make();
    std::vector<uint8_t> value(488, kPattern);
    const std::string prefix = kShare + "ZeqTrackOption_VideoMultiStreamSubscribe)";
    // Both arguments are wrong, and the size is the one reported, so it is checked first. With the
    // right size the null pointer is found next, and after that the missing channel.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, nullptr, 487), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(prefix + ", Invalid argument, uSize = 488", t));
    // A null buffer gives ZEQ_E_POINTER for this option, whereas the kept values answer
    // ZEQ_E_INVALIDARG in the same situation.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, nullptr, 488), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(prefix + ", Invalid pointer, pValue = NULL", t));
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, value.data(), 488), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(prefix + ", Invalid pointer, m_pVideoSourceChannel = NULL", t));
    // The recording channel has no capability to give.
    t->PlaceSourceChannel(&channel);
    // The channel's own result is returned unchanged instead of being turned into one of the
    // track's error codes.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, value.data(), 488), -1);
    EXPECT_TRUE(HasLine(prefix + ", m_pVideoSourceChannel->GetParams(VYR_MAX_ENCODER_CAPABILITY, uValue, "
                                 "&stEncCapability, sizeof(stEncCapability)) return -1",
                        t));
    EXPECT_EQ(value, std::vector<uint8_t>(488, kPattern));
}

// With simulcast the engine's own subscription is read back, entry by entry.
TEST_F(ShareTrackOptionQueries, TheSubscriptionWithSimulcastIsTheEngines)
{
    ShareTrackHarness* t = Make();
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    // Moves the answer from the share layer to the base layer, which is why the log lines below
    // are looked up with the base prefix.
    t->SetSimulcast(true);
    zeq::_tagVideoSubscribeMultiStream held{};
    held.uNumbStreams = 2;
    held.stStreams[0] = Capability(2);
    // The entries differ in their ID count and in MaxFS, so reading one of them twice or swapping
    // them would fail. The 9 is limited to 8 for this entry alone.
    held.stStreams[1] = Capability(9);
    held.stStreams[1].MaxFS = 900;
    int64_t none = 0;
    // What is stored under parameter 22 is what the read below has to return.
    ASSERT_EQ(t->SourceChannel()->SetParams(22, none, &held, sizeof held), kodo::VYR_OK);
    std::vector<uint8_t> value(488, kPattern);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, value.data(), 488), ZEQ_S_OK);
    uint32_t count = 0;
    std::memcpy(&count, value.data(), 4);
    EXPECT_EQ(count, 2u);
    EXPECT_EQ(std::vector<uint8_t>(value.begin() + 4, value.begin() + 8), std::vector<uint8_t>(4, kPattern));
    ExpectCopied(value.data() + 8, held.stStreams[0], true);
    ExpectCopied(value.data() + 88, held.stStreams[1], true);
    // Two entries end at 8 + 2 * 80 = 168; the remaining four, 320 bytes, are left alone.
    EXPECT_EQ(std::vector<uint8_t>(value.begin() + 168, value.end()), std::vector<uint8_t>(320, kPattern));
    EXPECT_TRUE(HasLine(kBase + "ZeqTrackOption_VideoMultiStreamSubscribe), uNumStreams=2", t));

    // Refusals of the base layer.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, nullptr, 488), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(kBase + "ZeqTrackOption_VideoMultiStreamSubscribe), Invalid pointer, pValue = NULL", t));
    // 480 is the room for six entries without the 8-byte head, so it is still too small.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, value.data(), 480), ZEQ_E_INVALIDARG);
}

TEST_F(ShareTrackOptionQueries, TheEncoderCapabilityLeavesTheCallersRest)
{
    ShareTrackHarness* t = Make();
    std::vector<uint8_t> value(80, kPattern);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, value.data(), 80), ZEQ_E_POINTER);
    EXPECT_TRUE(
        HasLine(kBase + "ZeqTrackOption_VideoEncodeMaxCapability), Invalid pointer, m_pVideoSourceChannel = NULL", t));
    // The channel is still missing at this point, yet the size is what gets reported, so the size
    // check comes before the channel check.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, value.data(), 79), ZEQ_E_INVALIDARG);
    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    zeq::_tagVideoEncoderCapability capability = Capability(5);
    int64_t none = 0;
    ASSERT_EQ(t->SourceChannel()->SetParams(kodo::VYR_MAX_ENCODER_CAPABILITY, none, &capability, sizeof capability),
              kodo::VYR_OK);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, value.data(), 80), ZEQ_S_OK);
    // The buffer still has its pattern from before the two refusals, so this also proves that they
    // wrote nothing. With false, bytes 40 and 52 have to keep the pattern, unlike in a
    // subscription.
    ExpectCopied(value.data(), capability, false);
}

TEST_F(ShareTrackOptionQueries, MetricsAndTheDynamicLevelComeFromTheChannel)
{
    ShareTrackHarness* t = Make();
    const std::string metrics = kBase + "ZeqTrackOption_MetricCommon)";
    char text[128];
    std::memset(text, kPattern, sizeof text);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(metrics + ", Invalid pointer, m_pVideoSourceChannel = NULL", t));
    uint32_t level = 9;
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 4), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(kBase + "ZeqTrackOption_DynamicPerf), Invalid pointer, m_pVideoSourceChannel = NULL", t));
    // Size 2 is refused as an argument even though the channel is missing too, so here as well the
    // size is checked first.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 2), ZEQ_E_INVALIDARG);

    ASSERT_TRUE(t->MakeEngineAndSourceChannel());
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text), ZEQ_S_OK);
    // The channel has just been made and nothing was encoded, so the numbers are zero. Building a
    // string this way also needs the terminator the engine writes.
    EXPECT_EQ(std::string(text), "frames encoded=0,dropped=0,key=0,bytes=0,size=0x0,fps=0,bitrate=0");
    // The success line has the address and size of the caller's buffer, so the expected text is
    // built at run time.
    EXPECT_TRUE(HasLine(metrics + ", pValue = " + zeqtest::Hex(text) + ", uSize = 128", t));
    // Too small for the line: the engine refuses and writes nothing.
    char small[8];
    std::memset(small, kPattern, sizeof small);
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, small, sizeof small), kodo::VYR_E_OUTOFMEMORY);
    // The length is given explicitly because nothing was written, so the buffer has no terminator
    // to stop at.
    EXPECT_EQ(std::string(small, sizeof small), std::string(sizeof small, static_cast<char>(kPattern)));
    EXPECT_TRUE(HasLine(metrics +
                            ", m_pVideoSourceChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_Common, "
                            "(char*)pValue, uSize) return " +
                            std::to_string(kodo::VYR_E_OUTOFMEMORY),
                        t));
    // A null buffer or an empty one never reaches the engine.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, nullptr, 128), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(metrics + ", Invalid argument, pValue = NULL", t));
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_MetricCommon, text, 0), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(metrics + ", Invalid argument, uSize = 0", t));

    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 4), ZEQ_S_OK);
    // The level a newly made channel reports; the start value 9 rules out a read that wrote
    // nothing.
    EXPECT_EQ(level, 2u);
}

// The built-in engine reports its capturer's status; the external-input
// engine does not know the call, and the status reads 0.
TEST_F(ShareTrackOptionQueries, TheCaptureStatusAndStart)
{
    struct Case {
        bool external;
        int32_t status;
        ZEQRESULT result;
    };
    // With the external engine the call fails with ZEQ_E_NOTIMPL but the value is still written:
    // it goes from 9 to 0. A caller has to look at the result to tell that from a real status.
    for (const Case& c : {Case{false, 6, ZEQ_S_OK}, Case{true, 0, ZEQ_E_NOTIMPL}}) {
        SCOPED_TRACE(c.external);
        ShareTrackHarness* t = Make();
        t->SetExternalCapturer(c.external);
        // These two options log a comma after GetOption where the others have a bracket, so kShare
        // does not fit here.
        const std::string status = "CZeqLocalScreenShareTrackNew::GetOption, ZeqTrackOption_CaptureStatus";
        const std::string start = "CZeqLocalScreenShareTrackNew::GetOption, ZeqTrackOption_CaptureStartAsync";
        int32_t value = 9;
        uint8_t flag = 9;
        // Before Init there is no capture engine.
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStatus, &value, 4), ZEQ_E_POINTER);
        EXPECT_TRUE(HasLine(status + ", invalid screen capture,[ScreenShare]", t));
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_E_POINTER);
        EXPECT_TRUE(HasLine(start + ", invalid screen capture,[ScreenShare]", t));
        // Without a capture engine the refusal leaves both variables as they were, unlike the
        // ZEQ_E_NOTIMPL case below, which sets the status to 0.
        EXPECT_EQ(value, 9);
        EXPECT_EQ(flag, 9);

        // Init makes the capture engine, the built-in or the external one, so SetExternalCapturer
        // has to come before it.
        ASSERT_EQ(t->Init(7), ZEQ_S_OK);
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStatus, &value, 4), c.result);
        EXPECT_EQ(value, c.status);
        EXPECT_TRUE(HasLine(status + ", eStatus = " + std::to_string(c.status) +
                                ", result = " + std::to_string(c.result) + ",[ScreenShare]",
                            t));
        // The answer is 1 for both kinds of engine, even though the external one does not know the
        // status call.
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_S_OK);
        EXPECT_EQ(flag, 1);
        // The pointer and the size are checked together; the line has the size given.
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStatus, &value, 3), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(
            status + ", invalid parameters, pValue = " + zeqtest::Hex(&value) + ", uSize = 3,[ScreenShare]", t));
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, nullptr, 1), ZEQ_E_INVALIDARG);
        EXPECT_TRUE(HasLine(start + ", invalid parameters, pValue = 0x0, uSize = 1,[ScreenShare]", t));

        EXPECT_EQ(t->UnInit(), ZEQ_S_OK);
        // UnInit lets the capture engine go, so the option falls back to the same refusal as
        // before Init.
        EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CaptureStartAsync, &flag, 1), ZEQ_E_POINTER);
        Drop(t);
    }
}

// An option only the setter knows ends at the framework, without a line.
TEST_F(ShareTrackOptionQueries, UnknownOptionsEndAtTheFramework)
{
    ShareTrackHarness* t = Make();
    uint8_t value = kPattern;
    // Drops the lines written while the track was built, so the empty list below speaks for
    // GetOption alone.
    capture.Clear();
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_CapturePause, &value, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(value, kPattern);
    EXPECT_TRUE(capture.Lines().empty());
    uint32_t cid = 0;
    // A different option succeeds on the same bare track, so the refusal above is down to the
    // option and not to the missing Init.
    EXPECT_EQ(t->GetOption(zeq::ZeqTrackOption_Cid, &cid, 4), ZEQ_S_OK);
}

} // namespace
