// The closure base: diagnostics and the waiting shared by the result and
// completion closures.
#include "CI_Closure.h"

#include <errno.h>

#include <exception>
#include <typeinfo>

#include "CI_Exception.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "CI_fmt.h"

CI_String CI_Closure::asString(CI_String const&) const
{
    return CI_String(typeid(*this).name()) + "@" + CI_fmt(static_cast<void const*>(this));
}

CI_Exception* CI_Closure::captureCurrent_()
{
    return CI_analyzeCurrentException_();
}

void CI_Closure::raiseCaptured_(CI_Exception const* ex)
{
    ex->rethrow();
    std::terminate();   // rethrow never returns
}

void CI_Closure::deleteCaptured_(CI_Exception* ex) noexcept
{
    delete ex;
}

void CI_Closure::waitDone_(CI_Condition const& cond, dv_bool_t const& done,
                           CI_Time const* limit) const
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    if (limit == nullptr) {
        while (!done)
            cond.wait();
        return;
    }
    // Converted again at each wait: a relative limit counts from that wait.
    while (!done) {
        if (!cond.timedWait(*limit) && !done)
            CI_ExWarning(ETIME).throwThis();
    }
}

void CI_Closure::setDone_(CI_Condition const& cond, dv_bool_t& done)
{
    CI_Locked_ g(static_cast<CI_Mutex const&>(*this));
    done = 1;
    cond.broadcast();
}

void CI_TSDClosure::apply()
{
    void* value = CI_Thread::getSpecific(_key);
    if (value != nullptr)
        _fp(value);
}

CI_String CI_TSDClosure::asString(CI_String const&) const
{
    return _name;
}
