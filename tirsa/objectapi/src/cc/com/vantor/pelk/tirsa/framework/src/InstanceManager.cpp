#include "com/vantor/pelk/tirsa/framework/InstanceManager.h"

#include <sstream>
#include <typeinfo>

#include "FrameworkLog.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"
#include "com/vantor/pelk/tirsa/api/meta/ApplyConstraints.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/framework/CachedAssociation.h"
#include "com/vantor/pelk/tirsa/framework/ExternalInstance.h"
#include "com/vantor/pelk/tirsa/framework/FrameworkException.h"
#include "com/vantor/pelk/tirsa/framework/IndicationManager.h"
#include "com/vantor/pelk/tirsa/framework/InstanceOps.h"
#include "com/vantor/pelk/tirsa/framework/LockHolder.h"
#include "com/vantor/pelk/tirsa/framework/ObjectRefHolder.h"
#include "com/vantor/pelk/tirsa/framework/Session.h"

namespace com::vantor::pelk::tirsa::framework {

const char* const InstanceManager::CLASS_NAME = "InstanceManager";

namespace {

const unsigned int NO_LIMIT = 0xFFFFFFFFu;
const uint64_t CLEANUP_INTERRUPT = 0x80000000u;

std::string exceptionLocation(const api::Exception& e)
{
    std::ostringstream os;
    e.displayFormatted(os, "    ", false);
    return os.str();
}

bool sameSession(const api::SessionRef& a, const api::SessionRef& b)
{
    return a.get() == b.get();
}

// Gives up the calling thread's write hold on the session for a scope and
// takes it back at the end, with the thread's lock state to match.
class WriteHoldGivenUp {
public:
    WriteHoldGivenUp(Session& session, ThreadLockInfo& lockInfo)
        : session(session), lockInfo(lockInfo)
    {
        lockInfo.setLockType(ThreadLockInfo::HasNoLock);
        session.releaseLock();
    }
    ~WriteHoldGivenUp()
    {
        session.obtainWriteLock();
        lockInfo.setLockType(ThreadLockInfo::HasWriteLock);
    }
    WriteHoldGivenUp(const WriteHoldGivenUp&) = delete;
    WriteHoldGivenUp& operator=(const WriteHoldGivenUp&) = delete;

private:
    Session& session;
    ThreadLockInfo& lockInfo;
};

}  // namespace

AssociationCleanupQueueElement::~AssociationCleanupQueueElement() {}

AssociationCleanupQueue::AssociationCleanupQueue(unsigned int capacity)
    : bexl::mt::QueueT<AssociationCleanupQueueElement>(capacity), _isShutDown(false)
{
}

void AssociationCleanupQueue::shutdown()
{
    bexl::mt::QueueT<AssociationCleanupQueueElement>::shutdown();
    {
        std::lock_guard<std::mutex> hold(_mutex);
        _isShutDown = true;
    }
    _shutDown.notify_all();
}

void AssociationCleanupQueue::awaitShutdown()
{
    std::unique_lock<std::mutex> hold(_mutex);
    _shutDown.wait(hold, [this] { return _isShutDown; });
}

InstanceManager::InstanceManagerShutdown::InstanceManagerShutdown(InstanceManager& instanceManager)
    : _myInstanceManager(instanceManager)
{
    add();
}

InstanceManager::InstanceManagerShutdown::~InstanceManagerShutdown() {}

void InstanceManager::InstanceManagerShutdown::run()
{
    LockHolder holder(_myInstanceManager.getSession());
    holder.requestLock(LockHolder::WriteLockRequest);
    _myInstanceManager.shutdown();
}

std::string InstanceManager::InstanceManagerShutdown::name() const
{
    return "InstanceManagerShutdown";
}

api::SessionRef InstanceManager::InstanceManagerShutdown::getSession() const
{
    return _myInstanceManager.getSession();
}

InstanceManager::InstanceManager()
    : _myIsCachePopulated(false), _myShutdown(*this), _associationCleanupQueue(NO_LIMIT),
      _associationCleanupThread(*this)
{
    FW_DEBUG("InstanceManager() - Initializing the InstanceManager singleton");
}

InstanceManager::~InstanceManager()
{
    // The registry keeps a plain pointer: it must not run a handler that
    // has gone.
    try {
        _myShutdown.remove();
    } catch (...) {
        // The registry itself has gone at process exit.
    }
    // A manager destroyed without shutdown still stops its thread, which
    // refers to it.
    _associationCleanupQueue.complete();
    _associationCleanupQueue.shutdown();
    try {
        _associationCleanupThread.interrupt(CLEANUP_INTERRUPT);
        _associationCleanupThread.join();
    } catch (...) {
        // Never started, or joined by shutdown already.
    }
}

bool InstanceManager::isManagedClass(const api::ClassDef& classDef)
{
    return InstanceOps::hasManagedInstanceQualifier(classDef);
}

void InstanceManager::assertWriteLock(const char* file, unsigned int line) const
{
    const Session::SessionRef pfSession = Session::getSessionRef(_mySessionRef);
    if (NULL == pfSession)
        AssertFailure("NULL != pfSession", file, line);
    const ThreadLockInfo lockInfo(pfSession->getThreadKey());
    if (!lockInfo.hasWriteLock())
        AssertFailure("lockInfo.hasWriteLock()", file, line);
}

void InstanceManager::startup(const api::SessionRef& session)
{
    FW_MARKER("startup()");
    FW_ASSERT(NULL != dynamic_cast<Session*>(session.get()));
    const std::string name = session->instanceName();
    // Registered once, also after an earlier shutdown took it out.
    _myShutdown.remove();
    _myShutdown.add();
    try {
        _mySessionRef = session;
        assertWriteLock(__FILE__, __LINE__);
        _myClassDirectory = new ClassDirectory();
        FW_DEBUG(name << " - _populateCache()\n");
        _populateCache();
        _associationCleanupThread.start(static_cast<bexl::type::ContainerContext*>(nullptr));
    } catch (const api::Exception& e) {
        shutdown();
        FW_ERROR("Provider Load Error: Exception caught when starting InstanceManager in "
                 << name << " : " << e.detail());
        FW_ERROR("Exception location " << exceptionLocation(e));
    } catch (...) {
        shutdown();
        FW_ERROR("Provider Load Error: Unknown exception caught when starting InstanceManager in "
                 << name);
    }
}

void InstanceManager::stopCleanupThread()
{
    // Not with the session's write hold: a cleanup step may be waiting for
    // it; it either finishes or sees the queue shut down.
    try {
        _associationCleanupQueue.complete();
        _associationCleanupQueue.shutdown();
        FW_DEBUG("Waiting for cleanup thread to exit");
        _associationCleanupThread.interrupt(CLEANUP_INTERRUPT);
        std::exception* error = nullptr;
        {
            Session& pfSession = *Session::getSessionRef(_mySessionRef);
            ThreadLockInfo lockInfo(pfSession.getThreadKey());
            WriteHoldGivenUp givenUp(pfSession, lockInfo);
            error = _associationCleanupThread.join();
        }
        FW_DEBUG("Cleanup thread exited");
        if (error != nullptr)
            FW_ERROR("Error from cleanup thread " << error->what());
    } catch (const std::exception& e) {
        FW_ERROR("Exception when shutting down cleanup thread " << e.what());
    } catch (...) {
        FW_ERROR("Unknown error when shutting down cleanup thread ");
    }
}

void InstanceManager::shutdown()
{
    FW_MARKER("shutdown()");
    const std::string name = _mySessionRef ? _mySessionRef->instanceName() : "NULL";
    FW_DEBUG("Shutting down " << name);
    try {
        assertWriteLock(__FILE__, __LINE__);
        IndicationManager::shutdown();
        FW_DEBUG("shutting down clean up queue");
        stopCleanupThread();
        _unResolveObjectRefs();
        _unRegisterAllInstances();
        _mySessionRef = api::SessionRef();
        // The registry runs only handlers whose session is bound.
        _myShutdown.remove();
    } catch (const api::Exception& e) {
        FW_ERROR("Exception caught when shutting down InstanceManager in " << name << " : "
                                                                           << e.detail());
        FW_ERROR("Exception location " << exceptionLocation(e));
    } catch (...) {
        FW_ERROR("Unknown exception caught when shutting down instance manager "
                 << (_mySessionRef ? _mySessionRef->instanceName() : std::string("NULL")));
    }
}

void InstanceManager::_populateCache()
{
    assertWriteLock(__FILE__, __LINE__);
    FW_DEBUG("InstanceManager() - _populateCache");
    if (!_myIsCachePopulated)
        _setIsCachePopulated(true);
}

void InstanceManager::_setIsCachePopulated(bool populated)
{
    assertWriteLock(__FILE__, __LINE__);
    _myIsCachePopulated = populated;
}

void InstanceManager::registerClass(const api::ClassDef& classDef, bool isAssociation)
{
    FW_MARKER("registerClass()");
    FW_DEBUG("Registering class " << classDef.getFqName() << "/" << classDef.getName());
    FW_ASSERT(NULL != _mySessionRef);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::WriteLockRequest);
    _myClassDirectory->insert(classDef, isAssociation);
}

