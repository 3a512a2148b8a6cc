#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "CaseTable.h"
#include "StandInSessions.h"
#include "VideoExternalTrackSupport.h"
#include "ZeqVideoCodec.h"
#include "corekit/config_data.h"
#include "fakes/FakeRTPChannel.h"
#include "kodo/IVyrVideoProvider.h"
#include "zeq/ZeqVideoStatistics.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/IZeqMediaEngine.h"

namespace {

using zeq::CZeqLocalVideoExternalTrack;
using zeqtest::ConfigBytes;
using zeqtest::ConfigWith;
using zeqtest::ExpectedLayer;
using zeqtest::VideoExternalTrackTest;

const std::vector<ExpectedLayer> kInitLayers = {
    {160, 90, 6.0f, 64000}, {320, 180, 12.0f, 330000}, {640, 360, 30.0f, 600000}, {1280, 720, 30.0f, 1440000}};

using LocalVideoExternalTrack = VideoExternalTrackTest;

// ---- life cycle ----

enum class Before { Constructed, Initialised, Live, InitFailed, Uninitialised };
enum class Op { Init, Start, Stop, UnInit };

struct LifeCase {
    std::string name;
    Before before;
    Op op;
    ZEQRESULT result;
    zeq::ZeqTrackState after;
    std::string line; // without the object suffix; "+cid" adds the call-id mark
    bool cid;
    bool sending; // the channel sends afterwards (when there is one)
};

class ExternalTrackLifeCycle : public VideoExternalTrackTest, public ::testing::WithParamInterface<LifeCase> {};

TEST_P(ExternalTrackLifeCycle, MovesAsTheTableSays)
{
    const LifeCase& c = GetParam();
    CZeqLocalVideoExternalTrack* track = Make(1, false);
    EXPECT_EQ(static_cast<int32_t>(State(track)), 0) << "construction";
    switch (c.before) {
    case Before::Constructed:
        break;
    case Before::Initialised:
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
        break;
    case Before::Live:
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        break;
    case Before::InitFailed:
        hook->engineAnswer = -7;
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), -7);
        break;
    case Before::Uninitialised:
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
        ASSERT_EQ(track->Start(false), ZEQ_S_OK);
        ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
        break;
    }
    capture.Clear();
    ZEQRESULT result = 0;
    switch (c.op) {
    case Op::Init:
        result = track->Init(zeq::Zeq_SourceType_Meeting_Camera);
        break;
    case Op::Start:
        result = track->Start(false);
        break;
    case Op::Stop:
        result = track->Stop();
        break;
    case Op::UnInit:
        result = track->UnInit();
        break;
    }
    EXPECT_EQ(result, c.result);
    EXPECT_EQ(State(track), c.after);
    EXPECT_TRUE(capture.Has(c.cid ? CidLine(c.line, track) : zeqtest::ThisLine(c.line, track))) << c.line;
    if (kodo::testing::LiveSourceChannels() > 0) {
        EXPECT_EQ(Channel().sending, c.sending);
    }
}

const char* const kNotReady = "CZeqLocalVideoExternalTrack::Start, not ready";
const char* const kStartEnd = "CZeqLocalVideoExternalTrack::Start end";
const char* const kStopEnd = "CZeqLocalVideoExternalTrack::Stop end";
const char* const kUninitEnd = "CZeqLocalVideoExternalTrack::Uninit, end";

