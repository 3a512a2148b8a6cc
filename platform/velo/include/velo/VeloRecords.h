#pragma once
#include <cstddef>
#include <cstdint>
#include <vector>

// Records a session hands to its session client. The stack copies what it
// keeps; a record lives only for the duration of the call unless said so.
namespace velo {

class IMediaSessionFilter;

// QoS parameters; the session keeps one for its whole life and hands it by
// pointer to StartQoS.
struct VELOQoSParams {
    IMediaSessionFilter* pFilter; // 0
    uint64_t uReserved08;         // 8
    uint8_t uPrimaryPriority;     // 16
    uint32_t uReserved14;         // 20
    uint32_t uReserved18;         // 24
    const char* pLabel;           // 32, not zero-terminated unless the length counts it
    uint32_t uLabelLength;        // 40
    uint8_t bNotAudio;            // 44
    uint64_t uReserved30;         // 48
    uint32_t uReserved38;         // 56
    uint32_t uQosMode;            // 60: 1, 2 or 3
    uint8_t uParamA;              // 64
    uint8_t uParamB;              // 65
    uint32_t uRTPSessionType;     // 68
    uint32_t uCallId;             // 72
    uint8_t uParamC;              // 76
};
static_assert(sizeof(VELOQoSParams) == 80, "QoS parameters are 80 bytes");
static_assert(offsetof(VELOQoSParams, uPrimaryPriority) == 16, "priority at 16");
static_assert(offsetof(VELOQoSParams, pLabel) == 32, "label at 32");
static_assert(offsetof(VELOQoSParams, uLabelLength) == 40, "label length at 40");
static_assert(offsetof(VELOQoSParams, bNotAudio) == 44, "kind flag at 44");
static_assert(offsetof(VELOQoSParams, uQosMode) == 60, "mode at 60");
static_assert(offsetof(VELOQoSParams, uParamA) == 64, "parameter A at 64");
static_assert(offsetof(VELOQoSParams, uParamB) == 65, "parameter B at 65");
static_assert(offsetof(VELOQoSParams, uRTPSessionType) == 68, "RTP session type at 68");
static_assert(offsetof(VELOQoSParams, uCallId) == 72, "call id at 72");
static_assert(offsetof(VELOQoSParams, uParamC) == 76, "parameter C at 76");

// FEC settings of one direction.
struct VELOFecRecord {
    uint8_t uFirst;               // 0
    uint8_t uPayloadType;         // 1
    uint32_t uFecType;            // 4
    uint8_t uByte8;               // 8
    uint8_t uByte9;               // 9
    uint8_t uByte10;              // 10
    uint32_t uValue12;            // 12
    uint32_t uValue16;            // 16
    std::vector<uint32_t> values; // 24
};

// A copy of the application's EKT settings.
struct VELOEKTRecord {
    uint32_t uValue0;
    uint64_t uValue8;
    uint32_t uValue16;
    uint16_t uValue20;
};
static_assert(sizeof(VELOEKTRecord) == 24, "EKT record is 24 bytes");
static_assert(offsetof(VELOEKTRecord, uValue20) == 20, "EKT 16-bit value at 20");

// SRTP settings of one direction. The key bytes stay with the application.
struct VELOSecurityRecord {
    uint32_t eCryptoSuiteType;     // 0
    const uint8_t* pKeySalt;       // 8
    uint32_t uKeySaltLength;       // 16
    uint32_t eRTPSecurityService;  // 20
    uint32_t eRTCPSecurityService; // 24
    uint32_t eFECOrder;            // 28
    const VELOEKTRecord* pEKT;     // 32
    uint8_t bOnlyCryptRTP;         // 40
    uint32_t uValue44;             // 44
};
static_assert(sizeof(VELOSecurityRecord) == 48, "security record is 48 bytes");
static_assert(offsetof(VELOSecurityRecord, pEKT) == 32, "EKT pointer at 32");
static_assert(offsetof(VELOSecurityRecord, bOnlyCryptRTP) == 40, "RTP-only flag at 40");
static_assert(offsetof(VELOSecurityRecord, uValue44) == 44, "passed value at 44");

struct VELORtxInfo {
    uint8_t uVersion;         // 0
    uint8_t uPayloadType;     // 1
    uint32_t uSrtpRTXOrder;   // 4
    uint32_t uMaxBufTimeInMs; // 8
};
static_assert(sizeof(VELORtxInfo) == 12, "RTX record is 12 bytes");

struct VELORTCPXRConfig {
    uint8_t bReceiverRtt;
    uint8_t bVoipMetrics;
};
static_assert(sizeof(VELORTCPXRConfig) == 2, "RTCP XR record is 2 bytes");

// One codec-to-payload-type entry; `uDirection` bit 0 is sending, bit 1
// receiving.
struct VELOCodecPayloadType {
    uint32_t uCodecType;
    uint8_t uPayloadType;
    uint32_t uClockRate;
    uint32_t uDirection;
};
static_assert(sizeof(VELOCodecPayloadType) == 16, "payload-type entry is 16 bytes");
// The codec type under which the application gives the negotiated
// telephone-event (RFC 4733) payload type and clock; telephone events go
// out only with one given for sending.
constexpr uint32_t kVeloCodecTypeTelephoneEvent = 4733;
static_assert(offsetof(VELOCodecPayloadType, uClockRate) == 8, "clock rate at 8");

// The stack's feature switches, one bit each.
struct VELOFeatureToggles {
    uint64_t uMask;
};
static_assert(sizeof(VELOFeatureToggles) == 8, "feature toggles are 8 bytes");

// Bandwidth per stream, in bytes per second.
struct VELOStreamBandwidth {
    struct Entry {
        uint32_t uTrackLabel;
        uint32_t uBandwidth;
    };
    uint32_t uStreamCount; // entries used, at most 24
    Entry entries[24];
    uint32_t uReserved;
};
static_assert(sizeof(VELOStreamBandwidth) == 200, "stream bandwidth record is 200 bytes");

// What the stack has seen of RTCP, as evidence that media flows.
struct VELOMediaFlowRtcpEvidence {
    uint32_t uRtcpPacketsReceived;
    uint32_t uRtcpCompoundsReceived;
    uint32_t uSenderReports;
    uint32_t uReceiverReports;
    uint32_t uMalformedCompounds;
};
static_assert(sizeof(VELOMediaFlowRtcpEvidence) == 20, "RTCP evidence record is 20 bytes");

// Byte 0 bit 0 switches the recommendation on; the rest is the stack's.
struct VELOPeloDREDRecommendation {
    uint64_t uFirst;
    uint64_t uSecond;
};
static_assert(sizeof(VELOPeloDREDRecommendation) == 16, "DRED record is 16 bytes");

} // namespace velo
