#pragma once
#include <atomic>
#include <cstdint>
#include <mutex>

#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteVideoTrackObserver.h"

namespace zeqcall {

// The application's answer to a remote video track that lost its key
// frame: as an observer of the track it asks the sender for a key picture
// through the receiving video session, a full intra request when the track
// says so, else a picture-loss indication. The track already spaces its
// reports (it asks again, less and less often, while none comes), so each
// one is passed on. Called on the video engine's threads; the session is
// set before the observer is added and cleared after it is removed, and
// held with a reference while a request uses it.
class PictureLossRelay : public zeq::IZeqRemoteVideoTrackObserver {
public:
    PictureLossRelay() = default;
    ~PictureLossRelay() { SetSession(nullptr); }
    PictureLossRelay(const PictureLossRelay&) = delete;
    PictureLossRelay& operator=(const PictureLossRelay&) = delete;

    // Takes a reference to `session` (null lets the held one go).
    void SetSession(zeq::IZeqMediaSession* session);

    ZEQRESULT OnKeyFrameLost(uint32_t label, uint32_t ssrc, uint64_t timestamp, bool bFir, bool& bMsync) override;
    ZEQRESULT OnRenderBlocked(uint32_t, bool, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnDecodeSizeChanged(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnRenderSizeChanged(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnVideoListenChannelError(uint32_t, uint32_t, uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnRenderIndication(uint32_t) override { return ZEQ_S_OK; }
    ZEQRESULT OnKeyFrameLostTimeout(uint32_t label) override;
    ZEQRESULT OnVideoOverlapShareFramePos(int32_t, int32_t, int32_t, int32_t, int32_t, int32_t, int32_t,
                                          int32_t&) override
    {
        return ZEQ_S_OK;
    }
    ZEQRESULT OnDetectFlickering(bool, zeq::ZeqSessionType, uint64_t, uint32_t) override { return ZEQ_S_OK; }

    // Requests made, those the session sent on, and those it refused.
    uint32_t Requests() const { return m_uRequests.load(); }
    uint32_t Sent() const { return m_uSent.load(); }
    uint32_t Refused() const { return m_uRefused.load(); }

private:
    // The session with a reference for the caller; null when none is set.
    [[nodiscard]] zeq::IZeqMediaSession* AcquireSession();

    std::mutex m_mutex;
    zeq::IZeqMediaSession* m_pSession = nullptr; // one reference, under m_mutex
    std::atomic<uint32_t> m_uRequests{0};
    std::atomic<uint32_t> m_uSent{0};
    std::atomic<uint32_t> m_uRefused{0};
};

} // namespace zeqcall
