// The remote video track's option queries and its listen switch: each query
// with and without a listen channel, wrong sizes and null pointers, the
// channel's refusals, and what goes on to the framework.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "RemoteVideoTrackObjectSupport.h"
#include "kodo/ListenChannelMetrics.h"
#include "kodo/VyrResult.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// The text a GetOption line starts with. It stops inside the parenthesis, so a row appends the
// option's name and the closing ")" before the message, as in kGet + "MetricCommon)" + kNoChannel.
const std::string kGet = "CZeqRemoteVideoTrack::GetOption(ZeqTrackOption_";
const std::string kNoChannel = ", Invalid pointer, m_pVideoListenChannel = NULL";
// The buffer is filled with this before the query. The answers the table expects are bytes of 0
// and 1, so a byte that still reads 0xAB was not written.
constexpr uint8_t kUntouched = 0xAB;

struct QueryCase {
    // Names the test. In a row whose line is "pValue" it also goes into the expected log line, so
    // there it has to be spelt as the option is after "ZeqTrackOption_".
    std::string name;
    zeq::ZeqTrackOption option;
    uint32_t size; // the buffer holds max(size, 64) bytes
    // Passes nullptr in place of the buffer. Such rows leave `written` empty, because the query
    // has nowhere to write.
    bool nullPointer;
    bool channel;
    ZEQRESULT result;
    std::vector<uint8_t> written; // the first bytes of the buffer afterwards
    // Read only together with a line to look for; rows whose line is "" or "-" leave it at 0.
    unsigned long level;
    // The word "pValue" is a further special value. The line then contains the buffer's address,
    // which is unknown when the table is built, so the test body composes it.
    std::string line; // empty: none checked; "-": no line at all
};

class RemoteVideoQueries : public RemoteVideoObjectTest, public ::testing::WithParamInterface<QueryCase> {};

TEST_P(RemoteVideoQueries, Table)
{
    const QueryCase& c = GetParam();
    InspectableRemoteVideoTrack* track = Make(c.channel);
    std::vector<uint8_t> buffer(64, kUntouched);
    // Making the track may log too. Clearing afterwards leaves only what the query itself writes,
    // which the "-" rows count on when they expect no line.
    capture.Clear();
    EXPECT_EQ(track->GetOption(c.option, c.nullPointer ? nullptr : buffer.data(), c.size), c.result);
    // Compares as many bytes as the row lists and no more. {1, kUntouched} therefore checks two
    // things: the flag was written as 1, and the byte behind it was left alone by a query of size
    // 1.
    for (size_t i = 0; i < c.written.size(); ++i)
        EXPECT_EQ(buffer[i], c.written[i]) << "byte " << i;
    if (c.line == "-") {
        EXPECT_EQ(capture.Lines().size(), 0u);
    } else if (!c.line.empty()) {
        // Rebuilt from the real buffer address and the size the row passed, so it has to be
        // composed after the buffer exists and while it is still alive.
        const std::string line =
            c.line == "pValue" ? kGet + c.name + ") pValue=" + Hex(buffer.data()) + ", uSize=" + std::to_string(c.size)
                               : c.line;
        EXPECT_TRUE(HasLine(c.level, line, track)) << line;
    }
}

// What a refused query leaves in the first four bytes. Rows for four-byte options and for the
// larger metric records share it, as a write would show at the start of the buffer.
const std::vector<uint8_t> kUntouched4(4, kUntouched);

