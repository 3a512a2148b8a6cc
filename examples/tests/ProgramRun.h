#pragma once
// Runs an example program as a user would: in a fresh directory of its
// own, its standard output and error kept for the test to read.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

namespace zeqcalltest {

// A fresh directory for one case, removed at its end.
class TempDir {
public:
    TempDir()
    {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base && *base ? base : "/tmp") + "/zeq_example_test.XXXXXX";
        std::vector<char> name(pattern.begin(), pattern.end());
        name.push_back('\0');
        if (mkdtemp(name.data()))
            m_path = name.data();
    }
    ~TempDir()
    {
        std::error_code ignored;
        if (!m_path.empty())
            std::filesystem::remove_all(m_path, ignored);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::string& Path() const { return m_path; }
    std::string File(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

struct ProgramRun {
    int exitCode = -1; // -1: it did not exit by itself
    std::string out;
    std::string err;
    long maxRssKb = 0; // the most memory it held at once
};

inline std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `program` with `args` in `dir`, its standard output on `outFd` and
// its standard error into stderr.txt there; the child's id, or -1.
inline pid_t StartProgram(const std::string& program, const TempDir& dir, const std::vector<std::string>& args,
                          int outFd)
{
    std::vector<std::string> all = {program};
    all.insert(all.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : all)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    const int errFd = open(dir.File("stderr.txt").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (outFd < 0 || errFd < 0) {
        if (errFd >= 0)
            close(errFd);
        return -1;
    }
    const pid_t child = fork();
    if (child == 0) {
        if (dup2(outFd, 1) < 0 || dup2(errFd, 2) < 0 || chdir(dir.Path().c_str()) != 0)
            _exit(127);
        execv(argv[0], argv.data());
        _exit(127);
    }
    close(errFd);
    return child;
}

// Waits for `child` and reads what it left on standard error.
inline void FinishProgram(pid_t child, const TempDir& dir, ProgramRun& run)
{
    int status = 0;
    struct rusage usage {};
    if (child > 0 && wait4(child, &status, 0, &usage) == child) {
        if (WIFEXITED(status))
            run.exitCode = WEXITSTATUS(status);
        run.maxRssKb = usage.ru_maxrss;
    }
    run.err = ReadText(dir.File("stderr.txt"));
}

// `program` with `args`, started in `dir`.
inline ProgramRun RunProgram(const std::string& program, const TempDir& dir, const std::vector<std::string>& args)
{
    const std::string outPath = dir.File("stdout.txt");
    const int outFd = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    const pid_t child = StartProgram(program, dir, args, outFd);
    if (outFd >= 0)
        close(outFd);
    ProgramRun run;
    FinishProgram(child, dir, run);
    run.out = ReadText(outPath);
    return run;
}

// As RunProgram, with the standard output a pipe (which cannot seek), read
// to its end into `out`.
inline ProgramRun RunProgramIntoPipe(const std::string& program, const TempDir& dir,
                                     const std::vector<std::string>& args)
{
    int ends[2] = {-1, -1};
    ProgramRun run;
    if (pipe2(ends, O_CLOEXEC) != 0)
        return run;
    const pid_t child = StartProgram(program, dir, args, ends[1]);
    close(ends[1]);
    char block[65536];
    ssize_t got = 0;
    while ((got = read(ends[0], block, sizeof block)) > 0 || (got < 0 && errno == EINTR))
        if (got > 0)
            run.out.append(block, static_cast<size_t>(got));
    close(ends[0]);
    FinishProgram(child, dir, run);
    return run;
}

} // namespace zeqcalltest