INSTANTIATE_TEST_SUITE_P(
    Rows, ExternalTrackLifeCycle,
    ::testing::Values(
        LifeCase{"InitFromConstructed", Before::Constructed, Op::Init, ZEQ_S_OK, zeq::ZeqTrackState_Stopped,
                 "CZeqLocalVideoExternalTrack::Init, end", true, false},
        LifeCase{"StartConstructed", Before::Constructed, Op::Start, ZEQ_E_FAIL, static_cast<zeq::ZeqTrackState>(0),
                 kNotReady, false, false},
        LifeCase{"StopConstructedKeepsItsState", Before::Constructed, Op::Stop, ZEQ_S_OK,
                 static_cast<zeq::ZeqTrackState>(0), kStopEnd, true, false},
        LifeCase{"StartInitialised", Before::Initialised, Op::Start, ZEQ_S_OK, zeq::ZeqTrackState_Live, kStartEnd, true,
                 true},
        LifeCase{"StopInitialised", Before::Initialised, Op::Stop, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, kStopEnd, true,
                 false},
        LifeCase{"StartLiveAgain", Before::Live, Op::Start, ZEQ_S_OK, zeq::ZeqTrackState_Live,
                 "CZeqLocalVideoExternalTrack::Start, already live", true, true},
        LifeCase{"StopLive", Before::Live, Op::Stop, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, kStopEnd, true, false},
        LifeCase{"UnInitLive", Before::Live, Op::UnInit, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, kUninitEnd, true, false},
        LifeCase{"StartAfterFailedInit", Before::InitFailed, Op::Start, ZEQ_E_FAIL, zeq::ZeqTrackState_Error, kNotReady,
                 false, false},
        LifeCase{"StopAfterFailedInitKeepsTheFailure", Before::InitFailed, Op::Stop, ZEQ_S_OK, zeq::ZeqTrackState_Error,
                 kStopEnd, true, false},
        LifeCase{"UnInitAfterFailedInit", Before::InitFailed, Op::UnInit, ZEQ_S_OK, zeq::ZeqTrackState_Error,
                 kUninitEnd, true, false},
        LifeCase{"StartWithoutChannelAfterUnInit", Before::Uninitialised, Op::Start, ZEQ_E_POINTER,
                 zeq::ZeqTrackState_Stopped,
                 "CZeqLocalVideoExternalTrack::Start, Invalid pointer, m_pVideoSourceChannel = NULL", false, false},
        LifeCase{"StopAfterUnInit", Before::Uninitialised, Op::Stop, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, kStopEnd,
                 true, false},
        LifeCase{"UnInitTwice", Before::Uninitialised, Op::UnInit, ZEQ_S_OK, zeq::ZeqTrackState_Stopped, kUninitEnd,
                 true, false}),
    CaseName<LifeCase>);

TEST_F(LocalVideoExternalTrack, UnInitLetsEveryEngineObjectGoAndTheInputterWithThem)
{
    CZeqLocalVideoExternalTrack* track = Make(5);
    zeq::IZeqExternalInputter* inputter = nullptr;
    ASSERT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    EXPECT_EQ(inputter, static_cast<zeq::IZeqExternalInputter*>(track));
    EXPECT_EQ(track->GetRefCount(), 2u);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::GetExternalInputter, pInputter = " + zeqtest::Hex(inputter), track)));
    EXPECT_EQ(inputter->Release(), 1u);
    ASSERT_EQ(kodo::testing::LiveEngines(), 1);
    ASSERT_EQ(kodo::testing::LiveSourceChannels(), 1);

    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    // The processing object stays with the track until it goes.
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 1);
    EXPECT_TRUE(Processing().deliverers.empty());
    EXPECT_FALSE(Processing().hasSink);
    inputter = reinterpret_cast<zeq::IZeqExternalInputter*>(track);
    EXPECT_EQ(track->GetExternalInputter(&inputter), ZEQ_S_OK);
    EXPECT_EQ(inputter, nullptr);
    EXPECT_EQ(track->GetExternalInputter(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::GetExternalInputter, Invalid arguments, ppInputter = 0x0", track)));
}

TEST_F(LocalVideoExternalTrack, ReleaseLeavesNothingOfTheStandInsAlive)
{
    CZeqLocalVideoExternalTrack* track = Make(5);
    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    ASSERT_NE(codec, nullptr);
    ASSERT_EQ(track->Start(false), ZEQ_S_OK);
    Drop(track);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    EXPECT_EQ(codec->Release(), 0u) << "the track held the default codec once";
}

TEST_F(LocalVideoExternalTrack, FramesBeforeStartAreRefused)
{
    CZeqLocalVideoExternalTrack* track = Make();
    zeq::IZeqExternalInputter* inputter = track;
    uint8_t data[4] = {};
    EXPECT_EQ(inputter->InputMediaData(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(inputter->InputMediaData(0, zeq::ZeqMediaFormatVideoRaw, nullptr, data, sizeof data), ZEQ_E_FAIL);
    EXPECT_EQ(inputter->InputMediaDataEx(0, zeq::ZeqMediaFormatVideoRaw, nullptr, data, sizeof data, nullptr),
              static_cast<ZEQRESULT>(0x46004004));
    EXPECT_TRUE(capture.Has(
        zeqtest::ThisLine("CZeqLocalVideoExternalTrack::InputMediaData, Track is not live, eState = 2", track)));
}

// ---- Init ----

struct InitFailure {
    std::string name;
    int32_t type;
    std::function<void(zeqtest::ExternalTrackKodoHook&)> arrange;
    ZEQRESULT result;
    std::string line;
};

class ExternalTrackInitFailure : public VideoExternalTrackTest, public ::testing::WithParamInterface<InitFailure> {};

TEST_P(ExternalTrackInitFailure, FailsWithItsLineAndLeavesNothingAlive)
{
    const InitFailure& c = GetParam();
    c.arrange(*hook);
    CZeqLocalVideoExternalTrack* track = Make(c.type, false);
    EXPECT_EQ(track->Init(static_cast<zeq::ZeqSourceType>(c.type)), c.result);
    EXPECT_EQ(State(track), zeq::ZeqTrackState_Error);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(c.line, track))) << c.line;
    Drop(track);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);

    // Through the engine's factory the same failure is 0x46004001 and no
    // track.
    c.arrange(*hook);
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngine(&engine), ZEQ_S_OK);
    zeq::IZeqLocalVideoExternalTrack* made = reinterpret_cast<zeq::IZeqLocalVideoExternalTrack*>(engine);
    EXPECT_EQ(engine->CreateLocalVideoExternalTrack(&made, static_cast<zeq::ZeqSourceType>(c.type)),
              static_cast<ZEQRESULT>(0x46004001));
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
    engine->Release();
}

