// The level classes: each throws a copy of its own class, after the stack
// trace its level asks for.
#include "dv_si_syslog.h"

#include "CI_Exception.h"

// ---------------------------------------------------------------------------
// CI_Exception: level "?"

CI_Exception_::level_t CI_Exception::getLevel() const
{
    return UNKNOWN_Level;
}

void CI_Exception::throwThis() const
{
    // Only a level class may be thrown this way.
    dv_si_panic_internal(__FILE__, __LINE__);
}

CI_Exception *CI_Exception::clone() const
{
    return new CI_Exception(*this);
}

void CI_Exception::rethrow() const
{
    throw CI_Exception(*this);
}

// ---------------------------------------------------------------------------
// The six levels

#define CI_LEVEL_CLASS_IMPL_(CLASS, BASE, LEVEL, SYSLOG)                         \
    CLASS::CLASS(const CI_Exception &other) : BASE()                             \
    {                                                                            \
        deepCopy(*this, other);                                                  \
    }                                                                            \
    CI_Exception_::level_t CLASS::getLevel() const                               \
    {                                                                            \
        return LEVEL;                                                            \
    }                                                                            \
    void CLASS::throwThis() const                                                \
    {                                                                            \
        maybeTrace(SYSLOG);                                                      \
        throw CLASS(*this);                                                      \
    }                                                                            \
    CLASS *CLASS::clone() const                                                  \
    {                                                                            \
        return new CLASS(*this);                                                 \
    }                                                                            \
    void CLASS::rethrow() const                                                  \
    {                                                                            \
        throw CLASS(*this);                                                      \
    }

CI_LEVEL_CLASS_IMPL_(CI_ExFatal, CI_Exception, FATAL_Level, SI_LOG_CRIT)
CI_LEVEL_CLASS_IMPL_(CI_ExError, CI_ExFatal, ERROR_Level, SI_LOG_ERR)
CI_LEVEL_CLASS_IMPL_(CI_ExWarning, CI_ExError, WARNING_Level, SI_LOG_WARNING)
CI_LEVEL_CLASS_IMPL_(CI_ExNotice, CI_ExWarning, NOTICE_Level, SI_LOG_NOTICE)
CI_LEVEL_CLASS_IMPL_(CI_ExDebug, CI_ExNotice, DEBUG_Level, SI_LOG_DEBUG)
// Quiet traces only when the error's flags force it.
CI_LEVEL_CLASS_IMPL_(CI_ExQuiet, CI_ExDebug, QUIET_Level, -1)

#undef CI_LEVEL_CLASS_IMPL_

// ---------------------------------------------------------------------------
// CI_ExChained: level "-"

CI_ExChained::CI_ExChained(const CI_Exception_ &other) : CI_Exception()
{
    deepCopy(*this, other);
}

CI_Exception_::level_t CI_ExChained::getLevel() const
{
    return CHAINED_Level;
}

void CI_ExChained::throwThis() const
{
    throw CI_ExChained(*this);
}

CI_ExChained *CI_ExChained::clone() const
{
    return new CI_ExChained(*this);
}
