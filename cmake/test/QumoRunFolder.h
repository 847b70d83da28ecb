// The temporary folder of one run of a test program: at its start the
// program makes a folder of its own in the temporary directory ("qr-" and
// six characters: short, for the tests that fold long paths in their
// lines) and makes it
// the temporary directory (TMPDIR) of everything it and its processes make
// from then on: the support headers' folders, the servers' and the helper
// programs' files. The folder goes when the run has ended, however its
// processes ended (an _exit, a kill, a sanitizer's abort): a remover started
// at the program's start, a process of its own apart from the program's
// tree, waits until every process of the run that holds the run's pipe
// (the program and the children it forked without running another program)
// has ended, and then removes the folder and what it holds. A program of
// the run started from the program (a fresh process of a case) keeps the
// folder of the run that started it. Header only; begin() once, first
// thing in main.
#pragma once

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace qumo_test {

class RunFolder {
public:
    // The variable naming the folder of the run a program belongs to.
    static constexpr const char* VARIABLE = "QUMO_TEST_RUN_DIR";

    // Makes the run's folder and its remover, unless the program belongs to
    // a run already; without a folder (none could be made) the program runs
    // with the temporary directory it was given.
    static void begin()
    {
        if (getenv(VARIABLE) != nullptr)
            return;
        const char* base = getenv("TMPDIR");
        char folder[PATH_MAX];
        if (snprintf(folder, sizeof folder, "%s/qr-XXXXXX", base != nullptr && *base ? base : "/tmp") >=
                static_cast<int>(sizeof folder) ||
            mkdtemp(folder) == nullptr)
            return;
        // Open to every user as the temporary directory is: a case that
        // runs as another user makes its files there too.
        if (chmod(folder, 01777) != 0 || !startRemover(folder)) {
            rmdir(folder);
            return;
        }
        setenv(VARIABLE, folder, 1);
        setenv("TMPDIR", folder, 1);
    }

private:
    // The remover reads the run's pipe until every end that writes to it is
    // closed; the program keeps its end open for the rest of its life, and
    // the programs it runs do not get it.
    static bool startRemover(const char* folder)
    {
        int ends[2];
        if (pipe2(ends, O_CLOEXEC) != 0)
            return false;
        // Everything the remover runs is made before the fork: after it the
        // copy of a program with threads may only make calls that are safe
        // in a signal handler.
        const char* const argv[] = {"/bin/sh", "-c", "chmod -R u+rwx -- \"$0\" 2>/dev/null; rm -rf -- \"$0\"",
                                    folder, nullptr};
        const pid_t child = fork();
        if (child < 0) {
            close(ends[0]);
            close(ends[1]);
            return false;
        }
        if (child == 0) {
            // Its child is the remover, which no process of the run waits
            // for or ends with its own tree.
            if (fork() == 0)
                remove(ends[0], argv);
            _exit(0);
        }
        close(ends[0]);
        int status = 0;
        while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
        }
        // ends[1] stays open: its close at the program's end is the signal.
        return true;
    }

    [[noreturn]] static void remove(int pipeEnd, const char* const argv[])
    {
        setsid();
        // Nothing of the run's own is kept open: not its output, which its
        // reader waits on, nor any other descriptor; the pipe's end above
        // them all.
        const int end = fcntl(pipeEnd, F_DUPFD, 10);
        if (end < 0)
            _exit(1);
        const int quiet = open("/dev/null", O_RDWR);
        for (int fd = 0; fd < 3; ++fd)
            dup2(quiet, fd);
        close_range(3, static_cast<unsigned>(end) - 1, 0);
        close_range(static_cast<unsigned>(end) + 1, ~0U, 0);
        char byte;
        while (read(end, &byte, 1) < 0 && errno == EINTR) {
        }
        execv(argv[0], const_cast<char* const*>(argv));
        _exit(127);
    }
};

}  // namespace qumo_test
