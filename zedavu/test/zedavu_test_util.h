// Helpers shared by the class-library tests.
#ifndef ZEDAVU_TEST_UTIL_H
#define ZEDAVU_TEST_UTIL_H

#include <dirent.h>
#include <stdio.h>
#include <stdlib.h>
#include <unistd.h>

#include <string>

#include "CI_Exception.h"
#include "CI_String.h"

namespace zvtest {

inline std::string str(CI_String const& s) { return std::string(s.data(), s.length()); }

// The code of the CI_Exception f raises, or 0.
template <class F>
dv_err_t codeOf(F f)
{
    try {
        f();
    } catch (CI_Exception const& e) {
        return e.getCode();
    }
    return 0;
}

// What fd holds from where it stands to its end (a pipe: until every
// writer has closed it).
inline std::string readToEnd(int fd)
{
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    return out;
}

// The descriptors this process holds open.
inline int countFds()
{
    int n = 0;
    DIR* d = opendir("/proc/self/fd");
    if (d == nullptr)
        return -1;
    while (struct dirent* e = readdir(d))
        if (e->d_name[0] != '.')
            ++n;
    closedir(d);
    return n - 1;  // the directory's own descriptor
}

// Runs f with descriptor fd (1 or 2) on a temporary file and returns what
// was written.
template <class F>
std::string capturedOutput(int fd, F f)
{
    char path[] = "/tmp/zedavu_output_XXXXXX";
    int tmp = mkstemp(path);
    if (tmp < 0)
        return "<capture failed>";
    unlink(path);
    fflush(fd == 1 ? stdout : stderr);
    int saved = dup(fd);
    dup2(tmp, fd);
    f();
    fflush(fd == 1 ? stdout : stderr);
    dup2(saved, fd);
    close(saved);
    lseek(tmp, 0, SEEK_SET);
    std::string out = readToEnd(tmp);
    close(tmp);
    return out;
}

// Runs f with descriptor 2 on a temporary file and returns what was written.
template <class F>
std::string capturedStderr(F f)
{
    return capturedOutput(2, f);
}

// Sets (or, with null, removes) an environment variable for one scope.
class ScopedEnv {
public:
    ScopedEnv(char const* name, char const* value) : _name(name)
    {
        char const* old = getenv(name);
        _had = old != nullptr;
        if (_had)
            _old = old;
        if (value != nullptr)
            setenv(name, value, 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv()
    {
        if (_had)
            setenv(_name.c_str(), _old.c_str(), 1);
        else
            unsetenv(_name.c_str());
    }
    ScopedEnv(ScopedEnv const&) = delete;
    ScopedEnv& operator=(ScopedEnv const&) = delete;

private:
    std::string _name, _old;
    bool _had = false;
};

// The exception log's items since the last call, as one line of text: the
// log folds long lines at blanks, so every run of blanks, line breaks with
// their indent and no-break spaces reads as one blank.
inline std::string loggedText()
{
    static unsigned int pos = 0;
    std::string all, flat;
    CI_String item;
    unsigned int missed = 0;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed))
        all += str(item);
    for (size_t i = 0; i < all.size(); ++i) {
        char c = all[i];
        bool fold = c == '\n' && i + 1 < all.size() && all[i + 1] == ' ';
        if (c == ' ' || c == '\xa0' || fold) {
            if (flat.empty() || flat.back() != ' ')
                flat += ' ';
            continue;
        }
        flat += c;
    }
    return flat;
}

} // namespace zvtest

#endif
