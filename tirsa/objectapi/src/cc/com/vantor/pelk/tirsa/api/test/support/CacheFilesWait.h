// Waiting for a session's cache files: the session's folder thread writes
// the cache file whole after the flush that asked for it, so a test that
// reads the files waits on the directory's events until they hold what it
// expects.
#ifndef TIRSA_API_TEST_SUPPORT_CACHEFILESWAIT_H
#define TIRSA_API_TEST_SUPPORT_CACHEFILESWAIT_H

#include <poll.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstddef>
#include <functional>
#include <mutex>
#include <string>

#include "com/vantor/pelk/tirsa/api/base/src/Internal.h"

namespace tirsatest {

inline std::size_t fileSize(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? static_cast<std::size_t>(st.st_size) : 0;
}

// Waits on the events of the cache file's directory until done() holds;
// false after a minute without.
inline bool waitForFiles(const std::string& cacheFile, const std::function<bool()>& done)
{
    const int fd = ::inotify_init1(IN_CLOEXEC);
    if (fd < 0)
        return false;
    const std::size_t slash = cacheFile.rfind('/');
    const std::string dir = slash == std::string::npos ? "." : cacheFile.substr(0, slash);
    ::inotify_add_watch(fd, dir.c_str(), IN_CLOSE_WRITE | IN_MOVED_TO | IN_MODIFY | IN_CREATE);
    const auto until = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    bool held = done();
    while (!held) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            until - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            break;
        pollfd event{fd, POLLIN, 0};
        if (::poll(&event, 1, static_cast<int>(left.count())) > 0) {
            char drained[4096];
            (void)!::read(fd, drained, sizeof drained);
        }
        held = done();
    }
    ::close(fd);
    return held;
}

// No write of the cache file whole is due or under way: the journal beside
// it is no longer than the file (the folder is asked for one only past
// that). Looked at under the files' lock, which a fold holds from putting
// its new file in place until it has cut the journal: between the two the
// sizes already look settled.
inline bool foldSettled(const std::string& cacheFile)
{
    return waitForFiles(cacheFile, [&] {
        const std::lock_guard<std::mutex> files(com::vantor::pelk::tirsa::api::base::cacheFilesLock(cacheFile));
        return fileSize(cacheFile + ".journal") <= fileSize(cacheFile);
    });
}

}  // namespace tirsatest

#endif
