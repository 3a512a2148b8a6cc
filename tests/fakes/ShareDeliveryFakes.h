#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "kodo/IVyrVideoDeliverer.h"
#include "kodo/IVyrVideoSample.h"
#include "zeq/IZeqDkScreenCaptureEngineDeliverer.h"

namespace zeqtest {

// What a receiver saw of one sample: the object, its data and description.
struct SeenSample {
    std::string who;
    kodo::IVyrVideoSample* sample;
    uint8_t* data;
    uint64_t length;
    int64_t width, height;
    uint64_t timestamp;
    std::vector<uint8_t> bytes; // the data, when the log keeps it
};

// The order in which the receivers of an engine were called.
class DeliveryLog {
public:
    void Add(const std::string& who, kodo::IVyrVideoSample* sample)
    {
        SeenSample seen{who, sample, nullptr, 0, 0, 0, 0, {}};
        kodo::video_frame_struct_ format{};
        static_cast<void>(sample->GetFormat(&format));
        static_cast<void>(sample->GetDataPointer(&seen.data));
        static_cast<void>(sample->GetDataLength(&seen.length));
        seen.width = format.iWidth;
        seen.height = format.iHeight;
        seen.timestamp = format.uTimestamp;
        if (keepBytes && seen.data)
            seen.bytes.assign(seen.data, seen.data + seen.length);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.push_back(seen);
    }
    std::vector<SeenSample> Seen() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_seen;
    }
    // What `who` was given, in order.
    std::vector<SeenSample> SeenBy(const std::string& who) const
    {
        std::vector<SeenSample> seen;
        for (const SeenSample& s : Seen())
            if (s.who == who)
                seen.push_back(s);
        return seen;
    }
    size_t Count(const std::string& who) const
    {
        size_t n = 0;
        for (const SeenSample& s : Seen())
            n += s.who == who;
        return n;
    }

    void Clear()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_seen.clear();
    }

    // Keep a copy of each sample's data (a sample may go with its frame).
    bool keepBytes = false;

private:
    mutable std::mutex m_mutex;
    std::vector<SeenSample> m_seen;
};

// The owner of a capture engine, writing to a log.
class LoggingShareOwner : public zeq::IZeqDkScreenCaptureEngineDeliverer {
public:
    explicit LoggingShareOwner(DeliveryLog& log) : m_log(log) {}
    ZEQRESULT DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        m_log.Add("owner", sample);
        return ZEQ_S_OK;
    }

private:
    DeliveryLog& m_log;
};

// An appended video deliverer writing to a log. Made on the heap, it is
// deleted by its last Release; the test holds the first reference.
class LoggingVideoDeliverer : public kodo::IVyrVideoDeliverer {
public:
    LoggingVideoDeliverer(DeliveryLog& log, std::string name) : m_log(log), m_name(std::move(name)) {}
    uint32_t AddRef() override { return ++m_count; }
    uint32_t Release() override
    {
        const uint32_t left = --m_count;
        if (left == 0)
            delete this;
        return left;
    }
    int32_t QueryInterface(const kodo::VyrInterfaceId&, void** out) override
    {
        if (out)
            *out = nullptr;
        return kodo::VYR_E_NOTIMPL;
    }
    int32_t DeliverImage(kodo::IVyrVideoSample* sample) override
    {
        {
            std::unique_lock<std::mutex> lock(m_mutex);
            ++m_entered;
            m_changed.notify_all();
            m_changed.wait(lock, [this] { return !m_blocking; });
        }
        m_log.Add(m_name, sample);
        return 0;
    }
    int32_t DeliverEnd() override { return 0; }
    uint32_t References() const { return m_count.load(); }

    // Makes the next calls wait until Unblock.
    void Block()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocking = true;
    }
    void Unblock()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_blocking = false;
        m_changed.notify_all();
    }
    // Waits until `count` calls have begun.
    void WaitEntered(int count)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_changed.wait(lock, [&] { return m_entered >= count; });
    }

protected:
    ~LoggingVideoDeliverer() override = default;

private:
    DeliveryLog& m_log;
    const std::string m_name;
    std::atomic<uint32_t> m_count{1};
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_blocking = false;
    int m_entered = 0;
};

} // namespace zeqtest
