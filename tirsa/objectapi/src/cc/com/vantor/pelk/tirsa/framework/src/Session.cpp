#include "com/vantor/pelk/tirsa/framework/Session.h"

#include "CI_Thread.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const Session::CLASS_NAME = "Session";

namespace {

// The session's transaction for a call made by the framework itself.
api::Transaction::TransactionRef pluginTransaction(const api::Session& session)
{
    return session.getTransaction(api::Transaction::Argument(api::Transaction::Flag_CalledByPlugin));
}

}  // namespace

Session::Session(const std::string& instName, const std::string& sessionId,
                 const bexl::io::Properties& configData, const std::string& persistPath)
    : TransactionSession(instName, sessionId, configData, persistPath), _myThreadKey(0)
{
    CI_Thread::keyCreate(_myThreadKey, nullptr);
}

Session::~Session() {}

Session::SessionRef Session::getSessionRef(const api::SessionRef& session)
{
    return SessionRef(dynamic_cast<Session*>(session.get()));
}

void Session::obtainReadLock()
{
    _myRWLock.acquireForRead();
}

void Session::obtainWriteLock()
{
    _myRWLock.acquireForWrite();
}

void Session::releaseLock()
{
    _myRWLock.release();
}

void Session::upgradeWriteLock()
{
    _myRWLock.upgradeToWrite();
}

api::InstanceRef Session::findInstance(const std::string& name,
                                       const api::PropertySet& constraints) const
{
    api::Transaction::Auto transaction(pluginTransaction(*this));
    const api::ClassDef& classDef = api::InstanceName::getClass(name, api::ConstSessionRef(this));
    if (InstanceManager::isManagedClass(classDef))
        return const_cast<Session*>(this)->getInstanceManager().lookupInstance(name, constraints);
    return api::base::AnyClassDefSession::findInstance(name, constraints);
}

void Session::deleteInstance(const std::string& name)
{
    api::Transaction::Auto transaction(pluginTransaction(*this));
    const api::SessionRef self(this);
    LockHolder holder(self);
    holder.requestLock(LockHolder::WriteLockRequest);
    InstanceManager& manager = getInstanceManager();
    const api::InstanceRef cached = manager.lookupInstance(name, api::PropertySet::EMPTY);
    if (!cached)
        return;
    if (dynamic_cast<const api::base::AssociationOps*>(cached.get()) == nullptr)
        api::base::AnyClassDefSession::deleteInstance(name);
    manager.unRegisterInstance(cached);
}

}  // namespace com::vantor::pelk::tirsa::framework
