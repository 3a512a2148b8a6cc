#include <gtest/gtest.h>

#include <memory>

#include "ProcessDefaults.h"
#include "ZeqMediaEngine.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"

namespace {

// Over the audio engine stand-in itself: an audio engine whose start fails
// is not left registered for the call, so the next environment of the call
// gets an instance of its own, and the end of the engine leaves none.
TEST(AudioEngineStartFailure, TheCallsInstanceIsReleasedAndTheNextEnvironmentStartsAnew)
{
    zeqtest::ProcessDefaultsGuard restoreDefaults;
    constexpr uint32_t kCallId = 94;
    const int wrappers = tavaudioengine::testing::WrapperCount();
    auto* engine = new zeq::CZeqMediaEngine(false, kCallId);
    engine->AddRef();

    tavaudioengine::testing::FailNextEngineCall("Init", -5);
    EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_E_POINTER);
    EXPECT_FALSE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), wrappers) << "the instance of the failed start is released";

    EXPECT_EQ(engine->InitAudioEnvironment(), ZEQ_S_OK);
    EXPECT_TRUE(engine->IsAudioEnvironmentInited());
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), wrappers + 1);
    uint8_t startup = 0;
    EXPECT_EQ(engine->GetAudioEngineInfo(&startup, 1, static_cast<zeq::ZeqMediaInfo_AudioEngine>(1)), ZEQ_S_OK)
        << "the new audio engine answers";

    engine->Uninit();
    EXPECT_EQ(tavaudioengine::testing::WrapperCount(), wrappers);
    engine->Release();
    tavaudioengine::testing::ClearEngineCallFailures();
}

} // namespace
