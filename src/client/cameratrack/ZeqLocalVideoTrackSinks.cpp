// The camera track's source-channel callbacks that it only takes or leaves:
// the source bit-rate report is kept; the slots the track has no use for
// answer that they are not implemented.
#include "ZeqDefaultSlots.h"
#include "ZeqLocalVideoTrack.h"
#include "ZeqTrace.h"

namespace zeq {

int32_t CZeqLocalVideoTrack::NotImplementedSink() const { return NotImplementedSlot(); }

// Returns the three limits of one report together: the lock keeps OnNotifySourceBitrateInfo from
// storing a new report between the loads.
CZeqLocalVideoTrack::SourceBandwidth CZeqLocalVideoTrack::ReadSourceBandwidth() const
{
    std::lock_guard<std::mutex> guard(m_mutexQueryValues);
    // The order is maximum, minimum, subscribed maximum, while the callback receives the minimum
    // first. Keep it matched to the fields of SourceBandwidth.
    return {m_dwMaxBw.load(), m_dwMinBw.load(), m_dwMaxSubscribeBw.load()};
}

int32_t CZeqLocalVideoTrack::OnNotifySourceBitrateInfo(unsigned long dwMinBw, unsigned long dwMaxBw,
                                                       unsigned long dwMaxSubscribeBw)
{
    {
        // The fields are atomic one by one; the mutex is what makes the three stores a single
        // update for ReadSourceBandwidth.
        std::lock_guard<std::mutex> guard(m_mutexQueryValues);
        // Where unsigned long has 64 bits, the cast keeps the low 32, so 4294967297 would be
        // stored as 1.
        m_dwMinBw.store(static_cast<uint32_t>(dwMinBw));
        m_dwMaxBw.store(static_cast<uint32_t>(dwMaxBw));
        m_dwMaxSubscribeBw.store(static_cast<uint32_t>(dwMaxSubscribeBw));
    }
    // Traced from the arguments after the lock is released, so readers don't wait for the trace.
    ZEQ_TRACE_DETAIL_LINE("CZeqLocalVideoTrack::OnNotifySourceBitrateInfo, dwMinBw="
                          << static_cast<uint32_t>(dwMinBw) << ",dwMaxBw=" << static_cast<uint32_t>(dwMaxBw)
                          << ",dwMaxSubscribeBw" << static_cast<uint32_t>(dwMaxSubscribeBw) << self(this));
    return 0;
}

// ---- source channel ----

int32_t CZeqLocalVideoTrack::OnSourceChannelStateChanged(unsigned long, unsigned long) { return NotImplementedSink(); }
// This slot and its neighbours leave their parameters unnamed because nothing is read or kept from
// them.
int32_t CZeqLocalVideoTrack::OnSourceCaptureInfo(unsigned long, unsigned long) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnMqeInfoUpdate(void*) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnVideoContentTypeChanged(int32_t, uint64_t, int32_t) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnNotifyAV1RGBEncoding(bool) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnNewShareDpcStatus(int32_t) { return NotImplementedSink(); }
int32_t CZeqLocalVideoTrack::OnVideoSourceChannelError(uint32_t, uint32_t) { return NotImplementedSink(); }

} // namespace zeq
