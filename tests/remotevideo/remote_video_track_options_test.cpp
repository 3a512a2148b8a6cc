// The remote video track's option entry as one table: the tests of size,
// pointer and listen channel, what the stand-in's listen channel received,
// the flag recorded, the result and the line.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "RemoteVideoTrackObjectSupport.h"
#include "ZeqKodoHook.h"
#include "fakes/VideoSyncController.h"
#include "kodo/VyrResult.h"
#include "trackvault/testing.h"
#include "zeq/ZeqRemoteVideoOptionValues.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// The engine's answer to the hardware-decoder question: true for kind 7.
class HardwareDecoderHook : public zeq::CZeqKodoHook {
public:
    // A fixed rule gives the table both outcomes: kind 7 makes the track record 1, and kind 3
    // makes it record 0.
    bool KodoVyrCheckHardwareAcceleratorDecoderSupport(uint32_t kind) override { return kind == 7; }
};

// The recorded members behind the queries.
class OptionTrack : public InspectableRemoteVideoTrack {
public:
    // Reads the member directly, so a case can tell a flag that was recorded from a call that
    // merely returned success.
    uint8_t ExternalDecoder() const { return m_bEnableExternalDecoder; }
    int32_t HardwareDecoder() const { return m_iHardwareDecoderSupport; }
    // Changes the member alone and tells the channel nothing, which lets the Cid test see when the
    // channel gets the new number.
    void SetOwnCallId(uint32_t callId) { m_uCallId = callId; }
    uint8_t Flag(zeq::ZeqTrackOption option)
    {
        // Starts from a value that is neither 0 nor 1, so a query that reports success without
        // writing still fails the comparison in the caller. The query works without a listen
        // channel too, as MosaicNoChannel relies on it.
        uint8_t flag = 0xEE;
        EXPECT_EQ(GetOption(option, &flag, 1), ZEQ_S_OK);
        return flag;
    }
};

// Start shared by the expected lines. A case adds the rest of the option's name and the closing
// bracket itself, since for some options the wording differs from the enumerator, as in
// BLOCK_THRESDHOLD.
const std::string kSet = "CZeqRemoteVideoTrack::SetOption(ZeqTrackOption_";

// Names the way a value reaches the listen channel, and so the part of the channel's report that
// the Table test looks at. None also stands for cases where the track or the channel refused the
// value.
enum class Received { None, Option, Param, SmoothPlay, IdrRequest };

// One call of SetOption with its set-up and its expected effects. The cases fill it by position,
// so a new field in the middle shifts the values after it in each row; add one at the end or
// change all rows.
struct OptionCase {
    std::string name;
    zeq::ZeqTrackOption option;
    std::vector<uint8_t> value; // the bytes handed over; empty: a null pointer
    // Kept apart from value.size() so that a case can state a wrong size: FaceDetectSize holds the
    // full structure but says 1, and the null-pointer cases say the right size for no bytes at
    // all.
    uint32_t size;
    // False leaves the track without Init and so without a listen channel; the report of the
    // channel is then not looked at.
    bool channel;
    // Any other value is the error the channel answers with, and the track passes it on unchanged:
    // FaceDetectRefused puts in -9 and expects -9 both as the result and in the line.
    int32_t refusal; // 0: the channel accepts
    Received received;
    // Used with Option and Param only. The two have separate number ranges: 9 as a parameter is
    // the block threshold, while option 9 is the hardware decoder.
    int32_t key; // the listen-channel option or parameter
    // For SmoothPlay it is read as a boolean, and for IdrRequest it is the number of requests
    // counted.
    int64_t receivedValue;
    // Runs after SetOption, so it sees what the track kept. In refused cases it checks that the
    // earlier value survived.
    std::function<bool(OptionTrack&)> member; // null: nothing to check
    ZEQRESULT result;
    // In the rows that give a line, 0 goes with the error wordings, 1 with the unsupported render
    // shapes and 2 with the lines that report a value. It is ignored when line is empty.
    unsigned long level;
    std::string line; // empty: no line checked
};

