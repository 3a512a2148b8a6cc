#pragma once
// Feeding a receiving video track the video engine stand-in's test stream.
#include <cstdint>
#include <vector>

#include "kodo/listen_testing.h"

namespace zeqtest {

// Hands every packet of the stream `options` describe, in order, to
// `receive` (which answers false to stop), then waits until the listen
// channels decoded and delivered what they could. False for a stream of no
// packets.
template <class Receive>
bool FeedListenStream(const kodo::testing::TestStreamOptions& options, Receive&& receive)
{
    const kodo::testing::TestStream stream = kodo::testing::BuildTestStream(options);
    for (const kodo::testing::TestPacket& packet : stream.packets) {
        std::vector<uint8_t> bytes = packet.rtp;
        if (!receive(bytes))
            break;
    }
    kodo::testing::WaitForListenChannels();
    return !stream.packets.empty();
}

} // namespace zeqtest
