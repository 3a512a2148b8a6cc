#include "CallFigures.h"

#include <cstdio>
#include <cstring>

#include "zeq/ZeqAudioStatistics.h"

namespace zeqcall {

namespace {

std::string Format(const char* format, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, format, value);
    return text;
}

CallFigures::RtcpSent RtcpSentBy(zeq::IZeqMediaSession& session)
{
    CallFigures::RtcpSent sent;
    sent.senderReports = session.GetRTCPPacketCnt(200, true);
    sent.receiverReports = session.GetRTCPPacketCnt(201, true);
    sent.descriptions = session.GetRTCPPacketCnt(202, true);
    sent.feedback = session.GetRTCPPacketCnt(206, true);
    return sent;
}

} // namespace

uint64_t CallFigures::Expected() const
{
    const uint64_t unique = received > duplicates ? received - duplicates : 0;
    return unique + lost;
}

double CallFigures::LossPercent() const
{
    const uint64_t expected = Expected();
    return expected == 0 ? 0.0 : 100.0 * static_cast<double>(lost) / static_cast<double>(expected);
}

ZEQRESULT CallFigures::Read(zeq::IZeqMediaSession& sender, zeq::IZeqMediaSession& receiver,
                            zeq::IZeqRemoteAudioTrack& remote, const char** failed)
{
    // A packet on its way is counted by B's session before A's has its
    // send back: B first, so that a line during the call does not show a
    // packet as received before it shows it as sent.
    // ZEQ_S_FALSE leaves figures the stack does not measure at 0; the
    // counts read here are measured either way.
    zeq::_tagSessionStatistics receiving{};
    ZEQRESULT result = receiver.GetStatistics(receiving);
    if (result != ZEQ_S_OK && result != ZEQ_S_FALSE) {
        *failed = "reading engine B's session statistics";
        return result;
    }
    zeq::_tagSessionStatistics sending{};
    result = sender.GetStatistics(sending);
    if (result != ZEQ_S_OK && result != ZEQ_S_FALSE) {
        *failed = "reading engine A's session statistics";
        return result;
    }
    sent = sending.uSendPackets;
    received = receiving.uRecvPackets;
    lost = receiving.uRecvLostPackets;
    duplicates = receiving.uRecvDupPackets;
    farReports = sender.GetRTCPPacketCnt(200, false) + sender.GetRTCPPacketCnt(201, false);
    farLossRatio = sending.fSendLossRatio;
    farJitterMs = sending.uSendJitter;
    roundTripMs = sending.uSendRoundTripTime;
    rtcpSentA = RtcpSentBy(sender);
    rtcpSentB = RtcpSentBy(receiver);

    zeq::_tagAudioStatistics track{};
    trackAnswer = remote.GetStatistics(track);
    if (trackAnswer == ZEQ_S_OK) {
        bitRate = track.uBitRate;
        // The jitter block starts with the audio engine's interarrival
        // jitter in ms, its fourth word the packets discarded late and its
        // seventh the concealed time in ms; the four delays come as
        // smallest, mean, last frame and largest.
        std::memcpy(&jitterMs, track.jitter, sizeof jitterMs);
        std::memcpy(&lateDiscarded, track.jitter + 3 * sizeof(uint32_t), sizeof lateDiscarded);
        std::memcpy(&concealedMs, track.jitter + 6 * sizeof(uint32_t), sizeof concealedMs);
        // Words 15 to 18: packets discarded to catch up and beyond the
        // buffer, the audio of those and of the late packets in ms.
        std::memcpy(&caughtUpDiscarded, track.jitter + 8 * sizeof(uint32_t), sizeof caughtUpDiscarded);
        std::memcpy(&beyondBuffer, track.jitter + 9 * sizeof(uint32_t), sizeof beyondBuffer);
        std::memcpy(&discardedMs, track.jitter + 10 * sizeof(uint32_t), sizeof discardedMs);
        std::memcpy(&lateMs, track.jitter + 11 * sizeof(uint32_t), sizeof lateMs);
        delayMinMs = track.uEndToEndDelay[0];
        delayMeanMs = track.uEndToEndDelay[1];
        delayLastMs = track.uEndToEndDelay[2];
        delayMaxMs = track.uEndToEndDelay[3];
    }
    return ZEQ_S_OK;
}

std::string CallFigures::ProgressLine(uint32_t second) const
{
    std::string line = "t=" + std::to_string(second) + "s sent=" + std::to_string(sent) +
                       " received=" + std::to_string(received) + " loss=" + Format("%.1f%%", LossPercent());
    if (HasTrackFigures()) {
        line += " jitter=" + std::to_string(jitterMs) + "ms bitrate=" + Format("%.1fkbit/s", bitRate / 1000.0) +
                " delay=" + std::to_string(delayLastMs) + "ms late=" + std::to_string(lateDiscarded) +
                " concealed=" + std::to_string(concealedMs) + "ms";
    } else {
        line += " jitter=n/a bitrate=n/a delay=n/a late=n/a concealed=n/a";
    }
    return line;
}

} // namespace zeqcall
