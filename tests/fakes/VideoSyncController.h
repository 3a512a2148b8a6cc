/*
 * Stands in for a sync controller in video tests: a test sets the answers in public fields, lets
 * the code under test call in, and then reads back the arguments that arrived. The recorded
 * vectors share one mutex and are read through Copy, while flags and counters are atomics that can
 * be read directly. Calls whose arguments are not kept just return a fixed code. The derived class
 * adds a count of common timestamps, which the base accepts without keeping them.
 */
#pragma once
// A video-side sync controller that answers DecidePlay with a chosen mode and records
// what reaches it. Reference counted by hand: it lives on the test's stack
// and the count tells whether every reference taken was given back.
#include <atomic>
#include <cstdint>
#include <mutex>
#include <vector>

#include "zeq/IZeqMediaSyncController.h"

namespace zeqtest {

class VideoSyncController : public zeq::IZeqMediaSyncController {
public:
    uint32_t AddRef() override { return ++m_refs; }
    // Reaching zero deletes nothing, because the test owns the object. The count starts at 0, so
    // the test's own hold is not in it and 0 means that whatever was taken has been returned.
    uint32_t Release() override { return --m_refs; }
    ZEQRESULT QueryInterface(const _tagUUID&, void** pp) override
    {
        if (pp)
            *pp = nullptr;
        return ZEQ_E_NOINTERFACE;
    }
    uint32_t GetRefCount() override { return m_refs.load(); }

    ZEQRESULT SetCommonTimestamp(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT ResetCommonTimestamp() override { return ZEQ_S_OK; }
    ZEQRESULT DecidePlay(uint32_t uTimestamp, zeq::ZeqSyncPlayMode& eMode) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        decided.push_back(uTimestamp);
        // The mode is written although the call reports failure, so a caller that reads eMode gets
        // the value the test chose.
        eMode = static_cast<zeq::ZeqSyncPlayMode>(mode.load());
        return ZEQ_E_FAIL; // never looked at
    }
    ZEQRESULT DecideTimeDiff(uint32_t, int32_t&) override { return ZEQ_E_NOTINIT; }
    ZEQRESULT GetStatistics(zeq::_tagSyncStatistics&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetRenderJitterTime(uint32_t ntp, uint32_t jitter) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        jitters.push_back({ntp, jitter});
        return jitterAnswer;
    }
    ZEQRESULT ResetTempStatistics() override { return ZEQ_S_OK; }
    ZEQRESULT SetSyncSourceStatus(bool) override { return ZEQ_S_OK; }
    ZEQRESULT SetNtpTimeRecoveredStatus(bool recovered, bool isVideo) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        ntpRecovered.push_back({recovered, isVideo});
        return ZEQ_E_FAIL;
    }
    ZEQRESULT UpdateAvSyncVideoShrunk(bool shrunk) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        shrunkCalls.push_back(shrunk);
        return ZEQ_E_FAIL;
    }
    ZEQRESULT SetAvsyncImprovementFlag(bool flag) override
    {
        improve = flag;
        ++improveCalls;
        return ZEQ_S_OK;
    }
    ZEQRESULT SetAudioWaitVideoSyncFlag(bool flag) override
    {
        audioWait = flag;
        ++audioWaitCalls;
        return ZEQ_S_OK;
    }
    bool IsAudioWaitVideoSyncEnabled() const override { return audioWait.load(); }
    ZEQRESULT GetAvSyncDirective(int8_t&, int8_t&, int32_t&) override { return ZEQ_E_NOTIMPL; }
    ZEQRESULT SetReceivingBufferFrameCount(uint32_t count) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        bufferCounts.push_back(count);
        return ZEQ_E_FAIL;
    }

    struct Jitter {
        uint32_t ntp;
        uint32_t jitter;
    };
    struct Ntp {
        bool recovered;
        bool isVideo;
    };
    // The argument is a reference, so its elements are not touched until the lock is held, and the
    // returned copy is complete before the lock goes. Taking the vector by value would read it
    // unguarded.
    template <class T>
    std::vector<T> Copy(const std::vector<T>& v)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return v;
    }

    std::atomic<int32_t> mode{1};
    // A plain field, unlike mode, so set it before calls can arrive from another thread.
    ZEQRESULT jitterAnswer = ZEQ_S_OK;
    std::atomic<bool> improve{false};
    std::atomic<bool> audioWait{false};
    std::atomic<int> improveCalls{0};
    std::atomic<int> audioWaitCalls{0};
    // Read through Copy while the track may still call.
    std::vector<uint32_t> decided;
    std::vector<Jitter> jitters;
    std::vector<Ntp> ntpRecovered;
    std::vector<bool> shrunkCalls;
    std::vector<uint32_t> bufferCounts;

private:
    std::atomic<uint32_t> m_refs{0};
    std::mutex m_mutex;
};

// A controller that counts the common times it is given, on whatever
// thread gives them.
class CountingSyncController : public VideoSyncController {
public:
    ZEQRESULT SetCommonTimestamp(uint32_t) override
    {
        times.fetch_add(1);
        return ZEQ_S_OK;
    }
    std::atomic<int> times{0};
};

} // namespace zeqtest
