// Runs part of a test case in a fresh process (the test program started
// again, as QumoFreshProcess.h starts it) that is the first process of a
// pid namespace of its own, with a /proc of its own: nothing else takes
// kernel ids there, so the body chooses the id the next thread it starts
// gets (nextThreadId), and can make a thread take the id of one that
// ended. The process ends as a program's own end does: exit() after the
// body, with its exit handlers and the leak checker, and status 3 when the
// body failed. Its sanitizer reports go where those of every process a
// test starts go (QumoChildReports.h).
//
// A pid namespace needs CAP_SYS_ADMIN, or a user namespace of its own
// where the system lets an unprivileged user make one; where neither can
// be had the case is skipped, saying why.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mount.h>
#include <sys/syscall.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QumoFreshProcess.h"

namespace qumo_test {

struct OwnPidSpaceEnd {
    bool ran = false;   // false: no namespace could be had (why says so)
    std::string why;
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
};

namespace own_pid_detail {

// Statuses of the process between the test and the namespace's first.
const int NO_NAMESPACE = 120;
const int NO_PROC = 121;
const int NO_START = 122;
const int SIGNALLED = 128;

inline bool writeAll(const char* path, const char* text)
{
    const int fd = open(path, O_WRONLY | O_CLOEXEC);
    if (fd < 0)
        return false;
    const size_t length = strlen(text);
    const bool whole = write(fd, text, length) == static_cast<ssize_t>(length);
    close(fd);
    return whole;
}

}  // namespace own_pid_detail

// In the body: the next thread or process the body starts gets the kernel
// id id (when free); false when the id cannot be chosen.
inline bool nextThreadId(pid_t id)
{
    const std::string last = std::to_string(id - 1);
    return own_pid_detail::writeAll("/proc/sys/kernel/ns_last_pid", last.c_str());
}

// In the body: waits until the thread with kernel id tid of this process
// is gone. The system tells it where it can (a thread's pidfd, Linux
// 6.9); false when it cannot tell.
inline bool awaitThreadGone(pid_t tid)
{
#ifndef PIDFD_THREAD
    const unsigned PIDFD_THREAD = O_EXCL;
#endif
    const int fd = static_cast<int>(syscall(SYS_pidfd_open, tid, PIDFD_THREAD));
    if (fd < 0)
        return errno == ESRCH;
    struct pollfd ended = {fd, POLLIN, 0};
    int rc;
    while ((rc = poll(&ended, 1, -1)) < 0 && errno == EINTR) {
    }
    close(fd);
    return rc == 1;
}

// Runs body as said above; in the test program this returns how the
// process ended.
inline OwnPidSpaceEnd runInOwnPidSpace(const std::function<void()>& body)
{
    using namespace own_pid_detail;
    FreshCall call = nextFreshCall();
    OwnPidSpaceEnd end;
    if (call.inOther) {
        end.ran = true;
        end.exitCode = 0;  // another call's program ran it
        return end;
    }
    if (call.here) {
        const int before = failuresSoFar();
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception in the process of its own pid namespace: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "exception in the process of its own pid namespace";
        }
        fflush(nullptr);
        exit(failuresSoFar() > before ? 3 : 0);
    }

    // Made before the fork: only system calls run in the children.
    char exe[4096];
    const ssize_t exeLength = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (exeLength <= 0) {
        end.why = "the test program's own path is unknown";
        return end;
    }
    exe[exeLength] = '\0';
    call.command.args[0] = exe;
    const std::vector<char*> argv = call.command.argv();
    const std::vector<char*> env = call.command.envp();
    const std::string uidMap = "0 " + std::to_string(getuid()) + " 1";
    const std::string gidMap = "0 " + std::to_string(getgid()) + " 1";
    fflush(nullptr);
    const pid_t between = fork();
    if (between == 0) {
        if (unshare(CLONE_NEWPID | CLONE_NEWNS) != 0) {
            if (unshare(CLONE_NEWUSER | CLONE_NEWPID | CLONE_NEWNS) != 0 ||
                !writeAll("/proc/self/setgroups", "deny") ||
                !writeAll("/proc/self/uid_map", uidMap.c_str()) ||
                !writeAll("/proc/self/gid_map", gidMap.c_str()))
                _exit(NO_NAMESPACE);
        }
        const pid_t first = fork();
        if (first == 0) {
            // Its own /proc, where the ids of its tasks are those it sees.
            if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                mount("proc", "/proc", "proc", MS_NOSUID | MS_NODEV | MS_NOEXEC, nullptr) != 0)
                _exit(NO_PROC);
            execve(argv[0], argv.data(), env.data());
            _exit(NO_START);
        }
        if (first < 0)
            _exit(NO_NAMESPACE);
        int status = 0;
        while (waitpid(first, &status, 0) < 0 && errno == EINTR) {
        }
        _exit(WIFEXITED(status) ? WEXITSTATUS(status) : SIGNALLED + WTERMSIG(status));
    }
    if (between < 0) {
        end.why = "no process could be started";
        return end;
    }
    int status = 0;
    while (waitpid(between, &status, 0) < 0 && errno == EINTR) {
    }
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    if (code == NO_NAMESPACE || code == NO_PROC) {
        end.why = code == NO_NAMESPACE ? "the system gives this user no pid namespace of its own"
                                       : "no /proc could be mounted in a pid namespace of its own";
        return end;
    }
    end.ran = true;
    if (code == NO_START) {
        ADD_FAILURE() << "the test program could not be started in its own pid namespace";
    } else if (code > SIGNALLED) {
        end.signal = code - SIGNALLED;
    } else {
        end.exitCode = code;
    }
    return end;
}

}  // namespace qumo_test
