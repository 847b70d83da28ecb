// Test helpers for the signal, stack-trace and dv_logerror tests: temporary
// directory trees, and child processes whose standard streams the test
// drives and reads while they run.
#ifndef SI_TEST_SIGNAL_CHILD_H
#define SI_TEST_SIGNAL_CHILD_H

#include <errno.h>
#include <fcntl.h>
#include <ftw.h>
#include <poll.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <string>
#include <thread>
#include <vector>

extern char **environ;

namespace sigtest {

inline std::string build_dir()
{
    const char *d = getenv("QUMO_BUILD_DIR");
    return d != nullptr ? d : "";
}

inline bool write_file(const std::string &path, const std::string &text, mode_t mode = 0644)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, mode);
    if (fd < 0)
        return false;
    bool ok = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    close(fd);
    return ok && chmod(path.c_str(), mode) == 0;
}

inline std::string read_file(const std::string &path)
{
    std::string text;
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return text;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        text.append(buf, static_cast<size_t>(n));
    close(fd);
    return text;
}

inline bool exists(const std::string &path)
{
    struct stat st;
    return stat(path.c_str(), &st) == 0;
}

inline size_t count(const std::string &text, const std::string &what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

// The text between the first occurrence of from and the following to (to
// excluded; to the end when missing); empty when from is missing.
inline std::string between(const std::string &text, const std::string &from,
                           const std::string &to)
{
    size_t start = text.find(from);
    if (start == std::string::npos)
        return "";
    start += from.size();
    size_t end = text.find(to, start);
    return text.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

// A private directory removed with everything in it.
class TempDir {
public:
    TempDir()
    {
        const char *base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && base[0] != '\0' ? base : "/tmp") +
                           "/qumo_sig_XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (mkdtemp(name.data()) != nullptr)
            path_ = name.data();
    }
    ~TempDir()
    {
        if (!path_.empty())
            nftw(path_.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;

    const std::string &path() const { return path_; }
    std::string operator/(const std::string &rel) const { return path_ + "/" + rel; }

private:
    static int remove_entry(const char *p, const struct stat *, int, struct FTW *)
    {
        remove(p);
        return 0;
    }
    std::string path_;
};

// The test's environment without the installation's variables, with the
// sanitizers told to leave fault signals to the program, plus extra.
inline std::vector<std::string> child_env(const std::map<std::string, std::string> &extra = {})
{
    std::vector<std::string> env;
    // The program's own fault handling is under test, not the sanitizer's.
    const std::string own = "handle_segv=0:handle_sigbus=0:handle_sigfpe=0:handle_sigill=0:"
                            "allow_user_segv_handler=1";
    std::string asan = own;
    std::string tsan = own;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string entry = *e;
        std::string name = entry.substr(0, entry.find('='));
        if (name.compare(0, 3, "DV_") == 0 || extra.count(name) != 0)
            continue;
        if (name == "ASAN_OPTIONS") {
            asan = entry.substr(name.size() + 1) + ":" + asan;
            continue;
        }
        if (name == "TSAN_OPTIONS") {
            tsan = entry.substr(name.size() + 1) + ":" + tsan;
            continue;
        }
        env.push_back(entry);
    }
    env.push_back("ASAN_OPTIONS=" + asan);
    env.push_back("TSAN_OPTIONS=" + tsan);
    for (const auto &kv : extra)
        env.push_back(kv.first + "=" + kv.second);
    return env;
}

// A child process with its standard input, output and error on pipes.
// Core files are switched off in it.
class Child {
public:
    using Clock = std::chrono::steady_clock;

    Child(const std::vector<std::string> &argv, const std::vector<std::string> &env)
    {
        int in[2], out[2], err[2];
        if (pipe2(in, O_CLOEXEC) != 0 || pipe2(out, O_CLOEXEC) != 0 ||
            pipe2(err, O_CLOEXEC) != 0)
            return;
        std::vector<char *> args, envp;
        for (const std::string &a : argv)
            args.push_back(const_cast<char *>(a.c_str()));
        args.push_back(nullptr);
        for (const std::string &e : env)
            envp.push_back(const_cast<char *>(e.c_str()));
        envp.push_back(nullptr);

        pid_ = fork();
        if (pid_ == 0) {
            dup2(in[0], 0);
            dup2(out[1], 1);
            dup2(err[1], 2);
            struct rlimit none = {0, 0};
            setrlimit(RLIMIT_CORE, &none);
            sigset_t all;
            sigemptyset(&all);
            sigprocmask(SIG_SETMASK, &all, nullptr);
            ::signal(SIGPIPE, SIG_DFL);
            execve(args[0], args.data(), envp.data());
            _exit(127);
        }
        close(in[0]);
        close(out[1]);
        close(err[1]);
        in_ = in[1];
        out_ = out[0];
        err_ = err[0];
    }

    ~Child()
    {
        if (pid_ > 0 && !reaped_) {
            kill(pid_, SIGKILL);
            int st;
            waitpid(pid_, &st, 0);
        }
        for (int fd : {in_, out_, err_})
            if (fd >= 0)
                close(fd);
    }
    Child(const Child &) = delete;
    Child &operator=(const Child &) = delete;

    bool started() const { return pid_ > 0; }
    pid_t pid() const { return pid_; }
    const std::string &out() const { return out_text_; }
    const std::string &err() const { return err_text_; }

    bool send(const std::string &text)
    {
        return in_ >= 0 && write(in_, text.data(), text.size()) == static_cast<ssize_t>(text.size());
    }
    void close_input()
    {
        if (in_ >= 0)
            close(in_);
        in_ = -1;
    }
    bool signal(int sig) { return kill(pid_, sig) == 0; }

    // Reads the child's output until done() holds or the time runs out.
    bool wait_until(const std::function<bool()> &done, int seconds = 60)
    {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (!done()) {
            if (Clock::now() >= deadline)
                return false;
            if (!pump(100) && out_ < 0 && err_ < 0)
                return done();
        }
        return true;
    }
    bool wait_out(const std::string &text, int seconds = 60)
    {
        return wait_until([&] { return out_text_.find(text) != std::string::npos; }, seconds);
    }
    bool wait_err(const std::string &text, int seconds = 60)
    {
        return wait_until([&] { return err_text_.find(text) != std::string::npos; }, seconds);
    }

    // Reads to the end of both outputs and reaps the child; -1 when it did
    // not end in time (it is killed then).
    int finish(int seconds = 60)
    {
        auto deadline = Clock::now() + std::chrono::seconds(seconds);
        while (out_ >= 0 || err_ >= 0) {
            if (Clock::now() >= deadline)
                return -1;
            pump(100);
        }
        for (;;) {
            int st;
            pid_t r = waitpid(pid_, &st, WNOHANG);
            if (r == pid_) {
                reaped_ = true;
                status_ = st;
                return st;
            }
            if (r < 0 || Clock::now() >= deadline)
                return -1;
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    }
    int status() const { return status_; }

private:
    // One poll of both outputs; false when nothing was read.
    bool pump(int ms)
    {
        struct pollfd p[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
        int n = poll(p, 2, ms);
        if (n <= 0)
            return false;
        bool got = false;
        got |= drain(p[0], out_, out_text_);
        got |= drain(p[1], err_, err_text_);
        return got;
    }
    static bool drain(const struct pollfd &p, int &fd, std::string &text)
    {
        if (fd < 0 || p.revents == 0)
            return false;
        char buf[4096];
        ssize_t n = read(fd, buf, sizeof buf);
        if (n > 0) {
            text.append(buf, static_cast<size_t>(n));
            return true;
        }
        if (n < 0 && errno == EINTR)
            return false;
        close(fd);
        fd = -1;
        return true;
    }

    pid_t pid_ = -1;
    int in_ = -1, out_ = -1, err_ = -1;
    bool reaped_ = false;
    int status_ = -1;
    std::string out_text_, err_text_;
};

inline bool exited_with(int status, int code)
{
    return status != -1 && WIFEXITED(status) && WEXITSTATUS(status) == code;
}

inline bool killed_by(int status, int sig)
{
    return status != -1 && WIFSIGNALED(status) && WTERMSIG(status) == sig;
}

inline std::string describe(int status)
{
    if (status == -1)
        return "did not end in time";
    if (WIFEXITED(status))
        return "exit " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

// An installation tree for the stack-trace tool: bin/system/dv_logerror
// (the built tool), bin/stacktrace.gdb (the shipped command file) and, when
// asked, bin/gdb as a link to the system's gdb or as the given script.
struct ToolTree {
    TempDir dir;

    bool make(const std::string &gdb_script = "", bool real_gdb = false)
    {
        if (dir.path().empty())
            return false;
        mkdir((dir / "bin").c_str(), 0755);
        mkdir((dir / "bin/system").c_str(), 0755);
        std::string tool = build_dir() + "/bin/dv_logerror";
        if (symlink(tool.c_str(), (dir / "bin/system/dv_logerror").c_str()) != 0)
            return false;
        // The build keeps a copy of the shipped command file beside the tool.
        std::string shipped = read_file(build_dir() + "/bin/stacktrace.gdb");
        if (shipped.empty() || !write_file(dir / "bin/stacktrace.gdb", shipped))
            return false;
        if (real_gdb)
            return symlink("/usr/bin/gdb", (dir / "bin/gdb").c_str()) == 0;
        if (!gdb_script.empty())
            return write_file(dir / "bin/gdb", gdb_script, 0755);
        return true;
    }
    std::string home() const { return dir.path(); }
};

} // namespace sigtest

#endif
