// Tracked variables: the registry of live variables, the poll set-up and the
// manager thread that polls them.
#include "CI_Track_U.h"

#include <cmath>
#include <cstdlib>
#include <mutex>

#include "CI_Closure.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_HashSet_U.h"
#include "CI_Mutex.h"
#include "CI_ShutdownRegistry.h"
#include "CI_String.h"
#include "CI_TrackedVarMgr_.h"
#include "CI_fmt.h"

const double CI_Track_Base_::_interval[4] = {180.0, 1800.0, 18000.0, 180000.0};
const double CI_Track_Base_::_baseWeight = 0.9;
double CI_Track_Base_::_poll = 60.0;
CI_RelTime CI_Track_Base_::_sleep(60, 0);
double CI_Track_Base_::_alpha[4] = {0.0, 0.0, 0.0, 0.0};

namespace {

char const kLocation[] = "zedavu/ci_track";

// Never destroyed: the manager thread may still poll while the process
// exits.
CI_Mutex& mu()
{
    static CI_Mutex* m = new CI_Mutex();
    return *m;
}

CI_HashSet_U<CI_Track_Base_*>& trackedVars()
{
    static CI_HashSet_U<CI_Track_Base_*>* s = new CI_HashSet_U<CI_Track_Base_*>();
    return *s;
}

// The running manager (its creator's reference), guarded by mu.
CI_TrackedVarMgr_* trackedVarMgr = nullptr;

// The process-wide shutdown registry, fetched once under mu. The pointer
// stays usable after the registry retires at exit, when std() fails.
CI_ShutdownRegistry* registry = nullptr;
// Whether stopCycles is registered with it, guarded by mu.
bool stopRegistered = false;

// Seconds the registry gives stopCycles: one poll cycle at most.
const unsigned kStopAllowance = 10;

// Run by the registry's shutdown, which at exit comes before the statics are
// destroyed: holding mu it waits out a cycle in progress, and no cycle starts
// after it, so the manager only leaves from here on.
void stopCycles()
{
    CI_Locked_ g(mu());
}

std::once_flag onceFlag;

double seconds(CI_RelTime const& t)
{
    return static_cast<double>(t.seconds()) + static_cast<double>(t.nanoseconds()) * 1e-9;
}

}  // namespace

CI_Track_Base_::CI_Track_Base_(double v) : _prevVal(v)
{
    firstUse_();
    for (int i = 0; i < 4; ++i) {
        _avg[i] = v;
        _avgDelta[i] = 0.0;
    }
}

CI_Track_Base_::~CI_Track_Base_() {}

void CI_Track_Base_::firstUse_()
{
    std::call_once(onceFlag, [] {
        double least = _interval[0];
        for (int i = 1; i < 4; ++i)
            if (_interval[i] < least)
                least = _interval[i];
        setInterval_(least / 3.0);
    });
}

void CI_Track_Base_::setInterval(double poll)
{
    firstUse_();
    CI_Locked_ g(mu());
    setInterval_(poll);
}

void CI_Track_Base_::setInterval_(double poll)
{
    if (!(poll > 0.0))
        CI_ExFatal((unsigned)__LINE__, CI_String(kLocation), CI_EASSERTFAIL,
                   CI_String("poll > 0.0")).throwThis();
    CI_ExDebug(CI_EPOLLRATESET, CI_fmt(poll)).log();
    _poll = poll;
    _sleep = CI_RelTime(poll);
    for (int i = 0; i < 4; ++i)
        _alpha[i] = 1.0 - std::pow(1.0 - _baseWeight, _poll / _interval[i]);
}

void CI_Track_Base_::applyUpdate(double v)
{
    double d = v - _prevVal;
    _prevVal = v;
    for (int i = 0; i < 4; ++i) {
        double a = _alpha[i];
        _avg[i] = (1.0 - a) * _avg[i] + a * v;
        _avgDelta[i] = (1.0 - a) * _avgDelta[i] + a * d;
    }
}

void CI_Track_Base_::snapshot_(double avg[4], double avgDelta[4], double& poll) const
{
    CI_Locked_ g(mu());
    for (int i = 0; i < 4; ++i) {
        avg[i] = _avg[i];
        avgDelta[i] = _avgDelta[i];
    }
    poll = _poll;
}