const std::string kInit = "CZeqLocalVideoExternalTrack::Init";

INSTANTIATE_TEST_SUITE_P(
    Steps, ExternalTrackInitFailure,
    ::testing::Values(
        InitFailure{"EngineResult", 1, [](zeqtest::ExternalTrackKodoHook& h) { h.engineAnswer = -7; }, -7,
                    kInit + ", kodoApiRet return -7"},
        InitFailure{"NullEngine", 1, [](zeqtest::ExternalTrackKodoHook& h) { h.engineNull = true; }, ZEQ_E_POINTER,
                    kInit + ", Invalid pointer, m_pEngine = NULL"},
        InitFailure{"ChannelResult", 1,
                    [](zeqtest::ExternalTrackKodoHook&) { kodo::testing::AnswerNextSourceChannelCreation(-3, false); },
                    -3,
                    kInit + ", m_pEngine->CreateVideoSourceChannel(m_uLabel, VYR_REALTIME_APP, m_eSourceType, NULL, "
                            "&m_pVideoSourceChannel) return -3"},
        InitFailure{"ChannelResultWithAChannel", 1,
                    [](zeqtest::ExternalTrackKodoHook&) { kodo::testing::AnswerNextSourceChannelCreation(-3, true); },
                    -3,
                    kInit + ", m_pEngine->CreateVideoSourceChannel(m_uLabel, VYR_REALTIME_APP, m_eSourceType, NULL, "
                            "&m_pVideoSourceChannel) return -3"},
        InitFailure{"NullChannel", 1,
                    [](zeqtest::ExternalTrackKodoHook&) { kodo::testing::AnswerNextSourceChannelCreation(0, false); },
                    ZEQ_E_POINTER, kInit + ", Invalid pointer, m_pVideoSourceChannel = NULL"},
        InitFailure{"ProcessingResult", 5, [](zeqtest::ExternalTrackKodoHook& h) { h.processingAnswer = -9; }, -9,
                    kInit + ", kodoApiRet return -9"},
        InitFailure{"NullProcessing", 5, [](zeqtest::ExternalTrackKodoHook& h) { h.processingNull = true; },
                    ZEQ_E_POINTER, kInit + ", Invalid pointer, m_pVideoProcessor = NULL"}),
    CaseName<InitFailure>);

TEST_F(LocalVideoExternalTrack, InitConfiguresTheChannelInOrder)
{
    corekit::testing::CallJournal journal;
    CZeqLocalVideoExternalTrack* track = Make(1);
    const std::vector<std::string> expected = {
        "kodo::KodoVyrCreateEngine",
        "kodo::IVyrEngine::CreateVideoSourceChannel(0,0,1)",
        "kodo::IVyrVideoSourceChannel::SetNotifySink(sink)",
        "kodo::IVyrVideoSourceChannel::SetCid(0)",
        "kodo::IVyrVideoSourceChannel::SetParams(30,0,0)",
        "kodo::IVyrVideoSourceChannel::SetParams(15,101,0)",
        "kodo::IVyrVideoSourceChannel::GetConfigParams",
        "kodo::IVyrVideoSourceChannel::SetConfigParams",
    };
    EXPECT_EQ(journal.Calls(), expected);
    const kodo::testing::SourceChannelReport channel = Channel();
    EXPECT_TRUE(channel.hasSink);
    EXPECT_EQ(channel.appType, 0);
    EXPECT_EQ(channel.sourceType, 1);
    EXPECT_EQ(ConfigBytes(channel), ConfigWith(kInitLayers, 1));
    EXPECT_TRUE(capture.Has(CidLine("CZeqLocalVideoExternalTrack::Init, begin with eType = 1", track)));
    EXPECT_TRUE(capture.Has(CidLine("CZeqLocalVideoExternalTrack::Init, CreateVideoSourceChannel, "
                                    "m_pVideoSourceChannel=" +
                                        zeqtest::Hex(channel.channel) + ", eType = 1",
                                    track)));
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(track->GetCodec(&codec), ZEQ_S_OK);
    zeq::ZeqCodecType type{};
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqCodecType_Video1);
    unsigned int payload = 0;
    EXPECT_EQ(codec->GetPayloadType(payload), ZEQ_S_OK);
    EXPECT_EQ(payload, 97u);
    codec->Release();
}

