#pragma once
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "ProcessDefaults.h"
#include "TraceLines.h"
#include "ZeqVideoPreviewTrack.h"
#include "corekit/testing.h"
#include "corekit/trace.h"
#include "fakes/CameraOwnerFakes.h"
#include "kodo/testing.h"
#include "zeq/IZeqMediaCaptureObserver.h"

namespace zeqtest {

inline kodo::VyrCameraCapability Capability(int64_t width, int64_t height, float minRate = 5.0f, float maxRate = 30.0f,
                                            int32_t rawType = 1)
{
    return kodo::VyrCameraCapability{rawType, {}, width, height, minRate, maxRate};
}

inline kodo::testing::CameraSpec Camera(const std::string& name, std::vector<kodo::VyrCameraCapability> caps,
                                        int32_t position = 0)
{
    kodo::testing::CameraSpec camera;
    camera.uniqueName = name;
    camera.friendlyName = name;
    camera.capabilities = std::move(caps);
    camera.position = position;
    return camera;
}

// The cameras of the machine become exactly `cameras`, in that order.
inline void PlugCameras(const std::vector<kodo::testing::CameraSpec>& cameras)
{
    for (const kodo::testing::CameraSpec& plugged : kodo::testing::Cameras())
        ASSERT_EQ(kodo::testing::RemoveCamera(plugged.uniqueName), 0);
    for (const kodo::testing::CameraSpec& camera : cameras)
        ASSERT_EQ(kodo::testing::AddCamera(camera), 0);
}

inline std::string UniqueName(zeq::IZeqMediaDevice* device)
{
    if (!device)
        return std::string();
    char name[256] = {};
    int length = static_cast<int>(sizeof name);
    if (device->GetUniqueName(name, length) != 0)
        return std::string();
    return std::string(name, static_cast<size_t>(length));
}

// Records the capture notifications it receives, one text each, into a log
// that several observers share (so that their order shows), with the track
// and the thread of each.
class RecordingCaptureObserver : public zeq::IZeqMediaCaptureObserver {
public:
    struct Entry {
        std::string text;
        zeq::IZeqMediaTrack* track;
        std::thread::id thread;
    };
    struct Log {
        std::mutex mutex;
        std::vector<Entry> entries;
        std::vector<Entry> Entries()
        {
            std::lock_guard<std::mutex> lock(mutex);
            return entries;
        }
        std::vector<std::string> Texts()
        {
            std::vector<std::string> texts;
            for (const Entry& entry : Entries())
                texts.push_back(entry.text);
            return texts;
        }
        void Clear()
        {
            std::lock_guard<std::mutex> lock(mutex);
            entries.clear();
        }
    };

    RecordingCaptureObserver(std::string name, Log& log) : m_name(std::move(name)), m_log(log) {}

    ZEQRESULT OnStarted(zeq::IZeqMediaTrack* t, int32_t result, int64_t ext) override
    {
        return Add(t, "OnStarted(" + std::to_string(result) + "," + std::to_string(ext) + ")");
    }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack* t, unsigned long w, unsigned long h) override
    {
        return Add(t, "OnCaptureResolutionChanged(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack* t, unsigned long fps) override
    {
        return Add(t, "OnCaptureFPSChanged(" + std::to_string(fps) + ")");
    }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack* t, zeq::ZeqVideoRawType) override
    {
        return Add(t, "OnCaptureVideoTypeChanged");
    }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack* t, uint32_t reason) override
    {
        return Add(t, "OnCameraRuntimeDie(" + std::to_string(reason) + ")");
    }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraErrorEvicted"); }
    ZEQRESULT OnCaptureStartTime(uint64_t) override { return Add(nullptr, "OnCaptureStartTime"); }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraNoAuth"); }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty*) override { return Add(nullptr, "OnCameraProperty"); }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage*) override
    {
        return Add(nullptr, "OnCapturePhotoOutput");
    }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraResume"); }
    ZEQRESULT OnSetCameraCapability(const char*, uint32_t, const char*, uint32_t) override
    {
        return Add(nullptr, "OnSetCameraCapability");
    }
    ZEQRESULT OnGetCameraCapablity(const char*, uint32_t, uint32_t) override
    {
        return Add(nullptr, "OnGetCameraCapablity");
    }

private:
    ZEQRESULT Add(zeq::IZeqMediaTrack* t, const std::string& what)
    {
        std::lock_guard<std::mutex> lock(m_log.mutex);
        m_log.entries.push_back(Entry{m_name + ":" + what, t, std::this_thread::get_id()});
        return ZEQ_S_OK;
    }
    std::string m_name;
    Log& m_log;
};

