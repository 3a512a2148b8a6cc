/*
 * Parses a command line against registered options and builds the usage text from the same list;
 * helpers for output files follow. The registration methods store pointers to the caller's
 * variables through Add, and Parse writes to them, through Take where there is a value. Register
 * every option before Parse, and keep the variables alive until it returns. Errors end in Wrong,
 * which prints the message with the usage.
 */
#include "ExampleArgs.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>

namespace zeqexample {

namespace {

constexpr size_t kUsageWidth = 100;

// "a, b or c".
std::string OneOf(const std::vector<std::string>& choices)
{
    std::string text;
    for (size_t i = 0; i < choices.size(); ++i)
        text += (i == 0 ? "" : i + 1 == choices.size() ? " or " : ", ") + choices[i];
    return text;
}

// Gives the value name of a Choice in the usage, "a|b|c" say.
std::string Joined(const std::vector<std::string>& choices)
{
    std::string text;
    for (const std::string& choice : choices)
        text += (text.empty() ? "" : "|") + choice;
    return text;
}

} // namespace

ExampleArgs::ExampleArgs(const char* program, const char* about) : m_program(program), m_about(about) {}

// The reference points into m_options and holds only until the next Add, which may move the
// vector's elements. Callers fill in the rest of the option at once.
ExampleArgs::Option& ExampleArgs::Add(const char* name, Kind kind, std::string valueName, const char* help)
{
    m_options.emplace_back();
    Option& option = m_options.back();
    option.name = name;
    option.kind = kind;
    option.valueName = std::move(valueName);
    option.help = help;
    return option;
}

void ExampleArgs::Flag(const char* name, const char* help, bool& on) { Add(name, Kind::Flag, "", help).flag = &on; }

void ExampleArgs::Number(const char* name, const char* help, uint32_t& value, uint32_t min, uint32_t max,
                         const char* valueName)
{
    Option& option = Add(name, Kind::Number, valueName, help);
    option.number = &value;
    option.min = min;
    option.max = max;
}

void ExampleArgs::Text(const char* name, const char* valueName, const char* help, std::string& value)
{
    Add(name, Kind::Text, valueName, help).text = &value;
}

void ExampleArgs::Choice(const char* name, const char* help, std::string& value, std::vector<std::string> choices)
{
    // Joined has to read the choices before they are moved into the option below.
    Option& option = Add(name, Kind::Choice, Joined(choices), help);
    option.text = &value;
    option.choices = std::move(choices);
}

void ExampleArgs::OptionalChoice(const char* name, const char* valueName, const char* help, bool& on,
                                 std::string& value, std::vector<std::string> choices)
{
    // The brackets mark the value as optional; with the pair Usage adds, the synopsis shows
    // "[--name [VALUE]]".
    Option& option = Add(name, Kind::OptionalChoice, std::string("[") + valueName + "]", help);
    option.flag = &on;
    option.text = &value;
    option.choices = std::move(choices);
}

// The value is checked before it is stored, so a refused one leaves the variable as it was.
std::string ExampleArgs::Take(const Option& option, const std::string& value) const
{
    if (value.empty())
        return option.name + " needs a value";
    if (option.kind == Kind::Text) {
        *option.text = value;
        return "";
    }
    if (option.kind == Kind::Choice || option.kind == Kind::OptionalChoice) {
        for (const std::string& choice : option.choices)
            if (value == choice) {
                *option.text = value;
                return "";
            }
        return option.name + " takes " + OneOf(option.choices) + ", not '" + value + "'";
    }
    // A number: digits only (no sign, no fraction), within its range.
    uint64_t number = 0;
    // Ten digits are enough for 4294967295 and cannot overflow the 64-bit sum. A longer text is
    // refused even if the sum wraps or the extra digits are leading zeros.
    bool digits = value.size() <= 10;
    for (char c : value) {
        digits = digits && c >= '0' && c <= '9';
        number = number * 10 + static_cast<uint64_t>(c - '0');
    }
    if (!digits || number < option.min || number > option.max)
        return option.name + " takes a whole number from " + std::to_string(option.min) + " to " +
               std::to_string(option.max) + ", not '" + value + "'";
    *option.number = static_cast<uint32_t>(number);
    return "";
}

// Arguments take effect from left to right, so options before a wrong one have already set their
// variables.
bool ExampleArgs::Parse(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        // Reached only where an option may stand: after a Text option, "--help" is taken as its
        // value.
        if (arg == "--help" || arg == "-h") {
            std::fputs(Usage().c_str(), stdout);
            m_exitCode = kExitOk;
            return false;
        }
        const Option* option = nullptr;
        for (const Option& candidate : m_options)
            if (candidate.name == arg)
                option = &candidate;
        if (!option) {
            m_exitCode = Wrong((arg.rfind('-', 0) == 0 ? "unknown option '" : "unexpected argument '") + arg + "'");
            return false;
        }
        if (option->kind == Kind::Flag) {
            *option->flag = true;
            continue;
        }
        if (option->kind == Kind::OptionalChoice) {
            *option->flag = true;
            // Without a value `on` is set and `value` keeps its default. An empty argument does
            // not start with a dash, so it goes to Take, which refuses it.
            if (i + 1 == argc || argv[i + 1][0] == '-')
                continue;
        }
        // The increment consumes the value, so the loop does not read it as an option. A leading
        // dash does not matter here: "-5" for a Number reaches Take and is refused there as not a
        // whole number.
        const std::string error = i + 1 < argc ? Take(*option, argv[++i]) : option->name + " needs a value";
        if (!error.empty()) {
            m_exitCode = Wrong(error);
            return false;
        }
    }
    return true;
}