std::vector<uint8_t> Flag(uint8_t flag) { return {flag}; }
// The four bytes are in the machine's own order, as SetOption receives a plain pointer to a
// number.
std::vector<uint8_t> Number(uint32_t n)
{
    std::vector<uint8_t> bytes(4);
    std::memcpy(bytes.data(), &n, 4);
    return bytes;
}
std::vector<uint8_t> Face(uint8_t enable)
{
    // The bytes after the switch get a pattern, so code that read more than the first byte as the
    // switch would not see 0 for Face(0), and the FaceDetect case would fail.
    std::vector<uint8_t> bytes(sizeof(zeq::ZeqFaceEffectPara), 0x5A);
    bytes[0] = enable;
    return bytes;
}
std::vector<uint8_t> RoundRect(uint8_t enable, float radius)
{
    // Goes through the real structure rather than hand-placed bytes, so that any padding between
    // the switch and the radius is right. The cases count on a total of 8 bytes.
    zeq::ZeqRoundRectRenderValue v{};
    v.bEnable = enable != 0;
    v.fRadius = radius;
    std::vector<uint8_t> bytes(sizeof v);
    std::memcpy(bytes.data(), &v, sizeof v);
    return bytes;
}

// Gives the table its tracks and its hook. RemoteVideoOptionTest below derives from it for tests
// without a table row, so nothing in SetUp or MakeOptionTrack may call GetParam().
class RemoteVideoOptions : public RemoteVideoObjectTest, public ::testing::WithParamInterface<OptionCase> {
protected:
    void SetUp() override
    {
        RemoteVideoObjectTest::SetUp();
        // The base set-up has already run at this point, and the hook is in place before a test
        // makes its first track.
        zeq::setKodoHook(new HardwareDecoderHook());
    }
    // With init the track has a listen channel and the call id 7, which the Cid test reads back.
    // Without it the track is bare, as the cases with no channel need.
    OptionTrack* MakeOptionTrack(bool init)
    {
        auto* t = new OptionTrack();
        // The reference taken here belongs to the entry in tracks; callers get a plain pointer and
        // do not release it.
        t->AddRef();
        tracks.push_back(t);
        if (init) {
            // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
            // returns void.
            EXPECT_EQ(t->Init(static_cast<zeq::ZeqEngineType>(0), 7), ZEQ_S_OK);
        }
        return t;
    }
};

TEST_P(RemoteVideoOptions, Table)
{
    const OptionCase& c = GetParam();
    OptionTrack* track = MakeOptionTrack(c.channel);
    // Armed after the track is made, so that the refusal meets the setting under test and not one
    // made during Init.
    if (c.refusal != 0)
        kodo::testing::RefuseNextListenSetting(c.refusal);
    // SetOption takes a writable pointer and the parameter is const, so the call works on a copy.
    // The copy lives to the end of the test.
    std::vector<uint8_t> value = c.value;
    // An empty vector need not give a null data(), so null is chosen explicitly for the cases that
    // test a missing pointer.
    void* pointer = value.empty() ? nullptr : value.data();
    // Removes the lines written while the track was made; what HasLine finds below then comes from
    // the one call under test.
    capture.Clear();
    EXPECT_EQ(track->SetOption(c.option, pointer, c.size), c.result);

    if (c.channel) {
        const kodo::testing::ListenChannelReport report = LastChannel();
        switch (c.received) {
        case Received::None:
            // No option at all may have arrived, whatever its number.
            EXPECT_TRUE(report.options.empty());
            // Parameters are checked by number and not by an empty map, so others may be present.
            // These five are the numbers the Param rows use; a row with a new parameter number has
            // to be added here as well, or a leak of it goes unnoticed.
            EXPECT_EQ(report.params.count(17) + report.params.count(9) + report.params.count(49) +
                          report.params.count(70) + report.params.count(72),
                      0u);
            break;
        case Received::Option:
            // Presence is tested before the value, and fatally: at() would throw on a missing key,
            // and for a value of 0 the presence is what shows that the setting arrived.
            ASSERT_EQ(report.options.count(c.key), 1u);
            EXPECT_EQ(report.options.at(c.key), c.receivedValue);
            break;
        case Received::Param:
            ASSERT_EQ(report.params.count(c.key), 1u);
            // The report keeps parameters as unsigned 64-bit numbers, hence the cast. The test on
            // data below shows that the value travelled as a number and no extra bytes came with
            // it.
            EXPECT_EQ(report.params.at(c.key).value, static_cast<uint64_t>(c.receivedValue));
            EXPECT_TRUE(report.params.at(c.key).data.empty());
            break;
        case Received::SmoothPlay:
            EXPECT_EQ(report.smoothPlay, c.receivedValue != 0);
            // The state alone could not tell an off that arrived from one that was never sent, so
            // the count of calls has to be exactly one.
            EXPECT_EQ(report.smoothPlaySets, 1);
            break;
        case Received::IdrRequest:
            EXPECT_EQ(report.idrRequests, static_cast<uint64_t>(c.receivedValue));
            break;
        }
    }
    // An empty std::function converts to false; calling it would throw.
    if (c.member) {
        EXPECT_TRUE(c.member(*track));
    }
    if (!c.line.empty()) {
        // The track is passed along so that the line is matched against this object, and the
        // expected text is printed when it is not found.
        EXPECT_TRUE(HasLine(c.level, c.line, track)) << c.line;
    }
}

