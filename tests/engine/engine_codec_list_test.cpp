/*
 * Checks what the engine's CreateMediaCodecEnumerator does for each media type: the result code,
 * what ends up in the out pointer, and whether the audio environment comes up as a side effect.
 * The fixture gives each test its own engine and an out pointer preset to a marker, which the
 * tests compare against to see whether the call wrote to it. Trace output is captured from the
 * start and matched with the engine's address at the end of the line.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "TraceLines.h"
#include "fakes/RecordingAudioEngine.h"
#include "corekit/testing.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/IZeqMediaCodecEnumerator.h"
#include "zeq/IZeqMediaEngine.h"

namespace {

using zeqtest::Hex;

class EngineCodecList : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, true, 9, false), ZEQ_S_OK); }
    void TearDown() override { engine->Release(); }
    std::string Line(const std::string& text) const { return text + " [this=" + Hex(engine) + "]"; }

    corekit::testing::TraceCapture capture;
    zeq::IZeqMediaEngine* engine = nullptr;
    // An address used for comparison and not dereferenced. Starting from null instead would make
    // "left alone" and "set to null" look the same.
    zeq::IZeqMediaCodecEnumerator* const untouched = reinterpret_cast<zeq::IZeqMediaCodecEnumerator*>(uintptr_t{0x43});
    zeq::IZeqMediaCodecEnumerator* list = untouched;
};

TEST_F(EngineCodecList, AudioMakesTheCallsAudioEnvironment)
{
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Audio, &list), ZEQ_S_OK);
    ASSERT_NE(list, untouched);
    ASSERT_NE(list, nullptr);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(list->Release(), 0u);
}

TEST_F(EngineCodecList, AudioFailsWhenNoAudioEngineCanBeHad)
{
    // The hook has to be in place before the call, because asking for the audio list is what
    // brings up the audio environment.
    zeqtest::RecordingAudioHookScope hook;
    hook.state.noWrapper = true;
    EXPECT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Audio, &list), ZEQ_E_POINTER);
    EXPECT_EQ(list, untouched);
    EXPECT_TRUE(capture.Has(Line("CZeqMediaEngine::InitAudioEnvironment() Failed to create audio engine wrapper!")));
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(EngineCodecList, VideoHandsOutTheBuiltInVideoCodecs)
{
    ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Video, &list), ZEQ_S_OK);
    ASSERT_NE(list, untouched);
    ASSERT_NE(list, nullptr);
    int count = 0;
    EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 2);
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(list->GetCodec(1, &codec), ZEQ_S_OK);
    zeq::ZeqMediaType media = zeq::ZeqMediaType_Audio;
    EXPECT_EQ(codec->GetMediaType(media), ZEQ_S_OK);
    EXPECT_EQ(media, zeq::ZeqMediaType_Video);
    // GetCodec gave the caller a reference of its own: handing it back leaves 1, and the list's
    // count of 1 shows that the codec took none on the list.
    EXPECT_EQ(codec->Release(), 1u);
    EXPECT_EQ(list->GetRefCount(), 1u);
    EXPECT_EQ(list->Release(), 0u);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(EngineCodecList, GamestateHandsOutANewGamestateListEachTime)
{
    ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Gamestate, &list), ZEQ_S_OK);
    ASSERT_NE(list, untouched);
    ASSERT_NE(list, nullptr);
    EXPECT_EQ(list->GetRefCount(), 1u);
    int count = 0;
    EXPECT_EQ(list->GetNumber(count), ZEQ_S_OK);
    EXPECT_EQ(count, 1);
    zeq::IZeqMediaCodec* codec = nullptr;
    ASSERT_EQ(list->GetCodec(0, &codec), ZEQ_S_OK);
    // Starts at a value other than the expected one, so a call that reports success without
    // writing would still be caught.
    zeq::ZeqCodecType type = zeq::ZeqCodecType_PCMU;
    EXPECT_EQ(codec->GetCodecType(type), ZEQ_S_OK);
    EXPECT_EQ(type, zeq::ZeqCodecType_Gamestate);
    zeq::IZeqMediaCodecEnumerator* second = untouched;
    ASSERT_EQ(engine->CreateMediaCodecEnumerator(zeq::ZeqMediaType_Gamestate, &second), ZEQ_S_OK);
    EXPECT_NE(second, list);
    EXPECT_EQ(second->Release(), 0u);
    EXPECT_EQ(codec->Release(), 1u);
    EXPECT_EQ(list->Release(), 0u);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
}

TEST_F(EngineCodecList, OtherKindsLeaveTheOutPointerAsItWas)
{
    EXPECT_EQ(engine->CreateMediaCodecEnumerator(static_cast<zeq::ZeqMediaType>(2), &list), ZEQ_E_NOTIMPL);
    EXPECT_EQ(list, untouched);
}

TEST_F(EngineCodecList, NullOutPointerIsRefusedForEveryKind)
{
    // Type 2 with a valid pointer gives ZEQ_E_NOTIMPL, yet here it gives ZEQ_E_POINTER, so the
    // pointer is checked before the kind.
    for (int type : {0, 1, 2, 4})
        EXPECT_EQ(engine->CreateMediaCodecEnumerator(static_cast<zeq::ZeqMediaType>(type), nullptr), ZEQ_E_POINTER)
            << type;
}

} // namespace