void InstanceManager::registerInstance(const ManagedInstanceRef& managedInstance)
{
    FW_MARKER("registerInstance()");
    FW_ASSERT(NULL != managedInstance);
    const std::string name = managedInstance->instanceName();
    FW_DEBUG("registerInstance: " << name);
    const bool external = static_cast<bool>(
        ExternalInstance::getExternalInstanceRef(ManagedInstance::getInstanceRef(managedInstance)));
    const api::ClassDef& classDef =
        external ? ExternalInstance::classDef() : managedInstance->getClass();
    FW_ASSERT(NULL != _mySessionRef);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::WriteLockRequest);
    InstanceDirectory::InstanceDirectoryRef instanceDir =
        _myClassDirectory->lookupInstanceDirectory(classDef.getName());
    if (!instanceDir) {
        registerClass(classDef, ManagedInstance::isCachedAssociation(managedInstance));
        instanceDir = _myClassDirectory->lookupInstanceDirectory(classDef.getName());
    }
    FW_ASSERT(NULL != instanceDir);
    instanceDir->insert(managedInstance);
    managedInstance->setIsRegistered(true);
    if (external || !InstanceOps::hasCreateIndicationQualifier(classDef))
        return;
    IndicationManager& indications = IndicationManager::getInstance();
    FW_DEBUG("Sending InstCreation for " << name);
    indications.sendInstCreation(ManagedInstance::getInstanceRef(managedInstance));
}

