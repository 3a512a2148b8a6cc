#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "zeq/ZeqShareFramework.h"

namespace deskcast {

// A desktop (identifier = display id) or an application (identifier =
// process id) of the synthetic screen. Its answers are read from the scene
// on every call; the shared flag is set while a capturer holds it.
class ShareSource : public zeq::IShareSource {
public:
    ShareSource(zeq::ShareSourceType type, uint64_t id) : m_eType(type), m_uId(id) {}

    uint64_t GetSourceId() override { return m_uId; }
    zeq::ShareSourceType GetSourceType() override { return m_eType; }
    bool IsShared() override;
    int32_t GetRect(zeq::TAVRect* rect, int32_t flags) override;
    int32_t GetFriendlyName(char* buffer, int32_t length) override;
    int32_t GetDeviceId(char* buffer, int32_t length) override;
    uint64_t GetNativeHandle() override { return 0; }
    uint32_t AddRef() override { return ++m_uRefs; }
    uint32_t Release() override;

private:
    ~ShareSource() override = default;

    const zeq::ShareSourceType m_eType;
    const uint64_t m_uId;
    std::atomic<uint32_t> m_uRefs{1};
};

// The sources of one type, listed afresh by each Update. It tells its sink
// on a notification thread of its own what changed: sources that appear
// (0) or go (1), and that a capturer starts (3) or stops (4) holding; as it
// happens with auto update, otherwise at the next Update (what changed
// since the previous one). Every source handed to the sink carries one
// reference for the receiver.
class ShareSourceEnumerator : public zeq::IShareSourceEnumerator {
public:
    ShareSourceEnumerator(zeq::ShareSourceType type, bool autoUpdate);
    // Ends the notifications and frees the list. Asked from inside its own
    // sink call, the list goes when that call is back: the notification
    // thread still has to finish the event it is delivering.
    static void Destroy(ShareSourceEnumerator* enumerator);

    int32_t SetSink(zeq::IShareSourceEnumSink* sink) override;
    int32_t Update() override;
    int32_t GetCount(int32_t* count) override;
    int32_t GetSource(int32_t index, zeq::IShareSource** source) override;
    zeq::ShareSourceType GetSourceType() override { return m_eType; }

    bool AutoUpdate() const { return m_bAutoUpdate; }

    // One event for the sink; a source of `id` goes with it when `withSource`.
    struct Pending {
        zeq::SHARE_SOURCE_EVENT event;
        uint64_t id;
        bool withSource;
        bool done = false;
        int32_t answer = 0;
    };
    // Queues events for what changed since the sink was last told
    // (the scene's mutex held).
    void TellChangesLocked();
    // Queues one event and waits (the scene's mutex held by `lock`) until
    // the sink answered it; -1 when the enumerator has no sink.
    int32_t TellAndWaitLocked(std::unique_lock<std::mutex>& lock, zeq::SHARE_SOURCE_EVENT event, uint64_t id,
                              bool withSource);

private:
    ~ShareSourceEnumerator() override;
    void Clear();
    // The identifiers of the scene's sources of this type, and those held
    // by a capturer.
    std::vector<uint64_t> CurrentIdsLocked() const;
    std::vector<uint64_t> HeldIdsLocked() const;
    void QueueLocked(std::shared_ptr<Pending> pending);
    void NotifyLoop();

    const zeq::ShareSourceType m_eType;
    const bool m_bAutoUpdate;
    zeq::IShareSourceEnumSink* m_pSink = nullptr;
    std::vector<ShareSource*> m_vecSources; // one reference each
    // What the sink was last told of, the events waiting for it and the
    // notification thread; all under the scene's mutex.
    std::vector<uint64_t> m_knownIds;
    std::vector<uint64_t> m_knownHeld;
    std::deque<std::shared_ptr<Pending>> m_pending;
    std::condition_variable m_wake;
    std::condition_variable m_told;
    std::thread m_thread;
    bool m_bQuit = false;
    bool m_bDeleteOnExit = false;
};

// Tells every enumerator with auto update what changed in the scene (a
// window of a new process, the last window of a process, a source a
// capturer takes or lets go). With the scene's mutex held.
void SourcesChangedLocked();

} // namespace deskcast
