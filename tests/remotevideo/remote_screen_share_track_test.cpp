// The remote screen-share track: made by the engine with its call id, an
// H.264 codec description and two listen-channel parameters, "[ScreenShare]"
// lines, text recognition of a frame the application sends, and the one
// listen-channel error its observers hear.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "Eventually.h"
#include "RemoteVideoTrackSupport.h"
#include "TraceLines.h"
#include "ZeqKodoHook.h"
#include "ZeqRemoteScreenShareTrack.h"
#include "fakes/RecordingRemoteVideoObserver.h"
#include "kodo/IVyrVideoListenChannel.h"
#include "kodo/VyrResult.h"
#include "zeq/IZeqOcrOutputTrackObserver.h"
#include "zeq/ZeqOcrRequest.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// The one code the error test expects observers to hear. The same test sends the next value up,
// 0x46024124, to show that a neighbouring code is dropped.
constexpr ZEQRESULT kShareError = static_cast<ZEQRESULT>(0x46024123);
// Start of the trace lines the OCR event writes. OcrCase::line and the single tests append only
// what follows it.
const std::string kOcr = "CZeqRemoteScreenShareTrack::SendEvent(ZEQTrackEvent_OCR)";

// A journal several observers write into from the engine's thread.
struct OcrJournal {
    // Held for each access to entries, because the test thread reads while observers may still be
    // appending.
    std::mutex mutex;
    std::vector<std::string> entries;
};

// Keeps the OCR results it is told, in a journal shared with others.
class RecordingOcrObserver : public zeq::IZeqOcrOutputTrackObserver {
public:
    RecordingOcrObserver(std::string name, OcrJournal& journal) : m_name(std::move(name)), m_journal(journal) {}
    // Writes one entry such as "first:9,2,0,<address>". The lines pointer is only printed, never
    // followed, so a test may pass the address of any object. The failure result is deliberate:
    // the table test still expects the second observer's entry, so one observer's failure must not
    // end the round.
    ZEQRESULT OnOcrOutput(uint32_t id, int32_t count, int32_t status, zeq::_tagOcrLine* lines) override
    {
        std::lock_guard<std::mutex> lock(m_journal.mutex);
        m_journal.entries.push_back(m_name + ":" + std::to_string(id) + "," + std::to_string(count) + "," +
                                    std::to_string(status) + "," + Hex(lines));
        return ZEQ_E_FAIL;
    }
    // Returns a copy made under the lock, so the caller can compare it while the engine goes on
    // writing. The journal is shared: asking the first observer also yields the second one's
    // entries.
    std::vector<std::string> Journal()
    {
        std::lock_guard<std::mutex> lock(m_journal.mutex);
        return m_journal.entries;
    }

private:
    std::string m_name;
    OcrJournal& m_journal;
};

// The engine (with the library initialised, so the process has its sample
// allocator) and a video session; remote screen-share tracks come from the
// engine's factory.
class RemoteScreenShareTest : public ProcessDefaultsTest {
protected:
    // The order matters: the library comes up before the engine, and the engine makes both the
    // session and the track. The sample count is taken last, so that samples alive by then are not
    // mistaken for ones a test leaked.
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 101, false), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_S_OK);
        zeq::ZeqCodecPayloadTypeMap map{zeq::ZeqCodecType_Video1, 97, 90000};
        ASSERT_EQ(session->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        ASSERT_EQ(engine->CreateRemoteScreenShareTrack(&track), ZEQ_S_OK);
        ASSERT_NE(track, nullptr);
        // The same object as track, seen as its concrete class for the sink calls and for the
        // address in trace lines. It holds no reference of its own and must not be released
        // separately.
        share = dynamic_cast<zeq::CZeqRemoteScreenShareTrack*>(track);
        ASSERT_NE(share, nullptr);
        samplesAtStart = kodo::testing::LiveSamples();
    }
    void TearDown() override
    {
        // A failed ASSERT in SetUp leaves the later pointers null, hence the check. The engine
        // goes last, after the session and track it made, and the library is shut down only once
        // all three references are given back.
        for (zeq::IZeqUnknown* object : std::vector<zeq::IZeqUnknown*>{session, track, engine})
            if (object)
                object->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    // Lets a test call the track's notifications directly, in the place of a listen channel.
    kodo::IVyrVideoListenChannelNotifySink* Sink() { return share; }
    // Matches the whole line, not a part of it: the text, this track's address and the trace level
    // must all agree. A line from another track or at another level does not count.
    bool HasLine(unsigned long level, const std::string& text) const
    {
        const std::string line = ThisLine(text, share);
        for (const auto& l : capture.Lines())
            if (l.text == line && l.level == level)
                return true;
        return false;
    }

    // A member, so it is already capturing when SetUp runs; tests can therefore examine the lines
    // written while the track was being created.
    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engine = nullptr;
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqRemoteVideoTrack* track = nullptr;
    zeq::CZeqRemoteScreenShareTrack* share = nullptr;
    int samplesAtStart = 0;
};