void InstanceManager::registerInstance(const InstanceRef& instance)
{
    FW_ASSERT(NULL != instance);
    registerInstance(ManagedInstance::getManagedInstanceRef(instance));
}

void InstanceManager::unRegisterInstance(const ManagedInstanceRef& managedInstance)
{
    FW_MARKER("unRegisterInstance()");
    const std::string name = managedInstance ? managedInstance->instanceName() : "NULL";
    FW_DEBUG("unregisterInstance: " << name);
    FW_ASSERT(NULL != _myClassDirectory);
    FW_ASSERT(NULL != managedInstance);
    FW_ASSERT(NULL != _mySessionRef);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::WriteLockRequest);
    const bool external = static_cast<bool>(
        ExternalInstance::getExternalInstanceRef(ManagedInstance::getInstanceRef(managedInstance)));
    const api::ClassDef& classDef =
        external ? ExternalInstance::classDef() : managedInstance->getClass();
    managedInstance->setIsRegistered(false);
    const InstanceDirectory::InstanceDirectoryRef instanceDir =
        _myClassDirectory->lookupInstanceDirectory(classDef.getName());
    bool result = false;
    if (instanceDir) {
        CachedAssociation* association = dynamic_cast<CachedAssociation*>(managedInstance.get());
        if (association != nullptr)
            association->removeReferencesToThisAssociation(true);
        else
            managedInstance->removeAssociations();
        result = instanceDir->remove(managedInstance);
        if (!external && result && InstanceOps::hasDeleteIndicationQualifier(classDef)) {
            IndicationManager& indications = IndicationManager::getInstance();
            FW_DEBUG("Sending InstDeletion for " << name);
            indications.sendInstDeletion(ManagedInstance::getInstanceRef(managedInstance));
        }
    } else {
        FW_ERROR("Unable to delete " << name << ", the class " << classDef.getName()
                                     << " is not known");
    }
    if (result)
        return;
    FW_ERROR("unregisterInstance - failure, return value " << static_cast<int>(result));
    throw FrameworkException(FRAMEWORK_INSTANCE_UNREGISTER_EXCEPTION);
}

void InstanceManager::unRegisterInstance(const InstanceRef& instance)
{
    FW_ASSERT(NULL != _myClassDirectory);
    FW_ASSERT(NULL != instance);
    unRegisterInstance(ManagedInstance::getManagedInstanceRef(instance));
}

InstanceRef InstanceManager::createExternalInstance(const InstanceRef& instance)
{
    const ManagedInstanceRef external(new ExternalTirsaInstance(instance, _mySessionRef, true));
    registerInstance(external);
    return ManagedInstance::getInstanceRef(external);
}