TEST_F(LocalVideoExternalTrack, SourceTypeFivePutsAProcessingObjectBeforeTheChannel)
{
    corekit::testing::CallJournal journal;
    CZeqLocalVideoExternalTrack* track = Make(5);
    (void)track;
    const kodo::testing::SourceChannelReport channel = Channel();
    const std::vector<std::string> expected = {
        "kodo::KodoVyrCreateEngine",
        "kodo::IVyrEngine::CreateVideoSourceChannel(0,0,5)",
        "kodo::IVyrVideoSourceChannel::SetNotifySink(sink)",
        "kodo::KodoVyrCreateVideoProcessing(7,0)",
        "kodo::IVyrVideoProcessing::SetNotifySink(sink)",
        "kodo::IVyrVideoProcessing::SetProcessingConfig",
        "kodo::IVyrVideoProcessing::SetOption(1,1)",
        "kodo::IVyrVideoProcessing::QueryInterface(IVyrVideoProvider)",
        "kodo::IVyrVideoProvider::AppendDeliverer(" + kodo::testing::PointerText(channel.channel) + ")",
        "kodo::IVyrVideoSourceChannel::SetCid(0)",
        "kodo::IVyrVideoSourceChannel::SetParams(30,0,0)",
        "kodo::IVyrVideoSourceChannel::SetParams(15,101,0)",
        "kodo::IVyrVideoSourceChannel::GetConfigParams",
        "kodo::IVyrVideoSourceChannel::SetConfigParams",
    };
    EXPECT_EQ(journal.Calls(), expected);
    EXPECT_EQ(hook->processingKind, 7);
    EXPECT_EQ(hook->processingReserved, nullptr);
    EXPECT_EQ(hook->processingValue, 0u);
    const kodo::testing::VideoProcessingReport processing = Processing();
    EXPECT_TRUE(processing.hasSink);
    ASSERT_EQ(processing.deliverers.size(), 1u);
    // The channel is appended through its deliverer face.
    EXPECT_EQ(processing.deliverers[0], static_cast<const void*>(static_cast<const kodo::IVyrVideoDeliverer*>(
                                            static_cast<const kodo::IVyrVideoSourceChannel*>(channel.channel))));
    kodo::VyrVideoProcessingConfig expectedConfig;
    std::memset(&expectedConfig, 0, sizeof expectedConfig);
    expectedConfig.stOutput.eRawType = 1;
    expectedConfig.stOutput.iWidth = 16;
    expectedConfig.stOutput.iHeight = 9;
    expectedConfig.iResizeMethod = 1;
    EXPECT_EQ(std::memcmp(&processing.config, &expectedConfig, sizeof expectedConfig), 0);
    ASSERT_EQ(processing.options.count(1), 1u);
    EXPECT_EQ(processing.options.at(1), std::vector<uint8_t>{0});
}