TEST_F(RemoteScreenShareTest, InitInstallsTheShareCodecAndChannelParameters)
{
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    zeq::ZeqCodecType type{};
    ASSERT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int32_t>(type), 100);
    uint32_t payloadType = 0;
    ASSERT_EQ(codec->GetPayloadType(payloadType), ZEQ_S_OK);
    EXPECT_EQ(payloadType, 96u);
    // GetCodec handed out a reference, which is given back here.
    codec->Release();

    const auto channels = kodo::testing::ListenChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].codec, 1) << "made with the base codec";
    EXPECT_EQ(channels[0].threadMode, 1);
    // The keys are the raw parameter numbers; 0x10006 is 65542, the number that appears in the
    // second refusal warning of the next test.
    for (int32_t param : {14, 0x10006}) {
        ASSERT_EQ(channels[0].params.count(param), 1u) << param;
        EXPECT_EQ(channels[0].params.at(param).value, 1u);
    }
    // A null out pointer is answered with an error instead of being written through.
    EXPECT_EQ(engine->CreateRemoteScreenShareTrack(nullptr), ZEQ_E_POINTER);
}

// The two parameters the share track sets ask for what the engine does for
// every stream (no damaged picture shown, a key frame asked for every loss):
// taken with no warning. Asked the other way, they are refused with a
// warning and the value stays.
TEST_F(RemoteScreenShareTest, TheShareParametersAreWhatTheEngineDoesAndTheOtherValueIsRefused)
{
    // Looks at what was traced since the fixture was built, creation of the track included. It has
    // to run before the loop below, which clears the capture.
    for (const auto& line : capture.Lines())
        EXPECT_EQ(line.text.find("unsupported"), std::string::npos) << line.text;
    const auto channels = kodo::testing::ListenChannels();
    ASSERT_EQ(channels.size(), 1u);
    // The channel is recorded as a const void pointer. The cast back is valid only while the
    // recorded pointer was stored from this very interface type; a pointer to another base of the
    // object would be misread.
    auto* channel = static_cast<kodo::IVyrVideoListenChannel*>(const_cast<void*>(channels[0].channel));
    struct Case {
        int32_t param;
        const char* warning;
    };
    const Case cases[] = {
        {kodo::VYR_LISTEN_FREEZE_UNTIL_REPAIRED,
         "CListenChannel::SetParams(14), unsupported showing damaged pictures: a picture waits for its references"},
        {kodo::VYR_LISTEN_KEY_FRAME_ON_LOSS,
         "CListenChannel::SetParams(65542), unsupported a loss that asks for no key frame: every loss asks for one"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.param);
        // Emptied for each case, so a warning found afterwards was caused by this case's call.
        capture.Clear();
        uint64_t off = 0;
        EXPECT_EQ(channel->SetParams(c.param, off, nullptr, 0), kodo::VYR_E_NOTIMPL);
        EXPECT_TRUE(capture.Has(c.warning));
        // Fetched again because channels is a copy taken before the call and could not show a
        // change.
        EXPECT_EQ(kodo::testing::ListenChannels()[0].params.at(c.param).value, 1u) << "the value stays";
        uint64_t on = 1;
        EXPECT_EQ(channel->SetParams(c.param, on, nullptr, 0), kodo::VYR_OK);
    }
}

TEST_F(RemoteScreenShareTest, MilestonesAndNotificationsAreTaggedScreenShare)
{
    // The argument 5 must come back as dwSrcID = 5 in the line.
    EXPECT_EQ(Sink()->OnRenderIndication(5), 0);
    EXPECT_TRUE(HasLine(2, "CZeqRemoteVideoTrack::OnRenderIndication, begin, dwSrcID = 5,[CheckPoint][ScreenShare]"));
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    EXPECT_TRUE(HasLine(2, "[CheckPoint][ScreenShare]CZeqRemoteVideoTrack::Start end, m_eState = 3"));
    // The milestones above are written under the CZeqRemoteVideoTrack name, so code shared with
    // plain video tracks must use this track's own tag. Filtering on the address leaves out lines
    // of other objects, which may carry [Video].
    for (const auto& line : capture.Lines())
        if (line.text.find(Hex(share)) != std::string::npos) {
            EXPECT_EQ(line.text.find("[Video]"), std::string::npos) << line.text;
        }
}

