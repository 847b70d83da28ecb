// Runs a test body in a forked child, for code whose process-wide state can
// be set only once (logs, the advertised host name), so that the cases of a
// test program can share one process. The child's failures are printed by
// the child and make the parent's case fail.
#ifndef WXN_FRESH_PROCESS_H
#define WXN_FRESH_PROCESS_H

#include <stdio.h>
#include <sys/wait.h>
#include <unistd.h>

#include <exception>

#include <gtest/gtest.h>

namespace wxn_test {

template <class Body>
void inFreshProcess(Body body)
{
    fflush(nullptr);
    const pid_t pid = fork();
    ASSERT_NE(-1, pid);
    if (pid == 0) {
        // An exception must end the child here: caught by the test runner, it
        // would run the program's remaining cases a second time in the child.
        try {
            body();
        } catch (const std::exception& e) {
            ADD_FAILURE() << "exception in the child: " << e.what();
        } catch (...) {
            ADD_FAILURE() << "exception in the child";
        }
        fflush(nullptr);
        _exit(testing::Test::HasFailure() ? 1 : 0);
    }
    int status = 0;
    ASSERT_EQ(pid, waitpid(pid, &status, 0));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "the child's case failed";
}

} // namespace wxn_test

#endif
