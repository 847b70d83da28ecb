// The watchdog thread: counts armed timers down once per cycle and ends the
// process at the first expiry.
#include "ShutdownSchedulerImpl.h"

#include <limits>

#include "CI_Mutex.h"
#include "ShutdownScheduler.h"
#include "WXNLog.h"
#include "dv_si_shutdown.h"
#include "dv_si_time.h"

namespace {

// Guarded by the scheduler's mutex: only light() takes identifiers.
unsigned long idCounter = 0;

} // namespace

Bomb::Bomb(const WXNString& name, int32_t rc, uint32_t ticksLeft, unsigned long id)
    : _name(name), _rc(rc), _ticksLeft(ticksLeft), _id(id)
{
}

Bomb::Bomb(const Bomb& other)
    : _name(other._name), _rc(other._rc), _ticksLeft(other._ticksLeft), _id(other._id)
{
}

Bomb& Bomb::operator=(const Bomb& other)
{
    _name = other._name;
    _rc = other._rc;
    _ticksLeft = other._ticksLeft;
    _id = other._id;
    return *this;
}

bool Bomb::tick(uint32_t n)
{
    // Exactly n seconds left is not yet an expiry: it comes one cycle later.
    if (_ticksLeft < n) {
        _ticksLeft = 0;
        return true;
    }
    _ticksLeft -= n;
    return false;
}

ShutdownSchedulerImpl::ShutdownSchedulerImpl() : CI_Runner(), _keepRunning(1), _bombs(), _evRan(0)
{
}

ShutdownSchedulerImpl::~ShutdownSchedulerImpl() noexcept(false)
{
    shutdown();
}

unsigned long ShutdownSchedulerImpl::nextId()
{
    if (idCounter == std::numeric_limits<unsigned long>::max())
        idCounter = 0;
    return ++idCounter;
}

unsigned long ShutdownSchedulerImpl::light(const WXNString& name, int32_t rc, uint32_t seconds)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    unsigned long id = nextId();
    _bombs.push_back(Bomb(name, rc, seconds, id));
    return id;
}

void ShutdownSchedulerImpl::snuff(unsigned long id)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    for (std::vector<Bomb>::iterator it = _bombs.begin(); it != _bombs.end(); ++it) {
        if (it->id() == id) {
            _bombs.erase(it);
            return;
        }
    }
}

void ShutdownSchedulerImpl::run()
{
    bool expired = false;
    WXNString name;
    int32_t rc = 0;
    for (;;) {
        {
            CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
            if (_keepRunning == 0)
                break;
        }
        si_timespec_t cycle;
        cycle.seconds = CYCLE_SECONDS;
        cycle.nanoseconds = 0;
        dv_si_nanosleep(&cycle, nullptr);

        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        for (std::vector<Bomb>::iterator it = _bombs.begin(); it != _bombs.end(); ++it) {
            if (it->tick(TICKS_PER_CYCLE)) {
                expired = true;
                name = it->name();
                rc = it->rc();
                break;
            }
        }
        if (expired)
            break;
    }

    if (expired) {
        try {
            WXNLog::log("ShutdownScheduler",
                        name + " timed out, the process will shutdown with exit code " +
                            WXNString::itoa(rc),
                        WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                        WXNLog::CIMOMLOG);
        } catch (...) {
        }
        if (rc != 0)
            ShutdownScheduler::handler()(name);
        dv_si_server_shutdown(rc);
    }
    _evRan.set();
}

void ShutdownSchedulerImpl::shutdown()
{
    {
        CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
        _keepRunning = 0;
    }
    _evRan.wait();
}
