// Every example's command line, run as a user would: --help exits 0 with
// the usage on standard output, a wrong option or value exits 2 with the
// usage on standard error, a file that cannot be written or read exits 1
// with a message naming the file and the reason.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ProgramRun.h"

namespace {

using namespace zeqcalltest;

struct Program {
    const char* name;
    const char* path;
};

const Program kPrograms[] = {
    {"zeq_call", ZEQ_CALL_PATH},
    {"zeq_share", ZEQ_SHARE_PATH},
    {"zeq_video_send", ZEQ_VIDEO_SEND_PATH},
    {"zeq_screen_capture", ZEQ_SCREEN_CAPTURE_PATH},
    {"zeq_info", ZEQ_INFO_PATH},
};

const char* PathOf(const std::string& name)
{
    for (const Program& program : kPrograms)
        if (name == program.name)
            return program.path;
    return "";
}

constexpr const char* kNoSpace = "No space left on device";
constexpr const char* kNoDirectory = "No such file or directory";

struct Case {
    std::string program;
    std::vector<std::string> args;
    int exitCode;
    std::string message; // in standard error, after "PROGRAM: "; empty for --help
};

std::vector<Case> Cases()
{
    std::vector<Case> cases;
    for (const Program& program : kPrograms) {
        cases.push_back({program.name, {"--help"}, 0, ""});
        cases.push_back({program.name, {"-h"}, 0, ""});
        cases.push_back({program.name, {"--bogus"}, 2, "unknown option '--bogus'"});
        cases.push_back({program.name, {"stray"}, 2, "unexpected argument 'stray'"});
    }
    const std::vector<Case> values = {
        {"zeq_call", {"--seconds", "x"}, 2, "--seconds takes a whole number from 1 to 86400, not 'x'"},
        {"zeq_call", {"--seconds", "0"}, 2, "--seconds takes a whole number from 1 to 86400, not '0'"},
        {"zeq_call", {"--seconds", "86401"}, 2, "--seconds takes a whole number from 1 to 86400, not '86401'"},
        {"zeq_call", {"--seconds", "-3"}, 2, "--seconds takes a whole number from 1 to 86400, not '-3'"},
        {"zeq_call", {"--seconds", "99999999999999999999"}, 2, "--seconds takes a whole number"},
        {"zeq_call", {"--seconds"}, 2, "--seconds needs a value"},
        {"zeq_call", {"--codec", "g729"}, 2, "--codec takes opus, pcmu or pcma, not 'g729'"},
        {"zeq_call", {"--pcap", ""}, 2, "--pcap needs a value"},
        {"zeq_call", {"--y4m", "out.y4m"}, 2, "--y4m needs --video"},
        {"zeq_share", {"--seconds", "x"}, 2, "--seconds takes a whole number from 1 to 3600, not 'x'"},
        {"zeq_share", {"--seconds", "3601"}, 2, "--seconds takes a whole number from 1 to 3600, not '3601'"},
        {"zeq_share", {"--pcap"}, 2, "--pcap needs a value"},
        {"zeq_share", {"--content", "slides"}, 2, "--content takes text, video or auto, not 'slides'"},
        {"zeq_share", {"--source", "tab"}, 2, "--source takes display, window or portion, not 'tab'"},
        {"zeq_screen_capture", {"--out"}, 2, "--out needs a value"},
        {"zeq_screen_capture", {"--out", ""}, 2, "--out needs a value"},
    };
    cases.insert(cases.end(), values.begin(), values.end());
    // The network's options, the same in both programs that cross it.
    const std::vector<std::pair<std::vector<std::string>, std::string>> network = {
        {{"--loss", "101"}, "--loss takes a whole number from 0 to 100, not '101'"},
        {{"--loss", "-1"}, "--loss takes a whole number from 0 to 100, not '-1'"},
        {{"--reorder", "5.5"}, "--reorder takes a whole number from 0 to 100, not '5.5'"},
        {{"--duplicate"}, "--duplicate needs a value"},
        {{"--delay", "10001"}, "--delay takes a whole number from 0 to 10000, not '10001'"},
        {{"--jitter", "x"}, "--jitter takes a whole number from 0 to 10000, not 'x'"},
        {{"--seed", "4294967296"}, "--seed takes a whole number from 0 to 4294967295, not '4294967296'"},
    };
    for (const char* program : {"zeq_call", "zeq_share"})
        for (const auto& [args, message] : network)
            cases.push_back({program, args, 2, message});
    // Each output file: a full disk (which fails only at a write or the
    // close) and a directory that is not there.
    const std::vector<std::pair<std::string, std::vector<std::string>>> outputs = {
        {"zeq_call", {"--seconds", "1", "--pcap"}},           {"zeq_call", {"--seconds", "1", "--wav"}},
        {"zeq_call", {"--seconds", "1", "--video", "--y4m"}}, {"zeq_share", {"--seconds", "1", "--pcap"}},
        {"zeq_share", {"--seconds", "1", "--y4m"}},           {"zeq_screen_capture", {"--out"}},
    };
    for (const auto& [program, args] : outputs) {
        std::vector<std::string> full = args;
        full.push_back("/dev/full");
        cases.push_back({program, full, 1, "cannot write /dev/full: " + std::string(kNoSpace)});
        std::vector<std::string> missing = args;
        missing.push_back("missing/out.file");
        cases.push_back({program, missing, 1, "cannot write missing/out.file: " + std::string(kNoDirectory)});
    }
    cases.push_back(
        {"zeq_call", {"--input", "missing.wav"}, 1, "cannot read missing.wav: " + std::string(kNoDirectory)});
    return cases;
}

TEST(ExampleCommandLine, HelpWrongOptionsAndFilesEndEveryExampleTheSameWay)
{
    const bool haveFullDevice = std::filesystem::exists("/dev/full");
    for (const Case& c : Cases()) {
        std::string command = c.program;
        for (const std::string& a : c.args)
            command += " '" + a + "'";
        SCOPED_TRACE(command);
        if (!haveFullDevice && command.find("/dev/full") != std::string::npos)
            continue;
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunProgram(PathOf(c.program), dir, c.args);
        EXPECT_EQ(run.exitCode, c.exitCode) << run.out << run.err;
        const std::string usage = "usage: " + c.program + " ";
        if (c.exitCode == 0) {
            EXPECT_EQ(run.out.rfind(usage, 0), 0u) << run.out;
            EXPECT_NE(run.out.find("  --help "), std::string::npos) << run.out;
            EXPECT_EQ(run.err, "");
            continue;
        }
        // A line says what is wrong (the first one for a wrong command
        // line); the usage follows a wrong command line only.
        const size_t message = run.err.find(c.program + ": " + c.message);
        EXPECT_NE(message, std::string::npos) << run.err;
        if (c.exitCode == 2) {
            EXPECT_EQ(message, 0u) << run.err;
        }
        EXPECT_EQ(run.err.find(usage) != std::string::npos, c.exitCode == 2) << run.err;
        if (c.exitCode == 2) {
            EXPECT_EQ(run.out, "");
        }
    }
}

// A file written to the standard output, a pipe that cannot seek, has it
// alone: the program's text goes to standard error instead, and a Y4M
// header carries the rate asked since it cannot be rewritten at the end.
TEST(ExampleCommandLine, AFileOnTheStandardOutputHasItAlone)
{
    const struct {
        std::string program;
        std::vector<std::string> args;
        std::string start; // of the standard output
        std::string text;  // in standard error
    } cases[] = {
        {"zeq_share",
         {"--seconds", "1", "--y4m", "/dev/stdout"},
         "YUV4MPEG2 W1920 H1080 F15:1 ",
         "pictures received: "},
        {"zeq_screen_capture", {"--out", "/dev/stdout"}, "P6\n", "frames arrived"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.program);
        TempDir dir;
        ASSERT_FALSE(dir.Path().empty());
        const ProgramRun run = RunProgramIntoPipe(PathOf(c.program), dir, c.args);
        EXPECT_EQ(run.exitCode, 0) << run.err;
        EXPECT_EQ(run.out.compare(0, c.start.size(), c.start), 0) << run.out.substr(0, 80);
        EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
    }
}

} // namespace
