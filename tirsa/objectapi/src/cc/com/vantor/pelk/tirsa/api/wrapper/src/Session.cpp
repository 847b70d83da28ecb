#include "com/vantor/pelk/tirsa/api/wrapper/Session.h"

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"

namespace com::vantor::pelk::tirsa::api::wrapper {

const char* const Session::CLASS_NAME = "Session";

SessionRef Session::wrap(const SessionRef& sessionToWrap, const InstanceWrapperRef& instanceWrapper)
{
    return SessionRef(new Session(sessionToWrap, instanceWrapper));
}

Session::Session(const SessionRef& wrappedSession, const InstanceWrapperRef& wrapper)
    : inner(wrappedSession), instWrapper(wrapper)
{
}

Session::Session(const Session& other)
    : bexl::type::Object(other),
      bexl::mem::RefCntObject(other),
      api::Session(),
      inner(other.inner),
      instWrapper(other.instWrapper)
{
}

Session::~Session() {}

api::InstanceRef Session::wrapped(const api::InstanceRef& result) const
{
    return api::InstanceRef(instWrapper->wrap(result));
}

Session::InstanceIteratorRef Session::wrapped(InstanceIteratorRef result) const
{
    return InstanceIteratorRef(new InstanceIterator(result, instWrapper));
}

// A wrapper's own instance goes to the wrapped session; a plain one as it is.
api::ConstInstanceRef Session::source(const api::ConstInstanceRef& instance) const
{
    return instWrapper->unwrapConst(instance);
}

const std::string& Session::instanceName() const
{
    return inner->instanceName();
}

const std::string Session::getConfigSessionId() const
{
    return inner->getConfigSessionId();
}

const std::string Session::getConfigInstanceId() const
{
    return inner->getConfigInstanceId();
}

const bexl::io::Properties Session::getConfigProperties() const
{
    return inner->getConfigProperties();
}

void Session::getNamespaces(StringVector& namespaces) const
{
    inner->getNamespaces(namespaces);
}

const api::ClassDef& Session::getClass(const std::string& fq_name) const
{
    return inner->getClass(fq_name);
}

const api::ClassDef& Session::getClass(const std::string& name, const std::string& ns_name) const
{
    return inner->getClass(name, ns_name);
}

const api::ClassDef* Session::findClass(const std::string& fq_name) const
{
    return inner->findClass(fq_name);
}

const api::ClassDef* Session::findClass(const std::string& name, const std::string& ns_name) const
{
    return inner->findClass(name, ns_name);
}

const api::ClassDef* Session::findClass(const std::string& name, bool search_all_ns) const
{
    return inner->findClass(name, search_all_ns);
}

const Session::ClassDefVector Session::getClassChildren(const api::ClassDef& classDef) const
{
    return inner->getClassChildren(ClassDef::unwrap(*inner, classDef));
}

void Session::getClassChildren(ClassDefVector& children, const api::ClassDef& classDef) const
{
    inner->getClassChildren(children, ClassDef::unwrap(*inner, classDef));
}

Session::InstanceIteratorRef Session::getAssociators(const api::ConstInstanceRef& instance,
                                                     const api::ClassDef& assocClass,
                                                     const api::ClassDef& resultClass,
                                                     const std::string& roleName,
                                                     const std::string& resultRoleName,
                                                     const PropertySet& constraints) const
{
    const api::ClassDef& assoc = ClassDef::unwrap(*inner, assocClass);
    const api::ClassDef& result = ClassDef::unwrap(*inner, resultClass);
    const api::ConstInstanceRef from = source(instance);
    return wrapped(
        inner->getAssociators(from, assoc, result, roleName, resultRoleName, constraints));
}

api::InstanceRef Session::findInstance(const std::string& name,
                                       const PropertySet& constraints) const
{
    return wrapped(inner->findInstance(name, constraints));
}

api::InstanceRef Session::getInstance(const std::string& name,
                                      const PropertySet& constraints) const
{
    return wrapped(inner->getInstance(name, constraints));
}

api::InstanceRef Session::createInstance(const std::string& name, const PropertySet& constraints)
{
    return wrapped(inner->createInstance(name, constraints));
}

api::InstanceRef Session::createInstance(const api::ClassDef& classDef,
                                         const PropertySet& properties,
                                         const PropertySet& constraints)
{
    const api::ClassDef& type = ClassDef::unwrap(*inner, classDef);
    return wrapped(inner->createInstance(type, properties, constraints));
}

void Session::deleteInstance(const std::string& name)
{
    inner->deleteInstance(name);
}

Session::InstanceIteratorRef Session::getInstances(const api::ClassDef& type,
                                                   const PropertySet& constraints) const
{
    const api::ClassDef& resolved = ClassDef::unwrap(*inner, type);
    return wrapped(inner->getInstances(resolved, constraints));
}

Session::InstanceIteratorRef Session::getReferences(const api::ConstInstanceRef& instance,
                                                    const api::ClassDef& remoteClass,
                                                    const api::ClassDef& resultClass,
                                                    const std::string& roleName,
                                                    const PropertySet& constraints) const
{
    const api::ClassDef& remote = ClassDef::unwrap(*inner, remoteClass);
    const api::ClassDef& result = ClassDef::unwrap(*inner, resultClass);
    const api::ConstInstanceRef from = source(instance);
    return wrapped(inner->getReferences(from, remote, result, roleName, constraints));
}

api::InstanceRef Session::unmarshal(const std::string& rep, bool full_representation) const
{
    return inner->unmarshal(rep, full_representation);
}

void Session::cacheInstance(const api::InstanceRef& instance, bool persist, uint32_t ses_refs)
{
    inner->cacheInstance(instance, persist, ses_refs);
}

bool Session::uncacheInstance(const api::InstanceRef& instance)
{
    return inner->uncacheInstance(instance);
}

Session::InstanceIteratorRef Session::getCachedInstances(const api::ClassDef& type,
                                                         const PropertySet& constraints) const
{
    const api::ClassDef& resolved = ClassDef::unwrap(*inner, type);
    return wrapped(inner->getCachedInstances(resolved, constraints));
}

void Session::flushCachedInstances()
{
    inner->flushCachedInstances();
}

bool Session::registerShutdownNotification(bexl::mt::Task* interruptible_task, bool destroy_target)
{
    return inner->registerShutdownNotification(interruptible_task, destroy_target);
}

bool Session::unregisterShutdownNotification(bexl::mt::Task* interruptible_task,
                                             bool destroy_target)
{
    return inner->unregisterShutdownNotification(interruptible_task, destroy_target);
}

Transaction::ContextManager::TransactionRef Session::getTransaction(
    const Transaction::Argument& argument) const
{
    return inner->getTransaction(argument);
}

void Session::start()
{
    inner->start();
}

void Session::stopBackgroundWork()
{
    inner->stopBackgroundWork();
}

void Session::resumeIndications()
{
    inner->resumeIndications();
}

}  // namespace com::vantor::pelk::tirsa::api::wrapper
