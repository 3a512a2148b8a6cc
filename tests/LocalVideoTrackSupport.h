#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqCameraAssistant.h"
#include "ZeqKodoHook.h"
#include "ZeqLocalVideoTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/CameraTrackKodoHook.h"
#include "kodo/source_events_testing.h"
#include "kodo/testing.h"
#include "trackvault/testing.h"

namespace zeqtest {

// Camera send tracks over the video engine stand-in, reached through a hook
// whose factories the test can make fail; the trace is captured at every
// level. At the end every track is gone and so is every engine-side object
// it made.
class LocalVideoTrackTest : public ProcessDefaultsTest {
protected:
    static constexpr uint32_t kCallId = 42;

    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        hook = new CameraTrackKodoHook();
        zeq::setKodoHook(hook);
    }
    void TearDown() override
    {
        for (zeq::CZeqLocalVideoTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
        EXPECT_TRUE(zeqStore::testing::LiveEntities().empty());
    }

    // A new track with one reference held by the fixture; initialised with
    // kCallId unless `init` is false.
    zeq::CZeqLocalVideoTrack* Make(bool init = true)
    {
        auto* t = new zeq::CZeqLocalVideoTrack();
        t->AddRef();
        tracks.push_back(t);
        if (init) {
            EXPECT_EQ(t->Init(kCallId), ZEQ_S_OK);
        }
        return t;
    }
    // Gives the fixture's reference of `t` up now.
    void Drop(zeq::CZeqLocalVideoTrack* t)
    {
        for (auto it = tracks.begin(); it != tracks.end(); ++it) {
            if (*it == t) {
                tracks.erase(it);
                EXPECT_EQ(t->Release(), 0u);
                return;
            }
        }
    }
    static zeq::ZeqTrackState State(zeq::CZeqLocalVideoTrack* t)
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(t->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
    // The last channel the stand-in made.
    static kodo::testing::SourceChannelReport Channel()
    {
        const auto all = kodo::testing::SourceChannels();
        return all.empty() ? kodo::testing::SourceChannelReport{} : all.back();
    }
    static kodo::testing::SourceEventReport Events()
    {
        kodo::testing::SourceEventReport report;
        EXPECT_TRUE(kodo::testing::SourceEvents(Channel().channel, report));
        return report;
    }
    // The capture instance the assistant holds for `t` (its reference stays
    // with the assistant); null when none.
    static zeq::CCaptureInstance* InstanceOf(zeq::CZeqLocalVideoTrack* t)
    {
        zeq::CCaptureInstance* instance =
            zeq::CZeqCameraAssistant::Instance()->QueryCaptureInstance(static_cast<kodo::IVyrVideoCapEngineSink*>(t));
        if (instance)
            instance->Release();
        return instance;
    }
    static zeq::_tagVideoRawFormat Format(int32_t width, int32_t height, float rate, int32_t rawType = 1)
    {
        zeq::_tagVideoRawFormat format{};
        format.eRawType = rawType;
        format.iWidth = width;
        format.iHeight = height;
        format.fFrameRate = rate;
        return format;
    }
    // A line of `t` with the call-id mark.
    static std::string CidLine(const std::string& text, const void* t, uint32_t cid = kCallId)
    {
        return ThisLine(text + " [cid=" + std::to_string(cid) + "]", t);
    }

    CameraTrackKodoHook* hook = nullptr;
    std::vector<zeq::CZeqLocalVideoTrack*> tracks;
    corekit::testing::TraceCapture capture;
};

} // namespace zeqtest
