#pragma once
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "kodo/IVyrVideoCapEngine.h"
#include "zeq/IZeqMediaCaptureObserver.h"
#include "zeq/IZeqRenderThreadObserver.h"
#include "zeq/IZeqVideoSamplePackage.h"

namespace zeqtest {

// Records every capture and render-thread notification with its values as
// one text ("OnStarted(<result>,<extError>)"), the track it named, and the
// thread it ran on; photo packages are kept with a reference until the
// observer goes. Safe from any thread.
class CameraTrackCaptureObserver : public zeq::IZeqMediaCaptureObserver, public zeq::IZeqRenderThreadObserver {
public:
    CameraTrackCaptureObserver() = default;
    CameraTrackCaptureObserver(const CameraTrackCaptureObserver&) = delete;
    CameraTrackCaptureObserver& operator=(const CameraTrackCaptureObserver&) = delete;
    ~CameraTrackCaptureObserver()
    {
        for (zeq::IZeqVideoSamplePackage* package : m_packages)
            if (package)
                package->Release();
    }

    std::vector<std::string> Texts()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts;
    }
    size_t Count()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_texts.size();
    }
    std::vector<zeq::IZeqMediaTrack*> Tracks()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_tracks;
    }
    std::vector<std::thread::id> Threads()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_threads;
    }
    std::vector<zeq::IZeqVideoSamplePackage*> Packages()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_packages;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.clear();
        m_tracks.clear();
        m_threads.clear();
    }

    ZEQRESULT OnStarted(zeq::IZeqMediaTrack* t, int32_t result, int64_t ext) override
    {
        return Add(t, "OnStarted(" + Hex(result) + "," + std::to_string(ext) + ")");
    }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack* t, unsigned long w, unsigned long h) override
    {
        return Add(t, "OnCaptureResolutionChanged(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack* t, unsigned long fps) override
    {
        return Add(t, "OnCaptureFPSChanged(" + std::to_string(fps) + ")");
    }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack* t, zeq::ZeqVideoRawType type) override
    {
        return Add(t, "OnCaptureVideoTypeChanged(" + std::to_string(static_cast<int32_t>(type)) + ")");
    }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack* t, uint32_t reason) override
    {
        return Add(t, "OnCameraRuntimeDie(" + std::to_string(reason) + ")");
    }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraErrorEvicted"); }
    ZEQRESULT OnCaptureStartTime(uint64_t milliseconds) override
    {
        return Add(nullptr, "OnCaptureStartTime(" + std::to_string(milliseconds) + ")");
    }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraNoAuth"); }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty* property) override
    {
        return Add(nullptr,
                   "OnCameraProperty(" + std::to_string(property->iId) + "," + std::to_string(property->iValue) + ")");
    }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage* photo) override
    {
        if (photo)
            photo->AddRef();
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_packages.push_back(photo);
        }
        return Add(nullptr, "OnCapturePhotoOutput");
    }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack* t) override { return Add(t, "OnCameraResume"); }
    ZEQRESULT OnSetCameraCapability(const char* first, uint32_t firstLength, const char* second,
                                    uint32_t secondLength) override
    {
        return Add(nullptr, "OnSetCameraCapability(" + std::string(first, firstLength) + "," +
                                std::string(second, secondLength) + ")");
    }
    ZEQRESULT OnGetCameraCapablity(const char* text, uint32_t length, uint32_t value) override
    {
        return Add(nullptr, "OnGetCameraCapablity(" + std::string(text, length) + "," + std::to_string(value) + ")");
    }
    ZEQRESULT OnNotifyGLRenderError(zeq::IZeqMediaTrack* t) override { return Add(t, "OnNotifyGLRenderError"); }

    static std::string Hex(int32_t value)
    {
        char text[16];
        std::snprintf(text, sizeof text, "0x%08x", static_cast<uint32_t>(value));
        return value == 0 ? std::string("0") : std::string(text);
    }

private:
    ZEQRESULT Add(zeq::IZeqMediaTrack* t, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_texts.push_back(text);
        m_tracks.push_back(t);
        m_threads.push_back(std::this_thread::get_id());
        return ZEQ_S_OK;
    }

    std::mutex m_mutex;
    std::vector<std::string> m_texts;
    std::vector<zeq::IZeqMediaTrack*> m_tracks;
    std::vector<std::thread::id> m_threads;
    std::vector<zeq::IZeqVideoSamplePackage*> m_packages;
};

} // namespace zeqtest
