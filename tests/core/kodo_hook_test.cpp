#include <gtest/gtest.h>

#include <atomic>
#include <cstring>

#include "ZeqKodoHook.h"
#include "corekit/testing.h"
#include "fakes/RecordingHooks.h"
#include "kodo/IVyrEngine.h"
#include "kodo/testing.h"
#include "zeq/IZeqKodoHookInterface.h"

namespace {

TEST(KodoHook, FirstUseMakesOneDefaultObject)
{
    auto first = zeq::getKodoHook();
    ASSERT_TRUE(first);
    EXPECT_NE(dynamic_cast<zeq::CZeqKodoHook*>(first.get()), nullptr);
    EXPECT_EQ(zeq::getKodoHook().get(), first.get());
    EXPECT_EQ(first->ReservedOperation(), ZEQ_E_NOTIMPL);
}

TEST(KodoHook, DefaultForwardsToTheVideoEngine)
{
    auto hook = zeq::getKodoHook();
    EXPECT_EQ(hook->KodoVyrInit(0), 0);
    EXPECT_EQ(kodo::testing::InitDepth(), 1);
    EXPECT_EQ(hook->KodoVyrUninit(), 0);
    EXPECT_EQ(kodo::testing::InitDepth(), 0);
    EXPECT_NE(hook->KodoVyrUninit(), 0);

    const char dir[] = "/models/orvik";
    ASSERT_EQ(hook->KodoVyrSetORVIKDirPath(dir, sizeof dir - 1), 0);
    char read[64] = {};
    ASSERT_EQ(hook->KodoVyrGetORVIKDirPath(read, sizeof read), 0);
    EXPECT_STREQ(read, dir);
    EXPECT_NE(hook->KodoVyrGetORVIKDirPath(read, 4), 0);

    kodo::IVyrEngine* engine = nullptr;
    ASSERT_EQ(hook->KodoVyrCreateEngine(&engine), 0);
    ASSERT_NE(engine, nullptr);
    EXPECT_EQ(kodo::testing::LiveEngines(), 1);
    EXPECT_EQ(engine->Release(), 0u);
    EXPECT_EQ(kodo::testing::LiveEngines(), 0);
    EXPECT_FALSE(hook->KodoVyrSupportGestureFilter());
    EXPECT_EQ(hook->KodoVyrSetSystemBufferPool(1), 0);
    EXPECT_TRUE(hook->KodoVyrGetSystemBufferPool());
}

TEST(KodoHook, ReplacementIsOwnedAndNullRestoresTheDefault)
{
    std::atomic<int> destroyed{0};
    auto* app = new zeqtest::RecordingKodoHook(&destroyed);
    EXPECT_EQ(ZeqSetKodoHook(app), 0);
    EXPECT_EQ(zeq::getKodoHook().get(), app);

    // Installing the same object again gives it no second owner.
    EXPECT_EQ(ZeqSetKodoHook(app), 0);
    EXPECT_EQ(destroyed.load(), 0);

    {
        auto held = zeq::getKodoHook();
        EXPECT_EQ(ZeqSetKodoHook(nullptr), 0);
        EXPECT_EQ(destroyed.load(), 0) << "a caller still holds the replaced hook";
    }
    EXPECT_EQ(destroyed.load(), 1);

    auto fresh = zeq::getKodoHook();
    ASSERT_TRUE(fresh);
    EXPECT_NE(dynamic_cast<zeq::CZeqKodoHook*>(fresh.get()), nullptr);
    EXPECT_EQ(dynamic_cast<zeqtest::RecordingKodoHook*>(fresh.get()), nullptr);
}

TEST(KodoHook, ReplacingOneApplicationHookWithAnotherDeletesTheFirst)
{
    std::atomic<int> destroyedA{0}, destroyedB{0};
    zeq::setKodoHook(new zeqtest::RecordingKodoHook(&destroyedA));
    zeq::setKodoHook(new zeqtest::RecordingKodoHook(&destroyedB));
    EXPECT_EQ(destroyedA.load(), 1);
    EXPECT_EQ(destroyedB.load(), 0);
    zeq::setKodoHook(nullptr);
    EXPECT_EQ(destroyedB.load(), 1);
}

} // namespace
