/*
 * Runs a local camera track through creation, Init, RTP binding, Stop and teardown on top of a
 * faked kodo layer. A test usually arms the hook or the next source-channel answer first, then
 * creates the track, so that the chosen step of Init meets the prepared answer. Outcomes are read
 * from result codes and the track state, from the captured trace lines, and from a call journal or
 * the fake channel's record. The failing paths matter as much as the good ones: after each of them
 * the track must still stop and release its engine objects. Parameterised suites hold the
 * step-by-step failures, while two local fakes replace the engine where a report has to arrive in
 * the middle of Init.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "LocalVideoTrackSupport.h"
#include "SessionTestSupport.h"
#include "VideoExternalTrackSupport.h"
#include "ZeqCameraAssistant.h"
#include "fakes/CameraOwnerFakes.h"
#include "fakes/CameraTrackKodoHook.h"
#include "fakes/FakeRTPChannel.h"
#include "fakes/RecordingSourceChannel.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::CZeqLocalVideoTrack;
using zeqtest::LocalVideoTrackTest;
using zeqtest::ThisLine;

// Index of the first entry of `calls` that starts with `prefix`, or -1.
int IndexOf(const std::vector<std::string>& calls, const std::string& prefix, int from = 0)
{
    // A negative start counts as 0. The match is tied to the start of the entry, so
    // "engine.Release" is found in "engine.Release(0)" but not in "x engine.Release".
    for (size_t i = static_cast<size_t>(std::max(from, 0)); i < calls.size(); ++i)
        if (calls[i].rfind(prefix, 0) == 0)
            return static_cast<int>(i);
    return -1;
}

// Index of the first captured line that is `text`, or -1.
int LineIndex(const corekit::testing::TraceCapture& capture, const std::string& text)
{
    // The lines are fetched once, so that the index refers to one fixed list. The whole text must
    // be equal here, unlike the prefix match of IndexOf.
    const auto lines = capture.Lines();
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].text == text)
            return static_cast<int>(i);
    return -1;
}

using LocalVideoTrack = LocalVideoTrackTest;

// ---- the engine's factory ----

class LocalVideoTrackFactory : public LocalVideoTrackTest {
protected:
    // The base set-up comes first and the engine last. A failed assertion here makes gtest skip
    // the test body but still run TearDown.
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, kCallId, false), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // The engine has to go before the base teardown looks for engine objects that are still
        // alive. The check covers a SetUp that failed before an engine was made.
        if (engine)
            engine->Release();
        LocalVideoTrackTest::TearDown();
    }
    // Holds the one reference from ZeqCreateMediaEngineEx, and stays null until that call
    // succeeds.
    zeq::IZeqMediaEngine* engine = nullptr;
};

TEST_F(LocalVideoTrackFactory, MakesAnInitialisedTrackForTheCaller)
{
    EXPECT_EQ(engine->CreateLocalVideoTrack(nullptr), ZEQ_E_POINTER);
    zeq::IZeqLocalVideoTrack* track = nullptr;
    ASSERT_EQ(engine->CreateLocalVideoTrack(&track), ZEQ_S_OK);
    ASSERT_NE(track, nullptr);
    zeq::ZeqTrackState state{};
    EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    // A live source channel shows that the factory ran Init and did not merely construct the
    // track.
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 1);
    // The trace prints the address of the class object. The interface pointer is cast back first,
    // because with several bases the two addresses can differ.
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Init end [cid=" + std::to_string(kCallId) + "]",
                                     static_cast<CZeqLocalVideoTrack*>(track))));
    // The caller holds the only reference: neither the engine nor Init keeps another one, so a
    // single Release destroys the track.
    EXPECT_EQ(track->Release(), 0u);
}

struct InitFailure {
    std::string name;
    // Runs before the track is created. Rows that fail in the source channel ignore the hook and
    // arm the next channel creation instead.
    std::function<void(zeqtest::CameraTrackKodoHook&)> arrange;
    ZEQRESULT result;
    std::string line; // after "CZeqLocalVideoTrack::Init"
};

// Takes the engine from the factory fixture, so each row fails inside CreateLocalVideoTrack and
// not in a direct Init call.
class LocalVideoTrackInitFailure : public LocalVideoTrackFactory, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(LocalVideoTrackInitFailure, EachStepsLineAndResultAndNothingStays)
{
    const InitFailure& c = GetParam();
    c.arrange(*hook);
    // A marker that is never dereferenced. Starting from null would not show whether the failing
    // call had written null or nothing.
    auto* track = reinterpret_cast<zeq::IZeqLocalVideoTrack*>(0x1);
    EXPECT_EQ(engine->CreateLocalVideoTrack(&track), c.result);
    EXPECT_EQ(track, reinterpret_cast<zeq::IZeqLocalVideoTrack*>(0x1)) << "the out-pointer is left alone";
    const auto lines = capture.Lines();
    EXPECT_TRUE(std::any_of(lines.begin(), lines.end(), [&](const corekit::testing::TraceRecord& l) {
        // Compared only up to "[this=0x", because the address of the failed track is never handed
        // out. The line must also be logged at level 0.
        return l.level == 0 && l.text.rfind("CZeqLocalVideoTrack::Init" + c.line + " [this=0x", 0) == 0;
    })) << c.line;
    // The fixture's teardown checks that no engine object stayed alive.
}

// The sign bit of this value is clear, so code that looked only for negative answers would take it
// for success.
const ZEQRESULT kRefused = static_cast<ZEQRESULT>(0x46004001);
// The trace prints results in decimal, so 0x46004001 is expected as 1174421505.
const std::string kRefusedText = std::to_string(0x46004001);

// The rows follow the order of Init: engine, source channel, video processor. Each step fails once
// by its result code and once by reporting success with a null object, which Init must turn into
// ZEQ_E_POINTER. The engine and processor refusals expect the same text, so there only the
// arranged answer tells which step was hit.
INSTANTIATE_TEST_SUITE_P(
    Steps, LocalVideoTrackInitFailure,
    ::testing::Values(
        InitFailure{"EngineRefused", [](zeqtest::CameraTrackKodoHook& h) { h.engineAnswer = kRefused; }, kRefused,
                    ", kodoApiRet return " + kRefusedText},
        InitFailure{"NoEngine", [](zeqtest::CameraTrackKodoHook& h) { h.engineNull = true; }, ZEQ_E_POINTER,
                    ", Invalid pointer, m_pEngine = NULL"},
        InitFailure{
            "ChannelRefusedWithAChannel",
            [](zeqtest::CameraTrackKodoHook&) { kodo::testing::AnswerNextSourceChannelCreation(kRefused, true); },
            kRefused,
            ", m_pEngine->CreateVideoSourceChannel(m_uLabel, VYR_REALTIME_APP, "
            "zeq::Zeq_SourceType_Meeting_Camera, NULL, &m_pVideoSourceChannel) return " +
                kRefusedText},
        InitFailure{"NoChannel",
                    [](zeqtest::CameraTrackKodoHook&) { kodo::testing::AnswerNextSourceChannelCreation(0, false); },
                    ZEQ_E_POINTER, ", Invalid pointer, m_pVideoSourceChannel = NULL"},
        InitFailure{"ProcessorRefused", [](zeqtest::CameraTrackKodoHook& h) { h.processingAnswer = kRefused; },
                    kRefused, ", kodoApiRet return " + kRefusedText},
        InitFailure{"NoProcessor", [](zeqtest::CameraTrackKodoHook& h) { h.processingNull = true; }, ZEQ_E_POINTER,
                    ", Invalid pointer, m_pVideoProcessor = NULL"}),
    CaseName<InitFailure>);

// ---- Init ----

struct RenderThreadObserver : zeq::IZeqRenderThreadObserver {
    // Needed to make the type concrete. The test below only registers and removes the observer and
    // raises no render error.
    ZEQRESULT OnNotifyGLRenderError(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
};

TEST_F(LocalVideoTrack, InitMakesTheCameraObserverGroupsAndUnInitRemovesThem)
{
    CZeqLocalVideoTrack* track = Make(false);
    RenderThreadObserver observer;
    // Before Init there is no group to take the observer, so adding it must fail rather than be
    // remembered for later.
    EXPECT_NE(track->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    EXPECT_EQ(track->RemoveObserver(&observer), ZEQ_S_OK);
    // Added again and left in place, so that UnInit has to remove a group that still has a member.
    EXPECT_EQ(track->AddObserver(&observer), ZEQ_S_OK);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_NE(track->AddObserver(&observer), ZEQ_S_OK);
}

TEST_F(LocalVideoTrack, InitMakesItsCallsInOrderAndWritesTheLayers)
{
    CZeqLocalVideoTrack* track = Make(false);
    // Started after construction and before Init, so that only the calls made by Init are
    // searched.
    corekit::testing::CallJournal journal;
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    const std::vector<std::string> calls = journal.Calls();
    // Position from which the next step is searched. Other calls may lie between two steps, but a
    // step that comes too early is not found.
    int at = 0;
    for (const char* step :
         {"kodo::KodoVyrCreateEngine", "kodo::IVyrEngine::CreateVideoSourceChannel(0,0,1",
          "kodo::IVyrVideoSourceChannel::SetNotifySink(sink)", "kodo::IVyrVideoSourceChannel::SetCid(42)",
          "kodo::IVyrVideoSourceChannel::SetParams(30,0,0)", "kodo::IVyrVideoSourceChannel::SetParams(15,101,0)",
          "kodo::IVyrVideoSourceChannel::GetConfigParams", "kodo::IVyrVideoSourceChannel::SetConfigParams",
          "kodo::KodoVyrCreateVideoProcessing", "kodo::IVyrVideoProcessing::SetNotifySink"}) {
        const int found = IndexOf(calls, step, at);
        EXPECT_GE(found, at) << step;
        // A step found at index 5 moves the search to 6. After a missing step the position stays
        // where it was, so one missing call does not fail all the later ones.
        at = found < 0 ? at : found + 1;
    }
    EXPECT_EQ(hook->processingKind, 7);
    EXPECT_EQ(hook->processingReserved, nullptr);
    EXPECT_EQ(hook->processingValue, 0u);

    // The layers over what the channel reported, byte for byte: a new
    // channel has four layers, and layer 3 keeps the bit rate it reported.
    std::vector<uint8_t> expected(1872, 0);
    using zeqtest::WriteAt;
    WriteAt<uint32_t>(expected.data(), 40, 0);
    // The layer count, which agrees with the four entries written by the loop below.
    WriteAt<uint64_t>(expected.data(), 48, 4);
    const zeqtest::ExpectedLayer layers[] = {
        {160, 90, 6.0f, 100000}, {320, 180, 12.0f, 200000}, {640, 360, 30.0f, 700000}, {1280, 720, 30.0f, 2500000}};
    for (size_t k = 0; k < 4; ++k) {
        // Entries are 224 bytes apart, starting at 64, so the four begin at 64, 288, 512 and 736.
        // Bytes that are not written here stay zero and are compared too.
        const size_t entry = 64 + 224 * k;
        WriteAt<uint32_t>(expected.data(), entry, 1);
        WriteAt<uint64_t>(expected.data(), entry + 8, layers[k].width);
        WriteAt<uint64_t>(expected.data(), entry + 16, layers[k].height);
        WriteAt<float>(expected.data(), entry + 24, layers[k].frameRate);
        WriteAt<uint64_t>(expected.data(), entry + 72, layers[k].bitrate);
    }
    // Comparing the whole block also catches a write to a field that this test does not list.
    EXPECT_EQ(zeqtest::ConfigBytes(Channel()), expected);
    EXPECT_EQ(Channel().cid, kCallId);
    EXPECT_EQ(Channel().label, 0u);
    EXPECT_EQ(Channel().sourceType, 1);
    EXPECT_TRUE(Channel().hasSink);

    // The default codec.
    zeq::IZeqMediaCodec* codec = nullptr;
    // GetCodec hands out a reference, which the Release below gives back. Without it the codec
    // would outlive the track.
    ASSERT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    ASSERT_NE(codec, nullptr);
    zeq::ZeqCodecType type{};
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(static_cast<int32_t>(type), 101);
    uint32_t payload = 0;
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(payload, 98u);
    codec->Release();

    EXPECT_TRUE(capture.Has(CidLine("CZeqLocalVideoTrack::Init end", track)));
}

TEST_F(LocalVideoTrack, ConstructionLinesRoleLabelAndInterfaces)
{
    CZeqLocalVideoTrack* track = Make(false);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::CZeqLocalVideoTrack begin", track)));
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::CZeqLocalVideoTrack end", track)));
    // The bandwidth fields start at zero, before any report from the source channel has come in.
    EXPECT_EQ(track->ReadSourceBandwidth().dwMaxBw, 0u);

    // Asks the track afresh on each call, since the role has to be the same before Init, after
    // Init and after UnInit.
    const auto role = [&] {
        zeq::ZeqTrackRole r{};
        EXPECT_EQ(track->GetTrackRole(r), ZEQ_S_OK);
        return static_cast<int32_t>(r);
    };
    EXPECT_EQ(role(), 1);
    ASSERT_EQ(track->Init(kCallId), ZEQ_S_OK);
    EXPECT_EQ(role(), 1);
    // Setting the label after Init changes only the track's own value. The source channel was
    // created with label 0 and keeps it, so the two read 9 and 0 from here on.
    EXPECT_EQ(track->SetTrackLabel(9), ZEQ_S_OK);
    uint32_t label = 0;
    EXPECT_EQ(track->GetTrackLabel(label), ZEQ_S_OK);
    EXPECT_EQ(label, 9u);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 1) << "the channel is not made again";
    EXPECT_EQ(Channel().label, 0u);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Uninitialized);
    EXPECT_EQ(role(), 1);

    // Pairs an interface id with the exact base-class address that QueryInterface must return for
    // it.
    struct Row {
        const _tagUUID* iid;
        void* part;
    };
    // Each part is cast to its interface before it becomes a void pointer. Without the cast the
    // address of the class object would be compared, which need not be that of the base. The event
    // notifier id shares the address of the local video track interface.
    const Row rows[] = {{&zeq::IID_IZeqLocalVideoTrack, static_cast<zeq::IZeqLocalVideoTrack*>(track)},
                        {&zeq::IID_IZeqMediaEventNotifier, static_cast<zeq::IZeqLocalVideoTrack*>(track)},
                        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(track)}};
    for (const Row& row : rows) {
        // A null out-pointer gives ZEQ_E_INVALIDARG for these ids but ZEQ_E_POINTER for
        // IZeqUnknown further down, so the two checks cannot be merged.
        EXPECT_EQ(track->QueryInterface(*row.iid, nullptr), ZEQ_E_INVALIDARG);
        void* out = nullptr;
        ASSERT_EQ(track->QueryInterface(*row.iid, &out), ZEQ_S_OK);
        EXPECT_EQ(out, row.part);
        // The successful query added one reference. After this Release only the one from Make is
        // left, hence 1.
        EXPECT_EQ(track->Release(), 1u);
    }
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    void* out = nullptr;
    ASSERT_EQ(track->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    EXPECT_NE(out, nullptr);
    EXPECT_EQ(track->Release(), 1u);
    // Starts from a non-null marker, so the null seen below must have been written by the refused
    // query.
    out = reinterpret_cast<void*>(0x1);
    EXPECT_EQ(track->QueryInterface(zeq::IID_IZeqMediaSession, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
}

TEST_F(LocalVideoTrack, UnbuiltOperationsSayNotImplemented)
{
    CZeqLocalVideoTrack* track = Make();
    EXPECT_EQ(track->StartCaptureEngine(), ZEQ_E_NOTIMPL);
    EXPECT_EQ(track->OnStarted(nullptr, 0, 0), ZEQ_S_OK) << "a start result with nobody to tell";
    track->OnTimer(nullptr); // not the start-camera timer: ignored
    // None of the calls above may move the track out of Stopped.
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
}

TEST_F(LocalVideoTrack, SourceBitrateReportIsKeptAndLogged)
{
    CZeqLocalVideoTrack* track = Make();
    // The first argument is wider than the 32-bit field it ends up in. Of 0x100000064 only the low
    // half 0x64 is kept, which is the 100 read back and logged.
    EXPECT_EQ(track->OnNotifySourceBitrateInfo(0x100000064ul, 5000, 6000), 0);
    const auto bw = track->ReadSourceBandwidth();
    EXPECT_EQ(bw.dwMinBw, 100u);
    EXPECT_EQ(bw.dwMaxBw, 5000u);
    EXPECT_EQ(bw.dwMaxSubscribeBw, 6000u);
    EXPECT_TRUE(capture.Has(ThisLine(
        "CZeqLocalVideoTrack::OnNotifySourceBitrateInfo, dwMinBw=100,dwMaxBw=5000,dwMaxSubscribeBw6000", track)));
}

// A source channel that reports its encoded layers to its sink as soon as
// it is given its source configuration, while Init is still going on.
class ReportingSourceChannel : public zeqtest::RecordingSourceChannel {
public:
    int32_t SetNotifySink(kodo::IVyrVideoSourceChannelNotifySink* s) override
    {
        // Kept here because SetConfigParams needs it for its report. This relies on Init setting
        // the sink before it writes the configuration.
        sink = s;
        return RecordingSourceChannel::SetNotifySink(s);
    }
    int32_t SetConfigParams(kodo::st_VyrSourceConfigParams* params) override
    {
        // The base class handles the call first, so the configuration has already been taken when
        // the report goes out.
        const int32_t result = RecordingSourceChannel::SetConfigParams(params);
        // Only the upper of the two layers gets a size and a rate. Layer 0 stays zero, so the
        // values read back later can come only from index 1.
        kodo::VyrEncodedParameter encoded{};
        encoded.iLayerCount = 2;
        encoded.uWidth[1] = 640;
        encoded.uHeight[1] = 360;
        encoded.fFrameRate[1] = 15.0f;
        // Calls back into the track while its Init is still on the stack. The report is a local
        // variable passed by address, so the sink has to copy what it needs before it returns.
        if (sink)
            (void)sink->OnSourceParameterChanged(
                0, kodo::VYR_SOURCE_CHANNEL_ENCODED_PARAMETER, reinterpret_cast<unsigned long>(&encoded));
        return result;
    }
    // Not owned. It is null until the track registers itself, which the test also uses as proof
    // that Init reached this channel.
    kodo::IVyrVideoSourceChannelNotifySink* sink = nullptr;
};

// A video engine whose only source channel is `channel`.
class OneChannelEngine : public kodo::IVyrEngine {
public:
    // The channel is borrowed and has to outlive this engine.
    explicit OneChannelEngine(kodo::IVyrVideoSourceChannel* channel) : m_channel(channel) {}
    uint32_t AddRef() override { return ++m_refs; }
    uint32_t Release() override
    {
        // The new count is read once, together with the decrement. After the delete no member may
        // be touched, so the return value comes from the local copy.
        const uint32_t left = --m_refs;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    // The engine owns its channels, as the stand-in's does.
    int32_t CreateVideoSourceChannel(uint32_t, int32_t, int32_t, void*, kodo::IVyrVideoSourceChannel** channel) override
    {
        *channel = m_channel;
        // Every call hands out the same channel, whatever label or source type is asked for.
        return 0;
    }
    // Reports success without destroying anything, because the channel belongs to the test and
    // lives on its stack.
    int32_t DeleteVideoSourceChannel(int32_t) override { return 0; }
    int32_t InitZeqConfig(uint32_t, int32_t, int32_t) override { return 0; }
    int32_t CreateVideoListenChannel(uint32_t, int32_t, int32_t, int32_t, int32_t, kodo::IVyrVideoSampleAllocator*,
                                     kodo::IVyrVideoListenChannel**) override
    {
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeleteVideoListenChannel(int32_t) override { return kodo::VYR_E_NOTIMPL; }

private:
    // Private, so an engine can only be made with new and ended through Release.
    ~OneChannelEngine() = default;
    kodo::IVyrVideoSourceChannel* m_channel;
    // Starts at 1 for the caller that receives the engine from the hook.
    std::atomic<uint32_t> m_refs{1};
};

class OneChannelHook : public zeqtest::CameraTrackKodoHook {
public:
    explicit OneChannelHook(kodo::IVyrVideoSourceChannel* channel) : m_channel(channel) {}
    // Replaces the base answer completely, so an engine refusal set on the base hook has no effect
    // here. The caller owns the new engine's first reference.
    int32_t KodoVyrCreateEngine(kodo::IVyrEngine** engine) override
    {
        *engine = new OneChannelEngine(m_channel);
        return 0;
    }

private:
    kodo::IVyrVideoSourceChannel* m_channel;
};

TEST_F(LocalVideoTrack, AnEncodedLayersReportDuringInitIsNotOverwrittenByTheDefault)
{
    ReportingSourceChannel channel;
    // Has to be installed before Make, because Init asks the hook for its engine.
    zeq::setKodoHook(new OneChannelHook(&channel));
    CZeqLocalVideoTrack* track = Make();
    ASSERT_NE(channel.sink, nullptr);
    zeq::_tagVideoEncodeConfiguration read{};
    ASSERT_EQ(track->GetOption(zeq::ZeqTrackOption_VideoEncodeConfiguraion, &read, sizeof read), ZEQ_S_OK);
    // These are the values of the report, sent before Init had finished. A default written by a
    // later step of Init would replace 640x360 at 15 frames with other values.
    EXPECT_EQ(read.iMaxWidth, 640u);
    EXPECT_EQ(read.iMaxHeight, 360u);
    EXPECT_EQ(read.iMaxSpacialLayer, 2u);
    EXPECT_EQ(read.iMaxFrameRate, 15.0f);
    // Dropped by hand, since the channel on the stack ends with this function and the track must
    // not still point to it.
    Drop(track);
}

// ---- RTP binding ----

struct BindCase {
    std::string name;
    bool init;
    bool nullChannel;
    // When it is not 0, the same code is also the expected result of SetRTPChannel.
    int32_t refusal; // the source channel's answer, 0 for none
    ZEQRESULT result;
    std::string line; // after "CZeqLocalVideoTrack::SetRTPChannel"; empty for none
};

class LocalVideoTrackBinding : public LocalVideoTrackTest, public ::testing::WithParamInterface<BindCase> {};

TEST_P(LocalVideoTrackBinding, TheLayerAlwaysHoldsTheChannel)
{
    const BindCase& c = GetParam();
    // The track is not dropped in this test and so outlives this object. The last statement
    // unbinds it for that reason.
    zeqtest::FakeRTPChannel rtp;
    CZeqLocalVideoTrack* track = Make(c.init);
    // Armed after Make, so that the prepared refusal meets the call under test and not one made by
    // Init.
    if (c.refusal)
        kodo::testing::AnswerNextSourceEvent(kodo::testing::SourceEvent::SetRTPChannel, c.refusal);
    velo::IRTPChannel* given = c.nullChannel ? nullptr : &rtp;
    EXPECT_EQ(track->SetRTPChannel(given), c.result);
    // Read back even after a failure: the track keeps the given channel although SetRTPChannel
    // reported an error.
    velo::IRTPChannel* held = nullptr;
    EXPECT_EQ(track->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, given); // handed out without a reference
    if (c.init) {
        // After a refusal the two sides differ, the track holding the channel while the source
        // channel still has none.
        EXPECT_EQ(Channel().rtpChannel, c.refusal ? nullptr : given);
    }
    if (!c.line.empty()) {
        EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::SetRTPChannel" + c.line, track))) << c.line;
    }
    (void)track->SetRTPChannel(nullptr);
}

// The third row never runs Init and so has no source channel to pass the RTP channel to. It gets
// ZEQ_E_POINTER, yet the track must hold the channel all the same.
INSTANTIATE_TEST_SUITE_P(
    Rows, LocalVideoTrackBinding,
    ::testing::Values(BindCase{"Bound", true, false, 0, ZEQ_S_OK, ""}, BindCase{"Unbound", true, true, 0, ZEQ_S_OK, ""},
                      BindCase{"WithoutSourceChannel", false, false, 0, ZEQ_E_POINTER,
                               ", Invalid pointer, m_pVideoSourceChannel = NULL"},
                      BindCase{"RefusedByTheSourceChannel", true, false, 0x46004001, static_cast<ZEQRESULT>(0x46004001),
                               ", m_pVideoSourceChannel->SetRTPChannel(pRTPChannel) return " + kRefusedText}),
    CaseName<BindCase>);

class LocalVideoTrackSession : public zeqtest::RecordingSessionTest {
protected:
    void SetUp() override
    {
        RecordingSessionTest::SetUp();
        Make();
        client.channel = &channel;
    }
    // A member rather than a local, so that it is still there during TearDown, which gtest runs
    // before it destroys the fixture.
    zeqtest::FakeRTPChannel channel;
};

TEST_F(LocalVideoTrackSession, AddedTrackHasTheSessionsChannelInItsSourceChannel)
{
    auto* track = new CZeqLocalVideoTrack();
    // A track made with new has no reference yet. The test takes the first one, which the Release
    // below returns.
    track->AddRef();
    ASSERT_EQ(track->Init(7), ZEQ_S_OK);
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    const auto channels = kodo::testing::SourceChannels();
    ASSERT_EQ(channels.size(), 1u);
    // The test never calls SetRTPChannel itself, so the binding must come from AddTrack.
    EXPECT_EQ(channels[0].rtpChannel, static_cast<velo::IRTPChannel*>(&channel));
    (void)session->RemoveTrack(track);
    // Zero shows that the session has given up its own reference on RemoveTrack.
    EXPECT_EQ(track->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
}

// ---- Stop ----

TEST_F(LocalVideoTrack, StopOfATrackThatNeverStarted)
{
    CZeqLocalVideoTrack* track = Make();
    // Stopping a stopped track succeeds and leaves a trace line, without changing the state.
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Stop, already stopped", track)));
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
}

TEST_F(LocalVideoTrack, StopAfterAFailedInitRunsTheWholeStopAndDetachesTheCamera)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    ASSERT_NE(camera, nullptr);
    CZeqLocalVideoTrack* track = Make(false);
    // Makes Init fail at its last creation step, when the source channel already exists. The track
    // ends in Error and not in Stopped, so Stop cannot return early.
    hook->processingAnswer = kRefused;
    ASSERT_EQ(track->Init(kCallId), kRefused);
    ASSERT_EQ(State(track), zeq::ZeqTrackState_Error);
    // Attached by hand, because no capture was started. The track's sink interface is what
    // identifies the instance.
    ASSERT_NE(zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
                  static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera),
              nullptr);
    // The journal and the cleared capture start here, so what is found below comes from Stop
    // alone.
    corekit::testing::CallJournal journal;
    capture.Clear();
    EXPECT_EQ(track->Stop(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Stopped);
    EXPECT_EQ(InstanceOf(track), nullptr);
    EXPECT_GE(IndexOf(journal.Calls(), "kodo::IVyrVideoSourceChannel::StopSend"), 0);
    // The numbers in the text are the states checked around the call: 5 is logged for Error before
    // it, 2 for Stopped after it.
    const int begin = LineIndex(capture, ThisLine("CZeqLocalVideoTrack::Stop begin, m_eState=5", track));
    const int released = LineIndex(capture, ThisLine("CZeqLocalVideoTrack::Stop, release m_pVideoCapEngine", track));
    const int end = LineIndex(capture, ThisLine("CZeqLocalVideoTrack::Stop end, m_eState=2", track));
    EXPECT_GE(begin, 0);
    EXPECT_GT(released, begin);
    EXPECT_GT(end, released);
    camera->Release();
}

TEST_F(LocalVideoTrack, StopWithoutChannelOrCameraEndsInError)
{
    CZeqLocalVideoTrack* bare = Make(false);
    // UnInit also succeeds on a track that was never initialised. Stop then does not answer that
    // it is already stopped, but goes on to look for its source channel.
    ASSERT_EQ(bare->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(bare->Stop(), ZEQ_E_POINTER);
    EXPECT_EQ(State(bare), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(
        capture.Has(ThisLine("CZeqLocalVideoTrack::Stop, Invalid pointer, m_pVideoSourceChannel = NULL", bare)));

    CZeqLocalVideoTrack* failed = Make(false);
    // This failure comes after the source channel was made, so Stop passes its first check and
    // fails at the next one, since no camera is attached.
    hook->processingNull = true;
    ASSERT_EQ(failed->Init(kCallId), ZEQ_E_POINTER);
    EXPECT_EQ(failed->Stop(), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(ThisLine("CZeqLocalVideoTrack::Stop, Invalid pointer, pCaptureSource = NULL", failed)));
}

// ---- teardown ----

TEST_F(LocalVideoTrack, ReleaseTearsDownInOrderWithTheCallIdLines)
{
    // Makes the engine's Release show up in the journal. Set before Make, because Init creates the
    // engine.
    hook->journalEngine = true;
    CZeqLocalVideoTrack* track = Make();
    corekit::testing::CallJournal journal;
    capture.Clear();
    // Destroys the track. From here on the pointer serves only to build the expected trace text.
    Drop(track);
    const std::vector<std::string> calls = journal.Calls();
    const int deleted = IndexOf(calls, "kodo::IVyrEngine::DeleteVideoSourceChannel");
    const int released = IndexOf(calls, "engine.Release");
    EXPECT_GE(deleted, 0);
    // The channel is deleted through the engine, so the engine must not be released before that.
    EXPECT_GT(released, deleted);
    std::vector<int> order;
    for (const std::string& line : {CidLine("CZeqLocalVideoTrack::~CZeqLocalVideoTrack begin", track),
                                    ThisLine("CZeqLocalVideoTrack::Uninit begin", track),
                                    ThisLine("CZeqLocalVideoTrack::Uninit, release m_pEngine", track),
                                    ThisLine("CZeqLocalVideoTrack::Uninit end", track),
                                    CidLine("CZeqLocalVideoTrack::~CZeqLocalVideoTrack end", track)})
        order.push_back(LineIndex(capture, line));
    // Each index must exist and be larger than the one before it, which proves the order even if
    // other lines are written in between.
    for (size_t i = 0; i < order.size(); ++i) {
        EXPECT_GE(order[i], 0) << i;
        if (i > 0) {
            EXPECT_GT(order[i], order[i - 1]) << i;
        }
    }
    // A track that was never started is no misuse to release.
    EXPECT_FALSE(capture.Has(ThisLine("CZeqLocalVideoTrack::Stop, already stopped", track)));
    // The fixture's teardown checks that the engine objects are gone.
}

TEST_F(LocalVideoTrack, UnInitTwiceReleasesNothingTwice)
{
    hook->journalEngine = true;
    CZeqLocalVideoTrack* track = Make();
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    // A marker again: after UnInit, GetCodec succeeds and has to overwrite it with null.
    zeq::IZeqMediaCodec* codec = reinterpret_cast<zeq::IZeqMediaCodec*>(0x1);
    EXPECT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    EXPECT_EQ(codec, nullptr);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    // Both records start between the two UnInit calls, so that the regular clean-up of the first
    // is not counted.
    corekit::testing::CallJournal journal;
    capture.Clear();
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Uninitialized);
    // Failures of Init are logged at level 0, so smaller numbers are the graver ones here.
    for (const auto& line : capture.Lines())
        EXPECT_GT(line.level, 1u) << "a second UnInit is no misuse: " << line.text;
    const std::vector<std::string> calls = journal.Calls();
    // Here -1 is the wanted answer: the second call must not reach the engine at all.
    EXPECT_EQ(IndexOf(calls, "kodo::IVyrEngine::DeleteVideoSourceChannel"), -1);
    EXPECT_EQ(IndexOf(calls, "engine.Release"), -1);
}

TEST_F(LocalVideoTrack, UnInitDetachesTheCaptureInstanceOfTheTrack)
{
    zeq::IZeqMediaDevice* camera = zeqtest::CameraDevice(0);
    ASSERT_NE(camera, nullptr);
    CZeqLocalVideoTrack* track = Make();
    // The track was never started, so the instance exists only through this call. UnInit has to
    // remove it, or the assistant would keep an instance for a track that is going away.
    ASSERT_NE(zeq::CZeqCameraAssistant::Instance()->AttachCaptureInstance(
                  static_cast<kodo::IVyrVideoCapEngineSink*>(track), camera),
              nullptr);
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(InstanceOf(track), nullptr);
    camera->Release();
}

TEST_F(LocalVideoTrack, AnEngineExceptionIsLoggedAndTheTeardownCompletes)
{
    // The exception arises while the destructor runs. Destructors are noexcept by default, so if
    // it escaped, the process would end in std::terminate.
    hook->throwOnDelete = true;
    CZeqLocalVideoTrack* track = Make();
    Drop(track);
    EXPECT_TRUE(capture.Has(CidLine("Exception caught in ~CZeqLocalVideoTrack", track)));
    // The closing line shows that the destructor went on after the catch instead of leaving early.
    EXPECT_TRUE(capture.Has(CidLine("CZeqLocalVideoTrack::~CZeqLocalVideoTrack end", track)));
    // The fixture's teardown checks that the engine objects are gone.
}

} // namespace
