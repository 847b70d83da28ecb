// CI_HeldSigpipe: while it lives, a write to a pipe or socket whose reader
// has gone fails with EPIPE instead of ending the process. SIGPIPE is
// blocked for the calling thread, and one raised meanwhile is taken back
// (one that was pending before stays). Scoped to one thread; not copied.
#ifndef CI_HELDSIGPIPE_H
#define CI_HELDSIGPIPE_H

#include <pthread.h>
#include <signal.h>
#include <time.h>

class CI_HeldSigpipe {
public:
    CI_HeldSigpipe()
    {
        sigset_t s;
        sigemptyset(&s);
        sigaddset(&s, SIGPIPE);
        pthread_sigmask(SIG_BLOCK, &s, &_old);
        sigset_t p;
        sigpending(&p);
        _wasPending = sigismember(&p, SIGPIPE) == 1;
    }
    ~CI_HeldSigpipe()
    {
        sigset_t p;
        sigpending(&p);
        if (!_wasPending && sigismember(&p, SIGPIPE) == 1) {
            sigset_t s;
            sigemptyset(&s);
            sigaddset(&s, SIGPIPE);
            timespec zero = {0, 0};
            (void)sigtimedwait(&s, nullptr, &zero);
        }
        pthread_sigmask(SIG_SETMASK, &_old, nullptr);
    }
    CI_HeldSigpipe(CI_HeldSigpipe const&) = delete;
    CI_HeldSigpipe& operator=(CI_HeldSigpipe const&) = delete;

private:
    sigset_t _old;
    bool _wasPending;
};

#endif
