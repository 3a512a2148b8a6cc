// Every track of the engine that keeps a statistics entity for its call
// gives it back however its life ends: an identity set after UnInit makes
// a new entity, which the last Release must still let go of.
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <ostream>
#include <string>

#include "ProcessDefaults.h"
#include "trackvault/testing.h"
#include "zeq/IZeqLocalAudioTrack.h"
#include "zeq/IZeqLocalScreenShareTrack.h"
#include "zeq/IZeqLocalVideoExternalTrack.h"
#include "zeq/IZeqLocalVideoTrack.h"
#include "zeq/IZeqMediaEngine.h"
#include "zeq/IZeqRemoteAudioTrack.h"
#include "zeq/ZeqClientApi.h"
#include "zeq/ZeqLocalVideoRecords.h"
#include "zeq/ZeqTrackVocabulary.h"
#include "zeq/IZeqGamestateTrack.h"
#include "zeq/IZeqRemoteVideoTrack.h"

namespace zeqtest {
namespace {

using MakeTrack = std::function<zeq::IZeqMediaTrack*(zeq::IZeqMediaEngine&)>;

// Turns one of the engine's Create methods into a function that needs just the engine, so creators
// with different track types and extra arguments fit one parameter list. The extra arguments are
// captured by value and live as long as the function. The caller owns the returned reference; a
// failed creation is recorded and gives null.
template <class Track, class... Args>
MakeTrack Made(ZEQRESULT (zeq::IZeqMediaEngine::*create)(Track**, Args...), Args... args)
{
    return [create, args...](zeq::IZeqMediaEngine& engine) -> zeq::IZeqMediaTrack* {
        Track* track = nullptr;
        EXPECT_EQ((engine.*create)(&track, args...), ZEQ_S_OK);
        return track;
    };
}

struct TrackKind {
    std::string name;
    MakeTrack make;
    // GoogleTest finds this by argument lookup and prints the kind's name in its messages in place
    // of the raw bytes of the struct.
    friend void PrintTo(const TrackKind& kind, std::ostream* out) { *out << kind.name; }
};

class TrackEntity : public ProcessDefaultsTest, public ::testing::WithParamInterface<TrackKind> {
protected:
    void SetUp() override
    {
        // The entities are counted across tests, so one left by an earlier test would otherwise be
        // blamed on the kind tested here.
        ASSERT_TRUE(zeqStore::testing::LiveEntities().empty());
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        ASSERT_EQ(ZeqCreateMediaEngineEx(&engine, false, 31, false), ZEQ_S_OK);
    }
    void TearDown() override
    {
        // Null when the test has already released the engine itself, or when SetUp stopped before
        // making it.
        if (engine)
            engine->Release();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
    static void SetIdentity(zeq::IZeqMediaTrack& track, uint32_t callId)
    {
        // The option takes a 64-bit value, so the call id is widened first and the size passed is
        // 8. The result is dropped: what the test judges is the entities left at the end.
        uint64_t identity = callId;
        (void)track.SetOption(zeq::ZeqTrackOption_ZEQIdentity, &identity, sizeof identity);
    }

    zeq::IZeqMediaEngine* engine = nullptr;
};

TEST_P(TrackEntity, AnIdentitySetAfterUnInitLeavesNoEntityBehind)
{
    zeq::IZeqMediaTrack* track = GetParam().make(*engine);
    ASSERT_NE(track, nullptr);
    SetIdentity(*track, 32);
    (void)track->UnInit();
    // A different id from the 32 above, given when UnInit has already run, so only the final
    // release is left to let go of what it makes.
    SetIdentity(*track, 33);
    track->Release();
    // A pooled track goes with the engine.
    engine->Release();
    // Keeps TearDown from releasing the engine a second time.
    engine = nullptr;
    EXPECT_TRUE(zeqStore::testing::LiveEntities().empty()) << GetParam().name;
}

// The last argument names each test after its kind. GoogleTest accepts letters, digits and
// underscores there and needs the names to be unique, which a new kind must respect.
INSTANTIATE_TEST_SUITE_P(
    Kinds, TrackEntity,
    ::testing::Values(TrackKind{"microphone", Made(&zeq::IZeqMediaEngine::CreateLocalAudioTrack)},
                      TrackKind{"external_audio", Made(&zeq::IZeqMediaEngine::CreateLocalAudioExternalTrack, false)},
                      TrackKind{"sharing", Made(&zeq::IZeqMediaEngine::CreateLocalAudioSharingTrack)},
                      TrackKind{"remote_audio", Made(&zeq::IZeqMediaEngine::CreateRemoteAudioTrack)},
                      TrackKind{"camera", Made(&zeq::IZeqMediaEngine::CreateLocalVideoTrack)},
                      TrackKind{"external_video", Made(&zeq::IZeqMediaEngine::CreateLocalVideoExternalTrack,
                                                       zeq::Zeq_SourceType_Meeting_Camera)},
                      TrackKind{"share", Made(&zeq::IZeqMediaEngine::CreateLocalScreenShareTrack)},
                      TrackKind{"remote_video", Made(&zeq::IZeqMediaEngine::CreateRemoteVideoTrack)},
                      TrackKind{"remote_gamestate", Made(&zeq::IZeqMediaEngine::CreateRemoteGamestateTrack)},
                      TrackKind{"local_gamestate", Made(&zeq::IZeqMediaEngine::CreateLocalGamestateTrack)}),
    [](const ::testing::TestParamInfo<TrackKind>& info) { return info.param.name; });

} // namespace
} // namespace zeqtest
