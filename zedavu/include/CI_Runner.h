// CI_Runner: a class-library thread whose closure calls its own run.
//
// Build a subclass, start it like any CI_Thread; run executes on the new
// thread. _monitor is a condition on the thread object's own (lockable)
// mutex for subclasses that want to wait and be woken. References are those
// of CI_Thread: the creator's and the running thread's.
#ifndef CI_RUNNER_H
#define CI_RUNNER_H

#include "CI_Condition.h"
#include "CI_Thread.h"
#include "dv_si_types.h"

class CI_Time;

class CI_Runner : public CI_Thread {
public:
    CI_Runner();

    // Each takes the object's mutex for the duration of the call.
    void notify();
    void wait();
    // False when the limit passed first.
    dv_bool_t wait(CI_Time const& limit);

protected:
    ~CI_Runner() noexcept(false) override;
    virtual void run() = 0;

    CI_Condition _monitor;

private:
    void runIt_() { run(); }
};

#endif
