// What the track layers keep for a camera send track (its codec, its video
// engine object, its identity) under application threads that call at
// once: an option that reads the codec and a binding that reads the engine
// object beside UnInit, which lets both go, and two identities set at once.
// ThreadSanitizer finds what these leave unguarded.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdint>
#include <thread>
#include <vector>

#include "LocalVideoTrackSupport.h"
#include "trackvault/TrackvaultEntity.h"
#include "trackvault/testing.h"
#include "zeq/IZeqMediaCodec.h"
#include "zeq/ZeqTrackVocabulary.h"
#include "zeq/ZeqVideoStatistics.h"

namespace zeqtest {
namespace {

class CameraTrackLayerThreads : public LocalVideoTrackTest {
protected:
    void SetUp() override
    {
        LocalVideoTrackTest::SetUp();
        corekit::set_external_trace_mask(0); // the lines are not what is tested here
    }

    // Runs `call` 200 times on each of `threads` threads and `once` on one
    // more, all let go together.
    template <class Call, class Once>
    static void Together(int threads, Call&& call, Once&& once)
    {
        std::atomic<bool> go{false};
        std::vector<std::thread> workers;
        for (int t = 0; t < threads; ++t)
            workers.emplace_back([&, t] {
                while (!go.load()) {
                }
                for (uint32_t i = 0; i < 200; ++i)
                    call(t, i);
            });
        workers.emplace_back([&] {
            while (!go.load()) {
            }
            once();
        });
        go.store(true);
        for (std::thread& worker : workers)
            worker.join();
    }
};

// The layer type asks the codec whether it takes several layers, GetCodec
// hands it out and the binding hands the call to the engine object, while
// UnInit lets the codec and the engine object go: each reader either finds
// them or finds none, never one that is being freed.
TEST_F(CameraTrackLayerThreads, TheCodecAndTheEngineObjectOutliveTheirReadersBesideUnInit)
{
    for (int round = 0; round < 10; ++round) {
        zeq::CZeqLocalVideoTrack* track = Make();
        std::atomic<int> unexpected{0};
        Together(
            2,
            [&](int t, uint32_t i) {
                if (t == 0) {
                    uint32_t multiLayer = 1;
                    const ZEQRESULT r =
                        track->SetOption(zeq::ZeqTrackOption_VideoEncodeLayerType, &multiLayer, sizeof multiLayer);
                    if (r != ZEQ_S_OK && r != ZEQ_E_FAIL && r != ZEQ_E_POINTER)
                        unexpected.fetch_add(1);
                    zeq::IZeqMediaCodec* codec = nullptr;
                    if (track->GetCodec(&codec) != ZEQ_S_OK)
                        unexpected.fetch_add(1);
                    if (codec)
                        codec->Release();
                } else {
                    (void)track->InitZeqConfig(kCallId + i % 2, zeq::ZeqSessionType_Video, zeq::ZeqDirection(0));
                }
            },
            [&] { EXPECT_EQ(track->UnInit(), ZEQ_S_OK); });
        EXPECT_EQ(unexpected.load(), 0);
        Drop(track);
    }
}

// Two threads give the track an identity each, and the statistics are read
// meanwhile; the track ends with one statistics entity, of the identity set
// last.
TEST_F(CameraTrackLayerThreads, TwoIdentitiesSetAtOnceAreEachKeptWhole)
{
    zeq::CZeqLocalVideoTrack* track = Make();
    auto identityOf = [](uint32_t callId, uint32_t sessionType) {
        return (static_cast<uint64_t>(sessionType) << 32) | callId;
    };
    std::atomic<int> refused{0};
    Together(
        2,
        [&](int t, uint32_t i) {
            uint64_t identity = identityOf(100 + static_cast<uint32_t>(t), 1 + static_cast<uint32_t>(t));
            if (track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity) != ZEQ_S_OK)
                refused.fetch_add(1);
            zeq::_tagVideoStatistics statistics{};
            if (i % 8 == 0)
                (void)track->GetStatistics(statistics, false);
        },
        [] {});
    EXPECT_EQ(refused.load(), 0);
    uint64_t last = identityOf(kCallId, 2);
    EXPECT_EQ(track->SetOption(zeq::ZeqTrackOption_ZEQIdentity, &last, sizeof last), ZEQ_S_OK);
    EXPECT_EQ(zeqStore::testing::LiveEntities().size(), 1u);
    EXPECT_EQ(zeqStore::testing::LiveEntitiesOf(zeqStore::kEntityVideo, kCallId).size(), 1u);
    EXPECT_EQ(track->UnInit(), ZEQ_S_OK);
    Drop(track);
}

} // namespace
} // namespace zeqtest
