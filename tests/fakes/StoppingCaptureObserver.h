#pragma once
#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <utility>

#include "zeq/IZeqMediaCaptureObserver.h"

namespace zeqtest {

enum class StopOn { Started, ResolutionChanged };

// A capture observer that stops its track from inside the first
// notification of one kind.
class StoppingObserver : public zeq::IZeqMediaCaptureObserver {
public:
    StoppingObserver(StopOn on, std::function<ZEQRESULT()> stop) : m_on(on), m_stop(std::move(stop)) {}

    ZEQRESULT OnStarted(zeq::IZeqMediaTrack*, int32_t, int64_t) override { return Maybe(StopOn::Started); }
    ZEQRESULT OnCaptureResolutionChanged(zeq::IZeqMediaTrack*, unsigned long, unsigned long) override
    {
        return Maybe(StopOn::ResolutionChanged);
    }
    ZEQRESULT OnCaptureFPSChanged(zeq::IZeqMediaTrack*, unsigned long) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureVideoTypeChanged(zeq::IZeqMediaTrack*, zeq::ZeqVideoRawType) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraRuntimeDie(zeq::IZeqMediaTrack*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraErrorEvicted(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCaptureStartTime(uint64_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraNoAuth(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraProperty(kodo::tagCameraProperty*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCapturePhotoOutput(zeq::IZeqVideoSamplePackage*) override { return ZEQ_S_OK; }
    ZEQRESULT OnCameraResume(zeq::IZeqMediaTrack*) override { return ZEQ_S_OK; }
    ZEQRESULT OnSetCameraCapability(const char*, uint32_t, const char*, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnGetCameraCapablity(const char*, uint32_t, uint32_t) override { return ZEQ_S_OK; }

    bool Stopped() const { return m_stopped.load(); }

private:
    ZEQRESULT Maybe(StopOn on)
    {
        if (on == m_on && !m_acted.exchange(true)) {
            EXPECT_EQ(m_stop(), ZEQ_S_OK);
            m_stopped.store(true);
        }
        return ZEQ_S_OK;
    }

    const StopOn m_on;
    const std::function<ZEQRESULT()> m_stop;
    std::atomic<bool> m_acted{false};
    std::atomic<bool> m_stopped{false};
};

} // namespace zeqtest
