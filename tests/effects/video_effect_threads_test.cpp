#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "VideoEffectSupport.h"
#include "ZeqVideoPortraitEffect.h"
#include "corekit/trace.h"
#include "kodo/filter_testing.h"

namespace {

using kodo::testing::FilterKind;

// Counts the model announcements it receives and checks each record.
class CountingObserver : public zeq::IZeqVideoEffectObserver {
public:
    void OnEffectParamChange(zeq::ZeqVideoEffectType type, void* pParam, int size) override
    {
        if (type != 3 || size != static_cast<int>(sizeof(zeq::ZeqPortraitEffectParam)) || !pParam ||
            static_cast<const zeq::ZeqPortraitEffectParam*>(pParam)->szModelVersion[0] == '\0' ||
            static_cast<const zeq::ZeqPortraitEffectParam*>(pParam)->iMode != zeq::ZeqPortraitMode_None)
            bad.fetch_add(1);
        if (slow)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
        calls.fetch_add(1);
    }
    std::atomic<int> calls{0};
    std::atomic<int> bad{0};
    bool slow = false;
};

class VideoEffectThreads : public zeqtest::ProcessDefaultsTest {
protected:
    void SetUp() override { corekit::set_external_trace_mask(-1); }

    // The effect's filter with a reference of the test's own, as the camera
    // send track keeps one: the effect may end on the filter's thread, at
    // the end of a callback that held it, and the test waits for that
    // through the filter.
    static kodo::IVyrPortraitFilter* HoldFilter(zeq::IZeqVideoEffect* effect)
    {
        kodo::IVyrPortraitFilter* filter = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect)->m_pFilter;
        if (filter)
            filter->AddRef();
        return filter;
    }
    // Once the filter's callbacks are done the effect is gone, and the
    // test's reference is the filter's last.
    static void ExpectEffectGone(kodo::IVyrPortraitFilter* filter)
    {
        kodo::testing::WaitForMLEngineCallbacks();
        EXPECT_EQ(filter->Release(), 0u) << "the effect let go of its filter";
        EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
    }
};

TEST_F(VideoEffectThreads, TheModelsReadinessRacesObserversAndTheEffectsRelease)
{
    constexpr int kObserverThreads = 3;
    constexpr int kRounds = 200;
    for (int run = 0; run < 5; ++run) {
        zeq::IZeqVideoEffect* effect = nullptr;
        ASSERT_EQ(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(3), &effect), ZEQ_S_OK);
        kodo::IVyrPortraitFilter* const filter = HoldFilter(effect);
        ASSERT_NE(filter, nullptr);
        CountingObserver observers[kObserverThreads];
        observers[0].slow = true;
        std::atomic<bool> go{false};
        std::vector<std::thread> threads;
        for (int i = 0; i < kObserverThreads; ++i) {
            effect->AddRef();
            threads.emplace_back([&, i] {
                while (!go.load())
                    std::this_thread::yield();
                for (int round = 0; round < kRounds; ++round) {
                    static_cast<void>(effect->AddObserver(&observers[i]));
                    static_cast<void>(effect->RemoveObserver(&observers[i]));
                }
                // The last observer thread to end releases the effect.
                effect->Release();
            });
        }
        std::atomic<int> raised{0};
        threads.emplace_back([&] {
            while (!go.load())
                std::this_thread::yield();
            // Until the effect is gone and its filter with it.
            while (kodo::testing::RaiseMLEngineReady(filter, "model " + std::to_string(raised.load())) ==
                       kodo::VYR_OK ||
                   raised.load() < 10) {
                raised.fetch_add(1);
                if (raised.load() > 100000)
                    break;
            }
        });
        go.store(true);
        effect->Release();
        for (std::thread& thread : threads)
            thread.join();
        for (const CountingObserver& observer : observers)
            EXPECT_EQ(observer.bad.load(), 0);
        ExpectEffectGone(filter);
    }
}

// A release racing the model's callback: either it finds no callback
// running and the effect goes at once, or the running callback holds the
// effect and it goes when that callback is back. Either way nothing reaches
// the observer once the effect is gone.
TEST_F(VideoEffectThreads, ReleasingTheEffectEndsItOnceTheRunningCallbackIsBack)
{
    for (int run = 0; run < 20; ++run) {
        zeq::IZeqVideoEffect* effect = nullptr;
        ASSERT_EQ(ZeqCreateVideoEffect(zeq::ZeqVideoEffect_Ferun, &effect), ZEQ_S_OK);
        kodo::IVyrPortraitFilter* const filter = HoldFilter(effect);
        CountingObserver observer;
        observer.slow = true;
        ASSERT_EQ(effect->AddObserver(&observer), ZEQ_S_OK);
        std::atomic<bool> started{false};
        std::thread raiser([&] {
            started.store(true);
            while (kodo::testing::RaiseMLEngineReady(filter, "v") == kodo::VYR_OK) {
            }
        });
        while (!started.load())
            std::this_thread::yield();
        while (observer.calls.load() < run % 3)
            std::this_thread::yield();
        const uint32_t left = effect->Release();
        EXPECT_LE(left, 1u) << "only a running callback may still hold it";
        const int after = observer.calls.load();
        raiser.join();
        if (left == 0) {
            EXPECT_EQ(observer.calls.load(), after);
        }
        EXPECT_LE(observer.calls.load(), after + 1) << "at most the callback that held the effect";
        EXPECT_EQ(observer.bad.load(), 0);
        ExpectEffectGone(filter);
    }
    EXPECT_EQ(kodo::testing::LiveFilters(FilterKind::PortraitCoreML), 0);
}

TEST_F(VideoEffectThreads, ReadingTheRecordRacesTheModelsReadiness)
{
    zeq::IZeqVideoEffect* effect = nullptr;
    ASSERT_EQ(ZeqCreateVideoEffect(static_cast<zeq::ZeqVideoEffectType>(3), &effect), ZEQ_S_OK);
    const void* filter = dynamic_cast<zeq::CZeqVideoPortraitEffect*>(effect)->m_pFilter;
    ASSERT_NE(filter, nullptr);
    CountingObserver observer;
    ASSERT_EQ(effect->AddObserver(&observer), ZEQ_S_OK);
    std::atomic<bool> done{false};
    std::thread raiser([&] {
        while (!done.load())
            static_cast<void>(kodo::testing::RaiseMLEngineReady(filter, "model"));
    });
    int failures = 0;
    for (int round = 0; round < 300; ++round) {
        zeq::ZeqPortraitEffectParam record{};
        int size = static_cast<int>(sizeof(record));
        failures += effect->GetEffectParam(static_cast<zeq::ZeqVideoEffectType>(3), &record, &size) != ZEQ_S_OK;
    }
    done.store(true);
    raiser.join();
    // An announcement still running on the filter's thread holds the effect.
    kodo::testing::WaitForMLEngineCallbacks();
    EXPECT_EQ(failures, 0);
    EXPECT_EQ(observer.bad.load(), 0);
    static_cast<void>(effect->RemoveObserver(&observer));
    EXPECT_EQ(effect->Release(), 0u);
}

} // namespace