// Cases that expect 1 show the value a fresh track starts with: after a refusal or without a
// channel it is still 1, and only the accepted off turns it to 0.
bool Mosaic(OptionTrack& t, uint8_t v) { return t.Flag(zeq::ZeqTrackOption_EnableDecoderMosaic) == v; }

// Shared ending of the lines for a missing channel. The closing bracket is not part of it, because
// it belongs to the option's name in front.
const std::string kNoChannel = ", Invalid pointer, m_pVideoListenChannel = NULL";

// The first field becomes the test's name through CaseName, so it has to be unique and made of
// letters, digits or underscores. MosaicTwo shows how a row reads: one byte 2 goes to a track with
// a channel and no refusal is armed, yet the engine itself answers VYR_E_NOTIMPL, printed as -2;
// no parameter 17 is kept and the flag stays 1. Size and pointer are tested before the channel's
// answer matters, so such rows expect None even with a channel. The Cid row also says None, as the
// call id travels by another way, tested separately below.
INSTANTIATE_TEST_SUITE_P(
    Options, RemoteVideoOptions,
    ::testing::Values(
        // Face detection: every wording of a failure.
        // The engine has no face detection: it takes only 0.
        OptionCase{"FaceDetect", zeq::ZeqTrackOption_EnableFaceDetect, Face(0), 24, true, 0, Received::Option, 4, 0,
                   nullptr, ZEQ_S_OK, 2, kSet + "EnableFaceDetect) enable face detect = 0"},
        OptionCase{"FaceDetectOnByTheEngine", zeq::ZeqTrackOption_EnableFaceDetect, Face(1), 24, true, 0,
                   Received::None, 0, 0, nullptr, kodo::VYR_E_NOTIMPL, 0,
                   kSet + "EnableFaceDetect), m_pVideoListenChannel->SetOption(ListenChannelOption_EnableFaceDetect, "
                          "&((ZeqFaceEffectPara*)pValue)->enable) return -2"},
        OptionCase{"FaceDetectSize", zeq::ZeqTrackOption_EnableFaceDetect, Face(1), 1, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_E_INVALIDARG, 0, kSet + "EnableFaceDetect), Invalid argument, uSize = 24"},
        OptionCase{"FaceDetectNull",
                   zeq::ZeqTrackOption_EnableFaceDetect,
                   {},
                   24,
                   true,
                   0,
                   Received::None,
                   0,
                   0,
                   nullptr,
                   ZEQ_E_INVALIDARG,
                   0,
                   kSet + "EnableFaceDetect), Invalid argument, pValue = NULL"},
        OptionCase{"FaceDetectNoChannel", zeq::ZeqTrackOption_EnableFaceDetect, Face(1), 24, false, 0, Received::None,
                   0, 0, nullptr, ZEQ_E_POINTER, 0, kSet + "EnableFaceDetect)" + kNoChannel},
        OptionCase{"FaceDetectRefused", zeq::ZeqTrackOption_EnableFaceDetect, Face(1), 24, true, -9, Received::None, 0,
                   0, nullptr, -9, 0,
                   kSet + "EnableFaceDetect), m_pVideoListenChannel->SetOption(ListenChannelOption_EnableFaceDetect, "
                          "&((ZeqFaceEffectPara*)pValue)->enable) return -9"},
        // Render shapes: no channel needed; the pictures are not shaped, so
        // a shape asked for is refused with a warning and off is a line.
        OptionCase{"Circular", zeq::ZeqTrackOption_CircularRender, Flag(1), 1, false, 0, Received::None, 0, 0, nullptr,
                   ZEQ_E_NOTIMPL, 1,
                   kSet + "CircularRender), unsupported: the pictures of a remote track are not shaped"},
        OptionCase{"Blurring", zeq::ZeqTrackOption_BlurringRender, Flag(2), 1, true, 0, Received::None, 0, 0, nullptr,
                   ZEQ_E_NOTIMPL, 1,
                   kSet + "BlurringRender), unsupported: the pictures of a remote track are not shaped"},
        OptionCase{"BlurringOff", zeq::ZeqTrackOption_BlurringRender, Flag(0), 1, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_S_OK, 2, kSet + "BlurringRender) enable blurring render = 0"},
        OptionCase{"Ellipse", zeq::ZeqTrackOption_EllipseRender, Flag(0), 1, false, 0, Received::None, 0, 0, nullptr,
                   ZEQ_S_OK, 2, kSet + "EllipseRender) enable ellipse render = 0"},
        OptionCase{"RoundRect", zeq::ZeqTrackOption_RoundRectRender, RoundRect(1, 2.5f), 8, false, 0, Received::None, 0,
                   0, nullptr, ZEQ_E_NOTIMPL, 1,
                   kSet + "RoundRectRender), unsupported: the pictures of a remote track are not shaped"},
        OptionCase{"RoundRectOff", zeq::ZeqTrackOption_RoundRectRender, RoundRect(0, 2.5f), 8, false, 0, Received::None,
                   0, 0, nullptr, ZEQ_S_OK, 2, kSet + "RoundRectRender) enable round rect render = 0, radius = 2.5"},
        OptionCase{"RoundRectSize", zeq::ZeqTrackOption_RoundRectRender, RoundRect(1, 2.5f), 4, false, 0,
                   Received::None, 0, 0, nullptr, ZEQ_E_INVALIDARG, 0,
                   kSet + "RoundRectRender), Invalid argument, uSize = 8"},
        OptionCase{"Concealment", zeq::ZeqTrackOption_ConcealmentMetricStatus, Number(0), 4, true, 0, Received::Option,
                   5, 0, nullptr, ZEQ_S_OK, 0, ""},
        OptionCase{"ConcealmentRefused", zeq::ZeqTrackOption_ConcealmentMetricStatus, Number(3), 4, true, -4,
                   Received::None, 0, 0, nullptr, -4, 0,
                   kSet + "ConcealmentMetricStatus), m_pVideoListenChannel->SetOption("
                          "ListenChannelOption_ConcealmentMetricStatus, pValue) return -4"},
        // Decoder mosaic: recorded only when accepted, the byte as given.
        OptionCase{"MosaicOff", zeq::ZeqTrackOption_EnableDecoderMosaic, Flag(0), 1, true, 0, Received::Param, 17, 0,
                   [](OptionTrack& t) { return Mosaic(t, 0); }, ZEQ_S_OK, 0, ""},
        // The engine never shows a damaged picture: it takes only 0, and the
        // track's own flag stays as it was.
        OptionCase{"MosaicTwo", zeq::ZeqTrackOption_EnableDecoderMosaic, Flag(2), 1, true, 0, Received::None, 0, 0,
                   [](OptionTrack& t) { return Mosaic(t, 1); }, kodo::VYR_E_NOTIMPL, 0,
                   kSet + "EnableDecoderMosaic), m_pVideoListenChannel->SetParams(VYR_ENABLE_DECODER_MOSAIC, "
                          "ulValue, NULL, 0) return -2"},
        OptionCase{"MosaicRefused", zeq::ZeqTrackOption_EnableDecoderMosaic, Flag(0), 1, true, -4, Received::None, 0, 0,
                   [](OptionTrack& t) { return Mosaic(t, 1); }, -4, 0,
                   kSet + "EnableDecoderMosaic), m_pVideoListenChannel->SetParams(VYR_ENABLE_DECODER_MOSAIC, "
                          "ulValue, NULL, 0) return -4"},
        OptionCase{"MosaicNoChannel", zeq::ZeqTrackOption_EnableDecoderMosaic, Flag(0), 1, false, 0, Received::None, 0,
                   0, [](OptionTrack& t) { return Mosaic(t, 1); }, ZEQ_E_POINTER, 0,
                   kSet + "EnableDecoderMosaic)" + kNoChannel},
        // Block threshold: its line before the channel test, its own prefix.
        OptionCase{"BlockThreshold", zeq::ZeqTrackOption_Block_Thresdhold, Number(1500), 4, true, 0, Received::Param, 9,
                   1500, nullptr, ZEQ_S_OK, 2, kSet + "Block_Thresdhold), uBolckThresdhold = 1500"},
        OptionCase{"BlockThresholdNoChannel", zeq::ZeqTrackOption_Block_Thresdhold, Number(1500), 4, false, 0,
                   Received::None, 0, 0, nullptr, ZEQ_E_POINTER, 2,
                   kSet + "Block_Thresdhold), uBolckThresdhold = 1500"},
        OptionCase{"BlockThresholdNull",
                   zeq::ZeqTrackOption_Block_Thresdhold,
                   {},
                   4,
                   true,
                   0,
                   Received::None,
                   0,
                   0,
                   nullptr,
                   ZEQ_E_INVALIDARG,
                   0,
                   kSet + "BLOCK_THRESDHOLD), Invalid argument, pValue = NULL"},
        OptionCase{"BlockThresholdRefused", zeq::ZeqTrackOption_Block_Thresdhold, Number(1500), 4, true, -4,
                   Received::None, 0, 0, nullptr, -4, 0,
                   kSet + "Block_Thresdhold), m_pVideoListenChannel->SetParams(VYR_BLOCK_THRESDHOLD, "
                          "uBolckThresdhold, NULL, 0) return -4"},
        OptionCase{"DecodeBufferSize", zeq::ZeqTrackOption_DecodeBufferSize, Number(8), 4, true, 0, Received::Option, 2,
                   8, nullptr, ZEQ_S_OK, 2, kSet + "DecodeBufferSize) decode buffer size = 8"},
        OptionCase{"MinDecodeBufferTime", zeq::ZeqTrackOption_MinDecodeBufferTime, Number(250), 4, true, 0,
                   Received::Option, 3, 250, nullptr, ZEQ_S_OK, 0, ""},
        OptionCase{"MinDecodeBufferTimeRefused", zeq::ZeqTrackOption_MinDecodeBufferTime, Number(250), 4, true, -4,
                   Received::None, 0, 0, nullptr, -4, 0,
                   kSet + "MinDecodeBufferTime), m_pVideoListenChannel->SetOption("
                          "ListenChannelOption_MinRecvBufferTime, &uMinDecodeBufferTime) return -4"},
        // The engine has no smooth play: it takes only off.
        OptionCase{"SmoothPlay", zeq::ZeqTrackOption_EnableSmoothPlay, Flag(1), 1, true, 0, Received::None, 0, 0,
                   nullptr, kodo::VYR_E_NOTIMPL, 0,
                   kSet + "EnableSmoothPlay), m_pVideoListenChannel->EnableSmoothPlay(pValue) return -2"},
        OptionCase{"SmoothPlayOff", zeq::ZeqTrackOption_EnableSmoothPlay, Flag(0), 1, true, 0, Received::SmoothPlay, 0,
                   0, nullptr, ZEQ_S_OK, 2, kSet + "EnableSmoothPlay) pValue=0, uSize=1"},
        OptionCase{"SmoothPlayNoChannel", zeq::ZeqTrackOption_EnableSmoothPlay, Flag(1), 1, false, 0, Received::None, 0,
                   0, nullptr, ZEQ_E_POINTER, 0, kSet + "EnableSmoothPlay)" + kNoChannel},
        OptionCase{"ForceRequestIDR", zeq::ZeqTrackOption_ForceRequestIDR, Flag(1), 1, true, 0, Received::IdrRequest, 0,
                   1, nullptr, ZEQ_S_OK, 2, kSet + "ForceRequestIDR) forceRequest = 1"},
        OptionCase{"SuperResolution", zeq::ZeqTrackOption_EnableReceiverSideSuperResolution, Flag(1), 1, true, 0,
                   Received::None, 0, 0,
                   [](OptionTrack& t) { return t.Flag(zeq::ZeqTrackOption_EnableReceiverSideSuperResolution) == 0; },
                   kodo::VYR_E_NOTIMPL, 0, ""},
        OptionCase{"SuperResolutionOff", zeq::ZeqTrackOption_EnableReceiverSideSuperResolution, Flag(0), 1, true, 0,
                   Received::Param, 49, 0,
                   [](OptionTrack& t) { return t.Flag(zeq::ZeqTrackOption_EnableReceiverSideSuperResolution) == 0; },
                   ZEQ_S_OK, 0, ""},
        // External decoder: recorded only once the channel took it; the
        // engine takes it only with a receiver of encoded video attached.
        OptionCase{"ExternalDecoderNoReceiver", zeq::ZeqTrackOption_EnableExternalDecoder, Flag(1), 1, true, 0,
                   Received::None, 0, 0, [](OptionTrack& t) { return t.ExternalDecoder() == 0; }, kodo::VYR_E_NOTIMPL,
                   0,
                   kSet + "EnableExternalDecoder), m_pVideoListenChannel->SetOption("
                          "ListenChannelOption_ExternalDecoder, pValue) return -2"},
        OptionCase{"ExternalDecoderOff", zeq::ZeqTrackOption_EnableExternalDecoder, Flag(0), 1, true, 0,
                   Received::Option, 8, 0, [](OptionTrack& t) { return t.ExternalDecoder() == 0; }, ZEQ_S_OK, 2,
                   kSet + "EnableExternalDecoder), enable = 0"},
        OptionCase{"ExternalDecoderNoChannel", zeq::ZeqTrackOption_EnableExternalDecoder, Flag(1), 1, false, 0,
                   Received::None, 0, 0, [](OptionTrack& t) { return t.ExternalDecoder() == 0; }, ZEQ_E_POINTER, 0,
                   kSet + "EnableExternalDecoder)" + kNoChannel},
        OptionCase{"ExternalDecoderRefused", zeq::ZeqTrackOption_EnableExternalDecoder, Flag(1), 1, true, -4,
                   Received::None, 0, 0, [](OptionTrack& t) { return t.ExternalDecoder() == 0; }, -4, 0,
                   kSet + "EnableExternalDecoder), m_pVideoListenChannel->SetOption("
                          "ListenChannelOption_ExternalDecoder, pValue) return -4"},
        OptionCase{"HardwareDecoder", zeq::ZeqTrackOption_HardwareVideoDecoderSupports, Number(7), 4, false, 0,
                   Received::None, 0, 0, [](OptionTrack& t) { return t.HardwareDecoder() == 1; }, ZEQ_S_OK, 2,
                   kSet + "HardwareVideoDecoderSupports)=1"},
        OptionCase{"HardwareDecoderNot", zeq::ZeqTrackOption_HardwareVideoDecoderSupports, Number(3), 4, true, 0,
                   Received::None, 0, 0, [](OptionTrack& t) { return t.HardwareDecoder() == 0; }, ZEQ_S_OK, 2,
                   kSet + "HardwareVideoDecoderSupports)=0"},
        OptionCase{"FlickerDetection", zeq::ZeqTrackOption_EnableFlickerDetection, Flag(1), 1, true, 0, Received::None,
                   0, 0, [](OptionTrack& t) { return t.Flag(zeq::ZeqTrackOption_EnableFlickerDetection) == 0; },
                   kodo::VYR_E_NOTIMPL, 0, ""},
        OptionCase{
            "FlickerDetectionOff", zeq::ZeqTrackOption_EnableFlickerDetection, Flag(0), 1, true, 0, Received::Param, 70,
            0, [](OptionTrack& t) { return t.Flag(zeq::ZeqTrackOption_EnableFlickerDetection) == 0; }, ZEQ_S_OK, 0, ""},
        // Superres 1.5: doubled prefix on the size, pointer and channel lines.
        OptionCase{"Superres1pt5", zeq::ZeqTrackOption_EnableSuperres1pt5, Flag(0), 1, true, 0, Received::Param, 72, 0,
                   nullptr, ZEQ_S_OK, 0, ""},
        OptionCase{"Superres1pt5Size", zeq::ZeqTrackOption_EnableSuperres1pt5, Number(1), 4, true, 0, Received::None, 0,
                   0, nullptr, ZEQ_E_INVALIDARG, 0,
                   kSet + "ZeqTrackOption_EnableSuperres1pt5), Invalid argument, uSize = 1"},
        OptionCase{"Superres1pt5NoChannel", zeq::ZeqTrackOption_EnableSuperres1pt5, Flag(1), 1, false, 0,
                   Received::None, 0, 0, nullptr, ZEQ_E_POINTER, 0,
                   kSet + "ZeqTrackOption_EnableSuperres1pt5)" + kNoChannel},
        OptionCase{"Superres1pt5Refused", zeq::ZeqTrackOption_EnableSuperres1pt5, Flag(1), 1, true, -4, Received::None,
                   0, 0, nullptr, -4, 0,
                   kSet + "EnableSuperres1pt5), m_pVideoListenChannel->SetParams(VYR_ENABLE_SUPERRES_1PT5, ulValue, "
                          "NULL, 0) return -4"},
        OptionCase{"RenderBufferTimeSize", zeq::ZeqTrackOption_ExternalRenderBufferTime, Number(0), 4, true, 0,
                   Received::None, 0, 0, nullptr, ZEQ_E_INVALIDARG, 0,
                   kSet + "ExternalRenderBufferTime), Invalid argument, uSize = 8"},
        OptionCase{"RenderBufferTimeNoChannel", zeq::ZeqTrackOption_ExternalRenderBufferTime,
                   std::vector<uint8_t>(8, 1), 8, false, 0, Received::None, 0, 0, nullptr, ZEQ_E_POINTER, 0,
                   kSet + "ExternalRenderBufferTime)" + kNoChannel},
        OptionCase{"RenderBufferTime", zeq::ZeqTrackOption_ExternalRenderBufferTime, std::vector<uint8_t>(8, 1), 8,
                   true, 0, Received::None, 0, 0, nullptr, ZEQ_S_OK, 0, ""},
        // Cid: the framework first, then the call id into the channel.
        OptionCase{"Cid", zeq::ZeqTrackOption_Cid, std::vector<uint8_t>(127, 'c'), 127, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_S_OK, 0, ""},
        OptionCase{"CidNull",
                   zeq::ZeqTrackOption_Cid,
                   {},
                   5,
                   true,
                   0,
                   Received::None,
                   0,
                   0,
                   nullptr,
                   ZEQ_E_INVALIDARG,
                   0,
                   kSet + "Cid), Invalid argument, pValue = 0x0, uSize = 5"},
        OptionCase{"CidTooLong", zeq::ZeqTrackOption_Cid, std::vector<uint8_t>(128, 'c'), 128, true, 0, Received::None,
                   0, 0, nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"CidNoChannel", zeq::ZeqTrackOption_Cid, std::vector<uint8_t>(3, 'c'), 3, false, 0, Received::None,
                   0, 0, nullptr, ZEQ_E_POINTER, 0, kSet + "Cid)" + kNoChannel},
        // The framework's: none of its layers handles these.
        OptionCase{"LipDetect", zeq::ZeqTrackOption_EnableLipDetect, Flag(1), 1, true, 0, Received::None, 0, 0, nullptr,
                   ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"MetricCommon", zeq::ZeqTrackOption_MetricCommon, Number(0), 4, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"MetricVideoIDR", zeq::ZeqTrackOption_MetricVideoIDR, Number(0), 4, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"Option71", static_cast<zeq::ZeqTrackOption>(71), Flag(1), 1, true, 0, Received::None, 0, 0, nullptr,
                   ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"BufferDepth", zeq::ZeqTrackOption_DecoderControlBufferDepth, Number(0), 4, true, 0, Received::None,
                   0, 0, nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"LatestTimestamp", zeq::ZeqTrackOption_TimestampOfLatestDecodedFrame, Number(0), 4, true, 0,
                   Received::None, 0, 0, nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"Option84", static_cast<zeq::ZeqTrackOption>(84), Number(0), 4, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_E_INVALIDARG, 0, ""},
        OptionCase{"Unknown", static_cast<zeq::ZeqTrackOption>(9999), Number(0), 4, true, 0, Received::None, 0, 0,
                   nullptr, ZEQ_E_INVALIDARG, 0, ""}),
    CaseName<OptionCase>);

