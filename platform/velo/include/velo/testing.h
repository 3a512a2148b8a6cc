#pragma once
#include <cstdint>
#include <string>
#include <vector>

namespace velo {

class IRTPChannel;
class IRTPSessionClient;

// Test controls of the velo stand-in. Not for production callers.
namespace testing {

// The next VELOInit / VELOUninit answers `result` without changing anything.
void FailNextInit(int32_t result);
void FailNextUninit(int32_t result);
// VELOInit calls not yet matched by VELOUninit.
int InitDepth();
// Session clients and channels alive.
int LiveSessionClients();
int LiveChannels();

// What one channel of the stand-in did with its packets.
struct ChannelCounters {
    uint64_t received;        // packets handed in
    uint64_t delivered;       // media handed to the sink
    uint64_t dropped;         // parsed, then dropped: discard flag, no payload, no sink or muted
    uint64_t malformed;       // refused
    uint64_t sent;            // packets the transport took
    uint64_t sendFailed;      // sends refused or not taken
    uint64_t unprotectFailed; // refused by SRTP: authentication or replay
    uint64_t mutedNotSent;    // media records taken and not sent while the send side was muted
};
// All zero for a channel that is not the stand-in's.
ChannelCounters GetChannelCounters(IRTPChannel* channel);
// The SSRC of the channel's own stream (its stream 0); 0 for a channel
// that is not the stand-in's.
uint32_t GetChannelSsrc(IRTPChannel* channel);

// A setting the stand-in's session client keeps, by the name of the
// operation that gave it (for records: their first number); false when it
// was never given or the client is not the stand-in's.
bool GetClientSetting(IRTPSessionClient* client, const std::string& operation, uint64_t& value);

// Every on/off or numeric switch of a session client, by the name of its
// operation: whether it acts, or else is refused when asked for.
struct SessionSwitch {
    std::string operation;
    bool acts;
};
std::vector<SessionSwitch> SessionSwitches();

} // namespace testing
} // namespace velo
