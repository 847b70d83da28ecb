// CI_ActivityRecorder: counts the jobs pushed to the server queues it is
// connected to and not yet finished (run, discarded by drain, or refused by
// a closed queue), so that a producer can wait until all of them are done.
//
// Counted (CI_Monitor): a connected queue holds one reference. Thread-safe;
// every operation holds the recorder's own mutex, taken after a queue's.
#ifndef CI_ACTIVITYRECORDER_H
#define CI_ACTIVITYRECORDER_H

#include "CI_Condition.h"
#include "CI_Monitor.h"

class CI_ServerQueue;

class CI_ActivityRecorder : public CI_Monitor {
public:
    CI_ActivityRecorder();

    void inc();
    // Wakes every waitForQuiet when the backlog drops to 0.
    void dec();
    unsigned int getBacklog() const;
    void waitForQuiet() const;

    // Called when a queue takes or drops the recorder; do nothing here.
    virtual void connect(CI_ServerQueue* q);
    virtual void disconnect(CI_ServerQueue* q);

protected:
    ~CI_ActivityRecorder() noexcept(false) override;

private:
    unsigned int _backlog;
    CI_Condition _quiet;
};

#endif