TEST_F(LocalVideoExternalTrack, FactoryHandsOutAnInitialisedTrack)
{
    zeq::IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngine(&engine), ZEQ_S_OK);
    EXPECT_EQ(engine->CreateLocalVideoExternalTrack(nullptr, zeq::Zeq_SourceType_Meeting_Camera), ZEQ_E_POINTER);
    zeq::IZeqLocalVideoExternalTrack* track = nullptr;
    ASSERT_EQ(engine->CreateLocalVideoExternalTrack(&track, zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
    ASSERT_NE(track, nullptr);
    zeq::ZeqTrackState state{};
    EXPECT_EQ(track->GetTrackState(state), ZEQ_S_OK);
    EXPECT_EQ(state, zeq::ZeqTrackState_Stopped);
    zeq::ZeqTrackRole role{};
    EXPECT_EQ(track->GetTrackRole(role), ZEQ_S_OK);
    EXPECT_EQ(role, zeq::ZeqTrackRole_Local);
    EXPECT_EQ(kodo::testing::LiveSourceChannels(), 1);
    EXPECT_EQ(track->Release(), 0u);
    engine->Release();
}

// ---- codec and configuration ----

struct CodecCase {
    std::string name;
    zeq::ZeqCodecType type;
    uint32_t engineCodec;
    std::vector<ExpectedLayer> layers;
    // What SetCodec answers: the stand-in has no AV1 encoder.
    int32_t answer = ZEQ_S_OK;
};

class ExternalTrackCodec : public VideoExternalTrackTest, public ::testing::WithParamInterface<CodecCase> {};

TEST_P(ExternalTrackCodec, ConfiguresTheChannelForTheCodec)
{
    const CodecCase& c = GetParam();
    CZeqLocalVideoExternalTrack* track = Make();
    auto* codec = new zeq::CZeqVideoCodec({c.type, "X", 1, 98, 90000});
    codec->AddRef();
    capture.Clear();
    ASSERT_EQ(track->SetCodec(codec), c.answer);
    const kodo::testing::SourceChannelReport channel = Channel();
    // Layers beyond the new count keep what Init wrote.
    EXPECT_EQ(ConfigBytes(channel), ConfigWith(c.layers, c.engineCodec, ConfigWith(kInitLayers, 1)));
    EXPECT_EQ(channel.params.at(15).value, static_cast<int64_t>(c.type));
    zeq::IZeqMediaCodec* held = nullptr;
    ASSERT_EQ(track->GetCodec(&held), ZEQ_S_OK);
    if (c.answer == ZEQ_S_OK) {
        EXPECT_EQ(channel.params.at(27).value, static_cast<int64_t>(c.engineCodec));
        EXPECT_TRUE(channel.params.at(27).data.empty());
        EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
            "CZeqLocalVideoExternalTrack::SetCodec end, wCodecType=" + std::to_string(c.engineCodec), track)));
        EXPECT_EQ(held, codec);
    } else {
        EXPECT_EQ(channel.params.count(27), 0u) << "the refused codec is not kept";
        EXPECT_TRUE(capture.Has(
            zeqtest::ThisLine("CZeqLocalVideoExternalTrack::SetCodec, SetParams(VYR_ENGINE_CODEC_TYPE) return " +
                                  std::to_string(c.answer),
                              track)));
        EXPECT_NE(held, codec) << "the codec the track sends with stays";
    }
    if (held)
        held->Release();
    // The track holds the codec it took; a refused one is the caller's alone.
    EXPECT_EQ(codec->Release(), c.answer == ZEQ_S_OK ? 1u : 0u);
}

INSTANTIATE_TEST_SUITE_P(Types, ExternalTrackCodec,
                         ::testing::Values(CodecCase{"H264", zeq::ZeqCodecType_H264, 0, {{1280, 720, 30.0f, 1440000}}},
                                           CodecCase{"Video1",
                                                     zeq::ZeqCodecType_Video1,
                                                     1,
                                                     {{160, 90, 6.0f, 96000},
                                                      {320, 180, 12.0f, 330000},
                                                      {640, 360, 30.0f, 600000},
                                                      {1280, 720, 30.0f, 1440000}}},
                                           CodecCase{"AV1",
                                                     zeq::ZeqCodecType_AV1,
                                                     3,
                                                     {{160, 90, 6.0f, 96000},
                                                      {320, 180, 12.0f, 330000},
                                                      {640, 360, 30.0f, 600000},
                                                      {1280, 720, 30.0f, 1440000}},
                                                     kodo::VYR_E_NOTIMPL}),
                         CaseName<CodecCase>);

