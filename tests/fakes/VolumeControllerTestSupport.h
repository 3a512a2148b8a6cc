/*
 * Provides the common ground for volume controller tests: an observer that records what it is
 * told, and a fixture that builds an engine, makes controllers on it and takes them down again. A
 * change travels in two hops, first as an engine notification to the controller, then as a post to
 * thread 0, which runs only when the test says so. Deliver drives both hops, after which a test
 * reads the observer's events, the call journal and the captured trace.
 */
#pragma once
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ProcessDefaults.h"
#include "StandInSendSupport.h"
#include "TraceLines.h"
#include "ZeqAudioVolumeController.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "tavaudioengine/ITavAudioEngine.h"
#include "tavaudioengine/testing.h"
#include "zeq/IZeqAudioVolumeNotifier.h"

namespace zeqtest {

// What a volume observer was told, in order.
struct VolumeEvent {
    bool ducking = false; // OnDuckingChanged rather than OnVolumeChanged
    zeq::IZeqMediaEventNotifier* notifier = nullptr;
    zeq::_tagEventDataVolumeChanged data{};
};

class RecordingVolumeObserver final : public zeq::IZeqAudioVolumeObserver {
public:
    ZEQRESULT OnVolumeChanged(zeq::IZeqMediaEventNotifier* pNotifier, zeq::_tagEventDataVolumeChanged& event) override
    {
        return Take(false, pNotifier, event);
    }
    ZEQRESULT OnDuckingChanged(zeq::IZeqMediaEventNotifier* pNotifier, zeq::_tagEventDataVolumeChanged& event) override
    {
        return Take(true, pNotifier, event);
    }
    std::vector<VolumeEvent> Events() const
    {
        // Returns a copy made under the lock, so the caller can walk it while more events arrive.
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_events;
    }
    // Called after each event is recorded, on the delivering thread.
    std::function<void()> action;
    // Every observer's events end up here too, to show the order of delivery.
    std::vector<const RecordingVolumeObserver*>* order = nullptr;

private:
    ZEQRESULT Take(bool ducking, zeq::IZeqMediaEventNotifier* notifier, zeq::_tagEventDataVolumeChanged& event)
    {
        {
            // The lock ends with this block, before action runs. The mutex is not recursive, so an
            // action that calls Events on this observer would otherwise deadlock.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_events.push_back(VolumeEvent{ducking, notifier, event});
            if (order)
                order->push_back(this);
        }
        if (action)
            action();
        return ZEQ_S_OK;
    }
    mutable std::mutex m_mutex;
    std::vector<VolumeEvent> m_events;
};

// Controllers over an engine of the stand-in, thread 0 run by hand, the
// journal and the trace (levels 0 to 3) captured.
class VolumeControllerTest : public ProcessDefaultsTest {
protected:
    static constexpr uint32_t kCallId = 5201;

    void SetUp() override
    {
        // The trace mask is set before the engine is made, so that lines from its creation can be
        // captured too.
        corekit::set_external_trace_mask(3);
        MakeStandInEngine(kCallId, 48000, wrapper, engine);
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Manual);
        // Index 0 is the plain device and index 1 the headset, in both lists. The at calls throw
        // if fewer than two devices are announced, which fails the test here instead of later.
        mic = tavaudioengine::testing::AnnouncedCaptureDevices().at(0);
        headsetMic = tavaudioengine::testing::AnnouncedCaptureDevices().at(1);
        speakers = tavaudioengine::testing::AnnouncedPlaybackDevices().at(0);
        headset = tavaudioengine::testing::AnnouncedPlaybackDevices().at(1);
    }
    void TearDown() override
    {
        // Controllers go first, while the engine still exists. Pending notifications are then
        // waited for and thread 0 is emptied by hand before it returns to worker mode, so nothing
        // left by this test runs during the next one. Engine, wrapper and manager instance follow
        // in that order.
        for (zeq::CZeqAudioVolumeController* controller : made) {
            controller->Uninit();
            controller->Release();
        }
        made.clear();
        tavaudioengine::testing::WaitForVolumeNotifications();
        corekit::testing::RunThread0Queue();
        corekit::testing::SetThread0Mode(corekit::testing::Thread0Mode::Worker);
        engine.reset();
        wrapper.reset();
        CTavAudioEngineWrapperManager::ReleaseInstance(kCallId);
    }
    // A controller the fixture releases (after Uninit, as the media engine does).
    zeq::CZeqAudioVolumeController* Make(int32_t direction)
    {
        auto* controller = static_cast<zeq::CZeqAudioVolumeController*>(
            zeq::CreateAudioVolumeContr(engine, static_cast<zeq::ZeqDeviceInOutType>(direction)));
        // A null result is handed back to the test but not stored, since TearDown calls through
        // each stored pointer.
        if (controller)
            made.push_back(controller);
        return controller;
    }
    // Lets the engine's notifications reach the controllers and thread 0
    // deliver what they posted.
    static int Deliver()
    {
        // The wait has to come first: controllers post to thread 0 while handling notifications,
        // and a queue run too early would miss those posts.
        tavaudioengine::testing::WaitForVolumeNotifications();
        return corekit::testing::RunThread0Queue();
    }
    static std::string CoreId(const TavAEdeviceID& device) { return device.sCoreID; }
    std::vector<std::string> EngineCalls() const
    {
        std::vector<std::string> out;
        // Keeps the journal order and drops calls of other interfaces. Comparing rfind at position
        // 0 with 0 is a prefix test, so a name in the middle of a call does not count.
        for (const std::string& call : journal.Calls()) {
            if (call.rfind("ITavAudioEngine::", 0) == 0 || call.rfind("ITAVDeviceEnumerator::", 0) == 0 ||
                call.rfind("AudioChannelManagerInterface::", 0) == 0 || call.rfind("DeviceManagerInterface::", 0) == 0)
                out.push_back(call);
        }
        return out;
    }
    bool Called(const std::string& call) const
    {
        const auto calls = EngineCalls();
        return std::find(calls.begin(), calls.end(), call) != calls.end();
    }
    int LinesAt(unsigned long level, const std::string& start) const
    {
        const auto lines = capture.Lines();
        return static_cast<int>(std::count_if(lines.begin(), lines.end(), [&](const corekit::testing::TraceRecord& r) {
            return r.level == level && r.text.rfind(start, 0) == 0;
        }));
    }
    // The shared-audio capture of the engine runs (for the type 3 control).
    void StartSharing() { ASSERT_EQ(wrapper->StartAudioSharing(), 0); }

    std::shared_ptr<ITavAudioEngineWrapper> wrapper;
    std::shared_ptr<ITavAudioEngine> engine;
    std::vector<zeq::CZeqAudioVolumeController*> made;
    TavAEdeviceID mic, headsetMic, speakers, headset;
    // Both recorders are members, so they exist before SetUp runs and are still there throughout
    // TearDown.
    corekit::testing::CallJournal journal;
    corekit::testing::TraceCapture capture;
};

} // namespace zeqtest