void CI_Track_Base_::add()
{
    CI_Locked_ g(mu());
    trackedVars().add(this);
    try {
        if (registry == nullptr)
            registry = CI_ShutdownRegistry::std();
        if (!registry->isShuttingDown() && trackedVarMgr == nullptr) {
            if (!stopRegistered) {
                CI_Closure* stop = new CI_Closure0(&stopCycles);
                try {
                    registry->insert(stop, CI_RelTime(kStopAllowance, 0));
                } catch (...) {
                    stop->detach();
                    throw;
                }
                stopRegistered = true;
            }
            CI_TrackedVarMgr_* m = new CI_TrackedVarMgr_();
            trackedVarMgr = m;
            try {
                m->start();
            } catch (...) {
                // Leave the slot free so that a later add can try again.
                trackedVarMgr = nullptr;
                m->detach();
                throw;
            }
        }
    } catch (CI_ExWarningCI_EQUECLOSED const&) {
        // Shutdown began since the registry was asked: no manager.
    } catch (CI_ExError const& e) {
        // At process exit the registry may already be gone.
        if (e.getCode() != CI_EOBJECTDELETED)
            throw;
        e.log();
    }
}

void CI_Track_Base_::remove()
{
    CI_Locked_ g(mu());
    trackedVars().remove(this);
}

// The manager thread.

CI_TrackedVarMgr_::CI_TrackedVarMgr_() {}

CI_TrackedVarMgr_::~CI_TrackedVarMgr_() noexcept(false) {}

double CI_TrackedVarMgr_::overheadLimit(char const* name, double dflt)
{
    char const* s = std::getenv(name);
    if (s != nullptr) {
        double v = std::atof(s);
        if (v > 0.0)
            return v;
    }
    return dflt;
}

void CI_TrackedVarMgr_::run()
{
    setName(CI_String("Tracked Variable Manager"));
    double const lo = overheadLimit("DV_TRACKMGR_LOLIMIT", 0.001);
    double const hi = overheadLimit("DV_TRACKMGR_HILIMIT", 0.01);
    double score = 0.0;
    bool release = false;

    // Gives up the slot if it is still this manager's; the leaving manager
    // then drops the reference the slot stood for.
    auto leave = [&]() {
        CI_Locked_ g(mu());
        if (trackedVarMgr == this) {
            trackedVarMgr = nullptr;
            release = true;
        }
    };

    CI_ShutdownRegistry* reg;
    {
        CI_Locked_ g(mu());
        reg = registry;
    }
    try {
        for (;;) {
            CI_RelTime sleep(0, 0);
            {
                CI_Locked_ g(mu());
                // Past stopCycles the process may be destroying its statics.
                if (reg->isShuttingDown())
                    break;
                CI_AbsTime start;
                CI_HashSet_U<CI_Track_Base_*>& vars = trackedVars();
                if (vars.isEmpty()) {
                    if (trackedVarMgr == this) {
                        trackedVarMgr = nullptr;
                        release = true;
                    }
                    break;
                }
                setStatus("Track " + CI_fmt(vars.size()) + " vars every " +
                          CI_fmt(CI_Track_Base_::_poll, CI_FMT_FIXED, CI_FMT_UNSET, 3) +
                          "s OOR " + CI_fmt(score));
                CI_SetIterator_U<CI_Track_Base_*> it(vars);
                while (it.next())
                    it.element()->update();

                double run = seconds(CI_AbsTime() - start);
                double overhead = run / (CI_Track_Base_::_poll + run);
                if (overhead < lo)
                    score -= 1.0;
                else if (overhead > hi)
                    score += 1.0;
                else
                    score *= 0.9;
                if (score <= -5.0) {
                    if (CI_Track_Base_::_poll > 0.5)
                        CI_Track_Base_::setInterval_(0.95 * CI_Track_Base_::_poll);
                    score = 0.0;
                } else if (score >= 5.0) {
                    CI_Track_Base_::setInterval_(1.05 * CI_Track_Base_::_poll);
                    score = 0.0;
                }
                sleep = CI_Track_Base_::_sleep;
            }
            if (reg->timedWaitForShutdown(sleep))
                break;
        }
    } catch (...) {
        leave();
        if (release)
            detach();
        throw;
    }
    leave();
    if (release)
        detach();
}
