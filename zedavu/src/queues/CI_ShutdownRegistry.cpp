// CI_ShutdownRegistry: runs the registered shutdown closures, newest first,
// each on a thread of its own within its allowance.
#include "CI_ShutdownRegistry.h"

#include <errno.h>
#include <stdlib.h>

#include <mutex>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_fmt.h"
#include "dv_si_shutdown.h"

CI_ShutdownRegistry* CI_ShutdownRegistry::stdReg = nullptr;

namespace {

std::once_flag stdOnce;
// The process-wide registry once retired at exit; never freed.
CI_ShutdownRegistry* retiredStd = nullptr;

// What a registry shutdown thread runs: the registered closure, whose
// reference it then releases (also when the closure throws).
unsigned long runit(CI_Closure* closure)
{
    CI_Thread::getSelf()->setStatus(CI_String("Executing shutdown procedure"));
    try {
        closure->apply();
    } catch (...) {
        closure->detach();
        throw;
    }
    closure->detach();
    return reinterpret_cast<unsigned long>(closure);
}

typedef CI_Closure1R<CI_Closure*, unsigned long> CI_CL_;

void setStatus(CI_String const& status)
{
    CI_Thread::getSelf()->setStatus(status);
}

CI_String decimal(unsigned long n)
{
    return CI_fmt(n, 0, CI_FMT_UNSET, CI_FMT_UNSET);
}

// At most what is left of the end's deadline (dv_si_set_stop_bound).
CI_RelTime withinTheStop(CI_RelTime const& allowance, long long leftMs)
{
    if (leftMs < 0)
        return allowance;
    const CI_RelTime left(static_cast<double>(leftMs) / 1000.0);
    return left < allowance ? left : allowance;
}

}  // namespace

void CI_ShutdownRegistry::makestd()
{
    __atomic_store_n(&stdReg, new CI_ShutdownRegistry(CI_RelTime(300, 0)), __ATOMIC_RELEASE);
    // Runs before the destructors of every static object built so far.
    atexit(&CI_ShutdownRegistry::destroystd);
}

// At exit: runs the process-wide registry's shutdown, after which std()
// fails. Its storage is kept: threads that still run (the tracked-variable
// manager among them) may hold the pointer and ask it once more.
void CI_ShutdownRegistry::destroystd()
{
    CI_ShutdownRegistry* reg = __atomic_load_n(&stdReg, __ATOMIC_ACQUIRE);
    if (reg == nullptr)
        return;
    try {
        reg->shutdown();
    } catch (CI_Exception& e) {
        e.log(CI_Exception_::QUIET_Level);
    } catch (...) {
        CI_ExFatal(EINVAL).log(CI_Exception_::QUIET_Level);
    }
    retiredStd = reg;
    __atomic_store_n(&stdReg, static_cast<CI_ShutdownRegistry*>(nullptr), __ATOMIC_RELEASE);
}

CI_ShutdownRegistry* CI_ShutdownRegistry::std()
{
    std::call_once(stdOnce, &CI_ShutdownRegistry::makestd);
    CI_ShutdownRegistry* reg = __atomic_load_n(&stdReg, __ATOMIC_ACQUIRE);
    if (reg == nullptr)
        CI_ExError(CI_EOBJECTDELETED, CI_String("CI_ShutdownRegistry::std")).throwThis();
    return reg;
}

CI_ShutdownRegistry::CI_ShutdownRegistry(CI_RelTime const& maxTime)
    : CI_Queue<CI_ShutdownRegistryEntry_*>(), _maxTime(maxTime),
      _stateChange(static_cast<CI_Mutex const&>(*this)), _state(OPEN), _NumTimedWaits(0)
{
}

CI_ShutdownRegistry::~CI_ShutdownRegistry() noexcept(false)
{
    try {
        shutdown();
    } catch (CI_Exception& e) {
        e.log(CI_Exception_::QUIET_Level);
    }
    CI_ShutdownRegistry* self = this;
    __atomic_compare_exchange_n(&stdReg, &self, static_cast<CI_ShutdownRegistry*>(nullptr), false,
                                __ATOMIC_ACQ_REL, __ATOMIC_ACQUIRE);
    // Entries left by a shutdown that failed are released unrun.
    while (!_rep.isEmpty()) {
        CI_ShutdownRegistryEntry_* e = _rep.remlo();
        e->_closure->detach();
        delete e;
    }
}

