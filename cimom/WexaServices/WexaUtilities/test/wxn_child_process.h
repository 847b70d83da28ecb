// Runs a helper program of the tests as a child process with standard
// output and error in files, waits for it (killing it after a limit) and
// notes when it ended on the monotonic clock, which child and parent share.
#ifndef WXN_CHILD_PROCESS_H
#define WXN_CHILD_PROCESS_H

#include <ftw.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace wxn_test {

inline std::string readFile(const std::string& path)
{
    std::ifstream in(path.c_str(), std::ios::binary);
    std::ostringstream os;
    os << in.rdbuf();
    return os.str();
}

inline double monotonicNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

// A private directory under TMPDIR, removed with its files.
class ScratchDir {
public:
    ScratchDir()
    {
        const char* base = getenv("TMPDIR");
        std::string templ = std::string(base && *base ? base : "/tmp") + "/wxnchildXXXXXX";
        std::vector<char> buf(templ.begin(), templ.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr)
            path_ = buf.data();
    }
    // Removed in this process: the tests make one for each request they
    // send, and a shell and rm for each cost more than the request.
    ~ScratchDir()
    {
        if (!path_.empty())
            (void)nftw(path_.c_str(), removeEntry, 16, FTW_DEPTH | FTW_PHYS);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;
    const std::string& path() const { return path_; }

private:
    static int removeEntry(const char* path, const struct stat*, int, struct FTW*)
    {
        (void)remove(path);
        return 0;
    }

    std::string path_;
};

struct ChildResult {
    int status = -1;  // exit code; -1 when it did not exit normally in time
    double endedAt = 0;
    std::string out;
    std::string err;
};

// args[0] is the program's path; env holds NAME, VALUE pairs to set (an
// empty value unsets the name).
inline ChildResult runChild(const std::vector<std::string>& args, const std::string& dir,
                            const std::vector<std::pair<std::string, std::string>>& env = {},
                            double limitSeconds = 60)
{
    std::string outFile = dir + "/child_out.txt";
    std::string errFile = dir + "/child_err.txt";
    std::vector<std::string> copy(args);
    std::vector<char*> argv;
    for (std::string& a : copy)
        argv.push_back(&a[0]);
    argv.push_back(nullptr);

    ChildResult r;
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen(outFile.c_str(), "w", stdout) == nullptr ||
            freopen(errFile.c_str(), "w", stderr) == nullptr)
            _exit(127);
        for (const auto& e : env) {
            if (e.second.empty())
                unsetenv(e.first.c_str());
            else
                setenv(e.first.c_str(), e.second.c_str(), 1);
        }
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0)
        return r;
    int st = 0;
    double deadline = monotonicNow() + limitSeconds;
    pid_t done = 0;
    while ((done = waitpid(pid, &st, WNOHANG)) == 0 && monotonicNow() < deadline)
        usleep(10000);
    r.endedAt = monotonicNow();
    if (done == 0) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
    } else if (done == pid && WIFEXITED(st)) {
        r.status = WEXITSTATUS(st);
    }
    r.out = readFile(outFile);
    r.err = readFile(errFile);
    return r;
}

inline std::string helperProgram(const char* name)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return std::string(build ? build : ".") + "/bin/" + name;
}

} // namespace wxn_test

#endif
