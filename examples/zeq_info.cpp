// Starts the library, tells what it is, creates and releases one media
// engine and shuts the library down again, saying in plain words what each
// step did. Exits 0 only when every call succeeded. --help, and exit 2
// for a wrong command line: common/ExampleArgs.h.
#include <cstdio>
#include <string>

#include "ZeqAudioCodecPayloadTable.h"
#include "common/ExampleArgs.h"
#include "zeq/ZeqClientApi.h"

namespace {

// Counts the library's warnings and errors while the program runs.
class WarningCounter : public zeq::IZeqTraceSink {
public:
    // Lower numbers are more severe: 0 is printed as an error and 1 as a warning, while 2 and
    // above are dropped without being counted.
    void OnTraceMessage(unsigned long level, const char* text) override
    {
        if (level <= 1) {
            ++m_nWarnings;
            std::printf("  library %s: %s\n", level == 0 ? "error" : "warning", text);
        }
    }
    int Warnings() const { return m_nWarnings; }

private:
    int m_nWarnings = 0;
};

// Shared by Check and CreateAndReleaseEngine; main turns any count above zero into exit status 1.
int g_failures = 0;

// Only ZEQ_S_OK passes: any other result is printed and counted. The return value lets a caller
// skip output that depends on the call, while the program carries on with its next step.
bool Check(ZEQRESULT result, const char* what)
{
    if (result == ZEQ_S_OK)
        return true;
    std::printf("FAILED: %s (result 0x%08x)\n", what, static_cast<unsigned>(result));
    ++g_failures;
    return false;
}

void PrintVersionAndBuild()
{
    uint32_t version[4] = {};
    if (Check(ZeqGetVersion(version), "reading the version"))
        std::printf("Library version: %u.%u.%u.%u\n", version[0], version[1], version[2], version[3]);
    char build[64] = {};
    // Starts as the buffer's capacity, 64 here, and goes in by address. The print below relies on
    // the text's terminating zero, not on this length.
    uint32_t length = sizeof(build);
    if (Check(ZeqGetBuildInfo(build, &length), "reading the build information"))
        std::printf("Build: %s\n", build);
}

void PrintModuleDescription()
{
    char text[512] = {};
    uint32_t length = sizeof(text);
    if (Check(ZeqGetAIModuleDescription(text, &length), "reading the machine-learning module description"))
        std::printf("Machine-learning modules wanted: %s\n", text);
}

void PrintNetworkMetrics()
{
    zeq::ZeqNetworkMetrics metrics{};
    // Leaves early on failure, since the zeroed struct would otherwise be printed as if its ratio
    // and states had been read.
    if (!Check(ZeqGetNetworkMetrics(&metrics, nullptr, 0), "reading the network metrics"))
        return;
    std::printf("Network metrics: ratio %.2f, entry states", static_cast<double>(metrics.fRatio));
    for (const zeq::ZeqNetworkMetricEntry& entry : metrics.aEntries)
        std::printf(" %u", entry.uState);
    std::printf(" (3 means nothing measured yet)\n");
}

// Reads a table directly instead of calling the library, so nothing here can add to the failure
// count.
void PrintAudioCodecs()
{
    std::printf("Audio codecs (%zu):\n", zeq::AudioCodecPayloadTable.size());
    std::printf(
        "  %-4s %-22s %-12s %6s %5s %3s %7s\n", "pt", "engine name", "RTP name", "clock", "frame", "ch", "bitrate");
    for (const TavAECodecInst& codec : zeq::AudioCodecPayloadTable)
        std::printf("  %-4d %-22s %-12s %6d %5d %3d %7d\n", codec.pltype, codec.plname.c_str(), codec.rtpName,
                    codec.plfreq, codec.pacsize, codec.channels, codec.rate);
}

void CreateAndReleaseEngine()
{
    zeq::IZeqMediaEngine* engine = nullptr;
    if (!Check(ZeqCreateMediaEngine(&engine), "creating a media engine"))
        return;
    std::printf("Created a media engine for call 0.\n");
    // Release returns the number of references left, not a ZEQRESULT, so the failure is counted by
    // hand instead of through Check. With this sole reference given up, anything but 0 means the
    // engine is still held somewhere.
    const uint32_t left = engine->Release();
    if (left != 0) {
        std::printf("FAILED: the engine still has %u references after its release\n", left);
        ++g_failures;
        return;
    }
    std::printf("Released the media engine.\n");
}

} // namespace

int main(int argc, char** argv)
{
    zeqexample::ExampleArgs args("zeq_info",
                                 "Starts the library, prints its version, build, modules, network metrics and\n"
                                 "audio codecs, creates and releases one media engine and shuts the library down.");
    if (!args.Parse(argc, argv))
        return args.ExitCode();
    // Lives in main's frame because the library is given its address: it has to outlast every call
    // up to the one that removes it.
    WarningCounter sink;
    // Installed before ZeqInit so that warnings raised during initialisation can be shown too.
    Check(ZeqSetTraceSink(&sink), "installing the trace sink");
    Check(ZeqSetTraceMaxLevel(1), "setting the trace level");
    std::printf("Installed a trace sink for warnings and errors.\n");

    // When initialisation fails, the queries and ZeqUninit are skipped, but the sink is still
    // removed and the counted failure still gives exit status 1.
    if (Check(ZeqInit(0), "initialising the library")) {
        std::printf("Initialised the library.\n");
        PrintVersionAndBuild();
        PrintModuleDescription();
        PrintNetworkMetrics();
        PrintAudioCodecs();
        CreateAndReleaseEngine();
        Check(ZeqUninit(), "uninitialising the library");
        std::printf("Uninitialised the library.\n");
    }
    Check(ZeqSetTraceSink(nullptr), "removing the trace sink");

    // Warnings alone don't change the exit status: two failed calls end in "2 call(s) failed." and
    // 1, while three warnings with no failed call end in 0.
    if (g_failures != 0) {
        std::printf("%d call(s) failed.\n", g_failures);
        return 1;
    }
    std::printf("Every call succeeded (%d library warning(s) seen).\n", sink.Warnings());
    return 0;
}
