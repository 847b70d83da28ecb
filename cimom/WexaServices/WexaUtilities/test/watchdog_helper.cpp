// Child process of the watchdog and thread-start tests. Logs to
// <dir>/cimomlog.txt, writes its own notes to standard output and ends as
// the watchdog ends it.
//
//   watchdog_helper <dir> timer <seconds> <rc> <default|custom>
//   watchdog_helper <dir> legacy <timeout or "-">
//   watchdog_helper <dir> cancel
//   watchdog_helper <dir> startfail
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include <string>

#include "ShutdownScheduler.h"
#include "WXNLog.h"
#include "WXNThread.h"

namespace {

const int kNeverFired = 99;

double monotonicNow()
{
    struct timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<double>(ts.tv_sec) + static_cast<double>(ts.tv_nsec) / 1e9;
}

void customHandler(const WXNString& name)
{
    fprintf(stderr, "handler called for [%s]\n", name.data());
    fflush(stderr);
}

void armed()
{
    printf("armed at %.6f\n", monotonicNow());
    fflush(stdout);
}

// The watchdog should end the process long before this.
int waitForWatchdog()
{
    sleep(60);
    return kNeverFired;
}

class Idle : public WXNThread {
public:
    Idle() : WXNThread("IdleThread", false) {}
    void execute() override { ran = true; }
    bool ran = false;
};

int startFails()
{
    Idle t;
    int rc = t.start();
    printf("start returned %d\n", rc);
    double before = monotonicNow();
    bool waited = t.wait(-1);
    printf("wait returned %s after %.3f s\n", waited ? "true" : "false", monotonicNow() - before);
    printf("execute %s\n", t.ran ? "ran" : "did not run");
    fflush(stdout);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return 2;
    std::string dir = argv[1];
    std::string mode = argv[2];
    WXNLog::Initialize(WXNLog::CIMOMLOG, dir.c_str(), "cimomlog.txt", "ENABLED", "TRACE_FILE",
                       "WEXA_TRACE", "WEXA_DEBUG_HIGH", 3864000, 3);

    if (mode == "startfail")
        return startFails();

    ShutdownScheduler* s = ShutdownScheduler::getInstance();
    if (mode == "timer" && argc == 6) {
        if (strcmp(argv[5], "custom") == 0)
            ShutdownScheduler::registerHandler(customHandler);
        unsigned long id = s->startTimer("WatchedCall", static_cast<unsigned>(atoi(argv[3])),
                                         atoi(argv[4]));
        printf("id %lu\n", id);
        armed();
        return waitForWatchdog();
    }
    if (mode == "legacy" && argc == 4) {
        ShutdownScheduler::registerHandler(customHandler);
        if (strcmp(argv[3], "-") != 0)
            s->setTimeoutValue(static_cast<unsigned>(atoi(argv[3])));
        s->startTimer("GetInstance", "CIM_Foo");
        armed();
        return waitForWatchdog();
    }
    if (mode == "cancel") {
        ShutdownScheduler::registerHandler(customHandler);
        unsigned long first = s->startTimer("First", 0, 5);
        unsigned long second = s->startTimer("Second", 0, 6);
        s->cancelTimer(first);
        s->cancelTimer(first);
        s->cancelTimer(second + 1000);
        armed();
        return waitForWatchdog();
    }
    return 2;
}