TEST_F(RemoteScreenShareTest, AShareStreamIsDecodedAndRendered)
{
    RecordingVideoRenderer pictures(0);
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    ASSERT_EQ(track->AddExternalRenderer(&pictures, &format), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    kodo::testing::TestStreamOptions options;
    options.frames = 6;
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    for (const auto& packet : stream.packets) {
        std::vector<uint8_t> bytes = packet.rtp;
        ASSERT_EQ(session->ReceiveRTPPacket(track, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
    }
    // The count below is only meaningful once the channels have finished with the packets: six
    // frames sent must give six pictures.
    kodo::testing::WaitForListenChannels();
    EXPECT_EQ(pictures.Pictures().size(), 6u);
    // The renderer is a local while the track lives until TearDown, so it must be detached before
    // the scope ends.
    EXPECT_EQ(track->RemoveExternalRenderer(&pictures), ZEQ_S_OK);
}

TEST_F(RemoteScreenShareTest, OptionsAndEventElevenAsOnARemoteVideoTrack)
{
    uint8_t off = 0;
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &off, 1), ZEQ_S_OK);
    // Starts at 7, a value never set, so that reading 0 proves GetOption wrote it.
    uint8_t read = 7;
    EXPECT_EQ(track->GetOption(zeq::ZeqTrackOption_EnableDecoderMosaic, &read, 1), ZEQ_S_OK);
    EXPECT_EQ(read, 0);
    uint32_t wrong = 1;
    // The option takes exactly one byte. The trace names the size that was expected, 1, not the 4
    // that was passed.
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_EnableSuperres1pt5, &wrong, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, "CZeqRemoteVideoTrack::SetOption(ZeqTrackOption_ZeqTrackOption_EnableSuperres1pt5), "
                           "Invalid argument, uSize = 1"));
    EXPECT_EQ(track->SetOption(static_cast<zeq::ZeqTrackOption>(9999), &wrong, 4), ZEQ_E_INVALIDARG);
    uint32_t four = 0;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &four, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, "CZeqRemoteVideoTrack::SendEvent(bEnable), Invalid argument, uSize = 1"));
    // One zero byte switches listening off. The four-byte form above is refused although its value
    // is zero too, so the size alone decides.
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_ListenChannelEnable, &off, 1), ZEQ_S_OK);
    EXPECT_FALSE(kodo::testing::ListenChannels().front().listenEnabled);
}

// ---- text recognition ----

struct OcrCase {
    std::string name;
    // The size told to SendEvent, which may differ from the record's real size.
    uint32_t size;
    bool nullRecord;
    // Edits the valid request before it is copied into the block; null leaves it as it is.
    std::function<void(zeq::_tagOcrRequest&)> change;
    // Prepares one recognition answer before the event is sent, and makes the test wait for the
    // observers.
    bool arm;
    ZEQRESULT result;
    // Empty means no line is checked.
    std::string line; // behind the event's prefix, level 0 unless the request succeeds
    // Whether the channel sees the request at all. This is separate from the result: without a
    // prepared answer the request arrives and is still refused.
    bool reachesChannel;
};

class RemoteScreenShareOcr : public RemoteScreenShareTest, public ::testing::WithParamInterface<OcrCase> {};

