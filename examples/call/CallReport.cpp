/*
 * Formats a finished call's outcome as report text, and separately checks the transport's packet
 * counts against those of the two sessions. CallReport appends to one string from top to bottom:
 * the audio figures, the files written, the network and hand-over sections, and last the video
 * lines, which an audio-only call leaves out. Small helpers build the lines and put a reason where
 * a figure has no source. Nothing here keeps state or changes the outcome, so the report and the
 * check can run in either order.
 */
#include "CallReport.h"

#include <cstdarg>
#include <cstdio>

namespace zeqcall {

namespace {

// Declared apart from its definition because GCC takes a trailing attribute on a declaration only.
// The attribute has the compiler check each call's arguments against its format string.
std::string Printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

std::string Printf(const char* format, ...)
{
    char text[512];
    va_list args;
    va_start(args, format);
    // Writes at most 512 bytes with the terminator, so a text longer than 511 characters is cut
    // there. Long paths count towards that limit, since callers format a whole line in one call.
    std::vsnprintf(text, sizeof text, format, args);
    va_end(args);
    return text;
}

// A figure of the remote track, or why there is none.
std::string TrackFigure(const CallFigures& figures, const std::string& value)
{
    // The caller has formatted `value` by now whether or not it is used, so formatting it must be
    // harmless when the track gave no figures.
    if (figures.HasTrackFigures())
        return value;
    return Printf("n/a (the remote track's statistics answer 0x%08x)", static_cast<unsigned>(figures.trackAnswer));
}

// A figure of the far end's reports to engine A, or why there is none.
std::string FarFigure(const CallFigures& figures, const std::string& value)
{
    return figures.HasFarReports() ? value : "n/a (no report of engine B reached engine A)";
}

std::string RtcpSentLine(const CallFigures::RtcpSent& sent)
{
    return Printf("%u SR, %u RR, %u SDES, %u feedback", sent.senderReports, sent.receiverReports, sent.descriptions,
                  sent.feedback);
}

std::string NetworkLine(const char* way, const ImpairmentCounts& counts)
{
    return Printf("  %s       %u packets sent, %u lost, %u reordered, %u duplicated\n", way, counts.offered,
                  counts.lost, counts.reordered, counts.duplicated);
}

// What the network was asked to do, and did each way.
std::string NetworkReport(const CallOutcome& outcome)
{
    const ImpairmentFigures& n = outcome.network;
    // A seed alone does not count as impairing: with loss, reorder, duplicate, delay and jitter
    // all 0 the section is left out.
    if (!n.Impairs())
        return "";
    return Printf("  network:      loss %u %%, reorder %u %%, duplicate %u %%, delay %u ms, jitter %u ms, seed %u "
                  "(each way, per packet)\n",
                  n.lossPercent, n.reorderPercent, n.duplicatePercent, n.delayMs, n.jitterMs, n.seed) +
           NetworkLine("A to B:", outcome.toB) + NetworkLine("B to A:", outcome.toA);
}

std::string HandOverWay(const HandOverFigures& way, const char* name)
{
    // With no packets the longest time is just its initial 0, which would read as an instant
    // hand-over.
    if (way.packets == 0)
        return Printf("no RTP %s", name);
    return Printf("at most %u us over %u RTP packets %s", way.longestUs, way.packets, name);
}

// How close the capture's stamps are to the receivers' own arrival stamps.
std::string HandOverReport(const CallOutcome& outcome)
{
    // The times are taken only with the capture's tap at the receiver; otherwise the whole line is
    // dropped rather than shown as zeros.
    if (!outcome.captureAtReceiver)
        return "";
    std::string line = "  hand-over:    audio " + HandOverWay(outcome.audioToB, "A to B") + ", " +
                       HandOverWay(outcome.audioToA, "B to A");
    if (outcome.video)
        line += "; video " + HandOverWay(outcome.videoToB, "A to B") + ", " + HandOverWay(outcome.videoToA, "B to A");
    return line + " (from the capture's stamp to the return of the receiving session's call)\n";
}

} // namespace

std::string CallReport(const CallOutcome& outcome)
{
    const CallFigures& f = outcome.figures;
    // A rate of 0 means nothing is known to have played and gives 0 s instead of a division by
    // zero. Frames are counted per channel set: 480000 frames at 48000 Hz are 10.00 s whatever the
    // channel count.
    const double playedSeconds =
        outcome.playedRate ? static_cast<double>(outcome.playedFrames) / outcome.playedRate : 0.0;
    std::string report = Printf("Call report (%s, %u s):\n", outcome.codecName.c_str(), outcome.seconds);
    report += Printf("  sent:         %u packets (engine A's session)\n", f.sent);
    report += Printf("  received:     %u packets (engine B's session)\n", f.received);
    // The cast makes the argument match %llu whatever integer type Expected() answers with.
    report += Printf("  loss:         %.1f %% (%u lost of %llu expected)\n", f.LossPercent(), f.lost,
                     static_cast<unsigned long long>(f.Expected()));
    // From here to the delay line the figures come from the remote track's statistics, so they go
    // through TrackFigure and are replaced together when those statistics failed.
    report += "  jitter:       " + TrackFigure(f, Printf("%u ms", f.jitterMs)) + "\n";
    report += "  bit rate:     " + TrackFigure(f, Printf("%.1f kbit/s", f.bitRate / 1000.0)) + "\n";
    report += "  late:         " +
              TrackFigure(f, Printf("%u packets (discarded after their playout time)", f.lateDiscarded)) + "\n";
    // The leading count is the sum of the two causes in brackets: 3 to catch up and 2 beyond the
    // buffer print as 5. Late packets are not in it; they have the line above, and their audio is
    // given at the end as extra milliseconds.
    report += "  discarded:    " +
              TrackFigure(f, Printf("%u packets (%u to catch up with a stream far ahead, %u beyond the buffer), "
                                    "%u ms of audio received and not played, %u ms more of it late",
                                    f.caughtUpDiscarded + f.beyondBuffer, f.caughtUpDiscarded, f.beyondBuffer,
                                    f.discardedMs, f.lateMs)) +
              "\n";
    report +=
        "  concealed:    " + TrackFigure(f, Printf("%u ms (played in place of missing audio)", f.concealedMs)) + "\n";
    report += "  delay:        " +
              TrackFigure(f, Printf("mean %u ms, smallest %u ms, largest %u ms (capture to playback)", f.delayMeanMs,
                                    f.delayMinMs, f.delayMaxMs)) +
              "\n";
    // The ratio is a fraction, so 0.02 prints as 2.0 %. This line and the round trip depend on
    // engine B's reports reaching engine A, not on the track's statistics.
    report += "  far end loss: " +
              FarFigure(f, Printf("%.1f %%, jitter %u ms (engine B's reports of what engine A sent)",
                                  100.0 * f.farLossRatio, f.farJitterMs)) +
              "\n";
    report += "  round trip:   " + FarFigure(f, Printf("%u ms", f.roundTripMs)) + "\n";
    report += "  RTCP sent:    engine A " + RtcpSentLine(f.rtcpSentA) + "; engine B " + RtcpSentLine(f.rtcpSentB) +
              " (audio sessions)\n";
    // The total is computed here from the two kinds, so 500 RTP and 4 RTCP packets print as 504.
    report += Printf("  capture file: %s (%u packets: %u RTP, %u RTCP)\n", outcome.pcapPath.c_str(),
                     outcome.rtpCaptured + outcome.rtcpCaptured, outcome.rtpCaptured, outcome.rtcpCaptured);
    report += Printf("  WAV file:     %s (%u Hz, %u channel%s, %.2f s played)\n", outcome.wavPath.c_str(),
                     outcome.playedRate, outcome.playedChannels, outcome.playedChannels == 1 ? "" : "s", playedSeconds);
    // Both helpers answer an empty string when their section does not apply, so they can be
    // appended without a test.
    report += NetworkReport(outcome);
    report += HandOverReport(outcome);
    if (!outcome.video)
        return report;
    // Averaged over the call's nominal length, not over the time pictures were arriving: 300
    // frames in a 10 s call give 30.0 fps even if the first came late.
    const double rate = outcome.seconds ? static_cast<double>(outcome.framesReceived) / outcome.seconds : 0.0;
    report += Printf("  video: frames sent %u, frames received %u, frame rate %.1f fps, picture loss %u\n",
                     outcome.framesSent, outcome.framesReceived, rate, outcome.pictureLoss);
    report += Printf("  key frames:   %u asked by engine B, %u sent by engine A in answer\n", outcome.keyFrameRequests,
                     outcome.keyFramesAnswered);
    report += Printf("  retransmits:  %u NACKs sent by engine B, %u reached engine A, %u packets re-sent\n",
                     outcome.nacksSent, outcome.nacksReceived, outcome.retransmissions);
    report += Printf("  frozen:       at most %u ms between two pictures engine B rendered\n", outcome.longestFreezeMs);
    for (size_t i = 0; i < outcome.videoStreams.size(); ++i) {
        const CallOutcome::VideoStream& stream = outcome.videoStreams[i];
        // Falls back to 1 for a call of 0 s, so the divisions below stay finite. Being a double,
        // it also keeps the fractions.
        const double seconds = outcome.seconds ? outcome.seconds : 1;
        // Streams are numbered from 1 in the order they are stored. Bytes become kilobits per
        // second: 1250000 bytes over 10 s are 1000.0 kbit/s.
        report += Printf("  video stream %zu: SSRC 0x%08x, %u frames (%.1f a second), %.1f kbit/s%s\n", i + 1,
                         stream.ssrc, stream.frames, stream.frames / seconds, stream.bytes * 8 / seconds / 1000.0,
                         stream.listened ? ", rendered by engine B" : "");
    }
    if (!outcome.y4mPath.empty())
        report += Printf("  Y4M file:     %s (%u pictures at %s frames/s%s, %u of another size not written)\n",
                         outcome.y4mPath.c_str(), outcome.y4mWritten, outcome.y4mRate.c_str(),
                         outcome.y4mRateMeasured ? "" : " as asked of the camera", outcome.y4mOtherSize);
    return report;
}

std::string CallCountMismatch(const CallOutcome& outcome)
{
    const CallFigures& f = outcome.figures;
    // Sent and received are compared separately, so network loss is no mismatch: 500 carried and
    // sent, with 490 delivered, 0 refused and 490 received, agree. Refused packets are taken off
    // because they were handed to engine B's session but are not expected in its count.
    if (outcome.rtpCarried == f.sent && outcome.rtpDelivered - outcome.refusedRtp == f.received)
        return "";
    return Printf("the transport carried %u RTP packets and delivered %u (%u refused by engine B), but engine A's "
                  "session counts %u sent and engine B's session %u received",
                  outcome.rtpCarried, outcome.rtpDelivered, outcome.refusedRtp, f.sent, f.received);
}

} // namespace zeqcall