// Does not change m_exitCode; Parse stores the result itself, and other callers must use the
// returned code.
int ExampleArgs::Wrong(const std::string& message) const
{
    std::fprintf(stderr, "%s: %s\n%s", m_program.c_str(), message.c_str(), Usage().c_str());
    return kExitUsage;
}

std::string ExampleArgs::Usage() const
{
    // The synopsis, wrapped under the program's name.
    std::string usage = "usage: " + m_program;
    // As wide as "usage: PROGRAM", so that continued lines start under the first item.
    const std::string indent(usage.size(), ' ');
    size_t lineStart = 0;
    std::vector<std::string> items;
    for (const Option& option : m_options)
        items.push_back("[" + option.name + (option.valueName.empty() ? "" : " " + option.valueName) + "]");
    items.push_back("[--help]");
    for (const std::string& item : items) {
        // Counts the line so far, one space and the item. An item that would pass kUsageWidth
        // starts a new line, and one too long for any line still goes out whole.
        if (usage.size() - lineStart + 1 + item.size() > kUsageWidth) {
            usage += "\n";
            lineStart = usage.size();
            usage += indent;
        }
        usage += " " + item;
    }
    usage += "\n";
    // What the program does, then one line per option.
    size_t from = 0;
    // Each line of the description is indented by two; a newline at its end adds no empty line.
    while (from < m_about.size()) {
        const size_t end = m_about.find('\n', from);
        usage += "  " + m_about.substr(from, end == std::string::npos ? std::string::npos : end - from) + "\n";
        from = end == std::string::npos ? m_about.size() : end + 1;
    }
    // The column is at least as wide as every left part, so the padding `column + 2 - left.size()`
    // cannot go below 2 and wrap around.
    size_t column = std::strlen("--help");
    for (const Option& option : m_options)
        column = std::max(column, option.name.size() + 1 + option.valueName.size());
    auto line = [&](const std::string& left, const std::string& help) {
        usage += "  " + left + std::string(column + 2 - left.size(), ' ') + help + "\n";
    };
    for (const Option& option : m_options)
        line(option.name + (option.valueName.empty() ? "" : " " + option.valueName), option.help);
    line("--help", "prints this text");
    return usage;
}

bool KeepStandardOutputFor(const std::string& path, std::string* writePath)
{
    if (writePath)
        *writePath = path;
    // Device and inode are compared, not names, so a redirected output file is recognised by its
    // ordinary path too. A path that does not exist yet cannot be the standard output.
    struct stat file {};
    struct stat out {};
    if (stat(path.c_str(), &file) != 0 || fstat(STDOUT_FILENO, &out) != 0 || file.st_dev != out.st_dev ||
        file.st_ino != out.st_ino)
        return true;
    // Text still buffered must leave before the descriptor changes, or it would come out on
    // standard error.
    std::fflush(stdout);
    if (writePath) {
        // The copy is made before dup2 replaces the descriptor, which would otherwise lose the way
        // to the original output. It stays open for the caller to open by name.
        const int copy = dup(STDOUT_FILENO);
        if (copy < 0)
            return false;
        *writePath = "/dev/fd/" + std::to_string(copy);
    }
    return dup2(STDERR_FILENO, STDOUT_FILENO) >= 0;
}

int FileError(const char* program, const char* doing, const std::string& path, int error)
{
    // Error 0 is shown as EIO, so that a failure is not printed with the text for success.
    std::fprintf(stderr, "%s: %s %s: %s\n", program, doing, path.c_str(), std::strerror(error != 0 ? error : EIO));
    return kExitFailed;
}

// An existing file is emptied first, and a failed write leaves behind what had gone out. The file
// is closed after a failed write too, and the earlier error is kept.
bool WriteWholeFile(const std::string& path, const void* data, size_t size, int& error)
{
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        error = errno;
        return false;
    }
    error = 0;
    errno = 0;
    if (std::fwrite(data, 1, size, file) != size)
        error = errno != 0 ? errno : EIO;
    // A full disk may show only here, when the last bytes go out.
    errno = 0;
    if (std::fclose(file) != 0 && error == 0)
        error = errno != 0 ? errno : EIO;
    return error == 0;
}

} // namespace zeqexample
