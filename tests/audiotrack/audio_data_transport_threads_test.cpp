// The RTP channel hands a packet to the application's transport on the
// engine's thread, and the application may rebind the track's channel from
// another thread that it waits for meanwhile: the send must not hold the
// transport's channel lock.
#include <gtest/gtest.h>

#include <memory>
#include <thread>
#include <vector>

#include "TortureSupport.h"
#include "ZeqAudioDataTransport.h"
#include "fakes/RecordingAudioEngine.h"
#include "fakes/RecordingRTPChannel.h"

namespace zeqtest {
namespace {

constexpr int32_t kChannel = 3;

// Rebinds the transport to another channel on a thread of its own from
// inside each send, and waits for that thread.
class RebindingChannel : public RecordingRTPChannel {
public:
    zeq::CAudioDataTransport* transport = nullptr;
    RecordingRTPChannel* other = nullptr;
    int32_t SendMediaData(velo::VELOMediaData* data) override
    {
        std::thread rebind([this] { transport->SetRTPChnnel(other); });
        rebind.join();
        return RecordingRTPChannel::SendMediaData(data);
    }
    int32_t SendDTMF(uint8_t event, uint16_t duration, uint8_t volume) override
    {
        std::thread rebind([this] { transport->SetRTPChnnel(nullptr); });
        rebind.join();
        return RecordingRTPChannel::SendDTMF(event, duration, volume);
    }
};

TEST(AudioDataTransportThreads, TheApplicationRebindsTheChannelFromInsideASend)
{
    auto engine = std::make_shared<RecordingAudioEngine>(48000);
    auto transport = std::make_unique<zeq::CAudioDataTransport>(kChannel, engine);
    RebindingChannel first;
    RecordingRTPChannel second;
    first.transport = transport.get();
    first.other = &second;
    std::vector<uint8_t> payload(160, 0x33);
    TAV_RtpMediaData data{};
    data.pPayload = payload.data();
    data.uPayloadLength = static_cast<uint32_t>(payload.size());
    data.ePayloadType = 0;
    Torture({}).Watched("SendPacket rebinding from the send", [&] {
        transport->SetRTPChnnel(&first);
        EXPECT_EQ(transport->SendPacket(kChannel, &data), 0);
    });
    EXPECT_EQ(first.Sent().size(), 1u);
    Torture({}).Watched("SendDTMFPacket unbinding from the send", [&] {
        transport->SetRTPChnnel(&first);
        (void)transport->SendDTMFPacket(static_cast<zeq::ZeqDTMFEvent>(1), 10, 100);
    });
    EXPECT_EQ(first.Dtmf().size(), 1u);
    transport.reset();
}

} // namespace
} // namespace zeqtest