TEST_P(RemoteScreenShareOcr, Table)
{
    const OcrCase& c = GetParam();
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    format.iWidth = 64;
    format.iHeight = 32;
    // 64 * 32 * 3 / 2 = 3072 bytes, exactly one picture of this size; the row
    // LengthBeyondTheSample claims 3073.
    std::vector<uint8_t> pixels(64 * 32 * 3 / 2, 0x40);
    // Larger than the 48-byte record, so the row that claims 49 bytes still points at memory the
    // test owns. A request grown beyond 64 bytes would overrun the copy below.
    std::vector<uint8_t> block(64, 0);
    zeq::_tagOcrRequest request{};
    request.uTimestamp = 1234;
    request.eFormatType = zeq::ZeqMediaFormatVideoRaw;
    request.pFormat = &format;
    request.pData = pixels.data();
    request.uLength = static_cast<uint32_t>(pixels.size());
    request.region[0] = 1;
    request.region[1] = 2;
    request.region[2] = 3;
    request.region[3] = 4;
    if (c.change)
        c.change(request);
    std::memcpy(block.data(), &request, sizeof request);
    OcrJournal journal;
    RecordingOcrObserver first("first", journal);
    RecordingOcrObserver second("second", journal);
    // The order of adding is the order expected in the journal.
    ASSERT_EQ(track->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&second), ZEQ_S_OK);
    // Only its address is used, as a recognisable value that must reach both observers unchanged.
    int lines = 0;
    if (c.arm)
        kodo::testing::AnswerNextOcrRequest(9, 2, 0, &lines);

    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_OCR, c.nullRecord ? nullptr : block.data(), c.size), c.result);
    if (!c.line.empty()) {
        EXPECT_TRUE(HasLine(0, kOcr + c.line)) << c.line;
    }
    const auto requests = kodo::testing::OcrRequests();
    EXPECT_EQ(requests.size(), c.reachesChannel ? 1u : 0u);
    if (c.reachesChannel && !requests.empty()) {
        EXPECT_EQ(requests[0].dataLength, request.uLength);
        EXPECT_EQ(requests[0].flags, 0);
    }
    if (c.arm) {
        const std::string lineHex = Hex(&lines);
        // The answer may arrive after SendEvent has returned, so the test waits for both entries
        // before comparing text and order.
        EXPECT_TRUE(Eventually([&] { return first.Journal().size() == 2; }));
        EXPECT_EQ(first.Journal(), (std::vector<std::string>{"first:9,2,0," + lineHex, "second:9,2,0," + lineHex}));
    }
    // Checked for each row, so a refused request must give its sample back just as an accepted one
    // does.
    EXPECT_EQ(kodo::testing::LiveSamples(), samplesAtStart) << "the sample goes back";
    EXPECT_EQ(track->RemoveObserver(&first), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveObserver(&second), ZEQ_S_OK);
}

// Sizes 47 and 49 enclose the one accepted size, 48. Rows that fail on a field or on the length
// never reach the channel; the last two do, and differ only in whether an answer was prepared. The
// null-field rows carry no text because the line contains an address known only at run time, which
// the next test checks.
INSTANTIATE_TEST_SUITE_P(
    Requests, RemoteScreenShareOcr,
    ::testing::Values(
        OcrCase{"Size47", 47, false, nullptr, false, ZEQ_E_INVALIDARG, ", Invalid argument, uSize = 48", false},
        OcrCase{"Size49", 49, false, nullptr, false, ZEQ_E_INVALIDARG, ", Invalid argument, uSize = 48", false},
        OcrCase{"NullRecord", 48, true, nullptr, false, ZEQ_E_INVALIDARG, ", Invalid argument, pValue = NULL", false},
        OcrCase{"NullFormat", 48, false, [](zeq::_tagOcrRequest& r) { r.pFormat = nullptr; }, false, ZEQ_E_INVALIDARG,
                "", false},
        OcrCase{"NullData", 48, false, [](zeq::_tagOcrRequest& r) { r.pData = nullptr; }, false, ZEQ_E_INVALIDARG, "",
                false},
        OcrCase{"LengthBeyondTheSample", 48, false, [](zeq::_tagOcrRequest& r) { r.uLength = 64 * 32 * 3 / 2 + 1; },
                false, ZEQ_E_INVALIDARG, "", false},
        OcrCase{"NoTextRecognition", 48, false, nullptr, false, kodo::VYR_E_NOTIMPL, "", true},
        OcrCase{"Recognised", 48, false, nullptr, true, ZEQ_S_OK, "", true}),
    CaseName<OcrCase>);

TEST_F(RemoteScreenShareTest, OcrLinesWithoutTheNullFields)
{
    zeq::_tagOcrRequest request{};
    zeq::_tagVideoRawFormat format{};
    request.pFormat = &format;
    // One null field is enough for refusal, yet the line prints both, the null one as 0x0.
    request.pData = nullptr;
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_OCR, &request, sizeof request), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(HasLine(0, kOcr + ", Invalid argument, pFormat = " + Hex(&format) + ", pData = 0x0"));
}

TEST_F(RemoteScreenShareTest, OcrWithoutListenChannelAfterItsLine)
{
    // Takes the listen channel away while the track object stays alive, so the event can still be
    // sent and TearDown still releases it.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    zeq::_tagVideoRawFormat format{};
    uint8_t pixel = 0;
    // The values differ so that each can be recognised in the line: timestamp 7, length 1, region
    // 5 6 7 8. A single pixel will do, since the call ends at the missing channel.
    zeq::_tagOcrRequest request{7, zeq::ZeqMediaFormatVideoRaw, &format, &pixel, 1, {5, 6, 7, 8}};
    EXPECT_EQ(track->SendEvent(zeq::ZeqTrackEvent_OCR, &request, sizeof request), ZEQ_E_POINTER);
    EXPECT_TRUE(HasLine(2, kOcr + ", Received a frame for ocr. timestamp=7,ZeqMediaFormatType=3,uLength=1, region = "
                                  "5 6 7 8"));
    EXPECT_TRUE(HasLine(0, kOcr + ", Invalid pointer, m_pVideoListenChannel = NULL"));
}

