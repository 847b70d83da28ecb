// CI_Monitor: a counted, lockable object whose own mutex guards all of it.
// Every condition of a derived class is bound to that mutex.
#ifndef CI_MONITOR_H
#define CI_MONITOR_H

#include "CI_Lockable.h"

class CI_Monitor : public CI_Lockable {
public:
    CI_Monitor() {}

protected:
    ~CI_Monitor() noexcept(false) override {}
};

#endif
