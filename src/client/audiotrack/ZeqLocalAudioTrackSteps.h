#pragma once
// Steps the microphone track and the sharing track take alike: the start
// and stop of their one-second statistics timer, and the push of their
// identity to the engine and the transport. Each track hands its own trace
// texts and befriends this class.
#include <cstdint>

#include "ZeqLocalAudioTrackTrace.h"
#include "ZeqTrace.h"
#include "corekit/timer.h"

namespace zeq {

class CZeqLocalAudioTrackSteps {
public:
    // Schedules the timer once (1.0 s, repeating until cancelled) and notes the
    // clock; a failure is traced with `failure` and returned. A start event
    // that another thread's Start queued while UnInit ran comes after
    // UnInit's stop event: it schedules nothing, so that no tick reaches a
    // track that let go of its transport.
    template <class Track>
    [[nodiscard]] static ZEQRESULT StartStatTimer(Track& track, const char* failure)
    {
        if (track.m_bTimerStarted || !track.m_bInited)
            return ZEQ_S_OK;
        const int scheduled = track.m_statTimer.Schedule(&track, corekit::CRkTimeValue(1.0), 0);
        track.m_uLastTickMs = static_cast<uint32_t>(Track::ClockMs());
        if (scheduled != 0) {
            ZEQ_TRACE_ERROR_LINE(failure << ", ret=" << scheduled << self(&track));
            return scheduled;
        }
        track.m_bTimerStarted = true;
        return ZEQ_S_OK;
    }

    // Cancels a scheduled timer; a failed cancel leaves it counted as
    // scheduled, traced with `failure` and returned.
    template <class Track>
    [[nodiscard]] static ZEQRESULT StopStatTimer(Track& track, const char* failure)
    {
        if (!track.m_bTimerStarted)
            return ZEQ_S_OK;
        const int cancelled = track.m_statTimer.Cancel(false);
        track.m_uLastTickMs = 0;
        if (cancelled != 0) {
            ZEQ_TRACE_ERROR_LINE(failure << ", ret=" << cancelled << self(&track));
            return cancelled;
        }
        track.m_bTimerStarted = false;
        return ZEQ_S_OK;
    }

    // Traces `begin`, makes the trackvault entity (any non-zero result is
    // returned at once) and gives the identity {call id, session type} to the
    // engine for the track's channel, while the engine can be locked, and to
    // the transport.
    template <class Track>
    [[nodiscard]] static ZEQRESULT UpdateIdentity(Track& track, const char* begin)
    {
        ZEQ_TRACE_INFO_LINE(begin << TrackCid{track.IdentityCallId()} << self(&track));
        const ZEQRESULT created = track.CreateTrackvaultEntity();
        if (created != ZEQ_S_OK)
            return created;
        const uint64_t identity = (static_cast<uint64_t>(track.m_uSessionType) << 32) | track.IdentityCallId();
        if (const auto engine = track.m_pEngine.lock())
            (void)engine->SetChannelIdentity(track.m_iChannelId_Record, identity);
        if (const auto transport = track.m_pRecordTransport.Load())
            (void)transport->setIdentityInDataTransport(identity);
        return ZEQ_S_OK;
    }
};

} // namespace zeq
