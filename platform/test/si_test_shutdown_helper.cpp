// Ends the process through the platform's server shutdown, so a test can
// watch it from outside.
//
//   platform_shutdown_helper <code>            dv_si_server_shutdown(code)
//   platform_shutdown_helper --entry <text>    loads the shutdown module and
//                                              calls its si_main with <text>
//   platform_shutdown_helper --exit <code>     dv_si_process_exit(code), whose
//                                              exit handler sends the process
//                                              SIGTERM and waits until it is
//                                              taken and a while after
//
// With QUMO_TEST_SHUTDOWN_FILE set, two closures are registered first with
// the process-wide shutdown registry, "first" and then "second"; each
// appends "<label> on <its thread's name>" to that file when it runs.
// With QUMO_TEST_SHUTDOWN_BLOCK_EXIT set, an exit handler never returns, as
// one blocked on a lock that a still-running thread holds. With
// QUMO_TEST_SHUTDOWN_BOUND=<seconds> the end has that bound
// (dv_si_set_stop_bound); with QUMO_TEST_SHUTDOWN_HANG=<label> that closure
// never returns once it has written its line; with QUMO_TEST_SHUTDOWN_AT_EXIT
// set, an exit handler appends "at exit" to the file.
#include <fcntl.h>
#include <signal.h>
#include <time.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "CI_Closure.h"
#include "CI_ShutdownRegistry.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "dv_si_module.h"
#include "dv_si_shutdown.h"

namespace {

void append(const std::string &line)
{
    const char *path = getenv("QUMO_TEST_SHUTDOWN_FILE");
    int fd = open(path, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        _exit(90);
    if (write(fd, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        _exit(91);
    close(fd);
}

void block_for_ever();

void record(const char *label)
{
    append(std::string(label) + " on " + CI_Thread::getSelf()->getName().data() + "\n");
    const char *hang = getenv("QUMO_TEST_SHUTDOWN_HANG");
    if (hang != nullptr && strcmp(hang, label) == 0)
        block_for_ever();
}

void record_at_exit()
{
    append("at exit\n");
}

void block_for_ever()
{
    for (;;)
        pause();
}

bool term_pending()
{
    sigset_t pending;
    sigemptyset(&pending);
    return sigpending(&pending) == 0 && sigismember(&pending, SIGTERM) == 1;
}

void sleep_ms(long ms)
{
    timespec t{ms / 1000, (ms % 1000) * 1000000L};
    nanosleep(&t, nullptr);
}

// A SIGTERM while the process exits: the signal-waiting thread takes it at
// once; the shutdown it would start ends the process within the grace that
// follows, with the shutdown's code.
void term_during_exit()
{
    kill(getpid(), SIGTERM);
    for (int i = 0; i < 1000 && term_pending(); ++i)
        sleep_ms(10);
    sleep_ms(1500);
}

void register_closures()
{
    if (getenv("QUMO_TEST_SHUTDOWN_BLOCK_EXIT") != nullptr)
        atexit(&block_for_ever);
    if (const char *bound = getenv("QUMO_TEST_SHUTDOWN_BOUND"))
        dv_si_set_stop_bound(static_cast<unsigned>(std::atoi(bound)));
    const char *path = getenv("QUMO_TEST_SHUTDOWN_FILE");
    if (path == nullptr || path[0] == '\0')
        return;
    for (const char *label : {"first", "second"})
        CI_ShutdownRegistry::std()->insert(new CI_Closure1<const char *>(&record, label),
                                           CI_RelTime(30, 0));
    if (getenv("QUMO_TEST_SHUTDOWN_AT_EXIT") != nullptr)
        atexit(&record_at_exit);
}

}  // namespace

int main(int argc, char **argv)
{
    if (argc == 2) {
        register_closures();
        dv_si_server_shutdown(std::atoi(argv[1]));
    }
    if (argc == 3 && strcmp(argv[1], "--exit") == 0) {
        register_closures();
        atexit(&term_during_exit);
        dv_si_process_exit(std::atoi(argv[2]));
    }
    if (argc == 3 && strcmp(argv[1], "--entry") == 0) {
        register_closures();
        si_program_entrypoint_t entry = nullptr;
        if (dv_si_program_load("shutdown", nullptr, &entry) != 0)
            return 101;
        char *args[] = {argv[2], nullptr};
        entry(args);
        return 102;   // the module never returns
    }
    return 100;
}
