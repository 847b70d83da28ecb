// Helpers of the start-up, error-table and system-log tests: run a program
// with a changed environment and collect what it wrote, capture this
// process's standard error, and make private temporary directories.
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
                           "/core_start_XXXXXX";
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
