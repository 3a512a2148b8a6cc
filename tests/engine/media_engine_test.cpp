/*
 * Drives the media engine through its exported factories and public interface, checking result
 * codes, reference counts and trace text. The fixture makes one shared engine with call id 7 for
 * each test and gives its reference back afterwards, while a capture object collects the trace
 * lines that tests compare with expected text. Most tests use that engine; the EngineFactory tests
 * at the end make their own. A test releases what it obtains, and one that gives up the fixture's
 * own reference must also null the pointer.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqExternalRef.h"
#include "ZeqLibraryState.h"
#include "ZeqMediaEngine.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/IZeqMediaSyncBox.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "velo/testing.h"
#include "zeq/IZeqMediaSession.h"
#include "zeq/ZeqClientApi.h"

namespace {

using zeq::IZeqMediaEngine;

using zeqtest::Hex;

class MediaEngineTest : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        // Set before the engine is made, so that the constructor's lines are already traced under
        // this mask.
        corekit::set_external_trace_mask(2);
        // Shared engine, call id 7, no train use. The 7 is what later tests look for as "[cid=7]"
        // and through the call id getters.
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 7, false), ZEQ_S_OK);
        ASSERT_NE(engine, nullptr);
    }
    void TearDown() override
    {
        // Null when a test has already given up the last reference, or when SetUp failed before an
        // engine was handed out; TearDown runs in both cases.
        if (engine)
            engine->Release();
    }
    int Count(const std::string& text) const { return zeqtest::CountLines(capture, text); }
    // Builds the whole line, engine address included, so comparing for equality matches this
    // engine's line and not that of another instance.
    std::string NotImplementedLine(const char* op) const
    {
        return std::string("CZeqMediaEngine::") + op + ", not implemented [this=" + Hex(engine) + "]";
    }

    // A member, so it exists before SetUp runs and outlives TearDown. That is why tests can find
    // the lines written while the fixture's engine was being constructed.
    corekit::testing::TraceCapture capture;
    IZeqMediaEngine* engine = nullptr;
};

TEST_F(MediaEngineTest, FactoryHandsOutOneReferenceAndTheLastReleaseDestroys)
{
    EXPECT_EQ(engine->GetRefCount(), 1u);
    EXPECT_EQ(engine->AddRef(), 2u);
    EXPECT_EQ(engine->Release(), 1u);
    const std::string destroyed = "Leave: zeq::CZeqMediaEngine::~CZeqMediaEngine";
    // The same text is checked on both sides of the last release: absent while the count is 1,
    // present once it has reached 0.
    EXPECT_FALSE(capture.Contains(destroyed));
    EXPECT_EQ(engine->Release(), 0u);
    // Without this, TearDown would release an engine that is already destroyed.
    engine = nullptr;
    EXPECT_TRUE(capture.Contains(destroyed));
}

TEST_F(MediaEngineTest, QueryInterfaceAnswersTheEngineAndTheRoot)
{
    // Starts as a non-null junk address, so the null check after the refused query proves that the
    // call wrote to it.
    void* out = reinterpret_cast<void*>(uintptr_t{1});
    // The answer to a null out-pointer depends on the id. The engine's own id gives
    // ZEQ_E_INVALIDARG, while the other two give ZEQ_E_POINTER, even the session id, which the
    // engine does not support at all.
    EXPECT_EQ(engine->QueryInterface(zeq::IID_IZeqMediaEngine, nullptr), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->QueryInterface(zeq::IID_IZeqMediaSession, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(engine->QueryInterface(zeq::IID_IZeqUnknown, nullptr), ZEQ_E_POINTER);
    EXPECT_EQ(engine->QueryInterface(zeq::IID_IZeqMediaSession, &out), ZEQ_E_NOINTERFACE);
    EXPECT_EQ(out, nullptr);
    // None of the refused queries may have taken a reference.
    EXPECT_EQ(engine->GetRefCount(), 1u);

    ASSERT_EQ(engine->QueryInterface(zeq::IID_IZeqMediaEngine, &out), ZEQ_S_OK);
    EXPECT_EQ(out, static_cast<void*>(engine));
    EXPECT_EQ(engine->GetRefCount(), 2u);
    ASSERT_EQ(engine->QueryInterface(zeq::IID_IZeqUnknown, &out), ZEQ_S_OK);
    // Converted to the root interface before becoming void*, because a base class part may have a
    // different address from the whole object and void* comparison does not adjust for that.
    EXPECT_EQ(out, static_cast<void*>(static_cast<zeq::IZeqUnknown*>(engine)));
    EXPECT_EQ(engine->GetRefCount(), 3u);
    // The two successful queries raised the count from 1 to 3. These releases bring it back to 1,
    // which TearDown gives up.
    engine->Release();
    engine->Release();
}

TEST_F(MediaEngineTest, OtherViewsShareTheEngine)
{
    // static_cast makes no check at run time; it is valid because the object behind the interface
    // is a CZeqMediaEngine.
    auto* object = static_cast<zeq::CZeqMediaEngine*>(static_cast<zeq::IZeqMediaEngineInternal*>(engine));
    EXPECT_EQ(object->GetCallID(), 7u);
    EXPECT_EQ(static_cast<zeqStore::ZeqConfigHelper*>(object)->GetCallId(), 7u);
    // External references have their own count. The first one answers 1 although the engine
    // already holds an ordinary reference, and dropping it to 0 leaves the engine alive for
    // TearDown. A null argument is accepted.
    zeq::IZeqExternalRef* externalRef = object;
    EXPECT_EQ(externalRef->AddExternalRef(nullptr), 1u);
    EXPECT_EQ(externalRef->ReleaseExternalRef(nullptr), 0u);
}

TEST_F(MediaEngineTest, CallIdAppearsInTheTracerLines)
{
    // The expected text is split where the source line number stands, so the number itself is not
    // spelled out here.
    EXPECT_TRUE(zeqtest::HasLineWithNumber(capture, "COREKIT", "Enter: zeq::CZeqMediaEngine::CZeqMediaEngine,line=",
                                           " [cid=7] [this=" + Hex(engine) + "]"));
    EXPECT_TRUE(
        capture.Has("CZeqMediaEngine::CZeqMediaEngine, end, m_bSharedEngine=1, m_callId=7 [this=" + Hex(engine) + "]"));

    IZeqMediaEngine* plain = nullptr;
    // The fixture engine's lines contain "[cid=7]". They have to go before the check below that an
    // engine made without a call id leaves no "[cid=" at all.
    capture.Clear();
    ASSERT_EQ(ZeqCreateMediaEngine(&plain), ZEQ_S_OK);
    EXPECT_TRUE(zeqtest::HasLineWithNumber(
        capture, "COREKIT", "Enter: zeq::CZeqMediaEngine::CZeqMediaEngine,line=", " [this=" + Hex(plain) + "]"));
    EXPECT_FALSE(capture.Contains("[cid="));
    // Released before the next check, because the "Leave" line is written by the destructor.
    plain->Release();
    EXPECT_TRUE(zeqtest::HasLineWithNumber(
        capture, "COREKIT", "Leave: zeq::CZeqMediaEngine::~CZeqMediaEngine,line=", " [this=" + Hex(plain) + "]"));
}

TEST_F(MediaEngineTest, FactoryTracerLinesCarryTheirArguments)
{
    // Only the trace lines matter here, so both results are ignored. No RTP stack is started, so
    // the session may well stay null, hence the guarded release below.
    zeq::IZeqMediaSession* session = nullptr;
    zeq::IZeqMediaCodecEnumerator* codecs = nullptr;
    (void)engine->CreateMediaSession(zeq::ZeqSessionType_ScreenShare, &session);
    if (session)
        session->Release();
    (void)engine->CreateMediaCodecEnumerator(static_cast<zeq::ZeqMediaType>(2), &codecs);
    // Shared by the three lines below: the call id comes first, then the address, then any
    // arguments. The session type is traced as a name, the media type as a number.
    const std::string object = " [cid=7] [this=" + Hex(engine) + "]";
    EXPECT_TRUE(zeqtest::HasLineWithNumber(
        capture, "COREKIT", "Enter: zeq::CZeqMediaEngine::CreateMediaSession,line=", object + " [ScreenShare]"));
    EXPECT_TRUE(zeqtest::HasLineWithNumber(
        capture, "COREKIT",
        "Enter: zeq::CZeqMediaEngine::CreateMediaCodecEnumerator,line=", object + ", eMediaType=2"));
    EXPECT_TRUE(zeqtest::HasLineWithNumber(
        capture, "COREKIT", "Leave: zeq::CZeqMediaEngine::CreateMediaCodecEnumerator,line=", object));
}

TEST_F(MediaEngineTest, EachTracedOperationStopsAfter150Calls)
{
    int made = 0;
    // Five calls more than the limit, so a limiter that never stops would show 155 lines instead
    // of 150.
    for (int i = 0; i < 155; ++i) {
        zeq::IZeqLocalScreenShareTrack* track = nullptr;
        if (engine->CreateLocalScreenShareTrack(&track) == ZEQ_S_OK && track) {
            ++made;
            track->Release();
        }
    }
    // The limit concerns tracing alone: calls 151 to 155 must still hand out a track.
    EXPECT_EQ(made, 155);
    auto lines = capture.Lines();
    const auto entries = std::count_if(lines.begin(), lines.end(), [](const auto& l) {
        // rfind with position 0 tests for a prefix. The comma after the name keeps out methods
        // whose names merely begin the same way.
        return l.text.rfind("Enter: zeq::CZeqMediaEngine::CreateLocalScreenShareTrack,", 0) == 0;
    });
    EXPECT_EQ(entries, 150);
}

TEST_F(MediaEngineTest, NewEngineHasNoAudioEnvironmentAndUninitIsHarmless)
{
    EXPECT_TRUE(engine->IsHDAudioEnabled());
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    // Called twice with nothing initialised, to show that neither the first nor a repeated call
    // needs an audio environment.
    engine->Uninit();
    engine->Uninit();
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(engine->AudioTrackStatusChanged(zeq::AUDIO_REMOTETRACK_START, 7, 0), ZEQ_E_FAIL);

    char info[4] = {};
    // A usable buffer and a null one get the same ZEQ_E_POINTER, so on an engine without audio
    // this code does not tell the caller that the buffer was bad.
    EXPECT_EQ(engine->GetAudioEngineInfo(info, 4, static_cast<zeq::ZeqMediaInfo_AudioEngine>(0)), ZEQ_E_POINTER);
    EXPECT_EQ(engine->GetAudioEngineInfo(nullptr, 4, static_cast<zeq::ZeqMediaInfo_AudioEngine>(0)), ZEQ_E_POINTER);
    EXPECT_EQ(engine->ResetAudioReceiveMetrics(), ZEQ_S_FALSE);
    // Repeated at the end to show that none of the calls above set up the audio environment as a
    // side effect.
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(MediaEngineTest, AudioOption1001IsKeptByTheEngine)
{
    const auto option1001 = static_cast<zeq::ZeqAudioOption>(1001);
    // Begins at 0, so reading 1 shows both the initial setting and that the call filled the
    // buffer.
    uint8_t value = 0;
    EXPECT_EQ(engine->GetOption(option1001, &value, 1), ZEQ_S_OK);
    EXPECT_EQ(value, 1);
    uint8_t off = 0;
    EXPECT_EQ(engine->SetOption(option1001, &off, 1), ZEQ_S_OK);
    EXPECT_TRUE(capture.Has("CZeqMediaEngine::SetOption, option = 1001, res=0 [this=" + Hex(engine) + "]"));
    // 9 is neither on nor off; if the call did not write, the 0 expected below would not appear.
    value = 9;
    EXPECT_EQ(engine->GetOption(option1001, &value, 1), ZEQ_S_OK);
    EXPECT_EQ(value, 0);

    uint32_t wide = 1;
    capture.Clear();
    // Option 1001 takes exactly one byte in these checks, so a four-byte value is refused even
    // though it holds a plain 1.
    EXPECT_EQ(engine->SetOption(option1001, &wide, 4), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->SetOption(static_cast<zeq::ZeqAudioOption>(7), &wide, 4), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Has("CZeqMediaEngine::SetOption, option = 7, res=1174421507 [this=" + Hex(engine) + "]"));
    // A null buffer or a zero size is refused without any trace line, unlike the unknown option 7
    // above, which leaves a line with its result. Clearing here makes the empty check cover just
    // these two calls.
    capture.Clear();
    EXPECT_EQ(engine->SetOption(option1001, nullptr, 1), ZEQ_E_INVALIDARG);
    EXPECT_EQ(engine->GetOption(option1001, &value, 0), ZEQ_E_INVALIDARG);
    EXPECT_TRUE(capture.Lines().empty());
    // The refused writes left the stored 0 alone; had the four-byte 1 been taken, this would read
    // 1.
    EXPECT_EQ(engine->GetOption(option1001, &value, 1), ZEQ_S_OK);
    EXPECT_EQ(value, 0);
}

// Factories whose answer does not depend on objects the library does not
// make yet.
TEST_F(MediaEngineTest, FactoryArgumentChecks)
{
    // Junk but non-null addresses, never dereferenced. They show afterwards whether a refusing
    // factory cleared the out-pointer or left it as it was.
    zeq::IZeqLocalScreenShareExternalTrack* external =
        reinterpret_cast<zeq::IZeqLocalScreenShareExternalTrack*>(uintptr_t{0x42});
    zeq::IZeqMediaCodecEnumerator* codecs = reinterpret_cast<zeq::IZeqMediaCodecEnumerator*>(uintptr_t{0x43});
    zeq::IZeqMediaInfoGetter* getter = nullptr;
    zeq::IZeqDataTrack* data = nullptr;
    const auto video = zeq::ZeqMediaType_Video;
    const auto capture0 = static_cast<zeq::ZeqDeviceInOutType>(0);
    const auto playback = static_cast<zeq::ZeqDeviceInOutType>(1);
    struct Row {
        const char* op;
        ZEQRESULT result;
        ZEQRESULT expected;
    };
    // All the calls run here, in row order, before the loop compares anything. Null out-pointers
    // are not answered alike: ZEQ_E_INVALIDARG for the session and the info getter, ZEQ_E_FAIL for
    // the audio device manager, ZEQ_E_POINTER for the tracks, and ZEQ_E_NOTIMPL for the three
    // video device calls, which refuse whatever the pointer is.
    const Row rows[] = {
        {"CreateMediaSession(null)", engine->CreateMediaSession(zeq::ZeqSessionType_Audio, nullptr), ZEQ_E_INVALIDARG},
        {"CreateMediaSyncBox(null)", engine->CreateMediaSyncBox(nullptr), ZEQ_E_POINTER},
        {"CreateLocalVideoTrack(null)", engine->CreateLocalVideoTrack(nullptr), ZEQ_E_POINTER},
        {"CreateLocalVideoExternalTrack(null)",
         engine->CreateLocalVideoExternalTrack(nullptr, static_cast<zeq::ZeqSourceType>(0)), ZEQ_E_POINTER},
        {"CreateRemoteVideoTrack(null)", engine->CreateRemoteVideoTrack(nullptr), ZEQ_E_POINTER},
        {"CreateVideoPreviewTrack(null)", engine->CreateVideoPreviewTrack(nullptr), ZEQ_E_POINTER},
        {"CreateLocalGamestateTrack(null)", engine->CreateLocalGamestateTrack(nullptr), ZEQ_E_POINTER},
        {"CreateRemoteGamestateTrack(null)", engine->CreateRemoteGamestateTrack(nullptr), ZEQ_E_POINTER},
        {"CreateLocalScreenShareTrack(null)", engine->CreateLocalScreenShareTrack(nullptr), ZEQ_E_POINTER},
        {"CreateRemoteScreenShareTrack(null)", engine->CreateRemoteScreenShareTrack(nullptr), ZEQ_E_POINTER},
        {"CreateMediaFileCapturer(null)", engine->CreateMediaFileCapturer(nullptr), ZEQ_E_POINTER},
        {"CreateMediaFileRenderer(null)", engine->CreateMediaFileRenderer(nullptr), ZEQ_E_POINTER},
        {"CreateAudioDeviceManager(null)", engine->CreateAudioDeviceManager(nullptr), ZEQ_E_FAIL},
        {"CreateMediaInfoGetter(null)", engine->CreateMediaInfoGetter(zeq::ZeqMediaType_Audio, nullptr),
         ZEQ_E_INVALIDARG},
        {"CreateMediaInfoGetter(type 4)", engine->CreateMediaInfoGetter(zeq::ZeqMediaType_Gamestate, &getter),
         ZEQ_E_OUTOFMEMORY},
        {"CreateMediaCodecEnumerator(type 2)",
         engine->CreateMediaCodecEnumerator(static_cast<zeq::ZeqMediaType>(2), &codecs), ZEQ_E_NOTIMPL},
        {"CreateLocalScreenExternalTrack", engine->CreateLocalScreenExternalTrack(&external), ZEQ_E_NOTIMPL},
        {"CreateLocalScreenExternalTrack(null)", engine->CreateLocalScreenExternalTrack(nullptr), ZEQ_E_POINTER},
        {"CreateLocalScreenShareDataTrack", engine->CreateLocalScreenShareDataTrack(&data), ZEQ_E_NOTIMPL},
        {"CreateRemoteScreenShareDataTrack", engine->CreateRemoteScreenShareDataTrack(&data), ZEQ_E_NOTIMPL},
        {"GetSystemDefaultDevice(video)", engine->GetSystemDefaultDevice(video, capture0, nullptr), ZEQ_E_NOTIMPL},
        {"CreateMediaDeviceEnumerator(video, playback)", engine->CreateMediaDeviceEnumerator(video, playback, nullptr),
         ZEQ_E_NOTIMPL},
        {"CreateMediaDevicesNotifier(video, playback)", engine->CreateMediaDevicesNotifier(video, playback, nullptr),
         ZEQ_E_NOTIMPL},
        {"SetAudioMode", engine->SetAudioMode(1), ZEQ_E_NOTIMPL},
    };
    // EXPECT rather than ASSERT, so one wrong row does not hide the others; the op text names the
    // row in the message.
    for (const Row& row : rows)
        EXPECT_EQ(row.result, row.expected) << row.op;
    // Factories that answer ZEQ_E_NOTIMPL differ in what they do to the out-pointer: this one is
    // set to null, while the codec enumerator's keeps its 0x43.
    EXPECT_EQ(external, nullptr) << "the screen-share external track is not made";
    EXPECT_EQ(codecs, reinterpret_cast<zeq::IZeqMediaCodecEnumerator*>(uintptr_t{0x43}));
    EXPECT_EQ(getter, nullptr);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(MediaEngineTest, SessionsAreNewOnEveryCallAndNeedTheRTPStack)
{
    zeq::IZeqMediaSession* session = nullptr;
    EXPECT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_E_FAIL)
        << "without a started RTP stack there is no session client";
    EXPECT_EQ(session, nullptr);
    // The failed call must not leave a half-made session client behind.
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);

    // From here on sessions can be made. The matching ZeqUninit comes last, after both sessions
    // are gone.
    ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
    zeq::IZeqMediaSession* other = nullptr;
    ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Video, &session), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateMediaSession(zeq::ZeqSessionType_Gamestate, &other), ZEQ_S_OK);
    ASSERT_NE(session, nullptr);
    EXPECT_NE(session, other);
    EXPECT_EQ(session->GetRefCount(), 1u);
    // Preset to a type that neither session has, so the getter must write to pass.
    zeq::ZeqSessionType type = zeq::ZeqSessionType_Audio;
    EXPECT_EQ(other->GetSessionType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqSessionType_Gamestate);
    // One client for each session: two while both live, none after both releases.
    EXPECT_EQ(velo::testing::LiveSessionClients(), 2);
    EXPECT_EQ(session->Release(), 0u);
    EXPECT_EQ(other->Release(), 0u);
    EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
}

TEST_F(MediaEngineTest, SyncBoxesAreNewOnEveryCallWithOneReference)
{
    zeq::IZeqMediaSyncBox* first = nullptr;
    zeq::IZeqMediaSyncBox* second = nullptr;
    ASSERT_EQ(engine->CreateMediaSyncBox(&first), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateMediaSyncBox(&second), ZEQ_S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_NE(first, second);
    EXPECT_EQ(first->GetRefCount(), 1u);
    void* view = nullptr;
    // The query adds a second reference to the first box, which is why it is released twice below,
    // going from 2 to 1 to 0.
    ASSERT_EQ(first->QueryInterface(zeq::IID_IZeqMediaSyncBox, &view), ZEQ_S_OK);
    EXPECT_EQ(view, static_cast<void*>(first));
    first->Release();
    EXPECT_EQ(first->Release(), 0u);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(MediaEngineTest, ObjectsNotMadeYetAnswerNotImplementedWithAnErrorLine)
{
    // A non-null start value, so the null check below proves the failing call cleared it.
    zeq::IZeqLocalScreenShareExternalTrack* share =
        reinterpret_cast<zeq::IZeqLocalScreenShareExternalTrack*>(uintptr_t{0x42});
    EXPECT_EQ(engine->CreateLocalScreenExternalTrack(&share), ZEQ_E_NOTIMPL);
    EXPECT_EQ(share, nullptr);
    // The sharing track is made now, as the microphone track is.
    zeq::IZeqLocalAudioTrack* audio = nullptr;
    ASSERT_EQ(engine->CreateLocalAudioSharingTrack(&audio), ZEQ_S_OK);
    ASSERT_NE(audio, nullptr);
    audio->Release();
    // A list of operation names, so that another unimplemented one is covered by adding its name.
    for (const char* op : {"CreateLocalScreenExternalTrack"}) {
        // The iterator found below points into this local copy, which must therefore stay alive
        // until the level has been checked.
        auto lines = capture.Lines();
        auto it =
            std::find_if(lines.begin(), lines.end(), [&](const auto& l) { return l.text == NotImplementedLine(op); });
        ASSERT_NE(it, lines.end()) << op;
        EXPECT_EQ(it->level, 0u);
    }
}

TEST_F(MediaEngineTest, SettingsKeptByTheEngine)
{
    bool flag = false;
    EXPECT_EQ(engine->EnableGlobalAudioDeviceEnumerator(false), ZEQ_S_OK);
    EXPECT_EQ(engine->IsGlobalDeviceAudioEnumeratorEnabled(flag), ZEQ_S_OK);
    EXPECT_FALSE(flag);
    IZeqMediaEngine* other = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngine(&other), ZEQ_S_OK);
    // Set to the opposite of the expected answer, so the second engine's call must write false
    // itself.
    flag = true;
    EXPECT_EQ(other->IsGlobalDeviceAudioEnumeratorEnabled(flag), ZEQ_S_OK);
    EXPECT_FALSE(flag) << "the flag is shared by every engine";
    other->Release();

    flag = true;
    EXPECT_EQ(engine->IsSCKAudioSharingOnMacEnabled(flag), ZEQ_S_OK);
    EXPECT_FALSE(flag);
    EXPECT_EQ(engine->SetVideoEngineType(static_cast<zeq::ZeqEngineType>(1)), ZEQ_S_OK);
}

// ZeqCreateMediaEngineEx, the exported factory.
TEST(EngineFactory, NullOutPointerCreatesNothing)
{
    corekit::testing::TraceCapture capture;
    // The factory traces its entry before it looks at the pointer, so the "Enter" line appears
    // although no constructor runs.
    EXPECT_EQ(ZeqCreateMediaEngineEx(nullptr, false, 3, false), ZEQ_E_POINTER);
    EXPECT_EQ(ZeqCreateMediaEngine(nullptr), ZEQ_E_POINTER);
    EXPECT_FALSE(capture.Contains("CZeqMediaEngine::CZeqMediaEngine"));
    EXPECT_TRUE(capture.Has("Enter: ZeqCreateMediaEngineEx,line=298, bSharedEngine=0, callId=3, bTrainUse=0"));
}

TEST(EngineFactory, NewEngineGetsTheFactorySettingsAndProcessOptions)
{
    // Made before the two process-wide options are changed and, being the first local, destroyed
    // last, after the engine has been released.
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    corekit::testing::TraceCapture capture;
    // The two options get different values, so the lines below would show it if one were applied
    // in place of the other.
    zeq::g_uOptionIOSCaptureVPIO = 0;
    zeq::g_uOptionDRAVAECMode = 1;
    IZeqMediaEngine* engine = nullptr;
    ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 9, true), ZEQ_S_OK);
    const std::string self = " [this=" + Hex(engine) + "]";
    const char* expected[] = {
        "CZeqMediaEngine::SetCaptureRawDataEnable m_bEnableRawDataforCapture=0",
        "CZeqMediaEngine::SetPlaybackRawDataEnable m_bEnableRawDataforplayback=0",
        "CZeqMediaEngine::SetTrainSolutionFlag m_bEnableTainSolution=1",
        "CZeqMediaEngine::SetIOSVPIOEnable m_bEnableIOSVPIO=0",
        "CZeqMediaEngine::SetIOSSessionControlDisable m_bDisableIOSAudioSessionCtrl=0",
        "CZeqMediaEngine::SetDRAVAECEnable m_bEnableDRAVAEC=1",
    };
    auto lines = capture.Lines();
    // Carried from one search to the next, so the six lines must appear in this order; other lines
    // may lie between them.
    auto at = lines.begin();
    for (const char* text : expected) {
        at = std::find_if(at, lines.end(), [&](const auto& l) { return l.text == text + self; });
        ASSERT_NE(at, lines.end()) << text;
    }
    EXPECT_TRUE(
        capture.Has("ZeqCreateMediaEngineEx, end. bSingleEngine=0, callId=9, bTrainUse=1,g_AndroidAudioMode= -1"));
    // Here the source line number is part of the expected text, so moving that trace statement
    // within the factory changes what this must say.
    EXPECT_TRUE(capture.Has("Enter: ZeqCreateMediaEngineEx,line=298, bSharedEngine=0, callId=9, bTrainUse=1"));
    EXPECT_EQ(engine->GetRefCount(), 1u);
    engine->Release();
}

TEST(EngineFactory, EnginesNeedNoInitialisedLibrary)
{
    IZeqMediaEngine* engine = nullptr;
    // Checks the precondition: with a call configuration left over from elsewhere, the test would
    // prove nothing.
    EXPECT_FALSE(zeq::gZEQCallConfig);
    ASSERT_EQ(ZeqCreateMediaEngine(&engine), ZEQ_S_OK);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(engine->Release(), 0u);
}

} // namespace
