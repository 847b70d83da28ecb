// CI_TrackedVarMgr_: the thread, named "Tracked Variable Manager", that polls
// every registered tracked variable (CI_Track_U.h).
//
// The first variable registered while no manager runs (and the process is
// not shutting down) starts one; it leaves when no variable is left or the
// shutdown registry starts its shutdown. That shutdown waits out a cycle in
// progress and no cycle starts after it, so at process exit the manager has
// stopped polling before the statics are destroyed. Each cycle it measures
// its own cost and, after five cycles in a row below the low limit (0.001, or
// DV_TRACKMGR_LOLIMIT) or above the high limit (0.01, or DV_TRACKMGR_HILIMIT),
// shortens the poll interval by 5 % (not below about half a second) or
// lengthens it by 5 %.
#ifndef CI_TRACKEDVARMGR__H
#define CI_TRACKEDVARMGR__H

#include "CI_Runner.h"

class CI_TrackedVarMgr_ : public CI_Runner {
public:
    CI_TrackedVarMgr_();

    // The value of the environment variable name read as a C floating-point
    // number when it is set and greater than 0, else dflt.
    static double overheadLimit(char const* name, double dflt);

protected:
    ~CI_TrackedVarMgr_() noexcept(false) override;
    void run() override;
};

#endif
