// At a process's exit the leak checker reads the stack and the
// thread-local data of every live thread, and so sees what each holds: a
// kept worker that took the kernel id of a thread the start-up ran and
// ended too. The kernel gives ids anew once they run out (at 32768 on many
// systems, soon on a busy one); a thread started joinable left the
// sanitizer's runtime a record under its id, which the leak checker took
// for the worker, reporting every reader, decoder and digest the worker
// kept for the requests it served as leaked, and the server ended with
// status 1. In a pid namespace of its own the case gives the worker that
// id at once.
#include <gtest/gtest.h>

#include <sys/syscall.h>
#include <unistd.h>

#include <fstream>
#include <functional>
#include <future>
#include <sstream>
#include <string>

#include "CI_Closure.h"
#include "QumoChildReports.h"
#include "QumoOwnPidSpace.h"
#include "QumoServerEnd.h"
#include "WXNSAX.h"
#include "WXNSAXXercesImpl.h"
#include "WXNSecureBase64Coder.h"
#include "WXNThread.h"

namespace {

// Above the ids of the threads a test program has when its case begins.
const pid_t REUSED_ID = 100;

long ownThreadId()
{
    return static_cast<long>(syscall(SYS_gettid));
}

long lastIdGiven()
{
    std::ifstream in("/proc/sys/kernel/ns_last_pid");
    long id = 0;
    in >> id;
    return id;
}

// What a request leaves on the worker that served it: the thread's kept
// XML reader, which read its CIM-XML body, and the decoder of its Basic
// credentials. Tells the test which thread it ran on.
class Request : public CI_Closure {
public:
    explicit Request(std::promise<long>& ranOn) : _ranOn(ranOn) {}
    void apply() override
    {
        std::istringstream body(
            "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
            "<CIM CIMVERSION=\"2.0\" DTDVERSION=\"2.0\"><MESSAGE ID=\"1\" PROTOCOLVERSION=\"1.0\">"
            "<SIMPLEREQ><IMETHODCALL NAME=\"EnumerateClassNames\"><LOCALNAMESPACEPATH>"
            "<NAMESPACE NAME=\"root\"/></LOCALNAMESPACEPATH></IMETHODCALL></SIMPLEREQ>"
            "</MESSAGE></CIM>");
        const WXNSAXThreadReader reader(body);
        WXNSAX sax(reader.get());
        sax.parse();
        const WXNString credentials = WXNSecureBase64Coder::decode("YWRtaW46c2VjcmV0");
        _ranOn.set_value(credentials == "admin:secret" ? ownThreadId() : -1);
    }

protected:
    ~Request() noexcept(false) override {}

private:
    std::promise<long>& _ranOn;
};

// In the process of its own pid namespace: startUp starts and ends one
// thread, which gets REUSED_ID; then a kept worker serves a request on that
// id and waits, idle, for the next, and the process exits.
void keptWorkerOnTheIdOf(const std::function<void()>& startUp)
{
    ASSERT_TRUE(qumo_test::nextThreadId(REUSED_ID));
    startUp();
    ASSERT_EQ(REUSED_ID, lastIdGiven()) << "the start-up step started more than the one thread";
    ASSERT_TRUE(qumo_test::awaitThreadGone(REUSED_ID) || ::access(("/proc/self/task/" + std::to_string(REUSED_ID)).c_str(), F_OK) != 0)
        << "the start-up thread is still there";
    std::promise<long> ranOn;
    std::future<long> served = ranOn.get_future();
    ASSERT_TRUE(qumo_test::nextThreadId(REUSED_ID));
    WXNThread::launchKept(new Request(ranOn));
    EXPECT_EQ(REUSED_ID, served.get()) << "the worker did not take the id of the start-up thread";
}

struct StartUpThread {
    const char* name;
    std::function<void()> run;
};

const StartUpThread START_UP_THREADS[] = {
    {"the XML parser's set-up ahead",
     [] {
         WXNSAXXercesImpl::initializeAhead();
         WXNSAXXercesImpl::awaitInitialization();
     }},
};

}  // namespace

TEST(LeakCheckAtExit, AKeptWorkerOnTheIdOfAnEndedStartUpThreadIsReadWhole)
{
    for (const StartUpThread& thread : START_UP_THREADS) {
        SCOPED_TRACE(thread.name);
        const qumo_test::OwnPidSpaceEnd end = qumo_test::runInOwnPidSpace([&thread] { keptWorkerOnTheIdOf(thread.run); });
        if (!end.ran)
            GTEST_SKIP() << end.why;
        EXPECT_TRUE(end.exitCode == 0 && end.signal == 0)
            << "the process ended with " << (end.signal != 0 ? "signal " + std::to_string(end.signal)
                                                             : "status " + std::to_string(end.exitCode));
        EXPECT_EQ("", qumo_test::sanitizerReports(qumo_test::ChildReports::instance().fresh()));
    }
}
