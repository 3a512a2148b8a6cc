#include "CallOptions.h"

#include <cstring>

namespace zeqcall {

namespace {

// A positive whole number of seconds, digits only, at most kMaxSeconds.
bool ParseSeconds(const char* text, uint32_t& seconds)
{
    if (!*text || std::strlen(text) > 5)
        return false;
    uint32_t value = 0;
    for (const char* c = text; *c; ++c) {
        if (*c < '0' || *c > '9')
            return false;
        value = value * 10 + static_cast<uint32_t>(*c - '0');
    }
    if (value == 0 || value > kMaxSeconds)
        return false;
    seconds = value;
    return true;
}

bool ParseCodec(const std::string& name, zeq::ZeqCodecType& codec)
{
    if (name == "opus")
        codec = zeq::ZeqCodecType_OPUS;
    else if (name == "pcmu")
        codec = zeq::ZeqCodecType_PCMU;
    else if (name == "pcma")
        codec = zeq::ZeqCodecType_PCMA;
    else
        return false;
    return true;
}

} // namespace

ParseResult ParseCallOptions(int argc, char** argv, CallOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        if (option == "--help" || option == "-h") {
            options.help = true;
            continue;
        }
        if (option == "--video") {
            options.video = true;
            continue;
        }
        if (option != "--seconds" && option != "--codec" && option != "--pcap" && option != "--wav" &&
            option != "--input" && option != "--y4m") {
            error = "unknown option '" + option + "'";
            return ParseResult::Usage;
        }
        if (i + 1 >= argc) {
            error = option + " needs a value";
            return ParseResult::Usage;
        }
        const std::string value = argv[++i];
        if (option == "--seconds") {
            if (!ParseSeconds(value.c_str(), options.seconds)) {
                error = "--seconds takes a whole number from 1 to " + std::to_string(kMaxSeconds) + ", not '" +
                        value + "'";
                return ParseResult::Usage;
            }
        } else if (option == "--codec") {
            if (!ParseCodec(value, options.codec)) {
                error = "unknown codec '" + value + "'";
                return ParseResult::Usage;
            }
            options.codecName = value;
        } else if (value.empty()) {
            error = option + " needs a file name";
            return ParseResult::Usage;
        } else if (option == "--pcap") {
            options.pcapPath = value;
        } else if (option == "--wav") {
            options.wavPath = value;
        } else if (option == "--y4m") {
            options.y4mPath = value;
        } else {
            options.inputPath = value;
        }
    }
    if (!options.y4mPath.empty() && !options.video) {
        error = "--y4m needs --video";
        return ParseResult::Usage;
    }
    return ParseResult::Ok;
}

const char* CallUsage()
{
    return "usage: zeq_call [--seconds N] [--codec opus|pcmu|pcma] [--pcap FILE] [--wav FILE] [--input FILE.wav]\n"
           "                [--video [--y4m FILE]]\n"
           "  Runs a call between two media engines inside this process: engine A's microphone\n"
           "  track sends, every packet is written into a capture file and handed to engine B,\n"
           "  whose remote audio track plays it; what B played is written into a WAV file.\n"
           "  --seconds N       length of the call (default 5)\n"
           "  --codec NAME      opus (default), pcmu or pcma\n"
           "  --pcap FILE       libpcap capture of the packets (default call.pcap)\n"
           "  --wav FILE        what engine B's playback device played (default received.wav)\n"
           "  --input FILE.wav  16-bit PCM WAV file as the microphone signal (default a 440 Hz tone)\n"
           "  --video           engine A's camera (a moving test pattern) to engine B's remote video track too\n"
           "  --y4m FILE        with --video: the pictures engine B renders, as a Y4M file\n";
}

} // namespace zeqcall
