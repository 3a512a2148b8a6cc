/*
 * Checks what SetOption and GetOption of the external video track answer, trace and pass on to the
 * engine's source channel. Two tables hold the plain cases: SetCases makes a track in the wanted
 * state for each row, applies the option and compares the result, the trace line, the recorded
 * channel or processing setting and the value read back, while the GetOption table reads a single
 * track throughout. Options whose effect depends on earlier calls, or that write into the caller's
 * record, have tests of their own. Failures are injected through switches in kodo::testing that
 * outlast a track, so the fixture's TearDown resets them. Most checks compare counters with a
 * baseline taken after setup, because setup may use the channel too.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

#include "VideoExternalTrackSupport.h"
#include "ZeqVideoCodec.h"
#include "kodo/source_param_testing.h"
#include "zeq/ZeqVideoEncoderRecords.h"

namespace {

using zeq::CZeqLocalVideoExternalTrack;
using zeqtest::ReadAt;
using zeqtest::WriteAt;
using Bytes = std::vector<uint8_t>;

// Base fixture for both the table tests and the single ones; it adds only the clearing of injected
// engine failures.
class ExternalTrackOptions : public zeqtest::VideoExternalTrackTest {
protected:
    // GoogleTest runs TearDown even when an ASSERT has left the test body early. A case that stops
    // between setting a failure and clearing it therefore can't make the next test's channel
    // refuse calls.
    void TearDown() override
    {
        // The pair 0, 0 means no parameter fails; the table loop passes the same pair for rows
        // without a failure.
        kodo::testing::FailSourceParam(0, 0);
        kodo::testing::FailSourceConfigWrites(0);
        VideoExternalTrackTest::TearDown();
    }
};

// What the track is when the option arrives.
enum class On { Bare, Channel, Processing, Live };

// Gives the value's bytes as they lie in memory, the form in which an option arrives and in which
// the channel report keeps its data. The memcpy demands a trivially copyable type, and padding, if
// the type has some, is copied and compared as well.
template <class V>
Bytes BytesOf(V value)
{
    Bytes bytes(sizeof value);
    std::memcpy(bytes.data(), &value, sizeof value);
    return bytes;
}

// One SetOption call and everything it must leave behind.
struct SetCase {
    // Shown through SCOPED_TRACE when a check fails, since all rows run inside one test.
    std::string name;
    zeq::ZeqTrackOption option;
    Bytes value;
    // Passed to SetOption as it stands, and not necessarily the length of the value: rows that
    // test the size or pointer checks set it apart.
    uint32_t size = 0;
    bool nullValue = false;
    // Most rows need the channel but no running track, hence this default; a row that wants
    // another state says so with At.
    On on = On::Channel;
    ZEQRESULT result = ZEQ_S_OK;
    // A whole line without the object suffix ("" for none); "{ptr}" stands
    // for the value's address.
    std::string line;
    // -1 leaves the channel unchecked. Zero can't serve as the mark, because parameter 0 is a real
    // one that the layer type rows expect.
    int32_t param = -1; // the source-channel parameter set once more
    int64_t paramValue = 0;
    Bytes paramData;
    // -1 leaves the processing unchecked, as with the parameter above.
    int32_t processing = -1; // the processing option set
    Bytes processingBytes;
    // Zero means that nothing is refused, so a row can't ask for a refusal of parameter 0.
    int32_t failParam = 0; // a parameter the channel refuses with -9
    zeq::ZeqTrackOption read = zeq::ZeqTrackOption_VideoQuality;
    // Empty skips the reading altogether; the default of `read` is therefore not used until Reads
    // fills in both.
    Bytes readBack; // what GetOption of `read` answers afterwards

    // The three things a row can't do without; the chained setters below change the rest, each
    // returning the row itself so that a whole case stays one expression.
    SetCase(std::string n, zeq::ZeqTrackOption o, Bytes v) : name(std::move(n)), option(o), value(std::move(v))
    {
        // The matching size is the normal case. Size must come after construction to override it,
        // which the chaining ensures.
        size = static_cast<uint32_t>(value.size());
    }
    SetCase& Size(uint32_t s)
    {
        size = s;
        return *this;
    }
    // Sends a null pointer whatever the value holds. Needed beside an empty value, because data()
    // of an empty vector may or may not be null.
    SetCase& Null()
    {
        nullValue = true;
        return *this;
    }
    SetCase& At(On o)
    {
        on = o;
        return *this;
    }
    // Leaving the line out means that the trace isn't compared, not that it must be empty.
    SetCase& Gives(ZEQRESULT r, std::string l = "")
    {
        result = r;
        line = std::move(l);
        return *this;
    }
    // Expects exactly one more set of this parameter. The data is compared even when left out: it
    // must then be empty, which tells a plain number from a value sent as a block.
    SetCase& Param(int32_t p, int64_t v, Bytes d = {})
    {
        param = p;
        paramValue = v;
        paramData = std::move(d);
        return *this;
    }
    // Bytes the processing must have recorded for the option. The landscape and contrast rows
    // expect them together with a refusal, so the record shows what was handed over and not what
    // was accepted.
    SetCase& Processing(int32_t o, Bytes b)
    {
        processing = o;
        processingBytes = std::move(b);
        return *this;
    }
    SetCase& Failing(int32_t p)
    {
        failParam = p;
        return *this;
    }
    // The option read back may differ from the one set, and the length of the bytes also gives the
    // size passed to GetOption.
    SetCase& Reads(zeq::ZeqTrackOption o, Bytes b)
    {
        read = o;
        readBack = std::move(b);
        return *this;
    }
};

// Ends with the open parenthesis; each row adds the option's name, the closing parenthesis and the
// rest of its line.
const std::string kSet = "CZeqLocalVideoExternalTrack::SetOption(";

// Builds the rows anew on each call. Integers are written as little-endian bytes, so the payload
// size {0xB0, 0x04, 0, 0} is 0x04B0 = 1200, and the rows hold only on a machine of that byte
// order.
std::vector<SetCase> SetCases()
{
    using namespace zeq;
    // A four-byte type of 3, then 9, then three bytes of 7. The row expects {3, 0, 0, 0, 9, 0, 0,
    // 0} at the channel: only the first byte after the type counts, and the 7s must not get
    // through.
    const Bytes quality = {3, 0, 0, 0, 9, 7, 7, 7};
    // Two little-endian words, which the trace line shows as Id=2, value=5.
    const Bytes strategy = {2, 0, 0, 0, 5, 0, 0, 0};
    // The third field is the layer count, and here it is 0. Width, height and frame rate are
    // plausible, so the count alone must cause the refusal.
    Bytes config7 = BytesOf(_tagVideoEncodeConfiguration{640, 360, 0, 30.0f});
    Bytes capability(80, 0);
    // The word at offset 36 is the count that the refusal prints as nNumVids = 9; everything else
    // in the 80 bytes is zero.
    WriteAt<uint32_t>(capability.data(), 36, 9);
    // 488 bytes are a head of 8 and six records of 80. A count of 7 would point past the last
    // record, so it has to be refused although the size is right.
    Bytes streams7(488, 0);
    WriteAt<uint32_t>(streams7.data(), 0, 7);
    Bytes streams0(488, 0);
    const std::string q = kSet + "ZeqTrackOption_VideoQuality)";
    const std::string cfg = kSet + "ZeqTrackOption_VideoEncodeConfiguraion)";
    const std::string sub = kSet + "ZeqTrackOption_VideoMultiStreamSubscribe)";
    // Rows with two things wrong fix the order of the checks. Quality while live also has a bad
    // size and a null pointer, yet must answer with the state; the hardware encoder row has a bad
    // size and no channel, and must answer with the size. Reordering the checks in SetOption
    // breaks these rows even if each check still works.
    return {
        SetCase("quality while live, before size and pointer", ZeqTrackOption_VideoQuality, {})
            .Size(3)
            .Null()
            .At(On::Live)
            .Gives(ZEQ_E_FAIL, q + " state fail. Invalid in LIVE state"),
        SetCase("quality size", ZeqTrackOption_VideoQuality, {1, 2, 3, 4})
            .Gives(ZEQ_E_INVALIDARG, q + ", Invalid argument, uSize = 8"),
        SetCase("quality pointer", ZeqTrackOption_VideoQuality, {})
            .Size(8)
            .Null()
            .Gives(ZEQ_E_INVALIDARG, q + ", Invalid argument, pValue = NULL"),
        SetCase("quality without channel", ZeqTrackOption_VideoQuality, quality)
            .At(On::Bare)
            .Gives(ZEQ_E_POINTER, q + ", Invalid pointer, m_pVideoSourceChannel = NULL"),
        SetCase("quality", ZeqTrackOption_VideoQuality, quality)
            .Gives(0, q + ", quality_type = 3")
            .Param(3, 3, {3, 0, 0, 0, 9, 0, 0, 0}),
        SetCase("quality refused by the engine", ZeqTrackOption_VideoQuality, quality)
            .Failing(3)
            .Gives(-9, q + ", m_pVideoSourceChannel->SetParams(VYR_VIDEO_MEETING_QUALITY, q_type, &quality, "
                           "sizeof(quality)) return -9"),
        SetCase("face detection", ZeqTrackOption_EnableFaceDetect, {1})
            .At(On::Processing)
            .Gives(0, kSet + "ZeqTrackOption_EnableFaceDetect) enable face detect = 1")
            .Processing(10, {1}),
        SetCase("hardware encoder before the checks", ZeqTrackOption_EnableHardwareVideoCapencoder, {})
            .Size(2)
            .At(On::Bare)
            .Gives(ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_EnableHardwareVideoCapencoder), "
                                            "ZeqTrackState_Live =3,m_eState=0"),
        SetCase("hardware encoder without hardware", ZeqTrackOption_EnableHardwareVideoCapencoder, {1})
            .Gives(0, kSet + "ZeqTrackOption_EnableHardwareVideoCapencoder), try HW ? 0")
            .Param(30, 0)
            .Reads(ZeqTrackOption_EnableHardwareVideoCapencoder, {0}),
        SetCase("hardware encoder refused", ZeqTrackOption_EnableHardwareVideoCapencoder, {1})
            .Failing(30)
            .Gives(-9, kSet + "ZeqTrackOption_EnableHardwareVideoCapencoder), "
                              "m_pVideoSourceChannel->SetParams(VYR_HARDWARE_ACCELERATOR, ulValue, NULL, 0) return -9")
            .Reads(ZeqTrackOption_EnableHardwareVideoCapencoder, {0}),
        // The stand-in's processing does not force landscape or adjust the
        // contrast: its refusal is the option's answer, and the flag stays
        // off.
        SetCase("landscape", ZeqTrackOption_LandscapeForce, {1})
            .At(On::Processing)
            .Gives(kodo::VYR_E_NOTIMPL, kSet + "ZeqTrackOption_LandscapeForce) = 1")
            .Processing(1, {1})
            .Reads(ZeqTrackOption_LandscapeForce, {0}),
        SetCase("landscape without processing", ZeqTrackOption_LandscapeForce, {1})
            .Reads(ZeqTrackOption_LandscapeForce, {1}),
        SetCase("CVO", ZeqTrackOption_EnableCVO, {5})
            .At(On::Bare)
            .Gives(0, kSet + "ZeqTrackOption_EnableCVO) = 1")
            .Reads(ZeqTrackOption_EnableCVO, {1}),
        SetCase("1080p", ZeqTrackOption_Enable1080P, {1})
            .Gives(0, kSet + "ZeqTrackOption_Enable1080P) = 1")
            .Param(34, 1),
        SetCase("1080p refused", ZeqTrackOption_Enable1080P, {1}).Failing(34).Gives(-9),
        SetCase("4K before Init", ZeqTrackOption_Enable4KP, {1})
            .At(On::Bare)
            .Gives(0, kSet + "ZeqTrackOption_Enable4KP) = 1"),
        SetCase("4K", ZeqTrackOption_Enable4KP, {0}).Param(57, 0),
        SetCase("strategy size", ZeqTrackOption_VideoStrategy, {1, 2, 3, 4})
            .Gives(ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_VideoStrategy), Invalid argument, uSize = 8"),
        SetCase("strategy without channel", ZeqTrackOption_VideoStrategy, strategy)
            .At(On::Bare)
            .Gives(0, kSet + "ZeqTrackOption_VideoStrategy) does not succeed, no VideoSourceChannel"),
        // The engine has no video strategies: its refusal is the answer.
        SetCase("strategy", ZeqTrackOption_VideoStrategy, strategy)
            .Gives(kodo::VYR_E_NOTIMPL, kSet + "ZeqTrackOption_VideoStrategy) Id=2, value=5"),
        SetCase("strategy refused still says so", ZeqTrackOption_VideoStrategy, strategy)
            .Failing(48)
            .Gives(-9, kSet + "ZeqTrackOption_VideoStrategy) Id=2, value=5"),
        SetCase("contrast", ZeqTrackOption_EnableAdjustContrast, {1})
            .At(On::Processing)
            .Gives(kodo::VYR_E_NOTIMPL, kSet + "ZeqTrackOption_EnableAdjustContrast), m_bEnableAdjustContrast = 1")
            .Processing(34, {1})
            .Reads(ZeqTrackOption_EnableAdjustContrast, {0}),
        SetCase("capture start async", ZeqTrackOption_CaptureStartAsync, {1})
            .At(On::Bare)
            .Reads(ZeqTrackOption_CaptureStartAsync, {1}),
        SetCase("sending off before Start", ZeqTrackOption_SendingData, {0})
            .Gives(0, kSet + "ZeqTrackOption_SendingData), m_bSendingData=0,m_eState=2")
            .Reads(ZeqTrackOption_SendingData, {0}),
        SetCase("sending pointer", ZeqTrackOption_SendingData, {})
            .Size(1)
            .Null()
            .Gives(ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_SendingData), Invalid argument, pValue = NULL"),
        SetCase("cid of 128 bytes", ZeqTrackOption_Cid, Bytes(128, 'a'))
            .Gives(ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_Cid), Invalid arguments, pValue = {ptr}, uSize = 128"),
        SetCase("active", ZeqTrackOption_IsActiveLocalVideoExternalTrack, {0})
            .At(On::Bare)
            .Gives(0, "CZeqLocalVideoExternalTrack::SetOption ZeqTrackOption_IsActiveLocalVideoExternalTrack=0"),
        SetCase("resize method", ZeqTrackOption_VideoResizeMethod, {3, 0, 0, 0})
            .At(On::Processing)
            .Gives(0, kSet + "ZeqTrackOption_VideoResizeMethod) method = 3")
            .Processing(17, {3, 0, 0, 0})
            .Reads(ZeqTrackOption_VideoResizeMethod, {3, 0, 0, 0}),
        SetCase("configuration size", ZeqTrackOption_VideoEncodeConfiguraion, Bytes(12, 0))
            .Gives(ZEQ_E_INVALIDARG, cfg + ", Invalid argument, uSize = 16"),
        SetCase("configuration without channel is not kept", ZeqTrackOption_VideoEncodeConfiguraion,
                BytesOf(_tagVideoEncodeConfiguration{640, 360, 2, 30.0f}))
            .At(On::Bare)
            .Gives(ZEQ_E_POINTER, cfg + ", Invalid pointer, m_pVideoSourceChannel = NULL")
            .Reads(ZeqTrackOption_VideoEncodeConfiguraion, Bytes(16, 0)),
        SetCase("configuration of no layer", ZeqTrackOption_VideoEncodeConfiguraion, config7)
            .Gives(ZEQ_E_INVALIDARG, cfg + ", Invalid argument, iMaxSpacialLayer = 0")
            .Reads(ZeqTrackOption_VideoEncodeConfiguraion, Bytes(16, 0)),
        SetCase("configuration of eight layers", ZeqTrackOption_VideoEncodeConfiguraion,
                BytesOf(_tagVideoEncodeConfiguration{640, 360, 8, 30.0f}))
            .Gives(ZEQ_E_INVALIDARG, cfg + ", Invalid parameters, iMaxSpacialLayer over 8")
            .Reads(ZeqTrackOption_VideoEncodeConfiguraion, Bytes(16, 0)),
        SetCase("layer type 0", ZeqTrackOption_VideoEncodeLayerType, {0, 0, 0, 0})
            .Gives(0, kSet + "ZeqTrackOption_VideoEncodeLayerType), p2p_enable=1")
            .Param(0, 1),
        SetCase("layer type 2", ZeqTrackOption_VideoEncodeLayerType, {2, 0, 0, 0}).Param(0, 0),
        SetCase("layer type 1 with the default codec", ZeqTrackOption_VideoEncodeLayerType, {1, 0, 0, 0}).Param(0, 0),
        SetCase("layer type 1 without codec", ZeqTrackOption_VideoEncodeLayerType, {1, 0, 0, 0})
            .At(On::Bare)
            .Gives(ZEQ_E_POINTER, kSet + "ZeqTrackOption_VideoEncodeLayerType), Invalid pointer, m_pCodec = NULL"),
        SetCase("cabac", ZeqTrackOption_VideoEncoderCabacSupport, {1})
            .Gives(0, kSet + "ZeqTrackOption_VideoEncoderCabacSupport), bCabacSupport=1")
            .Param(16, 1),
        SetCase("cabac refused", ZeqTrackOption_VideoEncoderCabacSupport, {1})
            .Failing(16)
            .Gives(-9, kSet + "ZeqTrackOption_VideoEncoderCabacSupport), m_pVideoSourceChannel->SetParams("
                              "VYR_ENTROPY_MODE, ulValue, NULL, 0) return -9"),
        SetCase("capability size", ZeqTrackOption_VideoEncodeMaxCapability, Bytes(79, 0))
            .Gives(ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_VideoEncodeMaxCapability), Invalid argument, uSize = 80"),
        SetCase("capability of nine VIDs", ZeqTrackOption_VideoEncodeMaxCapability, capability)
            .Gives(
                ZEQ_E_INVALIDARG, kSet + "ZeqTrackOption_VideoEncodeMaxCapability), Invalid parameters, nNumVids = 9"),
        SetCase("dpc capability without channel", ZeqTrackOption_DPCEncodeCapability, Bytes(80, 0))
            .At(On::Bare)
            .Gives(ZEQ_E_POINTER,
                   kSet + "ZeqTrackOption_DPCEncodeCapability), Invalid pointer, m_pVideoSourceChannel = NULL"),
        SetCase("subscription pointer", ZeqTrackOption_VideoMultiStreamSubscribe, {})
            .Size(488)
            .Null()
            .Gives(ZEQ_E_POINTER, sub + ", Invalid pointer, pValue = NULL"),
        SetCase("subscription size", ZeqTrackOption_VideoMultiStreamSubscribe, Bytes(480, 0))
            .Gives(ZEQ_E_INVALIDARG, sub + ", Invalid argument, uSize = 488"),
        SetCase("subscription of seven", ZeqTrackOption_VideoMultiStreamSubscribe, streams7)
            .Gives(ZEQ_E_INVALIDARG, sub + " Invalid arguments, pVideoSubscribeMulStr->uNumbStreams = 7"),
        SetCase("subscription of none", ZeqTrackOption_VideoMultiStreamSubscribe, streams0)
            .Gives(ZEQ_E_INVALIDARG, sub + " Invalid arguments, pVideoSubscribeMulStr->uNumbStreams = 0"),
        SetCase("IDR period", ZeqTrackOption_VideoEncodeIdrPeriod, {10, 0, 0, 0})
            .Gives(0, kSet + "ZeqTrackOption_VideoEncodeIdrPeriod), uIdrInterval = 10")
            .Param(6, 1, {10, 0, 0, 0}),
        SetCase("IDR period off", ZeqTrackOption_VideoEncodeIdrPeriod, {0, 0, 0, 0}).Param(6, 0, {0, 0, 0, 0}),
        SetCase("IDR period refused", ZeqTrackOption_VideoEncodeIdrPeriod, {10, 0, 0, 0})
            .Failing(6)
            .Gives(-9, kSet + "ZeqTrackOption_VideoEncodeIdrPeriod), m_pVideoSourceChannel->SetParams("
                              "VYR_PERIAD_INTRA_CODING, bEnableIdrPeriod, &uIdrInterval, sizeof(uIdrInterval)) "
                              "return -9"),
        SetCase("payload size", ZeqTrackOption_MaxPayloadSize, {0xB0, 0x04, 0, 0})
            .Gives(0, kSet + "ZeqTrackOption_MaxPayloadSize), uMaxPayloadSize = 1200")
            .Param(19, 1200),
        SetCase("payload size without channel", ZeqTrackOption_MaxPayloadSize, {0xB0, 0x04, 0, 0})
            .At(On::Bare)
            .Gives(ZEQ_E_POINTER, kSet + "ZeqTrackOption_MaxPayloadSize), Invalid pointer, "
                                         "m_pVideoSourceChannel = NULL"),
        SetCase("dynamic performance", ZeqTrackOption_DynamicPerf, {1, 0, 0, 0})
            .Gives(0, kSet + "ZeqTrackOption_DynamicPerf), quality_type = 1")
            .Param(37, 1)
            .Reads(ZeqTrackOption_DynamicPerf, {1, 0, 0, 0}),
        SetCase("dynamic performance refused", ZeqTrackOption_DynamicPerf, {1, 0, 0, 0})
            .Failing(37)
            .Gives(-9, kSet + "ZeqTrackOption_DynamicPerf), m_pVideoSourceChannel->SetParams("
                              "VYR_VIDEO_DYNAMIC_PERF, q_type, NULL, 0) return -9"),
        SetCase("a camera-track option", ZeqTrackOption_EnableLipDetect, {1}).Gives(ZEQ_E_INVALIDARG),
    };
}

// Adds the making of a track in one of the four states; the tests below use it in place of calling
// Make themselves.
class ExternalTrackSetOption : public ExternalTrackOptions {
public:
    // Returns a track that has settled in the wanted state. The trace lines number these states:
    // m_eState is 0 for Bare, 2 for Channel and 3 for Live.
    CZeqLocalVideoExternalTrack* MakeFor(On on)
    {
        // Bare is the one state made without the second argument being true, and so the one in
        // which rows expect a missing channel or codec.
        CZeqLocalVideoExternalTrack* t = Make(on == On::Processing ? 5 : 1, on != On::Bare);
        if (on == On::Live) {
            // EXPECT and not ASSERT, because ASSERT returns without a value and can't be used in a
            // function that returns a pointer.
            EXPECT_EQ(t->Start(false), ZEQ_S_OK);
        }
        // What the channel reports of the setup (its encoded parameters)
        // comes on its own thread: done before the test watches the trace.
        kodo::testing::WaitForSourceNotifications(nullptr);
        return t;
    }
};

TEST_F(ExternalTrackSetOption, EveryOptionAsTheTableSays)
{
    // The temporary vector lives until the loop ends, so the reference to each row stays valid.
    for (const SetCase& c : SetCases()) {
        SCOPED_TRACE(c.name);
        // Each row starts with a fresh track, so no option set by an earlier row colours the
        // result. A count of 0 proves that nobody still holds the old one.
        for (CZeqLocalVideoExternalTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        // Without this the next round would release the same pointers a second time.
        tracks.clear();
        // Set before the track is made, so the setup already runs under the refusal. A row without
        // one passes 0, 0 here and thereby clears what the row before it had set.
        kodo::testing::FailSourceParam(c.failParam, c.failParam ? -9 : 0);
        CZeqLocalVideoExternalTrack* track = MakeFor(c.on);
        const kodo::testing::SourceChannelReport before = Channel();
        // Setup may have set the parameter already, as happens with the payload size, so the later
        // check asks for one more set and not for a total of one. Rows without a parameter look up
        // -1, which gives 0.
        const int setsBefore = before.params.count(c.param) ? before.params.at(c.param).sets : 0;
        // Drops the lines of the setup, so that what is found afterwards comes from the SetOption
        // call.
        capture.Clear();
        // SetOption takes a pointer to writable memory and some options answer into it; the copy
        // keeps the table's row unchanged.
        Bytes value = c.value;
        void* pValue = c.nullValue ? nullptr : value.data();
        // The size can exceed the buffer: one row passes 2 with an empty value. Such a call has to
        // be refused before a byte is read.
        EXPECT_EQ(track->SetOption(c.option, pValue, c.size), c.result);
        if (!c.line.empty()) {
            std::string line = c.line;
            // The address isn't known until the copy above exists, so the table holds a mark of
            // five characters that is replaced here. Only the first one in a line is.
            const size_t at = line.find("{ptr}");
            if (at != std::string::npos)
                line.replace(at, 5, zeqtest::Hex(pValue));
            EXPECT_TRUE(capture.Has(zeqtest::ThisLine(line, track))) << line;
        }
        // The one row whose silence is checked. For other rows an empty line only says that the
        // trace isn't compared.
        if (c.option == zeq::ZeqTrackOption_EnableLipDetect) {
            EXPECT_TRUE(capture.Lines().empty());
        }
        if (c.param >= 0) {
            const kodo::testing::SourceChannelReport after = Channel();
            // ASSERT, since at() below would throw on a parameter that was never set.
            ASSERT_EQ(after.params.count(c.param), 1u);
            const kodo::testing::SourceParam& kept = after.params.at(c.param);
            // Catches a second, needless set as well as a missing one.
            EXPECT_EQ(kept.sets, setsBefore + 1);
            EXPECT_EQ(kept.value, c.paramValue);
            EXPECT_EQ(kept.data, c.paramData);
        }
        if (c.processing >= 0) {
            const auto options = Processing().options;
            ASSERT_EQ(options.count(c.processing), 1u);
            EXPECT_EQ(options.at(c.processing), c.processingBytes);
        }
        if (!c.readBack.empty()) {
            // Filled with 0xAA, which no row expects, so a byte that GetOption leaves unwritten
            // shows as a difference and can't pass for a 0 or 1.
            Bytes read(c.readBack.size(), 0xAA);
            EXPECT_EQ(track->GetOption(c.read, read.data(), static_cast<uint32_t>(read.size())), ZEQ_S_OK);
            EXPECT_EQ(read, c.readBack);
        }
    }
}

// The sending switch acts on the channel only while live, and only when it
// changes; StopSend's answer does not matter.
TEST_F(ExternalTrackSetOption, SendingSwitchesTheChannelWhileLive)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Live);
    // Start may have begun the sending itself, so the count is taken after it.
    const int starts = Channel().startSends;
    uint8_t on = 1;
    capture.Clear();
    // A new track already has sending on, so this call changes nothing and must neither trace nor
    // reach the channel.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(capture.Lines().empty()) << "the stored value: nothing to do";
    uint8_t off = 0;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &off, 1), ZEQ_S_OK);
    EXPECT_TRUE(
        capture.Has(zeqtest::ThisLine(kSet + "ZeqTrackOption_SendingData), m_bSendingData=0,m_eState=3", track)));
    EXPECT_FALSE(Channel().sending);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_SendingData, &on, 1), ZEQ_S_OK);
    EXPECT_TRUE(Channel().sending);
    // One start for two calls with 1: the first found the value stored, the second really
    // switched. A start on every call would give starts + 2.
    EXPECT_EQ(Channel().startSends, starts + 1);
}

// The channel takes the track's own call id, whatever bytes come.
TEST_F(ExternalTrackSetOption, CidGivesTheChannelTheTracksCallId)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Channel);
    // The upper half is 2 and the lower half 0x77; the check at the end expects only 0x77 at the
    // channel.
    uint64_t identity = 0x0000000200000077ull;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    // Counted after the identity is set, so a call id passed on at that moment isn't mistaken for
    // the work of the option below.
    const int sets = Channel().cidSets;
    // 127 bytes is one less than the 128 the table expects to be refused. The letters must not
    // show up in the channel's id.
    Bytes cid(127, 'z');
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_Cid, cid.data(), 127), ZEQ_S_OK);
    EXPECT_EQ(Channel().cidSets, sets + 1);
    EXPECT_EQ(Channel().cid, 0x77u);
}

// The encode configuration lands in the top layer of the engine's record;
// an equal one is not sent again, a NaN frame rate always is; a refused one
// is not kept, so that trying again reaches the engine.
TEST_F(ExternalTrackSetOption, EncodeConfigurationWritesTheTopLayer)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Channel);
    // Taken before the option, so that the comparison below covers the whole record and shows a
    // stray write outside the four fields.
    const Bytes initial = zeqtest::ConfigBytes(Channel());
    zeq::_tagVideoEncodeConfiguration config{1920, 1080, 7, 24.0f};
    const int writes = Channel().configWrites;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_VideoEncodeConfiguraion), Video encode configuration changed to: maxWidth=1920,"
               "maxHeight=1080,maxFPS=24,spacialLayer=7",
        track)));
    // Starts from the untouched bytes and changes only what the option may change: the layer count
    // at offset 48, and width, height and frame rate of the top layer. Layers are 224 bytes each
    // from offset 72, so layer 7, index 6, begins at 72 + 1344 = 1416, with the height at 1424 and
    // the frame rate at 1432.
    Bytes expected = initial;
    WriteAt<uint64_t>(expected.data(), 48, 7);
    WriteAt<uint64_t>(expected.data(), 72 + 224 * 6, 1920);
    WriteAt<uint64_t>(expected.data(), 72 + 224 * 6 + 8, 1080);
    WriteAt<float>(expected.data(), 72 + 224 * 6 + 16, 24.0f);
    EXPECT_EQ(zeqtest::ConfigBytes(Channel()), expected);
    EXPECT_EQ(Channel().configWrites, writes + 1);
    zeq::_tagVideoEncodeConfiguration read{};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &read, sizeof read), ZEQ_S_OK);
    EXPECT_EQ(std::memcmp(&read, &config, sizeof read), 0);

    // Compared with the configuration kept from the first call; the write count must stand still
    // while the answer is still a success.
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &config, sizeof config), ZEQ_S_OK);
    EXPECT_EQ(Channel().configWrites, writes + 1) << "an equal configuration is not sent again";

    // NaN is unequal even to itself, so a comparison by value never finds this configuration
    // already kept. Both rounds must write, bringing the count to writes + 2 and then writes + 3.
    // A bytewise comparison would skip the second.
    zeq::_tagVideoEncodeConfiguration nan{1920, 1080, 7, std::numeric_limits<float>::quiet_NaN()};
    for (int i = 1; i <= 2; ++i) {
        ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &nan, sizeof nan), ZEQ_S_OK);
        EXPECT_EQ(Channel().configWrites, writes + 1 + i);
    }

    // Its frame rate is an ordinary number, so if the refused configuration were kept, the retry
    // would find it equal and write nothing.
    zeq::_tagVideoEncodeConfiguration other{320, 180, 1, 15.0f};
    kodo::testing::FailSourceConfigWrites(-9);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &other, sizeof other), -9);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(kSet + "ZeqTrackOption_VideoEncodeConfiguraion), "
                                                     "m_pVideoSourceChannel->SetConfigParams(&config) return -9",
                                              track)));
    kodo::testing::FailSourceConfigWrites(0);
    // Counted anew, so it makes no difference whether the refused attempt was itself counted as a
    // write.
    const int beforeRetry = Channel().configWrites;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &other, sizeof other), ZEQ_S_OK);
    EXPECT_EQ(Channel().configWrites, beforeRetry + 1) << "the refused configuration was not kept";
}

// Layer type 1 is the one whose answer depends on the codec: plain H264 is turned down before the
// channel is touched, while the Video1 codec gets parameter 0 set to 0, as the default codec does
// in the table.
TEST_F(ExternalTrackSetOption, LayerTypeOneDependsOnTheCodec)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Channel);
    uint32_t layerType = 1;
    auto* h264 = new zeq::CZeqVideoCodec({zeq::ZeqCodecType_H264, "H264", 4, 97, 90000});
    // The test holds its own reference only around SetCodec. The option below still asks the codec
    // for its type after the Release, so the track must keep a reference too.
    h264->AddRef();
    ASSERT_EQ(track->SetCodec(h264), ZEQ_S_OK);
    h264->Release();
    // Parameter 0 may not have been set yet; count() guards at() from throwing, and an absent
    // entry counts as no sets.
    const int sets = Channel().params.count(0) ? Channel().params.at(0).sets : 0;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &layerType, 4), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_VideoEncodeLayerType), Codec can't support multi layer, wCodecType = 100", track)));
    // The refusal has to come before the channel is told anything, so the number of sets stays the
    // same.
    EXPECT_EQ(Channel().params.count(0) ? Channel().params.at(0).sets : 0, sets);
    auto* svc = new zeq::CZeqVideoCodec({zeq::ZeqCodecType_Video1, "H264-SVC", 8, 98, 90000});
    svc->AddRef();
    ASSERT_EQ(track->SetCodec(svc), ZEQ_S_OK);
    svc->Release();
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &layerType, 4), ZEQ_S_OK);
    EXPECT_EQ(Channel().params.at(0).value, 0);
}

// Fills every byte of the record with a running pattern, so that a field copied by mistake, or
// from the wrong place, has a recognisable value. With seed 1 the bytes run from 1 to 80 and none
// is zero; seeds up to 50 stay below 256 and don't wrap.
zeq::_tagVideoEncoderCapability FullCapability(uint32_t seed)
{
    zeq::_tagVideoEncoderCapability c;
    auto* bytes = reinterpret_cast<uint8_t*>(&c);
    for (size_t i = 0; i < sizeof c; ++i)
        bytes[i] = static_cast<uint8_t>(seed + i);
    // The pattern would give a count far too large to be accepted, so a valid one replaces it; it
    // also leaves VIDs beyond the third that must not be passed on.
    c.nNumVids = 3;
    c.MaxFS = 0;
    return c;
}

// The capability record keeps what the engine is to see: the first fields,
// the VIDs in use and the largest size; the rest is zero.
TEST_F(ExternalTrackSetOption, CapabilityRecordsReachTheEngineTrimmed)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Channel);
    zeq::_tagVideoEncoderCapability given = FullCapability(1);
    // These two fields must be nonzero in the input, or their absence from the engine's record
    // would prove nothing.
    ASSERT_NE(given.bMAvatar, 0);
    ASSERT_NE(given.uMaxNumRef, 0);
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoEncodeMaxCapability, &given, sizeof given), ZEQ_S_OK);
    // Starts from all zeros, so each field not copied below is expected to be cleared, the avatar
    // flag and reference count among them.
    zeq::_tagVideoEncoderCapability expected{};
    expected.ProfileLevelID = given.ProfileLevelID;
    expected.MaxMBPS = given.MaxMBPS;
    expected.MaxFS = given.MaxFS;
    expected.MaxFPS = given.MaxFPS;
    expected.MaxBitRate = given.MaxBitRate;
    expected.MaxNalUnitSize = given.MaxNalUnitSize;
    expected.MaxDPB = given.MaxDPB;
    expected.nNumVids = 3;
    // Only the three VIDs in use are copied; those after them must reach the engine as zero
    // although the input has the pattern there.
    std::memcpy(expected.VIDs, given.VIDs, 3);
    expected.uMaxWidth = given.uMaxWidth;
    expected.uMaxHeight = given.uMaxHeight;
    EXPECT_EQ(Channel().params.at(20).data, BytesOf(expected));
    // The record travels as a data block, and the number beside it stays 0.
    EXPECT_EQ(Channel().params.at(20).value, 0);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_VideoEncodeMaxCapability), MaxBitRate = " + std::to_string(given.MaxBitRate) +
            ", MaxFPS = " + std::to_string(given.MaxFPS) + ", MaxFS = 0, MaxMBPS = " + std::to_string(given.MaxMBPS) +
            ", MaxNalUnitSize = " + std::to_string(given.MaxNalUnitSize) +
            ", ProfileLevelID = " + std::to_string(given.ProfileLevelID) + ", MaxDPB = " + std::to_string(given.MaxDPB),
        track)));

    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_DPCEncodeCapability, &given, sizeof given), ZEQ_S_OK);
    // Given the same input, this option passes on a single field, MaxMBPS, with the rest of the 80
    // bytes zero.
    zeq::_tagVideoEncoderCapability mbps{};
    mbps.MaxMBPS = given.MaxMBPS;
    EXPECT_EQ(Channel().params.at(41).data, BytesOf(mbps));
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_DPCEncodeCapability), uMaxMBPS = " + std::to_string(given.MaxMBPS), track)));
}

// Subscribed streams keep the avatar flag and reference count as well; the
// engine's answer per stream comes back only once it took the request, and
// nothing else of the caller's record changes.
TEST_F(ExternalTrackSetOption, SubscriptionAnswersComeBackIntoTheRecord)
{
    CZeqLocalVideoExternalTrack* track = MakeFor(On::Channel);
    zeq::_tagVideoSubscribeMultiStream sub;
    // Gives the bytes of the head that no field below sets a known value, so that the last check
    // can tell if the option wrote there.
    std::memset(&sub, 0x5A, sizeof sub);
    // Six is the most the record holds: (488 - 8) / 80.
    sub.uNumbStreams = 6;
    for (uint32_t i = 0; i < 6; ++i) {
        // Seeds 0, 10 and so on to 50 make the streams differ, so a mix-up of their order would be
        // noticed. The frame size set next lies on either side of the limit: 160x90 is 10 by 6
        // macroblocks, 90 / 16 being rounded up, so 60 fits and 59 doesn't.
        sub.stStreams[i] = FullCapability(10 * i);
        // The smallest configured layer is 160x90: 60 macroblocks.
        sub.stStreams[i].MaxFS = i % 2 ? 60 : 59;
        // Neither 0 nor 1, the two answers expected later, so a feedback that was never written
        // can't pass for one.
        sub.stStreams[i].uEngineFeedback = 0x77;
    }
    const zeq::_tagVideoSubscribeMultiStream given = sub;

    // The refusal comes first, while the record is still as given; the comparison then shows that
    // no answer was written on this path.
    kodo::testing::FailSourceParam(22, -9);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &sub, sizeof sub), -9);
    EXPECT_EQ(std::memcmp(&sub, &given, sizeof sub), 0) << "a refused subscription changes nothing";
    kodo::testing::FailSourceParam(0, 0);

    capture.Clear();
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_VideoMultiStreamSubscribe, &sub, sizeof sub), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_VideoMultiStreamSubscribe),  pVideoSubscribeMulStr->uNumbStreams = 6", track)));
    int indexLines = 0;
    // rfind with position 0 matches only at the start of the text, and each match adds 1. The
    // total must be one line per stream.
    for (const auto& line : capture.Lines())
        indexLines += line.text.rfind(kSet + "ZeqTrackOption_VideoMultiStreamSubscribe) Index = ", 0) == 0;
    EXPECT_EQ(indexLines, 6);
    const zeq::_tagVideoEncoderCapability& s0 = given.stStreams[0];
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        kSet + "ZeqTrackOption_VideoMultiStreamSubscribe) Index = 0, MaxBitRate = " + std::to_string(s0.MaxBitRate) +
            ", MaxFPS = " + std::to_string(s0.MaxFPS) + ", MaxFS = 59, MaxMBPS = " + std::to_string(s0.MaxMBPS) +
            ", MaxNalUnitSize = " + std::to_string(s0.MaxNalUnitSize) +
            ", ProfileLevelID = " + std::to_string(s0.ProfileLevelID) + ", bMAvatar = " + std::to_string(s0.bMAvatar) +
            ", nNumVids = 3, uMaxWidth = " + std::to_string(s0.uMaxWidth) +
            ", uMaxHeight = " + std::to_string(s0.uMaxHeight) + ", uMaxNumRef = " + std::to_string(s0.uMaxNumRef),
        track)));

    // What the engine saw: the copied fields, avatar and references included.
    const Bytes seen = Channel().params.at(22).data;
    // Makes sure that there are enough bytes for the memcpy that follows.
    ASSERT_EQ(seen.size(), 488u);
    zeq::_tagVideoSubscribeMultiStream engine;
    std::memcpy(&engine, seen.data(), sizeof engine);
    EXPECT_EQ(engine.uNumbStreams, 6u);
    for (uint32_t i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        // Unlike the maximum capability, a subscription passes the avatar flag and the reference
        // count on; the tier and decode rate are still cleared.
        EXPECT_EQ(engine.stStreams[i].bMAvatar, given.stStreams[i].bMAvatar);
        EXPECT_EQ(engine.stStreams[i].uMaxNumRef, given.stStreams[i].uMaxNumRef);
        EXPECT_EQ(engine.stStreams[i].uTier, 0);
        EXPECT_EQ(engine.stStreams[i].maxDecodeRate, 0u);
        // The caller's record: only the answer differs.
        zeq::_tagVideoEncoderCapability expected = given.stStreams[i];
        // Odd streams have a MaxFS of 60, enough for the smallest layer, and get 1; even ones have
        // 59 and get 0. Comparing the whole record shows that trimming was done on a copy and not
        // in the caller's memory.
        expected.uEngineFeedback = i % 2 ? 1 : 0;
        EXPECT_EQ(std::memcmp(&sub.stStreams[i], &expected, sizeof expected), 0);
    }
    // The 8 bytes before the first stream: the count and what follows it must be as the caller
    // left them.
    EXPECT_EQ(std::memcmp(&sub, &given, 8), 0);
}

// ---- reading back ----

struct GetCase {
    std::string name;
    zeq::ZeqTrackOption option;
    // Passed to GetOption and also used as the length of the test's buffer.
    uint32_t size;
    bool nullValue;
    ZEQRESULT result;
    std::string line; // "" for none
    Bytes value;      // what the buffer holds afterwards (when the call succeeded)
};

const std::string kGet = "CZeqLocalVideoExternalTrack::GetOption(";

// Reads one track that no option has been set on, so the values expected are those a new track
// starts with: sending is 1, the resize method 1, dynamic performance 2. The rows can share it
// because they only read.
TEST_F(ExternalTrackOptions, GetOptionAsTheTableSays)
{
    using namespace zeq;
    // The row with a size of 4 and a null pointer must complain of the size, which fixes the order
    // of those checks. For the metrics a size of 0 gives the same line as a null pointer, even
    // though the pointer is good.
    const GetCase cases[] = {
        {"sending", ZeqTrackOption_SendingData, 1, false, 0, "", {1}},
        {"resize method", ZeqTrackOption_VideoResizeMethod, 4, false, 0, "", {1, 0, 0, 0}},
        {"bandwidth", ZeqTrackOption_Bandwidth, 12, false, 0, "", Bytes(12, 0)},
        {"configuration", ZeqTrackOption_VideoEncodeConfiguraion, 16, false, 0, "", Bytes(16, 0)},
        {"hardware", ZeqTrackOption_EnableHardwareVideoCapencoder, 1, false, 0, "", {0}},
        {"landscape", ZeqTrackOption_LandscapeForce, 1, false, 0, "", {0}},
        {"CVO", ZeqTrackOption_EnableCVO, 1, false, 0, "", {0}},
        {"contrast",
         ZeqTrackOption_EnableAdjustContrast,
         1,
         false,
         0,
         kGet + "ZeqTrackOption_EnableAdjustContrast), m_bEnableAdjustContrast = 0",
         {0}},
        {"async", ZeqTrackOption_CaptureStartAsync, 1, false, 0, "", {0}},
        {"dynamic performance before any", ZeqTrackOption_DynamicPerf, 4, false, 0, "", {2, 0, 0, 0}},
        {"configuration size",
         ZeqTrackOption_VideoEncodeConfiguraion,
         12,
         false,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_VideoEncodeConfiguraion), Invalid argument, uSize = 16",
         {}},
        {"size before pointer",
         ZeqTrackOption_EnableCVO,
         4,
         true,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_EnableCVO), Invalid argument, uSize = 1",
         {}},
        {"bandwidth pointer",
         ZeqTrackOption_Bandwidth,
         12,
         true,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_Bandwidth), Invalid argument, pValue = NULL",
         {}},
        {"resize size",
         ZeqTrackOption_VideoResizeMethod,
         1,
         false,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_VideoResizeMethod), Invalid argument, uSize = 4",
         {}},
        {"dynamic performance size",
         ZeqTrackOption_DynamicPerf,
         8,
         false,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_DynamicPerf), Invalid argument, uSize = 4",
         {}},
        {"dynamic performance pointer",
         ZeqTrackOption_DynamicPerf,
         4,
         true,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_DynamicPerf), Invalid argument, pValue = NULL",
         {}},
        {"metrics pointer",
         ZeqTrackOption_MetricCommon,
         64,
         true,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_MetricCommon), Invalid argument, pValue = NULL",
         {}},
        {"metrics size 0",
         ZeqTrackOption_MetricCommon,
         0,
         false,
         ZEQ_E_INVALIDARG,
         kGet + "ZeqTrackOption_MetricCommon), Invalid argument, pValue = NULL",
         {}},
        {"metrics too small",
         ZeqTrackOption_MetricCommon,
         4,
         false,
         -4,
         kGet + "ZeqTrackOption_MetricCommon), m_pVideoSourceChannel->GetMetrics("
                "IVyrVideoMetricsGetter::MetricsGetter_Common, (char*)pValue, uSize) return -4",
         {}},
        {"payload size is not read here", ZeqTrackOption_MaxPayloadSize, 4, false, ZEQ_E_INVALIDARG, "", {}},
    };
    CZeqLocalVideoExternalTrack* track = Make();
    for (const GetCase& c : cases) {
        SCOPED_TRACE(c.name);
        capture.Clear();
        // At least one byte, so that the row with size 0 still passes a real pointer and tests the
        // size alone. The 0xEE filling shows what was written.
        Bytes buffer(c.size ? c.size : 1, 0xEE);
        EXPECT_EQ(track->GetOption(c.option, c.nullValue ? nullptr : buffer.data(), c.size), c.result);
        if (!c.line.empty()) {
            EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.line, track))) << c.line;
        } else if (c.result != 0) {
            // Here, unlike in the SetOption table, a failing row without a line demands silence. A
            // successful row without a line isn't checked for it.
            EXPECT_TRUE(capture.Lines().empty());
        }
        if (c.result == 0) {
            EXPECT_EQ(buffer, c.value);
        } else if (c.option != ZeqTrackOption_MetricCommon) {
            // The metrics are left out because the channel's getter is handed the caller's buffer
            // directly, as the trace line shows, and it may have written before it failed.
            EXPECT_EQ(buffer, Bytes(c.size ? c.size : 1, 0xEE)) << "nothing written on a failure";
        }
    }
}

// Metrics and dynamic performance come from the channel and not from the track's own fields, so a
// track without one must answer ZEQ_E_POINTER. Only the metrics leave a line about it.
TEST_F(ExternalTrackOptions, ChannelValuesNeedTheChannel)
{
    CZeqLocalVideoExternalTrack* bare = Make(1, false);
    char text[64];
    uint32_t level = 0;
    EXPECT_EQ(bare->GetOption(zeq::ZeqTrackOption_MetricCommon, text, sizeof text), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(
        zeqtest::ThisLine(kGet + "ZeqTrackOption_MetricCommon), Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
    // A null pointer and a size of 0 would be an invalid argument on a track with a channel; here
    // the missing channel is found first.
    EXPECT_EQ(bare->GetOption(zeq::ZeqTrackOption_MetricCommon, nullptr, 0), ZEQ_E_POINTER);
    capture.Clear();
    EXPECT_EQ(bare->GetOption(zeq::ZeqTrackOption_DynamicPerf, &level, 4), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Lines().empty());
}

// The bandwidth triple reads maximum, minimum, subscribed; an inactive
// track clears the first two words and leaves the third.
TEST_F(ExternalTrackOptions, BandwidthReadsTheEnginesReport)
{
    CZeqLocalVideoExternalTrack* track = Make();
    // The order differs between the two sides: the report brings minimum 100, maximum 200,
    // subscribed 300, and the reader gets 200, 100, 300. Three different numbers make a swap
    // visible.
    ASSERT_EQ(track->OnNotifySourceBitrateInfo(100, 200, 300), 0);
    uint32_t words[3] = {};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, words, sizeof words), ZEQ_S_OK);
    EXPECT_EQ(words[0], 200u);
    EXPECT_EQ(words[1], 100u);
    EXPECT_EQ(words[2], 300u);
    uint8_t inactive = 0;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_IsActiveLocalVideoExternalTrack, &inactive, 1), ZEQ_S_OK);
    // Values of its own in each word tell clearing from leaving alone: the first two become 0, and
    // the third stays 9 and doesn't turn into the reported 300. A caller that wants a defined
    // third word has to set it beforehand.
    uint32_t held[3] = {7, 8, 9};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_Bandwidth, held, sizeof held), ZEQ_S_OK);
    EXPECT_EQ(held[0], 0u);
    EXPECT_EQ(held[1], 0u);
    EXPECT_EQ(held[2], 9u);
}

} // namespace
