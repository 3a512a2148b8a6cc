#pragma once
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "ZeqMediaSession.h"
#include "fakes/FakeMediaTrack.h"
#include "velo/testing.h"
#include "velo/velo.h"

namespace zeqtest {

// Sessions over the working RTP stack stand-in, which is started for the
// test; every session and stand-in object is gone again at its end.
class StandInFixture : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(velo::VELOInit(), 0); }
    void TearDown() override
    {
        for (zeq::CZeqMediaSession* s : sessions)
            s->Release();
        EXPECT_EQ(velo::testing::LiveSessionClients(), 0);
        EXPECT_EQ(velo::testing::LiveChannels(), 0);
        EXPECT_EQ(velo::VELOUninit(), 0);
    }
    zeq::CZeqMediaSession* Make(zeq::ZeqSessionType type)
    {
        auto* s = new zeq::CZeqMediaSession(type, 3);
        s->AddRef();
        EXPECT_EQ(s->Init(), ZEQ_S_OK);
        sessions.push_back(s);
        return s;
    }
    // Binds a track of `type` and `role` with `label`; the tracks are
    // released by the fixture after the sessions.
    FakeMediaTrack* Bind(zeq::CZeqMediaSession* s, zeq::ZeqTrackType type, int role, uint32_t label)
    {
        tracks.emplace_back(new FakeMediaTrack(type, role));
        FakeMediaTrack* track = tracks.back().get();
        track->AddRef();
        (void)track->SetTrackLabel(label);
        EXPECT_EQ(s->AddTrack(track), ZEQ_S_OK);
        return track;
    }

    std::vector<std::unique_ptr<FakeMediaTrack>> tracks;
    std::vector<zeq::CZeqMediaSession*> sessions;
};

} // namespace zeqtest
