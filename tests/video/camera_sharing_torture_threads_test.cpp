// Owners sharing one camera under torture: two capture-instance owners and
// a preview track on the same camera, while application threads loop over
// their starts and stops, option sets that reach the engine, capability
// queries, deliverer changes, a third owner's attach and detach and the
// preview's release, the engines deliver real pictures, and the owners'
// callbacks (OnStarted, OnCameraResume) call back into their instances and
// the preview track. A call that never returns fails the case through the
// watchdog.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <mutex>
#include <vector>

#include "PreviewTrackSupport.h"
#include "TortureSupport.h"
#include "ZeqCameraAssistant.h"
#include "zeq/ZeqTrackVocabulary.h"

namespace zeqtest {
namespace {

// Looks its instance up from OnStarted and OnCameraResume, as the camera
// track does, and asks it for what an application's observer would.
class CallingBackOwner : public RecordingOwner {
public:
    explicit CallingBackOwner(zeq::CZeqCameraAssistant* assistant) : m_assistant(assistant) {}
    int32_t OnStarted(kodo::IVyrVideoCapDevice* device, int result, long long value) override
    {
        CallBack();
        return RecordingOwner::OnStarted(device, result, value);
    }
    int32_t OnCameraResume(kodo::IVyrVideoCapDevice* device) override
    {
        CallBack();
        return RecordingOwner::OnCameraResume(device);
    }

private:
    void CallBack()
    {
        zeq::CCaptureInstance* instance = m_assistant->QueryCaptureInstance(this);
        if (!instance)
            return;
        uint8_t bgra = 0;
        static_cast<void>(instance->GetOption(kodo::VyrCapEngineOption_BGRAOutput, &bgra, sizeof bgra));
        static_cast<void>(instance->GetDeviceCapsTime());
        instance->Release();
    }
    zeq::CZeqCameraAssistant* const m_assistant;
};

// A preview's observer that sets the track's call id and reads its format
// from the callbacks.
class CallingBackCaptureObserver : public RecordingCaptureObserver {
public:
    CallingBackCaptureObserver(zeq::CZeqVideoPreviewTrack* track, Log& log)
        : RecordingCaptureObserver("preview", log), m_track(track)
    {}
    ZEQRESULT OnStarted(zeq::IZeqMediaTrack* t, int32_t result, int64_t ext) override
    {
        CallBack();
        return RecordingCaptureObserver::OnStarted(t, result, ext);
    }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack* t) override
    {
        CallBack();
        return RecordingCaptureObserver::OnCameraResume(t);
    }

private:
    void CallBack()
    {
        char cid[] = "cid";
        static_cast<void>(m_track->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid));
        zeq::_tagVideoRawFormat format{};
        static_cast<void>(m_track->GetCaptureFormat(format));
    }
    zeq::CZeqVideoPreviewTrack* const m_track;
};

// A preview track on the shared camera with its observer; the calls on it
// run one at a time (the track's state-changing calls are not made from
// two threads at once).
class PreviewOwner {
public:
    explicit PreviewOwner(zeq::IZeqMediaDevice* camera) : m_camera(camera) { Make(); }
    ~PreviewOwner() { Drop(); }
    PreviewOwner(const PreviewOwner&) = delete;
    PreviewOwner& operator=(const PreviewOwner&) = delete;

    void Run(uint32_t round)
    {
        std::lock_guard<std::mutex> one(m_mutex);
        switch (round % 6) {
        case 0:
            static_cast<void>(m_track->Start(true));
            break;
        case 1: {
            char cid[] = "call";
            static_cast<void>(m_track->SetOption(zeq::ZeqTrackOption_Cid, cid, sizeof cid));
            break;
        }
        case 2:
            static_cast<void>(m_track->Stop());
            break;
        case 3:
            static_cast<void>(m_track->SetCaptureDevice(m_camera));
            break;
        case 4:
            static_cast<void>(m_track->Start(true));
            break;
        default: // released while it may be live, and made again
            Drop();
            Make();
            break;
        }
    }

private:
    void Make()
    {
        m_track = new zeq::CZeqVideoPreviewTrack();
        m_track->AddRef();
        static_cast<void>(m_track->init(7));
        m_observer = std::make_unique<CallingBackCaptureObserver>(m_track, m_log);
        static_cast<void>(m_track->AddObserver(m_observer.get()));
        static_cast<void>(m_track->SetCaptureDevice(m_camera));
    }
    void Drop()
    {
        static_cast<void>(m_track->UnInit());
        m_track->Release();
        m_observer.reset();
    }

    zeq::IZeqMediaDevice* const m_camera;
    std::mutex m_mutex;
    RecordingCaptureObserver::Log m_log;
    zeq::CZeqVideoPreviewTrack* m_track = nullptr;
    std::unique_ptr<CallingBackCaptureObserver> m_observer;
};