// The options differ in how they take a missing channel. The mosaic flag, flicker detection and
// the buffer depth still answer ZEQ_S_OK, while the latest timestamp and the metrics give
// ZEQ_E_POINTER and log it. They differ in bad sizes too: the track refuses them itself with
// ZEQ_E_INVALIDARG, but for the metrics it hands pointer and size to the channel and passes its -3
// through. That is why a null pointer for MetricCommon yields VYR_E_INVALIDARG and not the track's
// own code. The sizes 55 and 15 are one byte short of the 56 and 16 used in the neighbouring rows.
INSTANTIATE_TEST_SUITE_P(
    Queries, RemoteVideoQueries,
    ::testing::Values(
        QueryCase{"EnableDecoderMosaic",
                  zeq::ZeqTrackOption_EnableDecoderMosaic,
                  1,
                  false,
                  true,
                  ZEQ_S_OK,
                  {1, kUntouched},
                  0,
                  "-"},
        QueryCase{
            "MosaicWithoutChannel", zeq::ZeqTrackOption_EnableDecoderMosaic, 1, false, false, ZEQ_S_OK, {1}, 0, ""},
        QueryCase{"MosaicSize", zeq::ZeqTrackOption_EnableDecoderMosaic, 4, false, true, ZEQ_E_INVALIDARG, kUntouched4,
                  0, kGet + "EnableDecoderMosaic), Invalid argument, uSize = 1"},
        QueryCase{"MosaicNull",
                  zeq::ZeqTrackOption_EnableDecoderMosaic,
                  1,
                  true,
                  true,
                  ZEQ_E_INVALIDARG,
                  {},
                  0,
                  kGet + "EnableDecoderMosaic), Invalid argument, pValue = NULL"},
        QueryCase{"SuperResolution",
                  zeq::ZeqTrackOption_EnableReceiverSideSuperResolution,
                  1,
                  false,
                  true,
                  ZEQ_S_OK,
                  {0},
                  0,
                  ""},
        QueryCase{
            "FlickerDetection", zeq::ZeqTrackOption_EnableFlickerDetection, 1, false, false, ZEQ_S_OK, {0}, 0, ""},
        QueryCase{"BufferDepth",
                  zeq::ZeqTrackOption_DecoderControlBufferDepth,
                  4,
                  false,
                  true,
                  ZEQ_S_OK,
                  {0, 0, 0, 0},
                  0,
                  "-"},
        QueryCase{"BufferDepthWithoutChannel",
                  zeq::ZeqTrackOption_DecoderControlBufferDepth,
                  4,
                  false,
                  false,
                  ZEQ_S_OK,
                  {0, 0, 0, 0},
                  0,
                  "-"},
        QueryCase{"BufferDepthSize", zeq::ZeqTrackOption_DecoderControlBufferDepth, 1, false, false, ZEQ_E_INVALIDARG,
                  kUntouched4, 0, kGet + "DecoderControlBufferDepth), Invalid argument, uSize = 4"},
        QueryCase{"LatestTimestampBeforeAPicture", zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame, 4, false, true,
                  ZEQ_E_FAIL, kUntouched4, 0, "-"},
        QueryCase{"LatestTimestampWithoutChannel", zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame, 4, false, false,
                  ZEQ_E_POINTER, kUntouched4, 0, kGet + "TimestampOfLatestDecodedFrame)" + kNoChannel},
        QueryCase{"LatestTimestampNull",
                  zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame,
                  4,
                  true,
                  true,
                  ZEQ_E_INVALIDARG,
                  {},
                  0,
                  kGet + "TimestampOfLatestDecodedFrame), Invalid argument, pValue = NULL"},
        QueryCase{"MetricCommon",
                  zeq::ZeqTrackOption_MetricCommon,
                  sizeof(kodo::ListenMetricsCommon),
                  false,
                  true,
                  ZEQ_S_OK,
                  {0, 0, 0, 0},
                  0,
                  "-"},
        QueryCase{"MetricCommonWithoutChannel", zeq::ZeqTrackOption_MetricCommon, 56, false, false, ZEQ_E_POINTER,
                  kUntouched4, 0, kGet + "MetricCommon)" + kNoChannel},
        QueryCase{"MetricCommonTooSmall", zeq::ZeqTrackOption_MetricCommon, 55, false, true, kodo::VYR_E_INVALIDARG,
                  kUntouched4, 0,
                  kGet + "MetricCommon), m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_"
                         "Common, (char*)pValue, uSize) return -3"},
        QueryCase{
            "MetricCommonNull", zeq::ZeqTrackOption_MetricCommon, 56, true, true, kodo::VYR_E_INVALIDARG, {}, 0, ""},
        QueryCase{"MetricVideoCacheDuration",
                  zeq::ZeqTrackOption_MetricVideoCacheDuration,
                  sizeof(kodo::ListenMetricsCacheDuration),
                  false,
                  true,
                  ZEQ_S_OK,
                  {0, 0, 0, 0},
                  2,
                  "pValue"},
        QueryCase{"CacheDurationRefused", zeq::ZeqTrackOption_MetricVideoCacheDuration, 0, false, true,
                  kodo::VYR_E_INVALIDARG, kUntouched4, 0,
                  kGet + "MetricVideoCacheDuration), m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::"
                         "MetricsGetter_VideoCacheDuration, (char*)pValue, uSize) return -3"},
        QueryCase{"MetricVideoIDR",
                  zeq::ZeqTrackOption_MetricVideoIDR,
                  sizeof(kodo::ListenMetricsIdr),
                  false,
                  true,
                  ZEQ_S_OK,
                  {0, 0, 0, 0},
                  2,
                  "pValue"},
        QueryCase{"VideoIDRRefused", zeq::ZeqTrackOption_MetricVideoIDR, 15, false, true, kodo::VYR_E_INVALIDARG,
                  kUntouched4, 0,
                  kGet + "MetricVideoIDR), m_pVideoListenChannel->GetMetrics(IVyrVideoMetricsGetter::MetricsGetter_"
                         "VideoIDR, (char*)pValue, uSize) return -3"},
        QueryCase{"VideoIDRWithoutChannel", zeq::ZeqTrackOption_MetricVideoIDR, 16, false, false, ZEQ_E_POINTER,
                  kUntouched4, 0, kGet + "MetricVideoIDR)" + kNoChannel},
        // The framework's answers.
        QueryCase{"Cid", zeq::ZeqTrackOption_Cid, 4, false, true, ZEQ_S_OK, kUntouched4, 0, ""},
        QueryCase{"ExternalDecoder", zeq::ZeqTrackOption_EnableExternalDecoder, 1, false, true, ZEQ_E_INVALIDARG,
                  kUntouched4, 0, ""},
        QueryCase{"BlockThreshold", zeq::ZeqTrackOption_Block_Thresdhold, 4, false, true, ZEQ_E_INVALIDARG, kUntouched4,
                  0, ""}),
    CaseName<QueryCase>);

