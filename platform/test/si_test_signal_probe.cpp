// A program built on the platform for the signal and stack-trace tests.
//
//   serve   writes "ready <pid>" to standard output, then reads commands from
//           standard input: "trace <n>" (a stack-trace request between
//           "=== request <n> ===" and "=== done <n> ===" lines on standard
//           error, then "done <n>" on standard output), "pair <n>" (two
//           threads request a trace at once, between the same lines as
//           "trace"), "quit".
//           Signals arrive meanwhile.
//           With QUMO_PROBE_OUTPUT set, the output log is rolled to that
//           name first. With QUMO_TEST_SHUTDOWN_FILE set, a shutdown closure
//           is registered that writes "closure on <its thread's name>" there.
//   steps [aside]
//           takes part in the end of the process (dv_si_stop_point), writes
//           "ready <pid>", then runs steps until the end stops it: step n
//           writes "step <n>", reads a line from standard input, writes
//           "step <n> done" and reaches the next stop point; with "aside"
//           each step follows dv_si_stop_aside instead. With
//           QUMO_TEST_SHUTDOWN_FILE set, a shutdown closure writes there
//           "closure on <its thread's name> during step <n>" or "... between
//           steps".
//   segv    prints "addr 0x<page>" and writes to that inaccessible page
//   fpe     divides an integer by zero
//   xcpu    raises SIGXCPU, prints "survived", raises it again
//   pipe    writes into a pipe without reader, prints "EPIPE" when refused
#include <errno.h>
#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

#include <atomic>
#include <string>

#include "CI_Closure.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "dv_si_logroll.h"
#include "dv_si_shutdown.h"
#include "dv_si_stacktrace.h"

namespace {

// Standard output may be rolled into the log; answers go to a copy of it.
int answer_fd = 1;

void answer(const std::string &text)
{
    std::string line = text + "\n";
    if (write(answer_fd, line.data(), line.size()) < 0)
        _exit(90);
}

void note(const std::string &text)
{
    std::string line = text + "\n";
    if (write(2, line.data(), line.size()) < 0)
        _exit(91);
}

// Parked for the life of the process, so a trace must show this frame.
extern "C" void *probe_parked_thread(void *)
{
    for (;;)
        pause();
    return nullptr;
}

extern "C" void *request_trace(void *)
{
    dv_POSIXstacktrace(0, 4242, "probe_caller.cpp");
    return nullptr;
}

// Appends "closure on <the running thread's name><more>" to the file.
void record_closure(const char *path, const std::string &more)
{
    std::string line =
        std::string("closure on ") + CI_Thread::getSelf()->getName().data() + more + "\n";
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        _exit(92);
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        _exit(93);
    close(fd);
}

void record_shutdown(const char *path)
{
    record_closure(path, "");
}

int serve()
{
    answer_fd = dup(1);
    const char *mark = getenv("QUMO_TEST_SHUTDOWN_FILE");
    if (mark != nullptr && mark[0] != '\0')
        CI_ShutdownRegistry::std()->insert(new CI_Closure1<const char *>(&record_shutdown, mark),
                                           CI_RelTime(30, 0));
    const char *output = getenv("QUMO_PROBE_OUTPUT");
    if (output != nullptr && output[0] != '\0') {
        dv_err_t err = dv_si_roll_err_file(output, nullptr);
        if (err != 0) {
            answer("roll failed " + std::to_string(err));
            return 3;
        }
    }
    pthread_t parked;
    pthread_create(&parked, nullptr, probe_parked_thread, nullptr);

    answer("ready " + std::to_string(getpid()));
    char line[256];
    while (fgets(line, sizeof line, stdin) != nullptr) {
        std::string cmd(line, strcspn(line, "\n"));
        if (cmd.compare(0, 6, "trace ") == 0) {
            std::string n = cmd.substr(6);
            note("=== request " + n + " ===");
            dv_POSIXstacktrace(0, 4242, "probe_caller.cpp");
            note("=== done " + n + " ===");
            answer("done " + n);
        } else if (cmd.compare(0, 5, "pair ") == 0) {
            std::string n = cmd.substr(5);
            note("=== request " + n + " ===");
            pthread_t a, b;
            pthread_create(&a, nullptr, request_trace, nullptr);
            pthread_create(&b, nullptr, request_trace, nullptr);
            pthread_join(a, nullptr);
            pthread_join(b, nullptr);
            note("=== done " + n + " ===");
            answer("done " + n);
        } else if (cmd == "quit") {
            return 0;
        }
    }
    return 0;
}

// The step the main thread is in; 0 between steps.
std::atomic<int> current_step{0};

void record_step_shutdown(const char *path)
{
    const int step = current_step;
    record_closure(path, step == 0 ? std::string(" between steps")
                                   : " during step " + std::to_string(step));
}

int steps(bool aside)
{
    dv_si_stop_point();
    const char *mark = getenv("QUMO_TEST_SHUTDOWN_FILE");
    if (mark != nullptr && mark[0] != '\0')
        CI_ShutdownRegistry::std()->insert(new CI_Closure1<const char *>(&record_step_shutdown, mark),
                                           CI_RelTime(30, 0));
    answer("ready " + std::to_string(getpid()));
    char line[256];
    for (int n = 1;; ++n) {
        if (aside)
            dv_si_stop_aside();
        current_step = n;
        answer("step " + std::to_string(n));
        if (fgets(line, sizeof line, stdin) == nullptr)
            return 3;
        answer("step " + std::to_string(n) + " done");
        current_step = 0;
        if (!aside)
            dv_si_stop_point();
    }
}

int segv()
{
    void *page = mmap(nullptr, 4096, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (page == MAP_FAILED)
        return 3;
    char text[64];
    snprintf(text, sizeof text, "addr 0x%lx", reinterpret_cast<unsigned long>(page));
    answer(text);
    *static_cast<volatile int *>(page) = 1;
    return 4;
}

// The hardware trap is the point, not the sanitizer's report of it.
__attribute__((no_sanitize("undefined"), noinline)) int divide(int a, int b)
{
    return a / b;
}

int fpe()
{
    volatile int zero = 0;
    answer("dividing");
    return divide(7, zero);
}

int xcpu()
{
    raise(SIGXCPU);
    answer("survived");
    raise(SIGXCPU);
    return 4;
}

int broken_pipe()
{
    int fds[2];
    if (pipe(fds) != 0)
        return 3;
    close(fds[0]);
    ssize_t n = write(fds[1], "x", 1);
    answer(n < 0 && errno == EPIPE ? "EPIPE" : "written");
    return 0;
}

} // namespace

int main(int argc, char **argv)
{
    std::string mode = argc > 1 ? argv[1] : "";
    if (mode == "serve")
        return serve();
    if (mode == "steps")
        return steps(argc > 2 && std::string(argv[2]) == "aside");
    if (mode == "segv")
        return segv();
    if (mode == "fpe")
        return fpe();
    if (mode == "xcpu")
        return xcpu();
    if (mode == "pipe")
        return broken_pipe();
    fprintf(stderr, "usage: %s serve|steps [aside]|segv|fpe|xcpu|pipe\n", argv[0]);
    return 2;
}
