#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "kodo/IVyrVideoCapEngine.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqMediaDevice.h"
#include "zeq/ZeqVideoDevices.h"
#include "zeq/IZeqMediaDeviceEnumerator.h"

namespace zeqtest {

// A camera owner that records the callbacks it receives, one text each.
class RecordingOwner : public kodo::IVyrVideoCapEngineSink {
public:
    std::vector<std::string> Calls() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_calls;
    }
    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.clear();
    }

    int32_t OnStarted(kodo::IVyrVideoCapDevice*, int result, long long value) override
    {
        return Add("OnStarted(" + std::to_string(result) + (result ? "," + std::to_string(value) : "") + ")");
    }
    int32_t OnCaptureResolutionChanged(unsigned long w, unsigned long h) override
    {
        return Add("OnCaptureResolutionChanged(" + std::to_string(w) + "," + std::to_string(h) + ")");
    }
    int32_t OnCaptureFPSChanged(unsigned long fps) override
    {
        return Add("OnCaptureFPSChanged(" + std::to_string(fps) + ")");
    }
    int32_t OnCaptureVideoTypeChanged(zeq::ZeqVideoRawType t) override
    {
        return Add("OnCaptureVideoTypeChanged(" + std::to_string(t) + ")");
    }
    int32_t OnCameraRuntimeDie(kodo::IVyrVideoCapDevice*, unsigned int r) override
    {
        return Add("OnCameraRuntimeDie(" + std::to_string(r) + ")");
    }
    int32_t OnNotifyGLRenderError(kodo::IVyrVideoCapDevice*) override { return Add("OnNotifyGLRenderError"); }
    int32_t OnCameraNoAuth(kodo::IVyrVideoCapDevice*) override { return Add("OnCameraNoAuth"); }
    int32_t OnCameraErrorEvicted(kodo::IVyrVideoCapDevice*) override { return Add("OnCameraErrorEvicted"); }
    int32_t OnCaptureStartTime(unsigned long) override { return Add("OnCaptureStartTime"); }
    int32_t OnCameraProperty(kodo::tagCameraProperty* p) override
    {
        return Add("OnCameraProperty(" + std::to_string(p ? p->iValue : -1) + ")");
    }
    int32_t OnCapturePhotoOutput(kodo::IVyrVideoSample*) override { return Add("OnCapturePhotoOutput"); }
    int32_t OnHWEncoderError(kodo::IVyrVideoCapDevice*) override { return Add("OnHWEncoderError"); }
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice*) override { return Add("OnCameraResume"); }
    int32_t OnSetCameraCapability(const char*, unsigned int, const char*, unsigned int) override
    {
        return Add("OnSetCameraCapability");
    }
    int32_t OnGetCameraCapablity(const char*, unsigned int, unsigned int) override
    {
        return Add("OnGetCameraCapablity");
    }
    int32_t OnCameraCapabilityComplete(const zeq::_tagZeqResultEx&) override
    {
        return Add("OnCameraCapabilityComplete");
    }

private:
    int32_t Add(std::string call)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_calls.push_back(std::move(call));
        return 0;
    }
    mutable std::mutex m_mutex;
    std::vector<std::string> m_calls;
};

// A frame consumer that keeps what it saw of each picture. Lives on the
// test's stack: the count is only checked, never reaches zero.
class RecordingDeliverer : public kodo::IVyrVideoDeliverer {
public:
    struct Picture {
        uint32_t rawType;
        int64_t width, height;
        uint8_t firstLuma;
        uint64_t checksum;
    };
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override { return --m_count; }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        kodo::video_frame_struct_ f{};
        sample->GetFormat(&f);
        uint8_t* data = nullptr;
        uint64_t length = 0;
        sample->GetDataPointer(&data);
        sample->GetDataLength(&length);
        uint64_t sum = 0;
        for (uint64_t i = 0; data && i < length; i += 97)
            sum = sum * 31 + data[i];
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pictures.push_back(Picture{f.eRawType, f.iWidth, f.iHeight, data ? data[0] : uint8_t{0}, sum});
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }
    std::vector<Picture> Pictures() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pictures;
    }
    size_t Frames() const { return Pictures().size(); }
    uint32_t References() const { return m_count.load(); }

private:
    std::atomic<uint32_t> m_count{1};
    mutable std::mutex m_mutex;
    std::vector<Picture> m_pictures;
};

// The camera at `index` of the library's camera list, with one reference.
inline zeq::IZeqMediaDevice* CameraDevice(int index)
{
    zeq::IZeqMediaDeviceEnumerator* list = nullptr;
    if (zeq::CreateVideoCaptureEnumerator(&list) != 0 || !list)
        return nullptr;
    zeq::IZeqMediaDevice* device = nullptr;
    if (list->GetDevice(index, &device) != 0)
        device = nullptr;
    list->Release();
    return device;
}

} // namespace zeqtest