void InstanceManager::registerObjectRefHolder(ObjectRefHolder* ref)
{
    FW_ASSERT(NULL != ref);
    _myInstanceRefDirectory.emplace(ref, ref);
}

void InstanceManager::unRegisterObjectRefHolder(ObjectRefHolder* ref)
{
    FW_ASSERT(NULL != ref);
    _myInstanceRefDirectory.erase(ref);
}

void InstanceManager::_unResolveObjectRefs()
{
    for (const auto& entry : _myInstanceRefDirectory) {
        if (entry.second == nullptr)
            FW_ASSERT(((void) "Null object ref holder", false));
        entry.second->cleanUp();
    }
}

void InstanceManager::_unRegisterAllInstances()
{
    assertWriteLock(__FILE__, __LINE__);
    _myClassDirectory->unregisterAllAssociations();
    _myClassDirectory = nullptr;
    _myIsCachePopulated = false;
}

InstanceRef InstanceManager::lookupInstance(const std::string& name, const api::ClassDef& classDef,
                                            const api::PropertySet& /*constraints*/) const
{
    FW_MARKER("lookupInstance()");
    FW_ASSERT(NULL != _myClassDirectory);
    FW_ASSERT(NULL != _mySessionRef);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::ReadLockRequest);
    const InstanceDirectory::InstanceDirectoryRef instanceDir =
        _myClassDirectory->lookupInstanceDirectory(classDef.getName());
    if (instanceDir)
        return ManagedInstance::getInstanceRef(instanceDir->lookup(name));
    if (&classDef != &ExternalInstance::classDef())
        FW_DEBUG("Instance " << name << " not found -- Instance directory for "
                             << classDef.getFqName()
                             << " not found (probably the class is not managed)");
    return InstanceRef();
}

InstanceRef InstanceManager::lookupInstance(const std::string& name,
                                            const api::PropertySet& /*constraints*/) const
{
    const std::string className = api::InstanceName::getClassName(name);
    if (className.empty() || _mySessionRef->findClass(className) == nullptr)
        return InstanceRef();
    return lookupInstance(name, _mySessionRef->getClass(className), api::PropertySet::EMPTY);
}

InstanceRef InstanceManager::lookupInstance(const KeyVector& /*keys*/,
                                            const api::ClassDef& /*classDef*/, bool /*flag*/,
                                            const api::PropertySet& /*constraints*/) const
{
    FW_ASSERT(false);
    return InstanceRef();
}

InstanceRef InstanceManager::lookupExternalInstance(const ConstInstanceRef& instance) const
{
    FW_ASSERT(NULL != instance);
    return lookupInstance(instance->instanceName(), ExternalInstance::classDef(),
                          api::PropertySet::EMPTY);
}

void InstanceManager::enumerateInstances(api::InstanceCollector& collector,
                                         const api::SessionRef& /*session*/,
                                         const api::ClassDef& classDef,
                                         const api::PropertySet& /*constraints*/) const
{
    FW_MARKER("enumerateInstances()");
    FW_ASSERT(NULL != _mySessionRef);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::ReadLockRequest);
    FW_DEBUG("InstanceManager() - enumerateInstances\n");
    FW_ASSERT(NULL != _myClassDirectory);
    const InstanceDirectory::InstanceDirectoryRef instanceDir =
        _myClassDirectory->lookupInstanceDirectory(classDef.getName());
    if (instanceDir)
        instanceDir->getAllInstances(collector);
}

ManagedInstanceRef InstanceManager::managedSource(const ConstInstanceRef& source,
                                                  InstanceRef& external) const
{
    if (!sameSession(source->getSession(), _mySessionRef)) {
        external = lookupExternalInstance(source);
        if (!external)
            return ManagedInstanceRef();
        ExternalInstance::getExternalInstanceRef(external)->resolveExternalInstance();
        return ManagedInstance::getManagedInstanceRef(external);
    }
    return ManagedInstance::getManagedInstanceRef(InstanceRef(const_cast<api::Instance*>(source.get())));
}

void InstanceManager::collectFromSource(const ConstInstanceRef& source,
                                        const std::function<void(const ManagedInstance&)>& collect)
{
    InstanceRef external;
    const ManagedInstanceRef managed = managedSource(source, external);
    LockHolder holder(_mySessionRef);
    holder.requestLock(LockHolder::ReadLockRequest);
    if (!managed)
        return;
    // A foreign source is held only for the walk, under the read lock.
    const UnResolveExternalInstance guard(ExternalInstance::getExternalInstanceRef(external));
    collect(*managed);
}

