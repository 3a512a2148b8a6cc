// The RTP stack stand-in carries the 16 bytes of engine data of an audio
// packet (the capture time among them) from the sender's media record to
// the receiver's, in one RFC 8285 one-byte header-extension element whose
// id no configured extension of the session uses.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "StandInSessions.h"
#include "fakes/RtpTestSupport.h"
#include "velo/RtpHeader.h"
#include "velo/RtpPacket.h"
#include "zeq/ZeqSessionOption.h"

namespace {

using zeq::CZeqMediaSession;
using zeqtest::FakeMediaTrack;
using zeqtest::HeldChannel;

constexpr uint8_t kDefaultId = 14;

// The one-byte elements of a packet on the wire, by id.
std::vector<std::pair<uint8_t, std::vector<uint8_t>>> Elements(const std::vector<uint8_t>& bytes)
{
    std::vector<std::pair<uint8_t, std::vector<uint8_t>>> found;
    velo::RtpPacketView view{};
    if (velo::ParseRtpPacket(bytes.data(), bytes.size(), view) != velo::RtpParseError::None)
        return found;
    (void)velo::ForEachExtensionElement(view, [&](uint8_t id, const uint8_t* data, size_t length) {
        found.emplace_back(id, std::vector<uint8_t>(data, data + length));
    });
    return found;
}

class VeloCarriedElement : public zeqtest::StandInFixture {
protected:
    void SetUp() override
    {
        StandInFixture::SetUp();
        sender = Make(zeq::ZeqSessionType_Audio);
        receiver = Make(zeq::ZeqSessionType_Audio);
        out = Bind(sender, zeq::ZeqTrackType_Audio, 1, 10);
        in = Bind(receiver, zeq::ZeqTrackType_Audio, 2, 20);
        zeq::ZeqCodecPayloadTypeMap map{1, 0, 8000};
        for (CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_CodecPayloadTypeMap, &map, sizeof map), ZEQ_S_OK);
        transport.onRTP = [this](uint8_t* data, uint32_t size) {
            (void)receiver->ReceiveRTPPacket(in, data, size, false);
        };
        ASSERT_EQ(sender->SetTransport(&transport), ZEQ_S_OK);
        ASSERT_EQ(HeldChannel(*in)->SetMediaDataRecvSink(&sink), 0);
    }
    void TearDown() override
    {
        (void)HeldChannel(*in)->SetMediaDataRecvSink(nullptr);
        StandInFixture::TearDown();
    }
    int32_t Send(const uint8_t (&carried)[16])
    {
        velo::VELOMediaData media{};
        media.uMediaType = 1;
        media.uCodecType = 1;
        media.uRTPTimestamp = 160;
        media.pPayload = payload;
        media.uPayloadLength = sizeof payload;
        std::memcpy(media.aCarriedToReceiver, carried, sizeof carried);
        return HeldChannel(*out)->SendMediaData(&media);
    }
    void AddExtension(uint8_t id)
    {
        zeq::ZeqRTPExtension extension{"urn:example:ext", id};
        for (CZeqMediaSession* s : {sender, receiver})
            ASSERT_EQ(s->SetOption(zeq::ZeqSessionOption_RTPExtension, &extension, sizeof extension), ZEQ_S_OK);
    }

    CZeqMediaSession* sender = nullptr;
    CZeqMediaSession* receiver = nullptr;
    FakeMediaTrack* out = nullptr;
    FakeMediaTrack* in = nullptr;
    zeqtest::CapturingTransport transport;
    zeqtest::CollectingSink sink;
    uint8_t payload[160] = {};
};

const uint8_t kCarried[16] = {0x10, 0x32, 0x54, 0x76, 0x98, 0xBA, 0xDC, 0xFE, 7, 0, 0, 0, 20, 0, 0, 0};
const uint8_t kZeros[16] = {};

TEST_F(VeloCarriedElement, NonZeroBytesTravelInTheirElementAndZerosSendNone)
{
    ASSERT_EQ(Send(kCarried), 0);
    ASSERT_EQ(Send(kZeros), 0);
    ASSERT_EQ(transport.rtp.size(), 2u);

    const auto elements = Elements(transport.rtp[0]);
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].first, kDefaultId);
    EXPECT_EQ(elements[0].second, std::vector<uint8_t>(std::begin(kCarried), std::end(kCarried)));
    EXPECT_EQ(transport.rtp[1][0] & 0x10, 0) << "no extension block at all";
    EXPECT_EQ(transport.rtp[1].size(), 12u + sizeof payload);

    ASSERT_EQ(sink.received.size(), 2u);
    EXPECT_EQ(0, std::memcmp(sink.received[0].record.aCarriedFromSender, kCarried, 16));
    EXPECT_EQ(0, std::memcmp(sink.received[1].record.aCarriedFromSender, kZeros, 16));
    EXPECT_EQ(sink.received[0].payload.size(), sizeof payload) << "the payload follows the extension";
}

TEST_F(VeloCarriedElement, TheIdIsOneNoConfiguredExtensionUses)
{
    AddExtension(kDefaultId);
    ASSERT_EQ(Send(kCarried), 0);
    const auto elements = Elements(transport.rtp.back());
    ASSERT_EQ(elements.size(), 1u);
    EXPECT_EQ(elements[0].first, kDefaultId - 1);
    ASSERT_EQ(sink.received.size(), 1u);
    EXPECT_EQ(0, std::memcmp(sink.received[0].record.aCarriedFromSender, kCarried, 16));
}

TEST_F(VeloCarriedElement, AnElementOfAnotherLengthIsRefusedAndThePacketStillArrives)
{
    const struct {
        const char* name;
        uint8_t length;
        bool taken;
    } cases[] = {{"16 bytes", 16, true}, {"8 bytes", 8, false}, {"15 bytes", 15, false}, {"1 byte", 1, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        sink.received.clear();
        std::vector<uint8_t> bytes(12);
        reinterpret_cast<velo::wire::RtpHeader*>(bytes.data())->Set(0, false, 0, 5, 800, 0x4242);
        bytes[0] |= 0x10;
        const size_t words = (1 + c.length + 3) / 4;
        const uint8_t block[4] = {0xBE, 0xDE, 0, static_cast<uint8_t>(words)};
        bytes.insert(bytes.end(), block, block + 4);
        std::vector<uint8_t> element(words * 4, 0);
        element[0] = static_cast<uint8_t>(kDefaultId << 4 | (c.length - 1));
        std::copy(kCarried, kCarried + c.length, element.begin() + 1);
        bytes.insert(bytes.end(), element.begin(), element.end());
        bytes.insert(bytes.end(), payload, payload + sizeof payload);
        ASSERT_EQ(receiver->ReceiveRTPPacket(in, bytes.data(), static_cast<uint32_t>(bytes.size()), false), ZEQ_S_OK);
        ASSERT_EQ(sink.received.size(), 1u);
        EXPECT_EQ(std::memcmp(sink.received[0].record.aCarriedFromSender, c.taken ? kCarried : kZeros, 16), 0);
        EXPECT_EQ(sink.received[0].payload.size(), sizeof payload);
    }
}

} // namespace
