#pragma once
// Remote video tracks made directly over the video engine stand-in, with
// the protected parts the tests reach for. At the end every track is gone
// and so is every engine-side object it made.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqKodoHook.h"
#include "ZeqRemoteVideoTrack.h"
#include "ZeqVideoCodec.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "kodo/testing.h"

namespace zeqtest {

class InspectableRemoteVideoTrack : public zeq::CZeqRemoteVideoTrack {
public:
    void DropObserverManager()
    {
        m_pObserverManager->Release();
        m_pObserverManager = nullptr;
    }
    IAVSyncListenController* SyncView() { return this; }
    kodo::IVyrVideoListenChannelNotifySink* NotifyView() { return this; }
};

class RemoteVideoObjectTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        zeq::setKodoHook(new zeq::CZeqKodoHook());
    }
    void TearDown() override
    {
        for (InspectableRemoteVideoTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveListenChannels(), 0);
    }
    InspectableRemoteVideoTrack* Make(bool init = true, int32_t engineType = 0)
    {
        auto* t = new InspectableRemoteVideoTrack();
        t->AddRef();
        tracks.push_back(t);
        if (init) {
            EXPECT_EQ(t->Init(static_cast<zeq::ZeqEngineType>(engineType), 7), ZEQ_S_OK);
        }
        return t;
    }
    static kodo::testing::ListenChannelReport LastChannel()
    {
        const auto all = kodo::testing::ListenChannels();
        return all.empty() ? kodo::testing::ListenChannelReport{} : all.back();
    }
    // The line `text` with the track's suffix, at `level`.
    bool HasLine(unsigned long level, const std::string& text, const void* track) const
    {
        const std::string line = ThisLine(text, track);
        for (const auto& l : capture.Lines())
            if (l.text == line && l.level == level)
                return true;
        return false;
    }

    std::vector<InspectableRemoteVideoTrack*> tracks;
    corekit::testing::TraceCapture capture;
};

} // namespace zeqtest
