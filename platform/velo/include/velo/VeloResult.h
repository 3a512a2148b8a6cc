#pragma once
#include <cstdint>

namespace velo {

// Results of the stack's operations; 0 is success.
enum VeloResult : int32_t {
    VELO_OK = 0,
    VELO_ERR_FAILED = -1,
    VELO_ERR_INVALID_ARG = -2,
    VELO_ERR_NOT_READY = -3, // no transport, no allocator, or the session is gone
    VELO_ERR_MALFORMED = -4, // a received packet that is not a sound RTP or RTCP packet
    VELO_ERR_TOO_LARGE = -5, // a payload above the maximum RTP payload size
    VELO_ERR_UNPROTECT = -6, // a received SRTP or SRTCP packet that fails authentication or the replay check
    // A feature this stack does not have: forward error correction,
    // retransmission of audio (video has it), extended reports (RTCP XR)
    // and TMMBR. Switching one off answers 0, as it is off.
    VELO_ERR_UNSUPPORTED = -10,
};

} // namespace velo
