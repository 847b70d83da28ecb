// Helpers of the file-specification tests: a temporary tree, and guards that
// put the environment and the current directory back as they were.
#ifndef CI_FILES_TESTUTIL_H
#define CI_FILES_TESTUTIL_H

#include <fcntl.h>
#include <ftw.h>
#include <limits.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

namespace zvtest {

// A private directory under $TMPDIR (or /tmp), removed with its contents.
class TempTree {
public:
    TempTree()
    {
        char const* base = getenv("TMPDIR");
        std::string tmpl = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                           "/zvfiles.XXXXXX";
        std::vector<char> buf(tmpl.begin(), tmpl.end());
        buf.push_back('\0');
        char* made = mkdtemp(buf.data());
        EXPECT_NE(nullptr, made) << "mkdtemp " << tmpl;
        char real[PATH_MAX];
        _root = made != nullptr && realpath(made, real) != nullptr ? real : "";
    }
    ~TempTree()
    {
        if (!_root.empty())
            nftw(_root.c_str(), removeOne, 16, FTW_DEPTH | FTW_PHYS);
    }
    TempTree(TempTree const&) = delete;
    TempTree& operator=(TempTree const&) = delete;

    std::string const& root() const { return _root; }
    std::string path(std::string const& rel) const { return _root + "/" + rel; }

    // Creates the directory and its parents.
    void mkdirs(std::string const& rel) const
    {
        std::string p = _root;
        size_t pos = 0;
        while (pos <= rel.size()) {
            size_t slash = rel.find('/', pos);
            if (slash == std::string::npos)
                slash = rel.size();
            if (slash > pos) {
                p += "/" + rel.substr(pos, slash - pos);
                mkdir(p.c_str(), 0755);
            }
            pos = slash + 1;
        }
    }
    // Creates an empty file (and its directory); returns its path.
    std::string touch(std::string const& rel, mode_t mode = 0644) const
    {
        size_t slash = rel.rfind('/');
        if (slash != std::string::npos)
            mkdirs(rel.substr(0, slash));
        std::string p = path(rel);
        int fd = open(p.c_str(), O_CREAT | O_WRONLY | O_TRUNC, mode);
        EXPECT_GE(fd, 0) << "create " << p;
        if (fd >= 0)
            close(fd);
        chmod(p.c_str(), mode);
        return p;
    }
    void remove(std::string const& rel) const { unlink(path(rel).c_str()); }

private:
    static int removeOne(char const* p, struct stat const*, int, struct FTW*)
    {
        ::remove(p);
        return 0;
    }

    std::string _root;
};

// Sets and unsets variables; every one touched is restored on destruction.
class EnvGuard {
public:
    EnvGuard() = default;
    EnvGuard(EnvGuard const&) = delete;
    EnvGuard& operator=(EnvGuard const&) = delete;
    ~EnvGuard()
    {
        for (auto it = _saved.rbegin(); it != _saved.rend(); ++it) {
            if (it->second.first)
                setenv(it->first.c_str(), it->second.second.c_str(), 1);
            else
                unsetenv(it->first.c_str());
        }
    }
    void set(char const* name, std::string const& value)
    {
        save(name);
        setenv(name, value.c_str(), 1);
    }
    void unset(char const* name)
    {
        save(name);
        unsetenv(name);
    }

private:
    void save(char const* name)
    {
        char const* v = getenv(name);
        _saved.emplace_back(name, std::make_pair(v != nullptr, std::string(v != nullptr ? v : "")));
    }

    std::vector<std::pair<std::string, std::pair<bool, std::string>>> _saved;
};

// Changes the current directory for its lifetime.
class CwdGuard {
public:
    explicit CwdGuard(std::string const& dir)
    {
        char buf[PATH_MAX];
        _old = getcwd(buf, sizeof buf) != nullptr ? buf : "/";
        EXPECT_EQ(0, chdir(dir.c_str())) << dir;
    }
    ~CwdGuard()
    {
        if (chdir(_old.c_str()) != 0)
            ADD_FAILURE() << "cannot return to " << _old;
    }
    CwdGuard(CwdGuard const&) = delete;
    CwdGuard& operator=(CwdGuard const&) = delete;

private:
    std::string _old;
};

} // namespace zvtest

#endif
