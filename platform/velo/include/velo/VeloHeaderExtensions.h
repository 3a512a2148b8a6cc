#pragma once
#include <cstddef>
#include <cstdint>

// RTP header extensions of a session client (RFC 8285 one-byte and two-byte
// forms) and the pass-through records that ride on them.
namespace velo {

// The built-in extensions, by the number a session switches them on with.
enum RTPHeaderExtType : int32_t {
    RTPHeaderExtType_AudioLevel = 0,
    RTPHeaderExtType_TransmissionOffset = 1,
    RTPHeaderExtType_VID = 2,
    RTPHeaderExtType_AbsCaptureTime = 3,
    RTPHeaderExtType_TransportSequence = 4,
};
constexpr int32_t kRTPHeaderExtTypeCount = 5;

// The URIs of the built-in extensions, by RTPHeaderExtType; each has the
// extension id of its index plus one until a session gives another.
constexpr const char* kBuiltinExtensionUris[kRTPHeaderExtTypeCount] = {
    "urn:ietf:params:rtp-hdrext:ssrc-audio-level",
    "urn:ietf:params:rtp-hdrext:toffset",
    "urn:velo:params:rtp-hdrext:vid",
    "urn:velo:params:rtp-hdrext:abs-capture-time",
    "urn:velo:params:rtp-hdrext:transport-sequence",
};

// An application's own extension: the builder writes the element's bytes
// for an outgoing packet (`length` gives the room and receives the bytes
// written), the parser reads them from a received one.
typedef int (*RTPExtensionBuilder)(const char* uri, void* context, uint8_t* buffer, uint32_t& length);
typedef int (*RTPExtensionParser)(const char* uri, uint8_t* buffer, uint32_t length, void* context);

// The eye position of a holographic display viewer; the stack carries it
// unread.
struct PexorinEyePosition {
    uint8_t aData[16];
    double dValue;
    uint16_t uValue;
};
static_assert(sizeof(PexorinEyePosition) == 32, "eye position is 32 bytes");
static_assert(offsetof(PexorinEyePosition, dValue) == 16 && offsetof(PexorinEyePosition, uValue) == 24,
              "eye position fields at 16 and 24");

} // namespace velo
