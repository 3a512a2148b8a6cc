// Video frames of the channel: H.264 access units go out per RFC 6184, each
// NAL unit as a single NAL unit packet or, when larger than the payload
// room, as FU-A fragments. Other codecs have no packetiser here.
#include <algorithm>

#include "h264_packetizer.h"
#include "rtp_channel.h"

namespace velo {

namespace {

constexpr uint8_t kFuAType = 28;
constexpr uint8_t kFuStart = 0x80;
constexpr uint8_t kFuEnd = 0x40;
constexpr size_t kFuAHeaderBytes = 2;

} // namespace

int32_t CRTPChannel::SendVideoFrame(const VELOVideoMediaData& frame)
{
    const bool svc = frame.uCodecType == kVeloCodecTypeH264SVC;
    if ((frame.uCodecType != kVeloCodecTypeH264 && !svc) || frame.uPayloadLength == 0) {
        m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
        return VELO_ERR_INVALID_ARG;
    }
    const size_t room = m_core->MaxPayloadSize();
    if (room <= kFuAHeaderBytes) {
        m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
        return VELO_ERR_TOO_LARGE;
    }
    uint8_t payloadType = svc ? kVeloDefaultH264SVCPayloadType : kVeloDefaultH264PayloadType;
    (void)m_core->SendPayloadType(frame.uCodecType, payloadType);

    if (frame.uStreamIndex >= kVeloVideoStreams) {
        m_uSendFailed.fetch_add(1, std::memory_order_relaxed);
        return VELO_ERR_INVALID_ARG;
    }

    const uint32_t clockRate = SendClockRate(frame.uCodecType, true);
    SendBatch media;
    SendBatch probe;
    {
        std::lock_guard<std::mutex> lock(m_sendMutex);
        const int32_t built = BuildVideoFrameLocked(frame, room, payloadType, clockRate, media);
        if (built != VELO_OK)
            return built;
        ProbeIfDueLocked(probe, StreamLocked(frame.uStreamIndex), payloadType, frame.uRTPTimestamp);
    }
    return SendMediaAndProbe(media, probe);
}

// The packets of one frame: a NAL unit that fits whole, else FU-A
// fragments of it.
int32_t CRTPChannel::BuildVideoFrameLocked(const VELOVideoMediaData& frame, size_t room, uint8_t payloadType,
                                           uint32_t clockRate, SendBatch& batch)
{
    const uint32_t timestamp = frame.uRTPTimestamp;
    SendStream& stream = StreamLocked(frame.uStreamIndex);
    stream.uClockRate = clockRate;
    int32_t result = VELO_OK;
    (void)ForEachNalUnit(frame.pPayload, frame.uPayloadLength, [&](const NalUnit& nal, bool last) {
        if (result != VELO_OK)
            return;
        if (nal.uSize <= room) {
            result = SendLocked(
                batch, stream, last, payloadType, timestamp, nullptr, nal.pData, static_cast<uint32_t>(nal.uSize));
            return;
        }
        const uint8_t indicator = static_cast<uint8_t>((nal.pData[0] & 0xE0) | kFuAType);
        const uint8_t type = static_cast<uint8_t>(nal.pData[0] & 0x1F);
        const size_t chunk = room - kFuAHeaderBytes;
        m_fragment.resize(room);
        for (size_t pos = 1; pos < nal.uSize && result == VELO_OK;) {
            const size_t bytes = std::min(chunk, nal.uSize - pos);
            const bool end = pos + bytes == nal.uSize;
            m_fragment[0] = indicator;
            m_fragment[1] = static_cast<uint8_t>((pos == 1 ? kFuStart : 0) | (end ? kFuEnd : 0) | type);
            std::copy(nal.pData + pos, nal.pData + pos + bytes, m_fragment.begin() + kFuAHeaderBytes);
            result = SendLocked(batch, stream, last && end, payloadType, timestamp, nullptr, m_fragment.data(),
                                static_cast<uint32_t>(bytes + kFuAHeaderBytes));
            pos += bytes;
        }
    });
    if (result == VELO_OK)
        stream.uLastTimestamp = timestamp;
    return result;
}

} // namespace velo
