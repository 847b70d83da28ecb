// The main of every test program: GoogleTest's own, except that a run in
// which every case that ran skipped itself (shared test data or a tool
// missing) ends with the status CTest counts as skipped, so that its
// summary shows what did not run instead of counting it as passed. The
// sanitizers' reports of every process the program starts are read after
// each case and fail it (QumoChildReports.h). What the run makes in the
// temporary directory goes with the run's folder (QumoRunFolder.h). In a program that links the
// platform layer, whose signal-waiting thread turns a SIGTERM into the
// server's shutdown, the main thread takes part in that end as the
// server's does: the program ends between two cases with the shutdown's
// status, never with an exit beside a running case.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <stdio.h>

#include "QumoFreshProcess.h"
#include "QumoRunFolder.h"
#include "QumoServerEnd.h"

namespace {

// CTest's SKIP_RETURN_CODE of every test (cmake/QumoTestSuites.cmake).
const int SKIPPED_STATUS = 77;
// A program started again for a case ends in the body it was started for;
// one that ends the case without reaching it ran no body at all.
const int BODY_NOT_REACHED_STATUS = 125;

// The platform layer's end of the process (dv_si_shutdown.h), found at run
// time: the test programs of the libraries below it do not link it.
struct PlatformEnd {
    void (*stopPoint)() = reinterpret_cast<void (*)()>(dlsym(RTLD_DEFAULT, "dv_si_stop_point"));
    void (*processExit)(int) = reinterpret_cast<void (*)(int)>(dlsym(RTLD_DEFAULT, "dv_si_process_exit"));
};

const PlatformEnd& platformEnd()
{
    static const PlatformEnd end;
    return end;
}

// A point between two cases where an end that has begun stops the program.
void stopPoint()
{
    if (platformEnd().stopPoint != nullptr)
        platformEnd().stopPoint();
}

class StopBetweenCases : public testing::EmptyTestEventListener {
    void OnTestStart(const testing::TestInfo&) override { stopPoint(); }
};

// The program's status, through the platform's exit where it is linked, so
// that an end that began meanwhile keeps its own.
int endWith(int status)
{
    if (platformEnd().processExit != nullptr)
        platformEnd().processExit(status);
    return status;
}

// Runs after the case's own end and before its result is printed (a
// listener appended last hears of a case's end first).
class ChildReportCheck : public testing::EmptyTestEventListener {
    void OnTestEnd(const testing::TestInfo&) override { qumo_test::expectNoChildReports("by the case"); }
    void OnTestSuiteEnd(const testing::TestSuite& suite) override
    {
        qumo_test::expectNoChildReports(std::string("for the suite ") + suite.name());
    }
};

}  // namespace

// Helpers of the end-to-end tests fork the test program and go on in the
// child, where setting up an account may start a thread of its own; the
// thread sanitizer would end such a child. Read by that sanitizer only.
extern "C" const char* __tsan_default_options()
{
    return "die_after_fork=0";
}

namespace {

int runAll(int argc, char** argv)
{
    testing::InitGoogleTest(&argc, argv);
    qumo_test::ChildReports::instance().route();
    testing::UnitTest::GetInstance()->listeners().Append(new StopBetweenCases);
    testing::UnitTest::GetInstance()->listeners().Append(new ChildReportCheck);
    int status = RUN_ALL_TESTS();
    // Processes that ended with the program's last suite.
    const std::string late = qumo_test::sanitizerReports(qumo_test::ChildReports::instance().fresh());
    qumo_test::ChildReports::instance().remove();
    if (!late.empty()) {
        fprintf(stderr, "a process started by the tests reported after the last case:\n%s", late.c_str());
        status = status != 0 ? status : 1;
    }
    if (qumo_test::inFreshProgram()) {
        fprintf(stderr, "the case ended before the call its fresh process was started for\n");
        return BODY_NOT_REACHED_STATUS;
    }
    if (status != 0)
        return status;
    const testing::UnitTest& unit = *testing::UnitTest::GetInstance();
    const int ran = unit.test_to_run_count();
    if (ran > 0 && unit.skipped_test_count() == ran)
        return SKIPPED_STATUS;
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Before anything makes a file: what the run makes goes with its folder.
    qumo_test::RunFolder::begin();
    stopPoint();
    return endWith(runAll(argc, argv));
}