// A suite of its own lets these tests use TEST_F, which cannot share a suite with TEST_P. They get
// the fixture's set-up but have no parameter, so GetParam() must not be called in them.
class RemoteVideoOptionTest : public RemoteVideoOptions {};

TEST_F(RemoteVideoOptionTest, HardwareDecoderAnswerReachesTheChannelAtStart)
{
    OptionTrack* track = MakeOptionTrack(true);
    uint32_t kind = 7;
    // This call just asks the hook and records 1 in the track; the HardwareDecoder row shows that
    // it succeeds even without a channel. The channel hears of it in Start, so the order of the
    // two calls matters.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_HardwareVideoDecoderSupports, &kind, 4), ZEQ_S_OK);
    // The engine decodes in software only: it refuses the hook's answer with
    // a warning, keeps nothing, and the start goes on.
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    // Option 9 is where the answer would show up if the channel had kept it.
    EXPECT_EQ(LastChannel().options.count(9), 0u);
    EXPECT_TRUE(capture.Has("CListenChannel::SetOption(9), unsupported hardware decoding"));
    ASSERT_EQ(track->Stop(), ZEQ_S_OK);
}

TEST_F(RemoteVideoOptionTest, RenderBufferTimeReachesTheControllerWhileImproving)
{
    OptionTrack* track = MakeOptionTrack(true);
    // The first number is the time and the second the jitter, as the checks at the end show by
    // finding 1234 in ntp and 56 in jitter.
    zeq::ZeqExternalRenderBufferTime value{1234, 56};
    VideoSyncController controller;
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    // Success is the result even though nothing is passed to the controller, so the result alone
    // cannot tell whether the value arrived.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ExternalRenderBufferTime, &value, sizeof value), ZEQ_S_OK);
    EXPECT_TRUE(controller.Copy(controller.jitters).empty()) << "toggle 318 off";

    zeqStore::testing::SetFeatureToggle(318, corekit::ConfigData(true));
    // The controller is set again after the toggle changes, so that the track takes it up with the
    // toggle on. Leaving this step out would test the earlier state.
    ASSERT_EQ(track->SetSyncController(&controller), ZEQ_S_OK);
    // The controller is made to fail, and the option still succeeds: its answer is not handed back
    // to the caller.
    controller.jitterAnswer = -5;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ExternalRenderBufferTime, &value, sizeof value), ZEQ_S_OK);
    const auto jitters = controller.Copy(controller.jitters);
    // One entry in all, from the second call; the first one left none. The check is fatal because
    // the next lines index the list.
    ASSERT_EQ(jitters.size(), 1u);
    EXPECT_EQ(jitters[0].ntp, 1234u);
    EXPECT_EQ(jitters[0].jitter, 56u);
    // The controller is a local while the track stays in the fixture's list beyond this test, so
    // the track has to let go of it here.
    ASSERT_EQ(track->SetSyncController(nullptr), ZEQ_S_OK);
}