InstanceRef InstanceManager::actualForeignInstance(const InstanceRef& farEnd)
{
    const InstanceRef tmpInstance = lookupExternalInstance(farEnd);
    FW_ASSERT(NULL != tmpInstance);
    const ExternalInstanceRef remoteExternalRef = ExternalInstance::getExternalInstanceRef(tmpInstance);
    FW_ASSERT(NULL != remoteExternalRef);
    const InstanceRef actual = remoteExternalRef->getActualInstanceRef();
    if (actual)
        return actual;
    AssociationCleanupQueueElement* element = new AssociationCleanupQueueElement(tmpInstance);
    // After shutdown the queue takes nothing; the element stays ours.
    if (!_associationCleanupQueue.insert(element, NO_LIMIT))
        delete element;
    return InstanceRef();
}

namespace {

// An answer is an instance of the object layer's property-map base. The
// query's constraints are applied to it, never stored on it: a cached
// instance is the answer of every concurrent query, each with its own.
bool constrained(InstanceRef& instance, const api::PropertySet& constraints)
{
    if (dynamic_cast<api::base::InstanceOps*>(instance.get()) == nullptr)
        throw std::bad_cast();
    return api::meta::applyConstraints(instance, constraints);
}

}  // namespace

void InstanceManager::associatorsInsts(api::InstanceCollector& output,
                                       const ConstInstanceRef& source,
                                       const api::ClassDef& assocClass,
                                       const api::ClassDef& resultClass, const std::string& role,
                                       const std::string& resultRole,
                                       const api::PropertySet& constraints)
{
    FW_MARKER("associatorsInsts()");
    api::meta::InstanceVectorCollectorIterator collected;
    collectFromSource(source, [&](const ManagedInstance& managed) {
        managed.relatedInsts(collected.getCollector(), assocClass, role, resultClass, resultRole);
    });
    collected.setBegin();
    while (collected.hasNext()) {
        InstanceRef instance = collected.next();
        if (!instance->getClass().isA(resultClass))
            continue;
        if (!sameSession(instance->getSession(), _mySessionRef)) {
            instance = actualForeignInstance(instance);
            if (!instance)
                continue;
        }
        if (constrained(instance, constraints))
            output.add(instance);
    }
}

void InstanceManager::referencesInsts(api::InstanceCollector& output,
                                      const ConstInstanceRef& source,
                                      const api::ClassDef& assocClass,
                                      const api::ClassDef& resultClass, const std::string& role,
                                      const api::PropertySet& constraints)
{
    FW_MARKER("referencesInsts()");
    api::meta::InstanceVectorCollectorIterator collected;
    collectFromSource(source, [&](const ManagedInstance& managed) {
        managed.referencesInst(collected.getCollector(), assocClass, role, resultClass);
    });
    collected.setBegin();
    while (collected.hasNext()) {
        InstanceRef association = collected.next();
        const InstanceRef remoteRef =
            findResultRef(CachedAssociation::getCachedAssociationRef(association), source);
        if (!remoteRef || !remoteRef->getClass().isA(resultClass))
            continue;
        if (!sameSession(remoteRef->getSession(), _mySessionRef)) {
            const InstanceRef actualInst = actualForeignInstance(remoteRef);
            if (!actualInst)
                continue;
            FW_ASSERT(actualInst->instanceName() == remoteRef->instanceName());
            if (actualInst.get() != remoteRef.get()) {
                FW_DEBUG("Invalidating external reference: " << remoteRef->instanceName());
                remoteRef->invalidate();
            }
        }
        if (constrained(association, constraints))
            output.add(association);
    }
}

InstanceRef findResultRef(const CachedAssociationRef& association, const ConstInstanceRef& source)
{
    InstanceRef result;
    const CI_AutoPtr_U<api::ConstPropertyIterator> it = association->getProperties(false);
    while (it->hasNext()) {
        const api::Property& property = it->next();
        if (property.getDefinition().getType().getType() != api::Type::TYPE_REFERENCE)
            continue;
        result = property.getValue().getReference();
        // The same instance: the same object, or one of the same name when
        // the source came from elsewhere than the association's own end.
        if (result.get() != source.get() && result->instanceName() != source->instanceName())
            break;
    }
    return result;
}

}  // namespace com::vantor::pelk::tirsa::framework