// A fixture without a parameter, for sequences of calls that do not fit a table row. Googletest
// does not let TEST_P and TEST_F share one suite, hence the second class.
class RemoteVideoQueryTest : public RemoteVideoObjectTest {};

// Sets the flag to 0 and reads it back, then has the channel refuse a 1 and reads again. The
// second read still gives 0, so the track records a value only once the channel has taken it.
TEST_F(RemoteVideoQueryTest, MosaicReportsTheLastAcceptedFlag)
{
    InspectableRemoteVideoTrack* track = Make();
    uint8_t flag = 0;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1), ZEQ_S_OK);
    // Neither 0 nor 1, so the 0 expected below can only have come from the query.
    uint8_t read = 9;
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0);
    // Arms one refusal: the next setting passed to the channel fails with -4, and SetOption has to
    // return that same number to its caller.
    kodo::testing::RefuseNextListenSetting(-4);
    flag = 1;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &flag, 1), -4);
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0) << "the refused value is not recorded";
}

TEST_F(RemoteVideoQueryTest, ListenChannelEvent)
{
    InspectableRemoteVideoTrack* track = Make();
    uint32_t four = 0;
    // The pointer is valid here and only the size is wrong: the event takes a one-byte flag, and
    // four bytes are refused rather than cut down to one.
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &four, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, "CZeqRemoteVideoTrack::SendEvent(bEnable), Invalid argument, uSize = 1", track));
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, "CZeqRemoteVideoTrack::SendEvent(bEnable), Invalid argument, pValue = NULL", track));
    // Both refusals happen in the track. The channel's count of settings is still 0, so no bad
    // value got through to it.
    EXPECT_EQ(LastChannel().listenEnableSets, 0);

    uint8_t off = 0;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &off, 1), ZEQ_S_OK);
    EXPECT_FALSE(LastChannel().listenEnabled);
    uint8_t on = 1;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(LastChannel().listenEnabled);
    // One setting for off and one for on. The two refused events before them do not count.
    EXPECT_EQ(LastChannel().listenEnableSets, 2);

    // Without a channel the switch has nothing to act on and still succeeds, without a log line.
    // The capture is cleared first because the refusals above left lines in it.
    InspectableRemoteVideoTrack* bare = Make(false);
    capture.Clear();
    EXPECT_EQ(bare->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &off, 1), ZEQ_S_OK) << "no channel";
    EXPECT_EQ(capture.Lines().size(), 0u);

    // An event type the remote track does not handle goes on to the framework, which is why the
    // refusal is logged under CZeqVideoTrack and not under CZeqRemoteVideoTrack.
    EXPECT_EQ(track->SendEvent(static_cast<zeq::ZeqTrackEvent>(12), &off, 1), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, "CZeqVideoTrack::SendEvent fail. Unsupport event type, eEvent = 12", track));
}

} // namespace
} // namespace zeqtest