void CI_ShutdownRegistry::insert(CI_Closure* closure, CI_RelTime const& maxTime)
{
    CI_ShutdownRegistryEntry_* e = new CI_ShutdownRegistryEntry_(closure, maxTime);
    try {
        pushFront(e);
    } catch (...) {
        delete e;
        throw;
    }
}

dv_bool_t CI_ShutdownRegistry::isShuttingDown()
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    return _state != OPEN;
}

dv_bool_t CI_ShutdownRegistry::timedWaitForShutdown(CI_Time const& deadline)
{
    CI_AbsTime abs = deadline.asAbsTime();
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    ++_NumTimedWaits;
    while (_state == OPEN && CI_AbsTime() < abs)
        _stateChange.timedWait(abs);
    if (--_NumTimedWaits == 0)
        _stateChange.broadcast();
    return _state != OPEN;
}

void CI_ShutdownRegistry::shutdown()
{
    close();
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        if (_state != OPEN) {
            setStatus(CI_String("Waiting for shutdown"));
            while (_state != SHUT)
                _stateChange.wait();
            setStatus(CI_String("Shutdown complete"));
            return;
        }
        _state = SHUTTING_DOWN;
        _stateChange.broadcast();
    }
    CI_String denom = CI_String("/") + decimal(size());
    setStatus(CI_String("Shutting down application"));

    try {
        // Threads inside timedWaitForShutdown were woken above; let them
        // leave before any closure runs.
        CI_AbsTime grace = CI_AbsTime() + withinTheStop(CI_RelTime(3, 0), dv_si_stop_time_left());
        {
            CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
            while (_NumTimedWaits != 0 && CI_AbsTime() < grace)
                _stateChange.timedWait(grace);
        }

        for (unsigned long i = 0;; ++i) {
            CI_ShutdownRegistryEntry_* e;
            try {
                e = pull(CI_Time::startOfTime());
            } catch (CI_ExWarningCI_EQUECLOSED const&) {
                break;
            }
            const CI_String name = CI_String("Registry shutdown thread ") + decimal(i) + denom;
            const long long left = dv_si_stop_time_left();
            if (left == 0) {
                // The end's deadline has passed: the closure has no time,
                // and the process ends without what it would have ended.
                dv_si_stop_left((name + " was not run: the stop's time-out had passed").data());
                e->_closure->detach();
                delete e;
                continue;
            }
            CI_CL_* cl = nullptr;
            CI_Thread* t = nullptr;
            try {
                CI_RelTime allowance =
                    withinTheStop(e->_maxTime < _maxTime ? e->_maxTime : _maxTime, left);
                cl = new CI_CL_(&runit, e->_closure);
                delete e;
                e = nullptr;
                cl->attach();   // the thread's
                t = new CI_Thread(cl);
                t->setName(name);
                t->start();
                try {
                    cl->result(allowance);
                } catch (CI_Exception& ex) {
                    if (ex.getCode() == ETIME) {
                        t->setStatus(CI_String("Shutdown exceeded time limit"));
                        // It runs on: nothing may be destroyed under it.
                        dv_si_stop_left((name + " exceeded its time limit").data());
                    } else {
                        t->setStatus(CI_String("Shutdown threw exception"));
                        ex.chain(CI_ESHUTDOWNEXC);
                        ex.log(CI_Exception_::QUIET_Level);
                    }
                }
                cl->detach();
                cl = nullptr;
                t->detach();
                t = nullptr;
            } catch (CI_ExWarning& w) {
                if (e != nullptr) {
                    e->_closure->detach();
                    delete e;
                }
                if (t != nullptr)
                    t->detach();
                if (cl != nullptr)
                    cl->detach();
                w.log(CI_Exception_::QUIET_Level);
            } catch (...) {
                if (e != nullptr) {
                    e->_closure->detach();
                    delete e;
                }
                if (t != nullptr)
                    t->detach();
                if (cl != nullptr)
                    cl->detach();
                throw;
            }
        }
    } catch (...) {
        {
            CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
            _state = SHUT;
            _stateChange.broadcast();
        }
        setStatus(CI_String("Shutdown completed with error"));
        throw;
    }
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        _state = SHUT;
        _stateChange.broadcast();
    }
    setStatus(CI_String("Shutdown completed successfully"));
}