TEST_F(RemoteScreenShareTest, ListenChannelErrorReachesObserversOnlyForItsCode)
{
    // The label is what observers receive as the first argument, ahead of the code and the 7
    // passed through. The expected call reads OnVideoListenChannelError(12,1174552867,7), with the
    // code in decimal.
    ASSERT_EQ(track->SetTrackLabel(12), ZEQ_S_OK);
    RecordingRemoteVideoObserver first;
    RecordingRemoteVideoObserver second;
    ASSERT_EQ(track->AddObserver(&first), ZEQ_S_OK);
    ASSERT_EQ(track->AddObserver(&second), ZEQ_S_OK);
    EXPECT_EQ(Sink()->OnVideoListenChannelError(static_cast<uint32_t>(kShareError), 7), 0);
    const std::string call =
        "OnVideoListenChannelError(12," + std::to_string(static_cast<uint32_t>(kShareError)) + ",7)";
    EXPECT_EQ(first.Calls(), std::vector<std::string>{call});
    EXPECT_EQ(second.Calls(), std::vector<std::string>{call});
    // The sink still answers 0 for a code it does not pass on, so its result does not tell whether
    // observers were called.
    EXPECT_EQ(Sink()->OnVideoListenChannelError(0x46024124, 7), 0);
    EXPECT_EQ(first.Calls().size(), 1u) << "another code reaches nobody";
    EXPECT_EQ(track->RemoveObserver(&first), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveObserver(&second), ZEQ_S_OK);

    // With the observers gone and the capture emptied, an OCR result must be accepted without a
    // single trace line.
    capture.Clear();
    EXPECT_EQ(Sink()->OnOcrOutput(1, 2, 3, nullptr), 0) << "no OCR observers";
    EXPECT_EQ(capture.Lines().size(), 0u);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // After UnInit the two notifications part: the error is answered with a failure, the OCR
    // result still with 0.
    EXPECT_EQ(Sink()->OnVideoListenChannelError(static_cast<uint32_t>(kShareError), 7), ZEQ_E_FAIL);
    EXPECT_EQ(Sink()->OnOcrOutput(1, 2, 3, nullptr), 0);
}

// Without the library initialised there is no sample allocator.
class RemoteScreenShareWithoutLibrary : public ProcessDefaultsTest {};

TEST_F(RemoteScreenShareWithoutLibrary, OcrHasNoSample)
{
    corekit::set_external_trace_mask(4);
    // No ZeqInit and no engine in this test, so the hook is put in place by hand before the
    // track's Init.
    zeq::setKodoHook(new zeq::CZeqKodoHook());
    corekit::testing::TraceCapture capture;
    auto* share = new zeq::CZeqRemoteScreenShareTrack();
    // Takes the only reference, which the Release at the end must bring back to zero.
    share->AddRef();
    ASSERT_EQ(share->Init(5), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqRemoteScreenShareTrack::Init end,[ScreenShare] [cid=5]", share)));
    zeq::_tagVideoRawFormat format{};
    format.eRawType = 1;
    format.iWidth = 16;
    format.iHeight = 16;
    // Exactly 384 bytes for a 16 by 16 picture, so the request itself is valid and the failure
    // comes from the missing sample.
    uint8_t pixels[16 * 16 * 3 / 2] = {};
    zeq::_tagOcrRequest request{1, zeq::ZeqMediaFormatVideoRaw, &format, pixels, sizeof pixels, {0, 0, 16, 16}};
    EXPECT_EQ(share->SendEvent(zeq::ZeqTrackEvent_OCR, &request, sizeof request), ZEQ_E_FAIL);
    EXPECT_TRUE(capture.Has(ThisLine(kOcr + ", Get video sample fail", share)));
    EXPECT_TRUE(kodo::testing::OcrRequests().empty());
    capture.Clear();
    // The last reference: the destructor runs inside this call and writes its line. Afterwards
    // share serves only as the address to look for and must not be followed.
    EXPECT_EQ(share->Release(), 0u);
    EXPECT_TRUE(capture.Has(
        ThisLine("CZeqRemoteScreenShareTrack::~CZeqRemoteScreenShareTrack end,[ScreenShare] [cid=5]", share)));
    // The channel must have gone with the track, though UnInit was never called by the test.
    EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
}

} // namespace
} // namespace zeqtest
