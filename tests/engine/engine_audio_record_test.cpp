/*
 * Checks that CreateAudioRecord hands out one shared, reference-counted recorder per engine, and
 * that taking down the audio environment drops the engine's reference but not the caller's.
 */
#include <gtest/gtest.h>

#include "ZeqAudioRecordImp.h"
#include "fakes/EngineAudioFixture.h"
#include "zeq/IZeqAudioRecord.h"

namespace {

class EngineAudioRecord : public zeqtest::EngineAudioTest {};

TEST_F(EngineAudioRecord, OneRecorderPerEngineReleasedWithTheAudioEnvironment)
{
    EXPECT_EQ(engine->CreateAudioRecord(nullptr), ZEQ_E_POINTER);
    zeq::IZeqAudioRecord* first = nullptr;
    zeq::IZeqAudioRecord* second = nullptr;
    ASSERT_EQ(engine->CreateAudioRecord(&first), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateAudioRecord(&second), ZEQ_S_OK);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first, second);
    // Both creations returned the same object and added a reference each: 1 + 2 = 3.
    EXPECT_EQ(first->GetRefCount(), 3u) << "the engine's and ours";
    second->Release();
    // Made with Init: it takes a device at once.
    EXPECT_FLOAT_EQ(first->GetVoiceLevel(), -127.0f);
    EXPECT_TRUE(capture.Contains("CZeqAudioRecordImp::Init() end"));
    zeq::IZeqAudioDeviceManager* manager = nullptr;
    ASSERT_EQ(engine->CreateAudioDeviceManager(&manager), ZEQ_S_OK);
    EXPECT_EQ(manager->GetRefCount(), 3u) << "the engine's, the recorder's and ours";
    manager->Release();

    engine->Uninit();
    // The reference from the first creation outlives Uninit, so the recorder can still be used
    // until the Release below.
    EXPECT_EQ(first->GetRefCount(), 1u);
    first->Release();
}

} // namespace
