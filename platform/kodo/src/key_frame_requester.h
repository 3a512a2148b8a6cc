#pragma once
#include <cstdint>

namespace kodo {

// When a receiver asks its sender for a key frame. It asks at once when a
// picture is lost, and when nothing could be shown a short time after the
// first packet (a receiver that joined late, or whose first IDR went
// missing); while no key frame comes it asks again, each time waiting
// twice as long up to a bound, or as soon as another picture is lost, and
// never sooner than kMinGapMs after the last request, so that a burst of
// losses asks only a few times a second.
// The caller serialises every call and gives its clock.
class CKeyFrameRequester {
public:
    static constexpr uint64_t kFirstPictureMs = 500;
    static constexpr uint64_t kMinGapMs = 250;
    static constexpr uint64_t kFirstRetryMs = 500;
    static constexpr uint64_t kMaxRetryMs = 2000;

    // Listening (again): the next packet is a first one.
    void Start();
    // Not listening: nothing is asked until the next Start.
    void Stop();
    void NotePacket(uint64_t nowMs);
    void NoteLoss(uint64_t nowMs);
    // A key frame came through: nothing more is asked.
    void NoteKeyFrame();
    // True when a request is due now; the next one is then planned.
    [[nodiscard]] bool TakeDue(uint64_t nowMs);
    // A receiver that has shown nothing since Start asks for a full
    // refresh (a full intra request); one that lost a picture after it had
    // shown one asks with a picture-loss indication.
    [[nodiscard]] bool FullIntra() const { return !m_bHaveKeyFrame; }
    // When the next request is due; 0 when none is wanted.
    [[nodiscard]] uint64_t DueMs() const { return m_bWanted ? m_uDueMs : 0; }

private:
    void Want(uint64_t dueMs);

    bool m_bListening = false;
    bool m_bHavePacket = false;
    bool m_bHaveKeyFrame = false;
    bool m_bWanted = false;
    bool m_bAsked = false;        // ever, for the spacing
    bool m_bAskedForThis = false; // since the key frame became wanted
    uint64_t m_uDueMs = 0;
    uint64_t m_uLastAskMs = 0;
    uint64_t m_uRetryMs = kFirstRetryMs;
};

} // namespace kodo
