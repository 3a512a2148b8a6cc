#pragma once
#include <cstdint>
#include <string>

#include "ImpairmentSchedule.h"
#include "zeq/ZeqMediaTypes.h"

namespace zeqcall {

// What the command line asks of the call.
struct CallOptions {
    uint32_t seconds = 5;
    zeq::ZeqCodecType codec = zeq::ZeqCodecType_OPUS;
    std::string codecName = "opus";
    std::string pcapPath = "call.pcap";
    std::string captureAt = "sender"; // where the capture's tap sits: "sender" or "receiver"
    std::string wavPath = "received.wav";
    std::string inputPath;  // empty: the 440 Hz tone
    bool video = false;     // engine A's camera to engine B too
    std::string y4mPath;    // empty: the pictures B renders are not written
    std::string videoLayer; // with video: "low" (also when empty) or "high", the layer B renders
    bool srtp = false;      // media and RTCP protected with SRTP
    std::string srtpSuite;  // with srtp: the crypto suite's name
    std::string srtpKeyOut; // with srtp: where the key and salt go, in base64; empty: nowhere
    // What the network does to each packet, each way.
    ImpairmentFigures network;
};

constexpr uint32_t kMaxSeconds = 86400;

// Reads `zeq_call [--seconds N] [--codec opus|pcmu|pcma] [--pcap FILE]
// [--capture-at sender|receiver] [--wav FILE] [--input FILE.wav] [--video] [--y4m FILE] [--video-layer low|high]
// [--srtp [SUITE]] [--srtp-key-out FILE] [--loss PCT] [--reorder PCT]
// [--duplicate PCT] [--delay MS] [--jitter MS] [--seed N] [--help]`. True:
// the call goes on. False: the program ends with `exitCode` (0 after
// --help, 2 after a wrong command line), the usage already printed.
[[nodiscard]] bool ParseCallOptions(int argc, char** argv, CallOptions& options, int& exitCode);

} // namespace zeqcall
