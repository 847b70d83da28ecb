// A program that commits one fault its sanitizer reports (a data race under
// ThreadSanitizer, a read of freed memory under AddressSanitizer), then
// says so and waits for SIGTERM, as a server does, and ends with the
// shutdown's status; with --now it ends at once. The harness tests start it
// to see the report fail the test that started it.
#include <signal.h>
#include <stdio.h>
#include <unistd.h>

#include <string>
#include <thread>

#if defined(__SANITIZE_THREAD__)
#define FAULTY_UNDER_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define FAULTY_UNDER_TSAN 1
#endif
#endif

#if defined(FAULTY_UNDER_TSAN)
// Its report is what the tests look for: the exit status stays its own, as
// a server's whose race the sanitizer reports on the way.
extern "C" const char* __tsan_default_options()
{
    return "exitcode=0";
}
#endif

namespace {

int shared;

void race()
{
    std::thread a([] { shared = 1; });
    std::thread b([] { shared = 2; });
    a.join();
    b.join();
}

int readFreed()
{
    volatile int* p = new int(7);
    delete p;
    return *p;
}

}  // namespace

int main(int argc, char** argv)
{
#if defined(FAULTY_UNDER_TSAN)
    race();
#elif defined(__SANITIZE_ADDRESS__)
    printf("%d\n", readFreed());
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
    printf("%d\n", readFreed());
#endif
#endif
    (void)&race;
    (void)&readFreed;
    if (argc == 2 && std::string(argv[1]) == "--now")
        return 4;
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    sigprocmask(SIG_BLOCK, &term, nullptr);
    printf("ready\n");
    fflush(stdout);
    int sig = 0;
    sigwait(&term, &sig);
    return 4;
}
