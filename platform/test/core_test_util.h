// Helpers of the platform tests: run a program with a changed environment
// and collect what it wrote, capture this process's standard error, set an
// environment variable for a scope, and make private temporary directories.
#ifndef CORE_TEST_UTIL_H
#define CORE_TEST_UTIL_H

#include <fcntl.h>
#include <ftw.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>
#include <string>
#include <vector>

extern char **environ;

namespace core_test {

inline std::string read_file(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// A private directory, removed with its files when the object goes.
class TempDir {
public:
    TempDir()
    {
        const char *base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base ? base : "/tmp") +
                           "/dvtest_XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        if (mkdtemp(buf.data()) != nullptr)
            path_ = buf.data();
    }
    ~TempDir()
    {
        if (!path_.empty())
            nftw(path_.c_str(), remove_entry, 8, FTW_DEPTH | FTW_PHYS);
    }
    TempDir(const TempDir &) = delete;
    TempDir &operator=(const TempDir &) = delete;
    const std::string &path() const { return path_; }
    std::string file(const std::string &name) const { return path_ + "/" + name; }

private:
    static int remove_entry(const char *p, const struct stat *, int, struct FTW *)
    {
        remove(p);
        return 0;
    }
    std::string path_;
};

// Sets (or, with null, removes) an environment variable for one scope.
class EnvVar {
public:
    EnvVar(const char *name, const char *value) : name_(name)
    {
        const char *old = getenv(name);
        had_ = old != nullptr;
        if (had_)
            old_ = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~EnvVar()
    {
        if (had_)
            setenv(name_.c_str(), old_.c_str(), 1);
        else
            unsetenv(name_.c_str());
    }
    EnvVar(const EnvVar &) = delete;
    EnvVar &operator=(const EnvVar &) = delete;

private:
    std::string name_;
    std::string old_;
    bool had_ = false;
};

// Runs body in a forked child (its changes to process state stay there);
// returns the child's failure text, empty when body succeeded.
inline std::string in_child(const std::function<std::string()> &body)
{
    int fds[2];
    if (pipe(fds) != 0)
        return "pipe failed";
    fflush(nullptr);
    pid_t pid = fork();
    if (pid < 0)
        return "fork failed";
    if (pid == 0) {
        close(fds[0]);
        std::string failure = body();
        if (write(fds[1], failure.data(), failure.size()) < 0)
            _exit(3);
        _exit(failure.empty() ? 0 : 1);
    }
    close(fds[1]);
    std::string out;
    char chunk[256];
    ssize_t n;
    while ((n = read(fds[0], chunk, sizeof chunk)) > 0)
        out.append(chunk, static_cast<size_t>(n));
    close(fds[0]);
    int status = 0;
    waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return "child ended abnormally; " + out;
    if (WEXITSTATUS(status) != 0 && out.empty())
        return "child exit status " + std::to_string(WEXITSTATUS(status));
    return out;
}

struct RunResult {
    int status = -1;  // raw wait status
    std::string out;
    std::string err;
    bool exited_ok() const { return WIFEXITED(status) && WEXITSTATUS(status) == 0; }
};

// Runs argv with this process's environment, changed by env: a value sets
// the variable, a missing value (nullptr in unset) removes it.
inline RunResult run(const std::vector<std::string> &argv,
                     const std::map<std::string, std::string> &set,
                     const std::vector<std::string> &unset = {})
{
    RunResult r;
    TempDir dir;
    std::vector<std::string> envs;
    for (char **e = environ; *e != nullptr; ++e) {
        std::string kv = *e;
        std::string key = kv.substr(0, kv.find('='));
        if (set.count(key) != 0)
            continue;
        bool drop = false;
        for (const auto &u : unset)
            drop = drop || u == key;
        if (!drop)
            envs.push_back(kv);
    }
    for (const auto &kv : set)
        envs.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp, args;
    for (auto &s : envs)
        envp.push_back(&s[0]);
    envp.push_back(nullptr);
    std::vector<std::string> argcopy = argv;
    for (auto &s : argcopy)
        args.push_back(&s[0]);
    args.push_back(nullptr);

    const std::string outp = dir.file("out"), errp = dir.file("err");
    pid_t pid = fork();
    if (pid == 0) {
        int o = open(outp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int e = open(errp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (o < 0 || e < 0)
            _exit(126);
        dup2(o, 1);
        dup2(e, 2);
        execve(args[0], args.data(), envp.data());
        _exit(127);
    }
    if (pid > 0)
        waitpid(pid, &r.status, 0);
    r.out = read_file(outp);
    r.err = read_file(errp);
    return r;
}

// Value of "key=value" in a program's output, or "<missing>".
inline std::string value_of(const std::string &text, const std::string &key)
{
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        if (line.compare(0, key.size() + 1, key + "=") == 0)
            return line.substr(key.size() + 1);
    return "<missing>";
}

inline std::string build_path(const std::string &rel)
{
    const char *b = getenv("QUMO_BUILD_DIR");
    return std::string(b != nullptr ? b : ".") + "/" + rel;
}

// Collects what this process writes to descriptor 2 while it lives.
class StderrCapture {
public:
    StderrCapture() : path_(dir_.file("stderr"))
    {
        fflush(stderr);
        saved_ = dup(2);
        int fd = open(path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(fd, 2);
        close(fd);
    }
    ~StderrCapture() { restore(); }
    StderrCapture(const StderrCapture &) = delete;
    StderrCapture &operator=(const StderrCapture &) = delete;

    std::string text()
    {
        restore();
        return read_file(path_);
    }

private:
    void restore()
    {
        if (saved_ >= 0) {
            fflush(stderr);
            dup2(saved_, 2);
            close(saved_);
            saved_ = -1;
        }
    }
    TempDir dir_;
    std::string path_;
    int saved_ = -1;
};

} // namespace core_test

#endif
