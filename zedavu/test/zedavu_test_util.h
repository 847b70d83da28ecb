// Helpers shared by the class-library tests.
#ifndef ZEDAVU_TEST_UTIL_H
#define ZEDAVU_TEST_UTIL_H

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

// Runs f with descriptor 2 on a temporary file and returns what was written.
template <class F>
std::string capturedStderr(F f)
{
    char path[] = "/tmp/zedavu_stderr_XXXXXX";
    int fd = mkstemp(path);
    if (fd < 0)
        return "<capture failed>";
    unlink(path);
    fflush(stderr);
    int saved = dup(2);
    dup2(fd, 2);
    f();
    fflush(stderr);
    dup2(saved, 2);
    close(saved);
    std::string out;
    char buf[4096];
    ssize_t n;
    lseek(fd, 0, SEEK_SET);
    while ((n = read(fd, buf, sizeof buf)) > 0)
        out.append(buf, static_cast<size_t>(n));
    close(fd);
    return out;
}

} // namespace zvtest

#endif
