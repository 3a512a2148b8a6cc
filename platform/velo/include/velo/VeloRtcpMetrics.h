#pragma once
#include <cstddef>
#include <cstdint>

#include "velo/VELOMediaData.h"

namespace velo {

// The stack's forms of the RTCP extended-report blocks a receiver of audio
// reports about its playout, fields in host order and without the block
// headers (the stack writes those when it sends a report).

// The VoIP metrics report block of RFC 3611 from its loss rate on.
struct RTCPVoIPMetric {
    uint8_t uLossRate;        // 0x00
    uint8_t uDiscardRate;     // 0x01
    uint8_t uBurstDensity;    // 0x02
    uint8_t uGapDensity;      // 0x03
    uint16_t uBurstDuration;  // 0x04
    uint16_t uGapDuration;    // 0x06
    uint16_t uRoundTripDelay; // 0x08
    uint16_t uEndSystemDelay; // 0x0A
    uint8_t uSignalLevel;     // 0x0C
    uint8_t uNoiseLevel;      // 0x0D
    uint8_t uRERL;            // 0x0E residual echo return loss
    uint8_t uGmin;            // 0x0F
    uint8_t uRFactor;         // 0x10
    uint8_t uExtRFactor;      // 0x11
    uint8_t uMosLq;           // 0x12
    uint8_t uMosCq;           // 0x13
    uint8_t uRxConfig;        // 0x14 receiver configuration
    uint8_t uReserved15;      // 0x15
    uint16_t uJbNominal;      // 0x16 jitter buffer nominal delay, ms
    uint16_t uJbMaximum;      // 0x18 jitter buffer maximum delay, ms
    uint16_t uJbAbsMaximum;   // 0x1A jitter buffer absolute maximum delay, ms
};
static_assert(sizeof(RTCPVoIPMetric) == 28, "the VoIP metrics record is 28 bytes");
static_assert(offsetof(RTCPVoIPMetric, uSignalLevel) == 0x0C, "signal level at 0x0C");
static_assert(offsetof(RTCPVoIPMetric, uNoiseLevel) == 0x0D, "noise level at 0x0D");
static_assert(offsetof(RTCPVoIPMetric, uRERL) == 0x0E, "echo return loss at 0x0E");
static_assert(offsetof(RTCPVoIPMetric, uRFactor) == 0x10, "R factor at 0x10");
static_assert(offsetof(RTCPVoIPMetric, uMosLq) == 0x12, "MOS-LQ at 0x12");
static_assert(offsetof(RTCPVoIPMetric, uMosCq) == 0x13, "MOS-CQ at 0x13");
static_assert(offsetof(RTCPVoIPMetric, uRxConfig) == 0x14, "receiver configuration at 0x14");
static_assert(offsetof(RTCPVoIPMetric, uJbNominal) == 0x16, "nominal delay at 0x16");
static_assert(offsetof(RTCPVoIPMetric, uJbMaximum) == 0x18, "maximum delay at 0x18");
static_assert(offsetof(RTCPVoIPMetric, uJbAbsMaximum) == 0x1A, "absolute maximum delay at 0x1A");

// The loss concealment metrics block of RFC 7294.
struct RTCPLossConcealmentMetric {
    uint32_t uOnTimePlayoutDuration;       // 0x00 ms
    uint32_t uLossConcealmentDuration;     // 0x04 ms
    uint32_t uBufferAdjustmentConcealment; // 0x08 ms
    uint16_t uPlayoutInterruptCount;       // 0x0C
    uint16_t uReserved0E;                  // 0x0E
    uint32_t uMeanPlayoutInterruptSize;    // 0x10 ms
    uint8_t uHeader;                       // 0x14 interval and concealment-method bits
    uint8_t uReserved15[3];
};
static_assert(sizeof(RTCPLossConcealmentMetric) == 24, "the loss concealment record is 24 bytes");
static_assert(offsetof(RTCPLossConcealmentMetric, uLossConcealmentDuration) == 0x04, "loss concealment at 0x04");
static_assert(offsetof(RTCPLossConcealmentMetric, uBufferAdjustmentConcealment) == 0x08, "buffer adjustment at 0x08");
static_assert(offsetof(RTCPLossConcealmentMetric, uPlayoutInterruptCount) == 0x0C, "interrupt count at 0x0C");
static_assert(offsetof(RTCPLossConcealmentMetric, uMeanPlayoutInterruptSize) == 0x10, "mean interrupt at 0x10");
static_assert(offsetof(RTCPLossConcealmentMetric, uHeader) == 0x14, "header byte at 0x14");

// The concealed seconds metrics block of RFC 7294.
struct RTCPConcealedSecondsMetric {
    uint32_t uUnimpairedSeconds;        // 0x00
    uint32_t uConcealedSeconds;         // 0x04
    uint16_t uSeverelyConcealedSeconds; // 0x08
    uint8_t uReserved0A;                // 0x0A
    uint8_t uScsThreshold;              // 0x0B ms of concealment per second
    uint8_t uHeader;                    // 0x0C interval and concealment-method bits
    uint8_t uReserved0D[3];
};
static_assert(sizeof(RTCPConcealedSecondsMetric) == 16, "the concealed seconds record is 16 bytes");
static_assert(offsetof(RTCPConcealedSecondsMetric, uConcealedSeconds) == 0x04, "concealed seconds at 0x04");
static_assert(offsetof(RTCPConcealedSecondsMetric, uSeverelyConcealedSeconds) == 0x08, "SCS at 0x08");
static_assert(offsetof(RTCPConcealedSecondsMetric, uScsThreshold) == 0x0B, "SCS threshold at 0x0B");
static_assert(offsetof(RTCPConcealedSecondsMetric, uHeader) == 0x0C, "header byte at 0x0C");

// The receive sink of an audio channel: besides the media it answers the
// stack's questions for its extended reports. The stand-in sends no
// extended reports, so it never asks these; 0 when the records were filled. Fields
// a sink does not fill keep what the stack set.
class IMediaDataRecvAudioSink : public IMediaDataRecvSink {
public:
    virtual int32_t GetVoipMetrics(RTCPVoIPMetric& metric) = 0;
    virtual int32_t GetAudioConcealmentStat(RTCPLossConcealmentMetric& loss, RTCPConcealedSecondsMetric& seconds) = 0;
};

} // namespace velo