// Preview tracks over the video engine stand-in, its capture engines paced
// by hand; the trace is captured at every level. At the end every track is
// gone and so is every engine object it made.
class PreviewTrackTest : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        corekit::set_external_trace_mask(4);
        kodo::testing::SetManualPacing(nullptr, true);
    }
    void TearDown() override
    {
        for (zeq::CZeqVideoPreviewTrack* t : tracks)
            EXPECT_EQ(t->Release(), 0u);
        tracks.clear();
        EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
        EXPECT_EQ(kodo::testing::LiveVideoProcessings(), 0);
        EXPECT_EQ(kodo::testing::LiveCaptureDevices(), 0);
        EXPECT_EQ(kodo::testing::LiveCaptureEnumerators(), 0);
    }

    // A new track with one reference held by the fixture, initialised with
    // `callId` (its answer must be `expected`).
    zeq::CZeqVideoPreviewTrack* Make(uint32_t callId = 0, ZEQRESULT expected = ZEQ_S_OK)
    {
        auto* t = new zeq::CZeqVideoPreviewTrack();
        t->AddRef();
        tracks.push_back(t);
        EXPECT_EQ(t->init(callId), expected);
        return t;
    }
    static zeq::ZeqTrackState State(zeq::CZeqVideoPreviewTrack* t)
    {
        zeq::ZeqTrackState state{};
        EXPECT_EQ(t->GetTrackState(state), ZEQ_S_OK);
        return state;
    }
    static zeq::_tagVideoRawFormat Format(zeq::CZeqVideoPreviewTrack* t)
    {
        zeq::_tagVideoRawFormat format{};
        EXPECT_EQ(t->GetCaptureFormat(format), ZEQ_S_OK);
        return format;
    }
    static std::string Selected(zeq::CZeqVideoPreviewTrack* t)
    {
        zeq::IZeqMediaDevice* device = nullptr;
        EXPECT_EQ(t->GetCaptureDevice(&device), ZEQ_S_OK);
        const std::string name = UniqueName(device);
        if (device)
            device->Release();
        return name;
    }
    // The last capture engine and processing object the stand-in made.
    static kodo::testing::CaptureEngineReport Engine()
    {
        const auto all = kodo::testing::CaptureEngines();
        return all.empty() ? kodo::testing::CaptureEngineReport{} : all.back();
    }
    static kodo::testing::VideoProcessingReport Processing()
    {
        const auto all = kodo::testing::VideoProcessings();
        return all.empty() ? kodo::testing::VideoProcessingReport{} : all.back();
    }
    // A line of `t`, with the call-id mark when `cid` is given.
    static std::string Line(const std::string& text, const void* t) { return ThisLine(text, t); }
    static std::string CidLine(const std::string& text, const void* t, uint32_t cid)
    {
        return ThisLine(text + " [cid=" + std::to_string(cid) + "]", t);
    }
    static zeq::IZeqMediaTrack* TrackView(zeq::CZeqVideoPreviewTrack* t)
    {
        return static_cast<zeq::IZeqVideoPreviewTrack*>(t);
    }

    std::vector<zeq::CZeqVideoPreviewTrack*> tracks;
    corekit::testing::TraceCapture capture;
};

} // namespace zeqtest
