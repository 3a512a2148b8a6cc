#pragma once
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqKodoHook.h"
#include "corekit/debug_file_config_testing.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/RecordingScreenCaptureEngine.h"
#include "fakes/RecordingSourceChannel.h"
#include "fakes/ShareTrackHarness.h"
#include "kodo/testing.h"
#include "zeq/ZeqClientApi.h"

namespace zeqtest {

// Share tracks made through the harness, with the trace captured at every
// level and the real video engine behind the hook. The recording channel
// and capture engine outlive every track; at the end every track is gone
// and so is every engine-side object it made.
class ShareTrackTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        zeq::setKodoHook(new zeq::CZeqKodoHook());
    }
    void TearDown() override
    {
        for (ShareTrackHarness* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveSourceChannels(), 0);
    }

    // A new track with one reference held by the fixture.
    ShareTrackHarness* Make()
    {
        auto* t = new ShareTrackHarness();
        t->AddRef();
        tracks.push_back(t);
        return t;
    }
    // A track with the recording channel and capture engine placed.
    ShareTrackHarness* MakeWired()
    {
        ShareTrackHarness* t = Make();
        t->PlaceSourceChannel(&channel);
        t->PlaceCaptureEngine(&engine);
        return t;
    }
    // Gives the fixture's reference of `t` up now.
    void Drop(ShareTrackHarness* t)
    {
        for (auto it = tracks.begin(); it != tracks.end(); ++it) {
            if (*it == t) {
                tracks.erase(it);
                EXPECT_EQ(t->Release(), 0u);
                return;
            }
        }
    }
    // The captured texts that begin with `prefix`, in order.
    std::vector<std::string> LinesFrom(const std::string& prefix) const
    {
        std::vector<std::string> found;
        for (const auto& line : capture.Lines())
            if (line.text.rfind(prefix, 0) == 0)
                found.push_back(line.text);
        return found;
    }
    bool HasLine(const std::string& text, const void* object) const { return capture.Has(ThisLine(text, object)); }

    RecordingSourceChannel channel;
    RecordingScreenCaptureEngine engine;
    corekit::testing::TraceCapture capture;
    std::vector<ShareTrackHarness*> tracks;
};

// The same with the library initialised (its sample allocator carries
// captured frames) and only error lines traced, for threaded runs.
class ShareTrackLibraryTest : public ShareTrackTest {
protected:
    void SetUp() override
    {
        ShareTrackTest::SetUp();
        ASSERT_EQ(ZeqInit(0), ZEQ_S_OK);
        corekit::set_external_trace_mask(1);
    }
    void TearDown() override
    {
        ShareTrackTest::TearDown();
        EXPECT_EQ(ZeqUninit(), ZEQ_S_OK);
    }
};

} // namespace zeqtest
