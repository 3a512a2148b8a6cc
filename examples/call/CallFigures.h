#pragma once
#include <cstdint>
#include <string>

#include "zeq/IZeqMediaSession.h"
#include "zeq/IZeqRemoteAudioTrack.h"

namespace zeqcall {

// What the library reports of the call at one moment: the sessions' packet
// counts and losses, and the far remote track's statistics (its bit rate,
// the audio engine's jitter and capture-to-playback delays). The example
// measures none of these itself.
struct CallFigures {
    uint32_t sent = 0;       // RTP packets engine A's session sent
    uint32_t received = 0;   // RTP packets engine B's session received
    uint32_t lost = 0;       // packets B's session found missing
    uint32_t duplicates = 0; // copies among the packets received

    // The remote track's GetStatistics answer; the figures below are only
    // valid when it is ZEQ_S_OK.
    ZEQRESULT trackAnswer = ZEQ_E_FAIL;
    uint32_t bitRate = 0;     // bits per second
    uint32_t jitterMs = 0;    // interarrival jitter
    uint32_t delayLastMs = 0; // capture to playback of the last frame played
    uint32_t delayMeanMs = 0;
    uint32_t delayMinMs = 0;
    uint32_t delayMaxMs = 0;
    uint32_t lateDiscarded = 0; // packets that came after their playout time
    uint32_t concealedMs = 0;   // audio played in place of what was missing
    // Packets received and never played besides the late ones: the oldest
    // dropped to catch up with a stream far ahead, and those the full
    // buffer refused; and the audio of those and of the late packets.
    uint32_t caughtUpDiscarded = 0;
    uint32_t beyondBuffer = 0;
    uint32_t discardedMs = 0;
    uint32_t lateMs = 0;

    // What engine A's session learnt from the reports of the far end about
    // what it sent (loss, jitter, round trip); valid when farReports > 0.
    uint32_t farReports = 0; // sender and receiver reports engine A's session received
    float farLossRatio = 0;
    uint32_t farJitterMs = 0;
    uint32_t roundTripMs = 0;
    // RTCP packets each engine's session sent, by type: sender reports,
    // receiver reports, source descriptions, payload-specific feedback.
    struct RtcpSent {
        uint32_t senderReports = 0;
        uint32_t receiverReports = 0;
        uint32_t descriptions = 0;
        uint32_t feedback = 0;
    };
    RtcpSent rtcpSentA;
    RtcpSent rtcpSentB;

    bool HasTrackFigures() const { return trackAnswer == ZEQ_S_OK; }
    bool HasFarReports() const { return farReports > 0; }
    // The packets the sequence numbers received span (RFC 3550 A.3): each
    // one received once, and the ones lost.
    uint64_t Expected() const;
    // Lost against expected, in percent.
    double LossPercent() const;

    // Reads the figures; a failing session call is a failure of the run,
    // while a remote track without statistics (not there yet, or a library
    // that does not report them) only leaves its figures out.
    [[nodiscard]] ZEQRESULT Read(zeq::IZeqMediaSession& sender, zeq::IZeqMediaSession& receiver,
                                 zeq::IZeqRemoteAudioTrack& remote, const char** failed);

    // "t=3s sent=150 received=150 loss=0.0% jitter=0ms bitrate=31.8kbit/s delay=62ms late=0 concealed=0ms"
    std::string ProgressLine(uint32_t second) const;
};

} // namespace zeqcall