TEST_F(LocalVideoExternalTrack, SetCodecWithoutACodecOrAChannel)
{
    CZeqLocalVideoExternalTrack* bare = Make(1, false);
    auto* codec = new zeq::CZeqVideoCodec({zeq::ZeqCodecType_H264, "H264", 4, 97, 90000});
    codec->AddRef();
    EXPECT_EQ(bare->SetCodec(codec), ZEQ_E_POINTER);
    EXPECT_TRUE(
        capture.Has(zeqtest::ThisLine("CZeqLocalVideoExternalTrack::SetCodec error, source channel is NULL", bare)));
    zeq::IZeqMediaCodec* held = nullptr;
    ASSERT_EQ(bare->GetCodec(&held), ZEQ_S_OK);
    EXPECT_EQ(held, codec) << "the codec is kept all the same";
    held->Release();

    CZeqLocalVideoExternalTrack* track = Make();
    const std::vector<uint8_t> before = ConfigBytes(Channel());
    EXPECT_EQ(track->SetCodec(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(ConfigBytes(Channel()), before);
    EXPECT_EQ(Channel().params.count(27), 0u);
    ASSERT_EQ(track->GetCodec(&held), ZEQ_S_OK);
    EXPECT_NE(held, codec);
    held->Release();
    EXPECT_EQ(track->SwitchCodec(codec), ZEQ_S_OK);
    codec->Release();
}

TEST_F(LocalVideoExternalTrack, DefaultSVSConfigHandsOverTheSourceAndThreeLayers)
{
    CZeqLocalVideoExternalTrack* track = Make();
    ASSERT_EQ(track->SetDefaultSVSConfig(), ZEQ_S_OK);
    const kodo::testing::SourceChannelReport channel = Channel();
    const kodo::VyrSourceResolution expected{2, 640, 480, 24.0f};
    ASSERT_EQ(channel.params.at(7).data.size(), sizeof expected);
    EXPECT_EQ(std::memcmp(channel.params.at(7).data.data(), &expected, sizeof expected), 0);
    EXPECT_EQ(channel.params.at(7).value, 0);
    EXPECT_EQ(ConfigBytes(channel),
              ConfigWith({{160, 120, 24.0f, 64000}, {320, 240, 24.0f, 330000}, {640, 480, 24.0f, 600000}}, 1,
                         ConfigWith(kInitLayers, 1)));

    CZeqLocalVideoExternalTrack* bare = Make(1, false);
    EXPECT_EQ(bare->SetDefaultSVSConfig(), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::SetDefaultSVSConfig, Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
}

TEST_F(LocalVideoExternalTrack, ResolutionInfoOfSourceKindsTwoAndFourOnly)
{
    CZeqLocalVideoExternalTrack* track = Make();
    for (uint32_t type : {2u, 4u}) {
        zeq::_tagVideoSourceInfo info{1920 + type, 1080, 15.0f, type};
        ASSERT_EQ(track->SetResolutionInfo(&info), ZEQ_S_OK);
        const kodo::VyrSourceResolution expected{type, 1920 + type, 1080, 15.0f};
        const kodo::testing::SourceParam param = Channel().params.at(7);
        ASSERT_EQ(param.data.size(), sizeof expected);
        EXPECT_EQ(std::memcmp(param.data.data(), &expected, sizeof expected), 0) << type;
    }
    const int sets = Channel().params.at(7).sets;
    for (uint32_t type : {1u, 3u, 5u}) {
        zeq::_tagVideoSourceInfo info{640, 480, 30.0f, type};
        EXPECT_EQ(track->SetResolutionInfo(&info), ZEQ_S_FALSE);
        EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
            "CZeqLocalVideoExternalTrack::SetResolutionInfo, invalid source type, pInfo->nType=" + std::to_string(type),
            track)));
    }
    EXPECT_EQ(track->SetResolutionInfo(nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(Channel().params.at(7).sets, sets);

    CZeqLocalVideoExternalTrack* bare = Make(1, false);
    zeq::_tagVideoSourceInfo info{640, 480, 30.0f, 2};
    EXPECT_EQ(bare->SetResolutionInfo(&info), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::SetResolutionInfo, Invalid pointer, m_pVideoSourceChannel = NULL", bare)));
}

// ---- call configuration ----

TEST_F(LocalVideoExternalTrack, InitZeqConfigBindsTheEngineSideAndSubscribesForVideoOnly)
{
    CZeqLocalVideoExternalTrack* audio = Make();
    const int before = zeqStore::testing::SubscriptionCount();
    ASSERT_EQ(audio->InitZeqConfig(31, zeq::ZeqSessionType_Audio, 1), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before);
    EXPECT_EQ(Channel().configCallId, 31u);
    EXPECT_EQ(Channel().configSessionType, 0);
    EXPECT_EQ(Channel().configDirection, 1);
    ASSERT_EQ(kodo::testing::VideoEngines().size(), 1u);
    EXPECT_EQ(kodo::testing::VideoEngines()[0].configCallId, 31u);
    EXPECT_EQ(kodo::testing::VideoEngines()[0].configCalls, 1);

    CZeqLocalVideoExternalTrack* video = Make();
    ASSERT_EQ(video->InitZeqConfig(32, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before + 1);
    EXPECT_TRUE(
        capture.Has(CidLine("CZeqLocalVideoExternalTrack::InitZeqConfig, callId=32, sessionType=1, dir=0", video)));
    ASSERT_EQ(video->UnInit(), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::SubscriptionCount(), before) << "UnInit ends the subscription";

    // Without the engine side only the layer is bound.
    CZeqLocalVideoExternalTrack* bare = Make(1, false);
    EXPECT_EQ(bare->InitZeqConfig(0xFFFFFFFFu, zeq::ZeqSessionType_Video, 0), ZEQ_E_FAIL);
}

TEST_F(LocalVideoExternalTrack, ThreeDCaptureModeReconfiguresTheProcessingObject)
{
    CZeqLocalVideoExternalTrack* track = Make(5);
    ASSERT_EQ(track->InitZeqConfig(40, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
    const int writes = Processing().configWrites;
    const std::string changed =
        "CZeqLocalVideoExternalTrack::VIDEO_CONFIG_Enable3DCaptureMode m_bEnable3DCapture =1, Zeq3DCaptureMethod = 2";
    zeqStore::testing::SetConfigValue(40, 1, "Enable3DCaptureMode", corekit::ConfigData(2));
    EXPECT_TRUE(capture.Has(CidLine(changed, track)));
    kodo::testing::VideoProcessingReport processing = Processing();
    EXPECT_EQ(processing.configWrites, writes + 1);
    EXPECT_EQ(processing.config.stOutput.iWidth, 32);
    EXPECT_EQ(processing.config.stOutput.iHeight, 9);
    EXPECT_EQ(processing.config.stOutput.eRawType, 1u);

    // The same flag again only traces.
    zeqStore::testing::SetConfigValue(40, 1, "Enable3DCaptureMode", corekit::ConfigData(5));
    EXPECT_EQ(Processing().configWrites, writes + 1);
    zeqStore::testing::SetConfigValue(40, 1, "Enable3DCaptureMode", corekit::ConfigData(0));
    EXPECT_EQ(Processing().configWrites, writes + 2);
    EXPECT_EQ(Processing().config.stOutput.iWidth, 16);

    // A track without a processing object only traces.
    CZeqLocalVideoExternalTrack* plain = Make(1);
    ASSERT_EQ(plain->InitZeqConfig(41, zeq::ZeqSessionType_Video, 0), ZEQ_S_OK);
    capture.Clear();
    zeqStore::testing::SetConfigValue(41, 1, "Enable3DCaptureMode", corekit::ConfigData(1));
    EXPECT_TRUE(capture.Has(CidLine(
        "CZeqLocalVideoExternalTrack::VIDEO_CONFIG_Enable3DCaptureMode m_bEnable3DCapture =1, Zeq3DCaptureMethod = 1",
        plain)));

    // After UnInit the store no longer reaches the track.
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    capture.Clear();
    zeqStore::testing::SetConfigValue(40, 1, "Enable3DCaptureMode", corekit::ConfigData(1));
    EXPECT_FALSE(capture.Contains("VIDEO_CONFIG_Enable3DCaptureMode"));
}

// ---- statistics entity and identity ----

TEST_F(LocalVideoExternalTrack, TrackvaultEntityIsMadeOncePerCallId)
{
    CZeqLocalVideoExternalTrack* track = Make();
    zeq::_tagVideoStatistics statistics{};
    EXPECT_EQ(track->GetStatistics(statistics, false), ZEQ_E_FAIL);
    EXPECT_EQ(track->GetStatisticsOthers(statistics), ZEQ_S_FALSE);

    ASSERT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_OK);
    ASSERT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    zeqStore::ITrackvaultEntity* first = zeqStore::testing::LiveEntities()[0];
    zeqStore::testing::EntityRecord record;
    ASSERT_TRUE(zeqStore::testing::ReadEntity(first, record));
    EXPECT_EQ(record.kind, 1);
    EXPECT_EQ(record.callId, 0u);
    EXPECT_EQ(track->CreateTrackvaultEntity(), ZEQ_S_FALSE);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::createTrackvaultEntity, same CallId to create. Do nothing", track)));
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u);

    // The entity answers the statistics: zeros from the stand-in, and
    // whatever answer a test sets.
    statistics.uRendererStatistic = 9;
    EXPECT_EQ(track->GetStatistics(statistics, false), ZEQ_S_OK);
    EXPECT_EQ(statistics.uRendererStatistic, 0u);
    zeqStore::testing::SetStatisticsAnswer(-1);
    EXPECT_EQ(track->GetStatistics(statistics, true), static_cast<ZEQRESULT>(-1));
    ASSERT_TRUE(zeqStore::testing::ReadEntity(first, record));
    EXPECT_EQ(record.statisticsResets, (std::vector<bool>{false, true}));

    // A new identity: a new entity for the new call, and the channel hears
    // the 36 bits.
    const size_t releases = zeqStore::testing::EntityReleases().size();
    uint64_t identity = (uint64_t{3} << 32) | 42u;
    ASSERT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity), ZEQ_S_OK);
    ASSERT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    ASSERT_TRUE(zeqStore::testing::ReadEntity(zeqStore::testing::LiveEntities()[0], record));
    EXPECT_EQ(record.callId, 42u);
    ASSERT_EQ(zeqStore::testing::EntityReleases().size(), releases + 1);
    EXPECT_EQ(zeqStore::testing::EntityReleases().back().kind, 1);
    EXPECT_EQ(zeqStore::testing::EntityReleases().back().entity, first);
    const kodo::testing::SourceParam param = Channel().params.at(54);
    EXPECT_EQ(param.value, 0);
    ASSERT_EQ(param.data.size(), 8u);
    EXPECT_EQ(zeqtest::ReadAt<uint64_t>(param.data.data(), 0), identity);
}

TEST_F(LocalVideoExternalTrack, IdentityWithoutAChannelIsAFailure)
{
    CZeqLocalVideoExternalTrack* track = Make(1, false);
    EXPECT_EQ(track->UpdateIdentityToInstances(), ZEQ_E_FAIL);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u) << "the entity is made all the same";
    ASSERT_EQ(track->UnInit(), ZEQ_S_OK);
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
}

// ---- channel binding and interfaces ----

TEST_F(LocalVideoExternalTrack, ChannelWithoutASourceChannelStaysInTheLayer)
{
    CZeqLocalVideoExternalTrack* track = Make(1, false);
    zeqtest::FakeRTPChannel channel;
    EXPECT_EQ(track->SetRTPChannel(&channel), ZEQ_E_POINTER);
    EXPECT_TRUE(capture.Has(zeqtest::ThisLine(
        "CZeqLocalVideoExternalTrack::SetRTPChannel, Invalid pointer, m_pVideoSourceChannel = NULL", track)));
    velo::IRTPChannel* held = nullptr;
    ASSERT_EQ(track->GetRTPChannel(&held), ZEQ_S_OK);
    EXPECT_EQ(held, &channel);
    EXPECT_EQ(track->SetRTPChannel(nullptr), ZEQ_E_POINTER);
}

class LocalVideoExternalTrackSession : public zeqtest::StandInFixture {
protected:
    void SetUp() override
    {
        zeqtest::StandInFixture::SetUp();
        track = new CZeqLocalVideoExternalTrack();
        track->AddRef();
        ASSERT_EQ(track->Init(zeq::Zeq_SourceType_Meeting_Camera), ZEQ_S_OK);
    }
    void TearDown() override
    {
        if (track) {
            EXPECT_EQ(track->Release(), 0u);
        }
        zeqtest::StandInFixture::TearDown();
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }
    CZeqLocalVideoExternalTrack* track = nullptr;
};

TEST_F(LocalVideoExternalTrackSession, VideoSessionBindsItsChannelInBothPlaces)
{
    zeq::CZeqMediaSession* session = Make(zeq::ZeqSessionType_Video);
    ASSERT_EQ(session->AddTrack(track), ZEQ_S_OK);
    velo::IRTPChannel* bound = nullptr;
    ASSERT_EQ(track->GetRTPChannel(&bound), ZEQ_S_OK);
    ASSERT_NE(bound, nullptr);
    const auto channels = kodo::testing::SourceChannels();
    ASSERT_EQ(channels.size(), 1u);
    EXPECT_EQ(channels[0].rtpChannel, bound);
    ASSERT_EQ(session->RemoveTrack(track), ZEQ_S_OK);
    EXPECT_EQ(kodo::testing::SourceChannels()[0].rtpChannel, nullptr);
}

TEST_F(LocalVideoExternalTrack, AnswersItsInterfaceTable)
{
    CZeqLocalVideoExternalTrack* track = Make();
    struct Row {
        const _tagUUID* iid;
        void* part;
    };
    const std::vector<Row> rows = {
        {&zeq::IID_IZeqLocalVideoExternalTrack, static_cast<zeq::IZeqLocalVideoExternalTrack*>(track)},
        {&zeq::IID_IZeqMediaEventNotifier, static_cast<zeq::IZeqLocalVideoExternalTrack*>(track)},
        {&zeq::IID_IZeqRTPPackObject, static_cast<zeq::IZeqRTPPackObject*>(track)},
        // The track layers answer the primary view for IZeqUnknown.
        {&zeq::IID_IZeqUnknown, static_cast<zeq::IZeqLocalVideoExternalTrack*>(track)},
        {&zeq::IID_IZeqExternalInputter, nullptr},
        {&zeq::IID_IZeqLocalAudioTrack, nullptr},
    };
    const uint32_t refs = track->GetRefCount();
    // Every view answers the same table.
    std::vector<zeq::IZeqUnknown*> views = {
        static_cast<zeq::IZeqLocalVideoExternalTrack*>(track), static_cast<zeq::IZeqExternalInputter*>(track)};
    for (zeq::IZeqUnknown* view : views) {
        for (const Row& row : rows) {
            void* out = &out;
            const ZEQRESULT result = view->QueryInterface(*row.iid, &out);
            if (!row.part) {
                EXPECT_EQ(result, ZEQ_E_NOINTERFACE);
                EXPECT_EQ(out, nullptr);
                EXPECT_EQ(view->QueryInterface(*row.iid, nullptr), ZEQ_E_POINTER);
                continue;
            }
            ASSERT_EQ(result, ZEQ_S_OK);
            EXPECT_EQ(out, row.part);
            EXPECT_EQ(track->GetRefCount(), refs + 1);
            track->Release();
            const ZEQRESULT nullOut = view->QueryInterface(*row.iid, nullptr);
            EXPECT_EQ(nullOut, row.iid == &zeq::IID_IZeqUnknown ? ZEQ_E_POINTER : ZEQ_E_INVALIDARG);
        }
    }
    EXPECT_EQ(track->GetRefCount(), refs);
}

} // namespace
