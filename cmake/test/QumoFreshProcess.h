// Runs part of a test case in a fresh process: the test program itself,
// started again (/proc/self/exe) for that one case, with a marker naming
// the case and the call. The program runs the case from its start, and
// the same call, reached there, runs the body instead of starting another
// program. Unlike a child forked from the threaded test program, the new
// program is a process of its own from its first instruction, so a body
// that starts threads runs under every sanitizer, ThreadSanitizer too.
//
// The case's code before the call runs again in the new program; it must
// give the same state there (it runs before any body does). Calls of the
// case before the marked one do nothing there and answer as a body that
// ended at once with status 0.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <exception>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

extern char** environ;

namespace qumo_test {

// How the body's process ended.
struct FreshEnd {
    int exitCode = -1;  // -1 when ended by a signal
    int signal = 0;
    std::string out;    // its standard output, when asked for
};

namespace fresh_detail {

const char* const MARKER = "QUMO_TEST_FRESH_PROCESS";
const char* const OUTPUT = "QUMO_TEST_FRESH_OUTPUT";

inline std::string currentCase()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return std::string();
    return std::string(info->test_suite_name()) + "." + info->name();
}

// The number of this call among the case's calls.
inline int nextCall(const std::string& testCase)
{
    static std::string counted;
    static int calls = 0;
    if (counted != testCase) {
        counted = testCase;
        calls = 0;
    }
    return ++calls;
}

}  // namespace fresh_detail

// The failures the running case has had so far.
inline int failuresSoFar()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    if (info == nullptr)
        return 0;
    const ::testing::TestResult& result = *info->result();
    int failed = 0;
    for (int i = 0; i < result.total_part_count(); ++i)
        if (result.GetTestPartResult(i).failed())
            ++failed;
    return failed;
}

// True in a program started again for a case.
inline bool inFreshProgram()
{
    return getenv(fresh_detail::MARKER) != nullptr;
}

// The command that starts this test program again for one call of the
// running case: the program, its arguments and its environment, made
// before any fork (only exec runs in the child of a threaded process).
struct FreshCommand {
    std::vector<std::string> args;
    std::vector<std::string> env;

    // Pointers for execve, valid while the command lives unchanged.
    std::vector<char*> argv() const { return pointers(args); }
    std::vector<char*> envp() const { return pointers(env); }

private:
    static std::vector<char*> pointers(const std::vector<std::string>& texts)
    {
        std::vector<char*> p;
        for (const std::string& t : texts)
            p.push_back(const_cast<char*>(t.c_str()));
        p.push_back(nullptr);
        return p;
    }
};

// The running case's next call of a fresh process: here is true in the
// program started again for that very call; command starts that program.
struct FreshCall {
    bool here = false;
    bool inOther = false;  // in a program started again for another call
    FreshCommand command;
};

// For a case that starts the fresh program itself (to give it a terminal,
// or to signal it while it runs): counts as a call of runInFreshProcess.
inline FreshCall nextFreshCall()
{
    const std::string testCase = fresh_detail::currentCase();
    const std::string mark = testCase + "#" + std::to_string(fresh_detail::nextCall(testCase));
    FreshCall call;
    if (const char* marker = getenv(fresh_detail::MARKER)) {
        call.here = mark == marker;
        call.inOther = !call.here;
        return call;
    }
    const std::string markerPrefix = std::string(fresh_detail::MARKER) + "=";
    const std::string outputPrefix = std::string(fresh_detail::OUTPUT) + "=";
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry(*e);
        if (entry.compare(0, markerPrefix.size(), markerPrefix) != 0 &&
            entry.compare(0, outputPrefix.size(), outputPrefix) != 0 &&
            entry.compare(0, 13, "GTEST_FILTER=") != 0)
            call.command.env.push_back(entry);
    }
    call.command.env.push_back(markerPrefix + mark);
    call.command.args = {"/proc/self/exe", "--gtest_filter=" + testCase, "--gtest_color=no"};
    return call;
}

// Runs body in the test program started again for the running case; the
// process ends with what body returns. With captureOutput the body's
// standard output is read back into out.
inline FreshEnd runInFreshProcess(const std::function<int()>& body, bool captureOutput = false)
{
    FreshCall call = nextFreshCall();
    FreshEnd end;
    if (call.inOther) {
        end.exitCode = 0;  // another call's program ran it
        return end;
    }
    if (call.here) {
        if (const char* fd = getenv(fresh_detail::OUTPUT)) {
            fflush(stdout);
            std::cout.flush();
            dup2(atoi(fd), 1);
        }
        int code = 1;
        // An exception must end the program here, not go on to the rest of
        // the case.
        try {
            code = body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception in the fresh process: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "exception in the fresh process";
        }
        std::cout.flush();
        fflush(nullptr);
        _exit(code);
    }

    int out = -1;
    if (captureOutput) {
        char path[] = "/tmp/qumo_fresh_out_XXXXXX";
        out = mkstemp(path);
        if (out < 0) {
            ADD_FAILURE() << "no file for the fresh process's output";
            return end;
        }
        unlink(path);
        call.command.env.push_back(std::string(fresh_detail::OUTPUT) + "=" + std::to_string(out));
    }
    const std::vector<char*> argv = call.command.argv();
    const std::vector<char*> env = call.command.envp();
    fflush(nullptr);
    std::cout.flush();
    const pid_t pid = fork();
    if (pid == 0) {
        execve(argv[0], argv.data(), env.data());
        _exit(127);
    }
    if (pid < 0) {
        ADD_FAILURE() << "no fresh process";
        if (out >= 0)
            close(out);
        return end;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFEXITED(status))
        end.exitCode = WEXITSTATUS(status);
    else if (WIFSIGNALED(status))
        end.signal = WTERMSIG(status);
    if (out >= 0) {
        lseek(out, 0, SEEK_SET);
        char buf[4096];
        ssize_t n;
        while ((n = read(out, buf, sizeof buf)) > 0)
            end.out.append(buf, static_cast<size_t>(n));
        close(out);
    }
    return end;
}

}  // namespace qumo_test
