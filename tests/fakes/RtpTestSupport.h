#pragma once
#include <cstdint>
#include <functional>
#include <mutex>
#include <vector>

#include "velo/IRTPChannel.h"
#include "velo/VELOMediaData.h"
#include "velo/VELOVideoMediaData.h"
#include "zeq/IZeqRTPPackObject.h"
#include "zeq/IZeqMediaTransport.h"

namespace zeqtest {

// The channel a track's packet interface holds, without a reference.
inline velo::IRTPChannel* HeldChannel(zeq::IZeqRTPPackObject& track)
{
    velo::IRTPChannel* channel = nullptr;
    (void)track.GetRTPChannel(&channel);
    return channel;
}

// Sends one small IDR slice (start code, NAL header 0x65, four bytes) on
// the video stream `stream` of `channel`: one packet.
inline int32_t SendSmallIdr(velo::IRTPChannel& channel, uint8_t stream)
{
    std::vector<uint8_t> frame = {0, 0, 0, 1, 0x65, 1, 2, 3, 4};
    velo::VELOVideoMediaData media{};
    media.uMediaType = velo::kVeloVideoMediaKind;
    media.uCodecType = velo::kVeloCodecTypeH264;
    media.pPayload = frame.data();
    media.uPayloadLength = static_cast<uint32_t>(frame.size());
    media.uStreamIndex = stream;
    return channel.SendMediaData(reinterpret_cast<velo::VELOMediaData*>(&media));
}

// One delivered media-data record, with copies of what it points at.
struct ReceivedMedia {
    velo::VELOMediaData record;
    std::vector<uint8_t> payload;
    std::vector<uint32_t> csi;
};

// A receive sink that keeps every record it gets.
class CollectingSink : public velo::IMediaDataRecvSink {
public:
    int32_t OnRecvMediaData(velo::VELOMediaData* data, velo::VELOMediaDataIntegrityInfo*,
                            velo::VELONetworkStat*) override
    {
        ReceivedMedia media{*data, std::vector<uint8_t>(data->pPayload, data->pPayload + data->uPayloadLength), {}};
        if (data->bHasCSI && data->pCSI)
            media.csi.push_back(data->pCSI[0]);
        std::lock_guard<std::mutex> lock(m_mutex);
        received.push_back(std::move(media));
        return 0;
    }
    int32_t QueryRTXStartingSeq(uint32_t&, uint16_t&) override { return -1; }
    int32_t GetCodecFECFlag(uint32_t&, bool&) override { return -1; }

    std::vector<ReceivedMedia> received;

private:
    std::mutex m_mutex;
};

// An NTP time with a zero fraction for the stand-in's RTCP test clock
// (velo::testing::SetRtcpClock), and spans of it.
constexpr uint64_t kNtpBase = uint64_t{3900000000u} << 32;
constexpr uint64_t NtpMs(uint64_t ms) { return (ms << 32) / 1000; }

// The bytes of a package's data range.
inline std::vector<uint8_t> PackageBytes(zeq::IZeqMediaPackage* package)
{
    uint8_t* data = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    (void)package->GetDataPointer(&data);
    (void)package->GetDataOffset(offset);
    (void)package->GetDataLength(length);
    return std::vector<uint8_t>(data + offset, data + offset + length);
}

// The application's transport of a test: keeps the bytes of every packet
// and hands each RTP packet to `onRTP` when set. The stack may call it from
// several sending threads at once; the lists are read once they are done.
class CapturingTransport : public zeq::IZeqMediaTransport {
public:
    ZEQRESULT SendRTPPacket(zeq::IZeqMediaPackage* package) override { return Take(package, rtp, onRTP); }
    ZEQRESULT SendRTCPPacket(zeq::IZeqMediaPackage* package) override { return Take(package, rtcp, nullptr); }

    ZEQRESULT result = ZEQ_S_OK;
    std::vector<std::vector<uint8_t>> rtp;
    std::vector<std::vector<uint8_t>> rtcp;
    std::function<void(uint8_t*, uint32_t)> onRTP;

private:
    ZEQRESULT Take(zeq::IZeqMediaPackage* package, std::vector<std::vector<uint8_t>>& into,
                   const std::function<void(uint8_t*, uint32_t)>& forward)
    {
        uint8_t* data = nullptr;
        uint32_t offset = 0;
        uint32_t length = 0;
        if (package->GetDataPointer(&data) != ZEQ_S_OK || package->GetDataOffset(offset) != ZEQ_S_OK ||
            package->GetDataLength(length) != ZEQ_S_OK)
            return ZEQ_E_FAIL;
        {
            std::lock_guard<std::mutex> lock(m_listMutex);
            into.emplace_back(data + offset, data + offset + length);
        }
        if (forward)
            forward(data + offset, length);
        return result;
    }

    std::mutex m_listMutex;
};

} // namespace zeqtest
