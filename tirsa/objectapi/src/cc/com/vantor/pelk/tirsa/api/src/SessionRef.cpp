#include "com/vantor/pelk/tirsa/api/SessionRef.h"

#include <new>

#include "com/vantor/pelk/bexl/log/Header.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrace.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Session.h"

namespace com::vantor::pelk::tirsa::api {

namespace bl = bexl::log;

ConstSessionRef::ConstSessionRef(const Session* session) : ses(acquire(session)) {}

ConstSessionRef::ConstSessionRef(const ConstSessionRef& other) : ses(acquire(other.ses)) {}

ConstSessionRef& ConstSessionRef::operator=(const ConstSessionRef& other)
{
    ConstSessionRef held(other);
    clear();
    ses = held.release();
    return *this;
}

ConstSessionRef::~ConstSessionRef()
{
    drop(false);
}

void ConstSessionRef::clear()
{
    drop(true);
}

const Session* ConstSessionRef::release()
{
    const Session* s = ses;
    ses = nullptr;
    return s;
}

const Session* ConstSessionRef::operator->() const
{
    if (ses == nullptr)
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_LOGICAL, 0, 0,
                             "Attempt to dereference nil Session reference.");
    return ses;
}

const Session& ConstSessionRef::operator*() const
{
    return *operator->();
}

const Session* ConstSessionRef::acquire(const Session* session)
{
    if (session != nullptr)
        session->acquireRef();
    return session;
}

// With at most two outside references before the drop, at most the
// provider's manager is left holding the session: give idle ones back.
void ConstSessionRef::drop(bool may_throw)
{
    const Session* s = ses;
    if (s == nullptr)
        return;
    const uint32_t outside = s->refCount(true);
    ses = nullptr;
    if (may_throw)
        s->releaseRef();
    else
        s->releaseRef(std::nothrow);
    if (outside > 2)
        return;

    bl::Module& module = ::com_vantor_pelk_bexl_log_module;
    bool released;
    try {
        released = Session::releaseSessions(false);
    } catch (const std::exception& e) {
        if (may_throw)
            throw;
        if (module.isSeveritySatisfied(bl::Severity_ERROR)) {
            bl::Header record(bl::Severity_ERROR, __FILE__, __LINE__);
            record.insertTrapped(e, "Exception trapped from Session.releaseSessions");
            module += record;
        }
        return;
    } catch (...) {
        if (may_throw)
            throw;
        if (module.isSeveritySatisfied(bl::Severity_ERROR)) {
            bl::Header record(bl::Severity_ERROR, __FILE__, __LINE__);
            record.os() << "Exception trapped from Session.releaseSessions";
            module += record;
        }
        return;
    }
    if (module.isSeveritySatisfied(bl::Severity_DEBUG)) {
        bl::Header record(bl::Severity_DEBUG, __FILE__, __LINE__);
        record.os() << "Session.releaseSessions returned " << (released ? "true" : "false")
                    << " at\n"
                    << bexl::sys::StackTrace();
        module += record;
    }
}

SessionRef& SessionRef::assign(const SessionRef& other)
{
    ConstSessionRef::operator=(other);
    return *this;
}

void throwNullSessionRefException()
{
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                         "Unable to operate on nil Session reference.");
}

}  // namespace com::vantor::pelk::tirsa::api
