/*
 * Turns the command line into a CallOptions in three steps. Each option is first registered with
 * the field it fills, then the arguments are parsed, and last come the checks between options and
 * the mapping of the codec's name to its enum value. When it fails, the options may be partly
 * filled and only the exit code is meaningful.
 */
#include "CallOptions.h"

#include <cstdint>

#include "CallSrtp.h"
#include "common/ExampleArgs.h"
#include "common/NetworkArgs.h"

namespace zeqcall {

bool ParseCallOptions(int argc, char** argv, CallOptions& options, int& exitCode)
{
    zeqexample::ExampleArgs args("zeq_call",
                                 "Runs a call between two media engines inside this process: engine A's microphone\n"
                                 "track sends, every packet is written into a capture file and handed to engine B,\n"
                                 "whose remote audio track plays it; what B played is written into a WAV file.");
    args.Number("--seconds", "length of the call (default 5)", options.seconds, 1, kMaxSeconds);
    args.Choice("--codec", "the microphone's codec (default opus)", options.codecName, {"opus", "pcmu", "pcma"});
    args.Text("--pcap", "FILE", "libpcap capture of the packets (default call.pcap)", options.pcapPath);
    args.Choice("--capture-at",
                "where the capture's tap sits: sender (default; each packet as sent, when sent) or receiver "
                "(each packet as the network hands it over, when it arrives: lost ones absent, duplicates "
                "twice)",
                options.captureAt, {"sender", "receiver"});
    args.Text("--wav", "FILE", "what engine B's playback device played (default received.wav)", options.wavPath);
    args.Text("--input", "FILE.wav", "mono or stereo 16-bit PCM WAV file as the microphone (default a 440 Hz tone)",
              options.inputPath);
    args.Flag(
        "--video", "engine A's camera (a moving test pattern) to engine B's remote video track too", options.video);
    args.Text("--y4m", "FILE", "with --video: the pictures engine B renders, as a Y4M file", options.y4mPath);
    args.Choice("--video-layer",
                "with --video: the layer engine B renders, low (320x180, 15 frames/s; default) or high "
                "(640x360, 30 frames/s)",
                options.videoLayer, {"low", "high"});
    // Set before the option is registered, so that a bare --srtp keeps this suite. The name is
    // therefore filled in even without --srtp, and only options.srtp tells whether protection is
    // on.
    options.srtpSuite = CallSrtp::kDefaultSuite;
    args.OptionalChoice(
        "--srtp", "SUITE",
        "SRTP both ways, under fresh random keys, one per direction; SUITE aes128-sha1-80 (default), aes128-sha1-32, "
        "null-sha1-80, null-sha1-32, aes128-gcm or aes256-gcm",
        options.srtp, options.srtpSuite, CallSrtp::SuiteNames());
    args.Text("--srtp-key-out", "FILE",
              "with --srtp: the call's keys and salts in base64, A to B then B to A, one a line, for a decoder",
              options.srtpKeyOut);
    zeqexample::AddNetworkOptions(args, options.network);
    // Also false after --help; the parser's exit code tells that case from a wrong command line.
    if (!args.Parse(argc, argv)) {
        exitCode = args.ExitCode();
        return false;
    }
    // The combinations are checked only now because the options may come in any order: --y4m may
    // stand ahead of the --video it needs.
    if (!options.y4mPath.empty() && !options.video) {
        exitCode = args.Wrong("--y4m needs --video");
        return false;
    }
    // The layer has no preset for this check's sake: with "low" filled in beforehand, every call
    // without --video would be refused here. Code that reads the field must take empty as low.
    if (!options.videoLayer.empty() && !options.video) {
        exitCode = args.Wrong("--video-layer needs --video");
        return false;
    }
    // Without --srtp there are no keys to write, so the request is refused rather than ignored.
    if (!options.srtpKeyOut.empty() && !options.srtp) {
        exitCode = args.Wrong("--srtp-key-out needs --srtp");
        return false;
    }
    // The parser accepts only the three listed names, so the last branch is reached by "opus"
    // alone. A codec added to that list needs its own case here, or it would run as Opus.
    options.codec = options.codecName == "pcmu"   ? zeq::ZeqCodecType_PCMU
                    : options.codecName == "pcma" ? zeq::ZeqCodecType_PCMA
                                                  : zeq::ZeqCodecType_OPUS;
    return true;
}

} // namespace zeqcall
