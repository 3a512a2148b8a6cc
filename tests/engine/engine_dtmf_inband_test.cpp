/*
 * Checks that the engine keeps one in-band and one local ring tone player, gives out the same
 * object with a reference added on repeated requests, and drops its own references at Uninit. A
 * player the caller still holds outlives that and must be released by the caller.
 */
#include <gtest/gtest.h>

#include "ZeqDtmfInband.h"
#include "fakes/EngineAudioFixture.h"

namespace {

class EngineDtmfInband : public zeqtest::EngineAudioTest {};

TEST_F(EngineDtmfInband, OnePlayerPerKindEveryOtherTypeGivingTheLocalOne)
{
    EXPECT_EQ(engine->CreateRingTone(nullptr, zeq::EnumRingToneType_InBand), ZEQ_E_POINTER);
    zeq::IZeqRingTone* inband = nullptr;
    zeq::IZeqRingTone* local = nullptr;
    ASSERT_EQ(engine->CreateRingTone(&inband, zeq::EnumRingToneType_InBand), ZEQ_S_OK);
    ASSERT_EQ(engine->CreateRingTone(&local, zeq::EnumRingToneType_Local), ZEQ_S_OK);
    ASSERT_NE(inband, nullptr);
    ASSERT_NE(local, nullptr);
    EXPECT_NE(inband, local);
    EXPECT_EQ(static_cast<int>(inband->GetProcessingLocation()), 2);
    EXPECT_EQ(static_cast<int>(local->GetProcessingLocation()), 0) << "no track takes a local player";
    // Each round hands its reference back, so the local player's count stays at 2 and the count of
    // 1 expected after Uninit holds.
    for (int type : {0, 2, 7}) {
        zeq::IZeqRingTone* again = nullptr;
        ASSERT_EQ(engine->CreateRingTone(&again, static_cast<zeq::EnumRingToneType>(type)), ZEQ_S_OK);
        EXPECT_EQ(again, local) << type;
        again->Release();
    }
    zeq::IZeqRingTone* inbandAgain = nullptr;
    ASSERT_EQ(engine->CreateRingTone(&inbandAgain, zeq::EnumRingToneType_InBand), ZEQ_S_OK);
    EXPECT_EQ(inbandAgain, inband);
    inbandAgain->Release();
    EXPECT_EQ(inband->GetRefCount(), 2u) << "the engine's and ours";

    // Releasing the environment lets go of both players.
    engine->Uninit();
    EXPECT_EQ(inband->GetRefCount(), 1u);
    EXPECT_EQ(local->GetRefCount(), 1u);
    inband->Release();
    local->Release();
}

} // namespace