class CameraSharingTortureThreads : public ProcessDefaultsTest {
protected:
    void SetUp() override
    {
        m_camera = CameraDevice(0);
        ASSERT_NE(m_camera, nullptr);
        m_assistant = zeq::CZeqCameraAssistant::Instance();
        ASSERT_NE(m_assistant, nullptr);
    }
    void TearDown() override
    {
        if (m_camera)
            m_camera->Release();
    }

    zeq::IZeqMediaDevice* m_camera = nullptr;
    zeq::CZeqCameraAssistant* m_assistant = nullptr;
};

TEST_F(CameraSharingTortureThreads, OwnersAndAPreviewShareOneCamera)
{
    CallingBackOwner a(m_assistant), b(m_assistant), c(m_assistant);
    RecordingDeliverer da, db, dc;
    zeq::CCaptureInstance* ia = m_assistant->AttachCaptureInstance(&a, m_camera);
    zeq::CCaptureInstance* ib = m_assistant->AttachCaptureInstance(&b, m_camera);
    ASSERT_NE(ia, nullptr);
    ASSERT_NE(ib, nullptr);
    ASSERT_EQ(ib->AppendVideoDeliverer(&db), ZEQ_S_OK);
    auto preview = std::make_unique<PreviewOwner>(m_camera);
    std::mutex thirdOwner; // c holds at most one instance at a time
    auto startStop = [](zeq::CCaptureInstance* instance, uint32_t round) {
        static_cast<void>(round % 2 == 0 ? instance->Start(round % 4 == 0) : instance->Stop());
    };
    Torture torture({
        {"a start/stop", [&](uint32_t round) { startStop(ia, round); }},
        {"b start/stop", [&](uint32_t round) { startStop(ib, round); }},
        {"a options", [&](uint32_t round) {
             uint8_t on = static_cast<uint8_t>(round % 2);
             static_cast<void>(ia->SetOption(kodo::VyrCapEngineOption_BGRAOutput, &on, sizeof on));
             uint8_t read = 0;
             static_cast<void>(ia->GetOption(kodo::VyrCapEngineOption_BGRAOutput, &read, sizeof read));
         }},
        {"capabilities", [&](uint32_t) {
             std::vector<kodo::VyrCameraCapability> list;
             static_cast<void>(ib->GetCameraCapability(list));
             zeq::_tagVideoRawFormat format{};
             format.eRawType = static_cast<zeq::ZeqVideoRawType>(list.empty() ? 0 : list.front().eVideoType);
             format.iWidth = list.empty() ? 0 : static_cast<int32_t>(list.front().iWidth);
             format.iHeight = list.empty() ? 0 : static_cast<int32_t>(list.front().iHeight);
             format.fFrameRate = list.empty() ? 0.0f : list.front().fMaxFrameRate;
             static_cast<void>(ia->CheckCaptureFormatValid(format));
             static_cast<void>(ia->GetDeviceCapsTime());
         }},
        {"a deliverers", [&](uint32_t round) {
             static_cast<void>(round % 2 == 0 ? ia->AppendVideoDeliverer(&da) : ia->RemoveVideoDeliverer(&da));
         }},
        {"c attaches, starts and detaches", [&](uint32_t) {
             std::lock_guard<std::mutex> one(thirdOwner);
             zeq::CCaptureInstance* ic = m_assistant->AttachCaptureInstance(&c, m_camera);
             if (!ic)
                 return;
             static_cast<void>(ic->AppendVideoDeliverer(&dc));
             static_cast<void>(ic->Start(true));
             static_cast<void>(m_assistant->DetachCaptureInstance(ic));
         }},
        {"preview", [&](uint32_t round) { preview->Run(round); }},
        {"resume", [](uint32_t) {
             static_cast<void>(kodo::testing::RaiseEngineCallback(nullptr, kodo::testing::EngineCallback::Resume));
         }},
    });
    torture.Run(6);
    torture.Watched("every owner leaves", [&] {
        preview.reset();
        static_cast<void>(ia->Stop());
        static_cast<void>(ib->Stop());
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ia), ZEQ_S_OK);
        EXPECT_EQ(m_assistant->DetachCaptureInstance(ib), ZEQ_S_OK);
    });
    EXPECT_GT(torture.CallsMade(), 0u);
    EXPECT_EQ(kodo::testing::LiveCaptureEngines(), 0);
    EXPECT_EQ(da.References(), 1u);
    EXPECT_EQ(db.References(), 1u);
    EXPECT_EQ(dc.References(), 1u);
}

} // namespace
} // namespace zeqtest
