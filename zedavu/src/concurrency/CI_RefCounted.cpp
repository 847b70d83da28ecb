// Reference counting of closures, threads and queues.
#include "CI_RefCounted.h"

#include <exception>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "dv_si_mutex.h"

namespace {
char const kLocation[] = "zedavu/ci_lockable";
}

void CI_RefCounted_PRIVATE_::attach() noexcept
{
    dv_si_atomic_increment(&_refc);
}

void CI_RefCounted_PRIVATE_::detach()
{
    if (dv_si_atomic_decrement(&_refc) == 0)
        delete this;
}

CI_RefCounted_PRIVATE_::~CI_RefCounted_PRIVATE_() noexcept(false)
{
    if (_refc != 0)
        CI_BadLockableDestruct();
}

void CI_RefCounted_PRIVATE_::throwFromConstructor(CI_Exception_ const& ex)
{
    // Nobody else can see an object under construction.
    --_refc;
    ex.throwThis();
    // Overriders never return; the compiler cannot see that through a
    // virtual call.
    std::terminate();
}

void CI_BadLockableDestruct()
{
    CI_ExFatal ex((unsigned)__LINE__, CI_String(kLocation), CI_EASSERTFAIL,
                  CI_String("_refc != 0"));
    ex.log();
    ex.throwThis();
}
