#pragma once
#include <atomic>
#include <mutex>
#include <string>
#include <vector>

#include "zeq/IZeqLocalVideoTrackObserver.h"

namespace zeqtest {

// An application's local-video-track observer: it notes each call as
// "<name>:<operation>(<values>)" in a journal it may share with others, and
// keeps copies of the bandwidth records it was handed.
class RecordingLocalVideoObserver : public zeq::IZeqLocalVideoTrackObserver {
public:
    struct Journal {
        std::mutex mutex;
        std::vector<std::string> calls;
    };

    RecordingLocalVideoObserver(std::string name, Journal& journal) : m_name(std::move(name)), m_journal(journal) {}

    ZEQRESULT OnEncoderStateChanged(zeq::IZeqMediaTrack*, int32_t) override { return Note("state()"); }
    ZEQRESULT OnEncodedResolutionUpdate(uint32_t width, uint32_t height) override
    {
        return Note("resolution(" + std::to_string(width) + "x" + std::to_string(height) + ")");
    }
    ZEQRESULT OnEncodedFrameRateUpdate(uint32_t frameRate) override
    {
        return Note("fps(" + std::to_string(frameRate) + ")");
    }
    ZEQRESULT OnStreamBandwidthUpdate(zeq::ZeqStreamBandwidthInfo* info) override
    {
        {
            std::lock_guard<std::mutex> lock(m_journal.mutex);
            records.push_back(*info);
        }
        return Note("bandwidth(" + std::to_string(info->uNumStreams) + ")");
    }
    ZEQRESULT OnEncoderError(zeq::IZeqMediaTrack*, int32_t) override { return Note("error()"); }
    ZEQRESULT OnProcessingOutputChanged(kodo::tagVyrVideoSizeInfo*) override { return Note("output()"); }
    ZEQRESULT OnGestureDetectionResult(int32_t) override { return Note("gesture()"); }
    ZEQRESULT OnBrbResult(bool) override { return Note("brb()"); }

    std::vector<zeq::ZeqStreamBandwidthInfo> records;
    std::atomic<int> calls{0};

private:
    ZEQRESULT Note(const std::string& what)
    {
        ++calls;
        std::lock_guard<std::mutex> lock(m_journal.mutex);
        m_journal.calls.push_back(m_name + ":" + what);
        return ZEQ_S_OK;
    }

    std::string m_name;
    Journal& m_journal;
};

} // namespace zeqtest