TEST_F(RemoteVideoOptionTest, CidWritesTheTracksCallIdIntoTheChannel)
{
    OptionTrack* track = MakeOptionTrack(true);
    // The number given to Init has reached the channel; it is the starting point for the change
    // below.
    EXPECT_EQ(LastChannel().identityCallId, 7u);
    track->SetOwnCallId(99);
    char cid[] = "conference";
    // sizeof counts the closing zero, so 11 bytes go in, well inside the limit the table shows:
    // 127 bytes are taken and 128 refused.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid), ZEQ_S_OK);
    // The channel gets the track's current number, not anything taken from the text handed over.
    EXPECT_EQ(LastChannel().identityCallId, 99u);
    // Restores the number given to Init, so that the later tear-down works with the same one.
    track->SetOwnCallId(7);
}

TEST_F(RemoteVideoOptionTest, ANewChannelGetsNoEarlierOptionButTheFlagsStay)
{
    OptionTrack* track = MakeOptionTrack(true);
    uint8_t off = 0;
    // Leaves two traces: parameter 17 in the current channel, as the MosaicOff row shows, and the
    // flag 0 in the track. The checks at the end look at each.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &off, 1), ZEQ_S_OK);
    zeq::ZeqVideoCodecStruct description = {zeq::ZeqCodecType_H264, "H264", 4, 96, 90000};
    auto* codec = new zeq::CZeqVideoCodec(description);
    // Takes the test's own reference, which is given back after SetCodec; the pointer is not used
    // after that.
    codec->AddRef();
    ASSERT_EQ(track->SetCodec(codec), ZEQ_S_OK);
    codec->Release();
    // LastChannel() now reports the channel made for the new codec. It has no parameter 17, so a
    // caller that wants the setting there has to set it again.
    EXPECT_EQ(LastChannel().params.count(17), 0u);
    // The track still answers 0 although its new channel was never told, so the flag tells what
    // was last accepted and not what the current channel has.
    EXPECT_EQ(track->Flag(zeq::ZeqTrackOption_EnableDecoderMosaic), 0);
}

} // namespace
} // namespace zeqtest
