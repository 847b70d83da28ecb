// How a test ends a server it started, and what it reads afterwards: the
// server is asked to stop with SIGTERM and waited for; only past a bound
// is it killed, and then the test fails. The error output of a server
// built with a sanitizer holds the sanitizer's reports (which otherwise
// reach the test only through an exit status few tests look at): any
// report fails the test, shown whole. A process started from a test
// program writes its reports to a file of the program's choosing
// (QumoChildReports.h), read with its error output where the process id is
// given, and otherwise after the case.
#pragma once

#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <thread>
#include <utility>

#include <gtest/gtest.h>

#include "QumoChildReports.h"

namespace qumo_test {

// How a process ended.
struct ProcessEnd {
    bool exited = false;  // by exit(); code holds its status
    int code = -1;
    int signal = 0;       // the signal that ended it, when not exited
    bool killed = false;  // SIGKILL after the bound ran out
};

inline ProcessEnd processEnd(int status)
{
    ProcessEnd end;
    if (WIFEXITED(status)) {
        end.exited = true;
        end.code = WEXITSTATUS(status);
    } else if (WIFSIGNALED(status)) {
        end.signal = WTERMSIG(status);
    }
    return end;
}

// Waits up to boundSeconds for pid to end; true with its status when it
// did. A wait on the child itself: it returns the moment the child ends.
inline bool awaitEnd(pid_t pid, int boundSeconds, int& status)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(boundSeconds);
    for (;;) {
        const pid_t got = waitpid(pid, &status, WNOHANG);
        if (got == pid)
            return true;
        if (got == -1)
            return false;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

// SIGTERM, then a wait of at most boundSeconds; a server still running
// then is killed and the test fails, naming what.
inline ProcessEnd terminateProcess(pid_t pid, const std::string& what, int boundSeconds = 120)
{
    kill(pid, SIGTERM);
    int status = 0;
    if (awaitEnd(pid, boundSeconds, status))
        return processEnd(status);
    kill(pid, SIGKILL);
    waitpid(pid, &status, 0);
    ADD_FAILURE() << what << " (pid " << pid << ") did not end within " << boundSeconds
                  << " s of SIGTERM and was killed";
    ProcessEnd end = processEnd(status);
    end.killed = true;
    return end;
}

// The sanitizers' reports in a process's error output: every line from
// the first that opens a report (AddressSanitizer, the leak checker,
// ThreadSanitizer, UndefinedBehaviorSanitizer) to the end; empty when
// there is none. The leak checker that cannot check (its tracer died)
// ends the process with status 1 after everything else has ended: that
// is a report too, or the status alone would be all a test shows.
inline std::string sanitizerReports(const std::string& output)
{
    static const char* const OPENINGS[] = {
        "ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "WARNING: ThreadSanitizer",
        "ThreadSanitizer: reported", "ThreadSanitizer: CHECK failed", "AddressSanitizer: CHECK failed",
        "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer", "SUMMARY: ThreadSanitizer",
        "SUMMARY: LeakSanitizer", ": runtime error: ", "Tracer caught signal",
        "LeakSanitizer has encountered a fatal error",
    };
    size_t first = std::string::npos;
    for (const char* opening : OPENINGS) {
        const size_t at = output.find(opening);
        if (at != std::string::npos && (first == std::string::npos || at < first))
            first = at;
    }
    if (first == std::string::npos)
        return std::string();
    const size_t line = output.rfind('\n', first);
    return output.substr(line == std::string::npos ? 0 : line + 1);
}

// The reports of process pid: those in its error output and those in its
// report file not read before.
inline std::string sanitizerReports(const std::string& output, pid_t pid)
{
    return sanitizerReports(output) + sanitizerReports(ChildReports::instance().freshOf(pid));
}

// Fails the test with the reports in output, the error output of what.
inline void expectNoSanitizerReports(const std::string& what, const std::string& output)
{
    const std::string reports = sanitizerReports(output);
    if (!reports.empty())
        ADD_FAILURE() << what << " reported:\n" << reports;
}

// The same with the report file of what, process pid.
inline void expectNoSanitizerReports(const std::string& what, const std::string& output, pid_t pid)
{
    const std::string reports = sanitizerReports(output, pid);
    if (!reports.empty())
        ADD_FAILURE() << what << " (pid " << pid << ") reported:\n" << reports;
}

// Fails the test with the reports that the processes it started wrote to
// their report files and nobody read yet; when names the moment.
inline void expectNoChildReports(const std::string& when)
{
    const std::string reports = sanitizerReports(ChildReports::instance().fresh());
    if (!reports.empty())
        ADD_FAILURE() << "a process started " << when << " reported:\n" << reports;
}

// The exit status of a server stopped with SIGTERM: its shutdown's code.
const int TERMINATED_STATUS = 4;

// Checks the end of a server the test stopped with SIGTERM.
inline void expectTerminated(const std::string& what, const ProcessEnd& end)
{
    if (end.killed)
        return;  // failed already
    EXPECT_TRUE(end.exited && end.code == TERMINATED_STATUS)
        << what << " ended by SIGTERM with "
        << (end.exited ? "status " + std::to_string(end.code)
                       : "signal " + std::to_string(end.signal))
        << ", not with its shutdown's status " << TERMINATED_STATUS;
}

#if defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define QUMO_TEST_UNDER_TSAN 1
#endif
#endif
#if defined(__SANITIZE_THREAD__)
#define QUMO_TEST_UNDER_TSAN 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define QUMO_TEST_UNDER_ASAN 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define QUMO_TEST_UNDER_ASAN 1
#endif

// For a server run under a preloaded library whose locking ThreadSanitizer
// cannot follow (libfaketime's condition waits, the wrappers of the name
// service and PAM): TSAN_OPTIONS with that sanitizer's reports off for
// that one server, said in the test's output; the other options stay.
inline std::pair<std::string, std::string> threadSanitizerOff(const std::string& preload,
                                                              const std::string& why)
{
    const char* inherited = getenv("TSAN_OPTIONS");
    std::string options = inherited != nullptr ? inherited : "";
#ifdef QUMO_TEST_UNDER_TSAN
    options += (options.empty() ? "" : ":") + std::string("report_bugs=0");
    printf("[  NOTE    ] ThreadSanitizer's reports are off for the server under %s: %s\n",
           preload.c_str(), why.c_str());
    fflush(stdout);
#else
    (void)preload;
    (void)why;
#endif
    return {"TSAN_OPTIONS", options};
}

// The same for a server under the wrappers of PAM and the name service.
inline std::pair<std::string, std::string> threadSanitizerOffUnderTheWrappers()
{
    return threadSanitizerOff("pam_wrapper and nss_wrapper",
                              "nss_wrapper's fork handlers release, in the child, locks the "
                              "sanitizer never saw taken");
}

}  // namespace qumo_test
