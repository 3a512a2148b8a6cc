#pragma once
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "CallFigures.h"
#include "HandOver.h"
#include "ImpairmentSchedule.h"

namespace zeqcall {

// What a finished call leaves for its report: the library's last figures,
// what the transport carried and what engine B's playback device played.
struct CallOutcome {
    std::string codecName;
    uint32_t seconds = 0;
    std::string pcapPath;
    std::string wavPath;
    CallFigures figures;
    uint32_t rtpCarried = 0; // by the audio call's transport
    uint32_t rtcpCarried = 0;
    uint32_t rtpDelivered = 0; // of them handed to engine B's session (a duplicate twice)
    uint32_t refusedRtp = 0;   // RTP packets engine B's session refused
    uint32_t rtpCaptured = 0;  // written into the capture file, audio and video
    uint32_t rtcpCaptured = 0;
    uint32_t playedRate = 0;
    uint16_t playedChannels = 0;
    size_t playedFrames = 0;
    // With --video: what the camera sent and engine B rendered.
    bool video = false;
    uint32_t framesSent = 0;        // RTP packets with the marker bit
    uint32_t framesReceived = 0;    // pictures engine B's renderer got
    uint32_t pictureLoss = 0;       // key-frame-lost reports of B's remote video track
    uint32_t keyFrameRequests = 0;  // picture-loss requests B's session sent
    uint32_t keyFramesAnswered = 0; // indications A's camera answered with a key frame
    uint32_t nacksSent = 0;         // NACKs B's video session sent
    uint32_t nacksReceived = 0;     // ... and A's received
    uint32_t retransmissions = 0;   // packets A re-sent in answer
    uint32_t longestFreezeMs = 0;   // between two pictures B rendered, after its first
    // Every RTP stream engine A's camera sent (its layers, smallest first).
    struct VideoStream {
        uint32_t ssrc = 0;
        uint32_t frames = 0;
        uint64_t bytes = 0;
        bool listened = false; // the one engine B rendered
    };
    std::vector<VideoStream> videoStreams;
    std::string y4mPath; // empty: none written
    uint32_t y4mWritten = 0;
    uint32_t y4mOtherSize = 0;   // pictures of another size than the first, not written
    std::string y4mRate;         // the header's frame rate, "30:1"
    bool y4mRateMeasured = true; // false: the rate asked (a file that cannot seek)
    // What the network was asked to do and did, each way, audio and video
    // together; reported when it impairs.
    ImpairmentFigures network;
    ImpairmentCounts toB;
    ImpairmentCounts toA;
    // With the capture's tap at the receiver: how long engine B's and
    // engine A's sessions took over the RTP packets handed to them, the
    // audio call's and the video call's apart.
    bool captureAtReceiver = false;
    HandOverFigures audioToB;
    HandOverFigures audioToA;
    HandOverFigures videoToB;
    HandOverFigures videoToA;
};

// The report, one "  <figure>: <value>" line each, ending with a newline.
std::string CallReport(const CallOutcome& outcome);

// Empty when the packets the transport carried agree with the sessions'
// counts; else what disagrees.
std::string CallCountMismatch(const CallOutcome& outcome);

} // namespace zeqcall
