// The capture file frames what engine B sends back the other way round:
// from B's address to A's, on the same ports, with checksums a reader
// accepts.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <vector>

#include "CallFileReaders.h"
#include "ProgramRun.h"
#include "call/PcapFile.h"

namespace {

using namespace zeqcalltest;

TEST(CallPcapFile, EachWayIsFramedFromItsSendersAddressOnThePortPair)
{
    TempDir dir;
    ASSERT_FALSE(dir.Path().empty());
    zeqcall::PcapFile file;
    ASSERT_TRUE(file.Open(dir.File("ways.pcap")));
    // An odd length, so that the checksum's padding counts too.
    const std::vector<uint8_t> payload = {0x80, 0xC9, 0x00, 0x01, 0x12, 0x34, 0x56, 0x78, 0x9A};
    const auto when = std::chrono::system_clock::now();
    const struct {
        bool rtcp;
        zeqcall::PcapDirection direction;
        uint32_t source;
        uint32_t destination;
        uint32_t port;
    } cases[] = {
        {false, zeqcall::PcapDirection::AToB, 0x7f000001u, 0x7f000002u, 5006},
        {true, zeqcall::PcapDirection::AToB, 0x7f000001u, 0x7f000002u, 5007},
        {true, zeqcall::PcapDirection::BToA, 0x7f000002u, 0x7f000001u, 5007},
        {false, zeqcall::PcapDirection::BToA, 0x7f000002u, 0x7f000001u, 5006},
    };
    for (const auto& c : cases)
        ASSERT_TRUE(
            file.WritePacket(payload.data(), static_cast<uint32_t>(payload.size()), c.rtcp, when, 5006, c.direction));
    ASSERT_TRUE(file.Close());

    const PcapContents pcap = ReadPcap(dir.File("ways.pcap"));
    ASSERT_EQ(pcap.error, "") << "the IPv4 and UDP checksums hold each way";
    ASSERT_EQ(pcap.datagrams.size(), 4u);
    for (size_t i = 0; i < 4; ++i) {
        const UdpDatagram& d = pcap.datagrams[i];
        EXPECT_EQ(d.source, cases[i].source) << i;
        EXPECT_EQ(d.destination, cases[i].destination) << i;
        EXPECT_EQ(d.sourcePort, cases[i].port) << i;
        EXPECT_EQ(d.destinationPort, cases[i].port) << i;
        EXPECT_EQ(d.payload, payload) << i;
    }
}

} // namespace
