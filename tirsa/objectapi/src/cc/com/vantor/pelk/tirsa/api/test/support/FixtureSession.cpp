#include "FixtureSession.h"

#include "FixtureClasses.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace tirsatest {

using com::vantor::pelk::bexl::type::StringOps;

namespace {

bool sameName(const std::string& a, const std::string& b)
{
    return StringOps::compareIgnoreCase(a, b) == 0;
}

[[noreturn]] void throwNotFound(const std::string& name)
{
    throw api::Exception(0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, 0,
                         "Object not found '" + name + "'.");
}

}  // namespace

FixtureSession::FixtureSession(std::vector<const api::ClassDef*> classes, const std::string& id)
    : id(id), classes(std::move(classes))
{
}

FixtureSession::~FixtureSession() {}

api::SessionRef FixtureSession::standard()
{
    return api::SessionRef(new FixtureSession(classes::all()));
}

api::SessionRef FixtureSession::empty()
{
    return api::SessionRef(new FixtureSession({}));
}

const std::string FixtureSession::getConfigInstanceId() const
{
    return id.substr(0, id.find(':'));
}

const com::vantor::pelk::bexl::io::Properties FixtureSession::getConfigProperties() const
{
    return com::vantor::pelk::bexl::io::Properties();
}

void FixtureSession::getNamespaces(StringVector& namespaces) const
{
    for (const api::ClassDef* c : classes) {
        bool known = false;
        for (const std::string& ns : namespaces)
            known = known || ns == c->getNamespace();
        if (!known)
            namespaces.push_back(c->getNamespace());
    }
}

const api::ClassDef* FixtureSession::findClass(const std::string& fq_name) const
{
    for (const api::ClassDef* c : classes) {
        if (sameName(c->getFqName(), fq_name))
            return c;
    }
    return nullptr;
}

const api::ClassDef* FixtureSession::findClass(const std::string& name,
                                               const std::string& ns_name) const
{
    return findClass(api::ClassDef::getFqName(name, ns_name));
}

const api::ClassDef* FixtureSession::findClass(const std::string& name, bool search_all_ns) const
{
    for (const api::ClassDef* c : classes) {
        if (search_all_ns ? sameName(c->getName(), name) : sameName(c->getFqName(), name))
            return c;
    }
    return nullptr;
}

const api::Session::ClassDefVector FixtureSession::getClassChildren(
    const api::ClassDef& classDef) const
{
    ClassDefVector children;
    getClassChildren(children, classDef);
    return children;
}

void FixtureSession::getClassChildren(ClassDefVector& children,
                                      const api::ClassDef& classDef) const
{
    for (const api::ClassDef* c : classes) {
        if (c != &classDef && c->isA(classDef))
            children.push_back(c);
    }
}

api::Session::InstanceIteratorRef FixtureSession::getAssociators(
    const api::ConstInstanceRef& instance, const api::ClassDef& assocClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const std::string& resultRoleName, const api::PropertySet& constraints) const
{
    call = Call{"getAssociators", instance,       &assocClass, &resultClass,
                roleName,         resultRoleName, &constraints};
    return InstanceIteratorRef(new api::meta::EmptyInstanceIterator);
}

api::InstanceRef FixtureSession::findInstance(const std::string& name,
                                              const api::PropertySet&) const
{
    const api::ConstSessionRef self(this);
    for (const api::InstanceRef& i : stored) {
        if (api::InstanceName::equal(i->instanceName(), name, self))
            return i;
    }
    return api::InstanceRef();
}

api::InstanceRef FixtureSession::getInstance(const std::string& name,
                                             const api::PropertySet& constraints) const
{
    api::InstanceRef found = findInstance(name, constraints);
    if (!found)
        throwNotFound(name);
    return found;
}

api::InstanceRef FixtureSession::createInstance(const std::string& name,
                                                const api::PropertySet& constraints)
{
    api::SessionRef self(this);
    api::PropertySet keys;
    const api::ClassDef& type = api::InstanceName::decode(keys, name, self);
    return createInstance(type, keys, constraints);
}

api::InstanceRef FixtureSession::createInstance(const api::ClassDef& classDef,
                                                const api::PropertySet& properties,
                                                const api::PropertySet& constraints)
{
    api::InstanceRef made = classDef.newInstance(api::SessionRef(this), properties, constraints);
    stored.push_back(made);
    return made;
}

void FixtureSession::deleteInstance(const std::string& name)
{
    const api::ConstSessionRef self(this);
    for (auto i = stored.begin(); i != stored.end(); ++i) {
        if (api::InstanceName::equal((*i)->instanceName(), name, self)) {
            stored.erase(i);
            return;
        }
    }
    throwNotFound(name);
}

api::Session::InstanceIteratorRef FixtureSession::matching(const api::ClassDef& type) const
{
    InstanceIteratorRef out(new api::meta::InstanceVectorCollectorIterator);
    auto& iter = static_cast<api::meta::InstanceVectorCollectorIterator&>(*out);
    for (const api::InstanceRef& i : stored) {
        if (i->getClass().isA(type))
            iter.getCollector() += i;
    }
    iter.setBegin();
    return out;
}

api::Session::InstanceIteratorRef FixtureSession::getInstances(const api::ClassDef& type,
                                                               const api::PropertySet&) const
{
    return matching(type);
}

api::Session::InstanceIteratorRef FixtureSession::getReferences(
    const api::ConstInstanceRef& instance, const api::ClassDef& remoteClass,
    const api::ClassDef& resultClass, const std::string& roleName,
    const api::PropertySet& constraints) const
{
    call = Call{"getReferences", instance, &remoteClass, &resultClass, roleName, "", &constraints};
    return InstanceIteratorRef(new api::meta::EmptyInstanceIterator);
}

void FixtureSession::cacheInstance(const api::InstanceRef& instance, bool, uint32_t)
{
    stored.push_back(instance);
}

bool FixtureSession::uncacheInstance(const api::InstanceRef& instance)
{
    for (auto i = stored.begin(); i != stored.end(); ++i) {
        if (i->get() == instance.get()) {
            stored.erase(i);
            return true;
        }
    }
    return false;
}

api::Session::InstanceIteratorRef FixtureSession::getCachedInstances(
    const api::ClassDef& type, const api::PropertySet&) const
{
    return matching(type);
}

bool FixtureSession::registerShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool)
{
    return false;
}

bool FixtureSession::unregisterShutdownNotification(com::vantor::pelk::bexl::mt::Task*, bool)
{
    return false;
}

}  // namespace tirsatest
