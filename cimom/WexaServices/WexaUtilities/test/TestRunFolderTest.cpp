// The temporary folder of a test program's run (cmake/test/QumoRunFolder.h):
// what the run's processes make in the temporary directory, the support
// headers' folders included, lies in the run's own folder, and the folder
// goes when the run has ended, also what children left that ended by
// _exit or by SIGKILL without removing their folders.
#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QumoRunFolder.h"
#include "wxn_test_util.h"

namespace {

// A child that makes a support folder and a file in it, tells its path on
// the pipe and then ends without removing it: by _exit at once, or held
// until a SIGKILL ends it.
pid_t leaveAFolder(bool waitForKill, std::string& path)
{
    int ends[2];
    if (pipe(ends) != 0)
        return -1;
    const pid_t child = fork();
    if (child == 0) {
        close(ends[0]);
        wxntest::TempDir* dir = new wxntest::TempDir();
        dir->write("left", "by a child");
        const std::string told = dir->path() + "\n";
        if (write(ends[1], told.data(), told.size()) != static_cast<ssize_t>(told.size()))
            _exit(2);
        close(ends[1]);
        if (waitForKill) {
            for (;;)
                pause();
        }
        _exit(0);
    }
    close(ends[1]);
    char buffer[4096];
    ssize_t got = 0;
    for (ssize_t n; (n = read(ends[0], buffer + got, sizeof buffer - 1 - got)) > 0;)
        got += n;
    close(ends[0]);
    path.assign(buffer, got > 0 ? static_cast<size_t>(got) - 1 : 0);
    return child;
}

std::vector<std::string> entries(const std::string& dir)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d)) {
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                names.push_back(e->d_name);
        }
        closedir(d);
    }
    return names;
}

// Waits until dir holds nothing, woken by each removal in it, for at most
// limit; what it holds then.
std::vector<std::string> emptied(const std::string& dir, std::chrono::seconds limit)
{
    const int watch = inotify_init1(IN_CLOEXEC | IN_NONBLOCK);
    if (watch < 0 || inotify_add_watch(watch, dir.c_str(), IN_DELETE | IN_MOVED_FROM) < 0)
        return {"(no watch: " + std::string(strerror(errno)) + ")"};
    const auto deadline = std::chrono::steady_clock::now() + limit;
    std::vector<std::string> left = entries(dir);
    while (!left.empty() && std::chrono::steady_clock::now() < deadline) {
        const auto rest = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{watch, POLLIN, 0};
        poll(&p, 1, static_cast<int>(rest.count()) + 1);
        char events[4096];
        while (read(watch, events, sizeof events) > 0) {
        }
        left = entries(dir);
    }
    close(watch);
    return left;
}

// The run's processes make their folders in the run's own: a child that
// ended by _exit and one that a SIGKILL ended both leave theirs there.
TEST(TestRunFolder, ChildrenMakeTheirFoldersInTheRunsFolder)
{
    const char* given = getenv("TMPDIR");
    const std::string temporary = given != nullptr ? given : "/tmp";
    const char* run = getenv(qumo_test::RunFolder::VARIABLE);
    EXPECT_EQ(temporary, run != nullptr ? run : "(no run folder)");
    EXPECT_TRUE(wxntest::exists(temporary));
    std::string exited;
    const pid_t quick = leaveAFolder(false, exited);
    ASSERT_GT(quick, 0);
    std::string killed;
    const pid_t held = leaveAFolder(true, killed);
    ASSERT_GT(held, 0);
    EXPECT_EQ(0, kill(held, SIGKILL));
    int status = 0;
    ASSERT_EQ(quick, waitpid(quick, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    ASSERT_EQ(held, waitpid(held, &status, 0));
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    for (const std::string& left : {exited, killed}) {
        EXPECT_EQ(temporary + "/wxntest", left.substr(0, left.size() - 6)) << left;
        EXPECT_EQ("by a child", wxntest::readFile(left + "/left")) << left;
    }
}

// A run of that case, in a temporary directory of its own, leaves nothing
// there once it has ended: the children's folders went with the run's.
TEST(TestRunFolder, WhatChildrenLeftGoesWithTheRun)
{
    wxntest::TempDir own;
    ASSERT_FALSE(own.path().empty());
    ASSERT_TRUE(entries(own.path()).empty());
    std::vector<std::string> environment;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        if (entry.compare(0, 7, "TMPDIR=") != 0 &&
            entry.compare(0, std::strlen(qumo_test::RunFolder::VARIABLE) + 1,
                          std::string(qumo_test::RunFolder::VARIABLE) + "=") != 0)
            environment.push_back(entry);
    }
    environment.push_back("TMPDIR=" + own.path());
    std::vector<char*> envp;
    for (std::string& entry : environment)
        envp.push_back(&entry[0]);
    envp.push_back(nullptr);
    std::string filter = "--gtest_filter=TestRunFolder.ChildrenMakeTheirFoldersInTheRunsFolder";
    char program[] = "/proc/self/exe";
    char* argv[] = {program, &filter[0], nullptr};
    const pid_t run = fork();
    if (run == 0) {
        const int quiet = open("/dev/null", O_WRONLY);
        dup2(quiet, 1);
        execve(program, argv, envp.data());
        _exit(127);
    }
    ASSERT_GT(run, 0);
    int status = 0;
    ASSERT_EQ(run, waitpid(run, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    // The run's remover works once the run has ended: a bound for a
    // loaded machine, never reached when it works.
    const std::vector<std::string> left = emptied(own.path(), std::chrono::seconds(60));
    std::string named;
    for (const std::string& name : left)
        named += name + " ";
    EXPECT_TRUE(left.empty()) << named;
}

}  // namespace
