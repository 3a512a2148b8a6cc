#pragma once
// The command-line habit every example shares:
//   --help (or -h)          prints the usage on standard output, exit 0;
//   a wrong command line    prints what is wrong and the usage on standard
//                           error, exit 2 (an unknown option, a missing value,
//                           a number out of range, a value not in the list);
//   a file that fails       prints "PROGRAM: cannot write FILE: REASON" (or
//                           read), exit 1; so does a failing library call.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace zeqexample {

constexpr int kExitOk = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;

// The options of one program, each given with its help line and the
// variable it sets (which holds the default until the command line says
// otherwise). The usage text is made from them.
class ExampleArgs {
public:
    // `about` follows the synopsis in the usage: what the program does.
    ExampleArgs(const char* program, const char* about);

    // `--name`: sets `on`.
    void Flag(const char* name, const char* help, bool& on);
    // `--name N`: a whole number from `min` to `max`; the usage calls it
    // `valueName` ("MS", say).
    void Number(const char* name, const char* help, uint32_t& value, uint32_t min, uint32_t max,
                const char* valueName = "N");
    // `--name VALUE`: any value but an empty one (a file name, say).
    void Text(const char* name, const char* valueName, const char* help, std::string& value);
    // `--name VALUE`: one of `choices`.
    void Choice(const char* name, const char* help, std::string& value, std::vector<std::string> choices);
    // `--name [VALUE]`: sets `on`, and `value` to one of `choices` when the
    // next argument is not an option.
    void OptionalChoice(const char* name, const char* valueName, const char* help, bool& on, std::string& value,
                        std::vector<std::string> choices);

    // Reads the command line. True: the program goes on. False: it ends
    // now with ExitCode(), the usage (or the error) already printed.
    [[nodiscard]] bool Parse(int argc, char** argv);
    int ExitCode() const { return m_exitCode; }

    // A command line that Parse took but the program does not (an option
    // that needs another, say): prints `message` and the usage, gives 2.
    int Wrong(const std::string& message) const;
    std::string Usage() const;

private:
    enum class Kind { Flag, Number, Text, Choice, OptionalChoice };
    struct Option {
        std::string name;
        Kind kind = Kind::Flag;
        std::string valueName; // "N", "FILE", "a|b|c", "[SUITE]"; empty for a flag
        std::string help;
        bool* flag = nullptr;
        uint32_t* number = nullptr;
        uint32_t min = 0;
        uint32_t max = 0;
        std::string* text = nullptr;
        std::vector<std::string> choices;
    };
    Option& Add(const char* name, Kind kind, std::string valueName, const char* help);
    // Empty when `value` suits `option` (and is stored), else why not.
    std::string Take(const Option& option, const std::string& value) const;

    std::string m_program;
    std::string m_about;
    std::vector<Option> m_options;
    int m_exitCode = kExitOk;
};

// Prints "PROGRAM: DOING PATH: strerror(error)" on standard error and gives
// 1, e.g. FileError("zeq_share", "cannot write", path, errno).
int FileError(const char* program, const char* doing, const std::string& path, int error);

// When the file at `path` is the standard output (`--y4m /dev/stdout |
// ffplay -`), the program's text goes to standard error from then on, so
// that the file's bytes stay alone on the standard output. A file opened
// after this call is opened by `writePath` (if given), which then names a
// copy of the standard output as it was ("/dev/fd/N"), else `path`. False
// with errno set when that fails.
[[nodiscard]] bool KeepStandardOutputFor(const std::string& path, std::string* writePath = nullptr);

// Writes `size` bytes as the whole file, every write and the close
// checked. False with `error` set to the errno of the first failure.
[[nodiscard]] bool WriteWholeFile(const std::string& path, const void* data, size_t size, int& error);

} // namespace zeqexample
