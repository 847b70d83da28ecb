#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

#include <set>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/MetaNames.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/src/MetaSupport.h"

namespace com::vantor::pelk::tirsa::api::meta {

namespace {

// The constraint that tells a factory the instance is made on a user's
// request; built at load time, gone at exit.
const PropertyDef createConstraint("com.vantor.tirsa.api.interceptCreateInstance",
                                   Type::TYPE_BOOLEAN, nullptr, nullptr, nullptr, Value());
const Value createConstraintValue;
const Property createConstraintProp(createConstraint, createConstraintValue);

// Members of one kind as the caches gather them: the class's own (every
// list member in linked form, the map in name order otherwise), then those
// of each ancestor's own listing whose names, compared exactly, are new.
template <class Linked, class Iface, class Map, class Listing, class Sink>
void gatherMembers(bool linked, const void* head, const Map& map, const api::ClassDef* super,
                   Listing listing, Sink sink)
{
    std::set<Type::String> names;
    if (linked) {
        for (const Linked* cur = static_cast<const Linked*>(head); cur != nullptr;
             cur = cur->getNext()) {
            sink(cur);
            names.insert(cur->getName());
        }
    } else {
        for (const auto& entry : map) {
            sink(entry.second);
            names.insert(entry.second->getName());
        }
    }
    for (const api::ClassDef* ancestor = super; ancestor != nullptr;
         ancestor = ancestor->findSuperClass()) {
        CI_AutoPtr_U<Iface> own = listing(*ancestor);
        while (own->hasNext()) {
            const auto& member = own->next();
            if (names.insert(member.getName()).second)
                sink(&member);
        }
    }
}

Type::String classText(const Type::String& name, const char* tail)
{
    Type::String text("Class ");
    text.append(name).append(tail);
    return text;
}

void checkSession(const SessionRef& session)
{
    if (!session)
        throwNullSessionRefException();
}

}  // namespace

ClassDef::ClassDef(const api::ClassDef* superDef, const Type::String& typeName,
                   const Qualifier* quals, const PropertyDef* props, const MethodDef* meths,
                   InstanceAccess_f instCollect, NamespaceAccess_f nsFactory,
                   InstanceFactory_f instFactory, InstanceDeleter_f instDeleter,
                   uint64_t clsFlags)
    : proxyClass(nullptr),
      superClass(superDef),
      factory(instFactory),
      deleter(instDeleter),
      inst_access(instCollect),
      ns_access(nsFactory),
      cls_flags(clsFlags),
      status(ST_POINTERS),
      mptr(meths),
      pptr(props),
      qptr(quals),
      p_keys_end(0)
{
    common_init(typeName);
}

ClassDef::ClassDef(const api::ClassDef* superDef, const Type::String& typeName,
                   CI_AutoPtr_U<api::ConstQualifierIterator>& quals,
                   CI_AutoPtr_U<api::ConstPropertyDefIterator>& props,
                   CI_AutoPtr_U<api::ConstMethodDefIterator>& meths,
                   InstanceAccess_f instCollect, NamespaceAccess_f nsFactory,
                   InstanceFactory_f instFactory, InstanceDeleter_f instDeleter,
                   uint64_t clsFlags)
    : proxyClass(nullptr),
      superClass(superDef),
      factory(instFactory),
      deleter(instDeleter),
      inst_access(instCollect),
      ns_access(nsFactory),
      cls_flags(clsFlags),
      status(ST_ITERATORS),
      mptr(meths.release()),
      pptr(props.release()),
      qptr(quals.release()),
      p_keys_end(0)
{
    meths = nullptr;
    props = nullptr;
    quals = nullptr;
    common_init(typeName);
}

ClassDef::ClassDef(const api::ClassDef& metaDef, InstanceAccess_f instCollect,
                   NamespaceAccess_f nsFactory, InstanceFactory_f instFactory,
                   InstanceDeleter_f instDeleter, uint64_t clsFlags)
    : proxyClass(&metaDef),
      superClass(metaDef.findSuperClass()),
      factory(instFactory),
      deleter(instDeleter),
      inst_access(instCollect),
      ns_access(nsFactory),
      cls_flags(clsFlags | CLS_PROXY),
      status(ST_PROXY),
      mptr(nullptr),
      pptr(nullptr),
      qptr(nullptr),
      p_keys_end(0)
{
    common_init(nsFactory != nullptr || metaDef.isAbstract() ? metaDef.getName()
                                                             : metaDef.getFqName());
}

ClassDef::~ClassDef()
{
    releaseOwned();
}

void ClassDef::releaseOwned() const
{
    if (!has(ST_ITERATORS))
        return;
    internal::deleteOwned<api::ConstMethodDefIterator>(mptr);
    internal::deleteOwned<api::ConstPropertyDefIterator>(pptr);
    internal::deleteOwned<api::ConstQualifierIterator>(qptr);
    mptr = pptr = qptr = nullptr;
}

void ClassDef::common_init(const Type::String& typeName)
{
    const Type::String given(typeName);
    const bool qualified = parseFqName(given, className, nsName);
    const bool concrete = qualified || ns_access != nullptr;
    if ((qualified && ns_access != nullptr) || (concrete && factory == nullptr) ||
        (!concrete && factory != nullptr)) {
        releaseOwned();
        bexl::sys::StackTrack marker("ClassDef()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             classText(given, " was initialized incorrectly."));
    }
    uint32_t bits = concrete ? static_cast<uint32_t>(ST_CONCRETE) : 0u;
    if (qualified) {
        fqName = given;
        bits |= ST_NAMESPACE | ST_FQ_NAME;
    }
    status.fetch_or(bits, std::memory_order_release);
}

void ClassDef::load(State bit) const
{
    internal::completeOnce(status, bit, [this, bit] {
        switch (bit) {
        case ST_M_MAPPED:
            internal::fillMap<MethodDef, api::ConstMethodDefIterator>(methods, mptr, isLinked());
            break;
        case ST_P_MAPPED:
            internal::fillMap<PropertyDef, api::ConstPropertyDefIterator>(properties, pptr,
                                                                          isLinked());
            break;
        case ST_Q_MAPPED:
            internal::fillMap<Qualifier, api::ConstQualifierIterator>(qualifiers, qptr,
                                                                      isLinked());
            break;
        case ST_NAMESPACE:
            if (ns_access == nullptr)
                throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                                     classText(className, " is abstract and has no namespace."));
            completeFqName();
            break;
        case ST_FQ_NAME:
            completeFqName();
            break;
        case ST_M_CACHED:
            cacheMethods();
            break;
        case ST_P_CACHED:
            cacheProperties();
            break;
        case ST_Q_CACHED:
            cacheQualifiers();
            break;
        default:
            break;
        }
    });
}

void ClassDef::completeFqName() const
{
    if (!has(ST_NAMESPACE) && ns_access != nullptr) {
        nsName = ns_access(*this);
        status.fetch_or(ST_NAMESPACE, std::memory_order_release);
    }
    if (!has(ST_FQ_NAME)) {
        fqName = getFqName(className, nsName);
        status.fetch_or(ST_FQ_NAME, std::memory_order_release);
    }
}

// The caches are gathered aside and kept only when complete, so a step that
// throws (a Key qualifier that is no boolean) can be tried again.
void ClassDef::cacheMethods() const
{
    if (!isLinked() && !has(ST_M_MAPPED))
        load(ST_M_MAPPED);
    MethodDefVector all;
    gatherMembers<MethodDef, api::ConstMethodDefIterator>(
        isLinked(), mptr, methods, superClass,
        [](const api::ClassDef& ancestor) { return ancestor.getMethods(true); },
        [&all](const api::MethodDef* method) { all.push_back(method); });
    m_cache.swap(all);
}

void ClassDef::cacheProperties() const
{
    if (!isLinked() && !has(ST_P_MAPPED))
        load(ST_P_MAPPED);
    PropertyDefVector keys;
    PropertyDefVector others;
    gatherMembers<PropertyDef, api::ConstPropertyDefIterator>(
        isLinked(), pptr, properties, superClass,
        [](const api::ClassDef& ancestor) { return ancestor.getProperties(true); },
        [&keys, &others](const api::PropertyDef* property) {
            (property->isKey() ? keys : others).push_back(property);
        });
    p_keys_end = keys.size();
    keys.insert(keys.end(), others.begin(), others.end());
    p_cache.swap(keys);
}

void ClassDef::cacheQualifiers() const
{
    if (!isLinked() && !has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    QualifierVector all;
    gatherMembers<Qualifier, api::ConstQualifierIterator>(
        isLinked(), qptr, qualifiers, superClass,
        [](const api::ClassDef& ancestor) { return ancestor.getQualifiers(true); },
        [&all](const api::Qualifier* qualifier) { all.push_back(qualifier); });
    q_cache.swap(all);
}

const Type::String& ClassDef::getNamespace() const
{
    if (!has(ST_NAMESPACE)) {
        bexl::sys::StackTrack marker("getNamespace()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        load(ST_NAMESPACE);
    }
    return nsName;
}

const Type::String& ClassDef::getFqName() const
{
    if (!has(ST_FQ_NAME)) {
        bexl::sys::StackTrack marker("getFqName()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        load(ST_FQ_NAME);
    }
    return fqName;
}

const api::ClassDef& ClassDef::getSuperClass() const
{
    if (superClass == nullptr) {
        bexl::sys::StackTrack marker("getSuperClass()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throw Exception(0, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_INVALID_SUPERCLASS, 0,
                        0, classText(className, " has no super class."));
    }
    return *superClass;
}

// ---- members

namespace {

// The operations of one kind of member (property, method, qualifier) on any
// class definition, and the iterators that list it.
struct PropertyKind {
    typedef api::PropertyDef Elem;
    typedef api::ConstPropertyDefIterator Listing;
    typedef PropertyDef Linked;
    typedef PropertyDefConstVectorIterator Range;
    typedef ConstPropertyDefIterator Chain;
    typedef ConstPropertyDefMapIterator Mapped;
    static const char* label() { return "Property"; }
    static bool has(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.hasProperty(n, l);
    }
    static const Elem* find(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.findProperty(n, l);
    }
    static const Elem& get(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.getProperty(n, l);
    }
    static CI_AutoPtr_U<Listing> list(const api::ClassDef& c, bool l) { return c.getProperties(l); }
};

struct MethodKind {
    typedef api::MethodDef Elem;
    typedef api::ConstMethodDefIterator Listing;
    typedef MethodDef Linked;
    typedef MethodDefConstVectorIterator Range;
    typedef ConstMethodDefIterator Chain;
    typedef ConstMethodDefMapIterator Mapped;
    static const char* label() { return "Method"; }
    static bool has(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.hasMethod(n, l);
    }
    static const Elem* find(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.findMethod(n, l);
    }
    static const Elem& get(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.getMethod(n, l);
    }
    static CI_AutoPtr_U<Listing> list(const api::ClassDef& c, bool l) { return c.getMethods(l); }
};

struct QualifierKind {
    typedef api::Qualifier Elem;
    typedef api::ConstQualifierIterator Listing;
    typedef Qualifier Linked;
    typedef QualifierConstVectorIterator Range;
    typedef ConstQualifierIterator Chain;
    typedef ConstQualifierMapIterator Mapped;
    static const char* label() { return "Qualifier"; }
    static bool has(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.hasQualifier(n, l);
    }
    static const Elem* find(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.findQualifier(n, l);
    }
    static const Elem& get(const api::ClassDef& c, const Type::String& n, bool l)
    {
        return c.getQualifier(n, l);
    }
    static CI_AutoPtr_U<Listing> list(const api::ClassDef& c, bool l) { return c.getQualifiers(l); }
};

// The lookups of one kind of member: on a proxy the wrapped class's; else
// the class's own map (through local), then the super class unless
// localonly.
template <class Kind>
struct Members {
    typedef const typename Kind::Elem* (ClassDef::*Local)(const Type::String&) const;

    const ClassDef& self;
    const api::ClassDef* proxy;
    const api::ClassDef* super;
    Local local;

    bool has(const Type::String& name, bool localonly) const
    {
        if (proxy != nullptr)
            return Kind::has(*proxy, name, localonly);
        if ((self.*local)(name) != nullptr)
            return true;
        return !localonly && super != nullptr && Kind::has(*super, name, false);
    }
    const typename Kind::Elem* find(const Type::String& name, bool localonly) const
    {
        if (proxy != nullptr)
            return Kind::find(*proxy, name, localonly);
        const typename Kind::Elem* found = (self.*local)(name);
        if (found == nullptr && !localonly && super != nullptr)
            return Kind::find(*super, name, false);
        return found;
    }
    const typename Kind::Elem& get(const Type::String& name, bool localonly) const
    {
        if (proxy != nullptr)
            return Kind::get(*proxy, name, localonly);
        const typename Kind::Elem* found = (self.*local)(name);
        if (found != nullptr)
            return *found;
        if (!localonly && super != nullptr)
            return Kind::get(*super, name, false);
        internal::throwNotFound(Kind::label(), name);
    }
};

}  // namespace

const api::PropertyDef* ClassDef::localProperty(const Type::String& name) const
{
    if (!has(ST_P_MAPPED))
        load(ST_P_MAPPED);
    return internal::findIn(properties, name);
}

const api::MethodDef* ClassDef::localMethod(const Type::String& name) const
{
    if (!has(ST_M_MAPPED))
        load(ST_M_MAPPED);
    return internal::findIn(methods, name);
}

const api::Qualifier* ClassDef::localQualifier(const Type::String& name) const
{
    if (!has(ST_Q_MAPPED))
        load(ST_Q_MAPPED);
    return internal::findIn(qualifiers, name);
}

// A listing: the wrapped class's on a proxy; with inherited members the
// whole cache; else the linked list, or the name map.
template <class Kind, class Vector, class Map>
CI_AutoPtr_U<typename Kind::Listing> ClassDef::listing(bool localonly, const void* head,
                                                       State cached, const Vector& cache,
                                                       State mapped, const Map& map) const
{
    typedef CI_AutoPtr_U<typename Kind::Listing> Result;
    if (isProxy())
        return Kind::list(*proxyClass, localonly);
    if (!localonly && superClass != nullptr) {
        if (!has(cached))
            load(cached);
        return Result(new typename Kind::Range(cache.cbegin(), cache.cend()));
    }
    if (isLinked())
        return Result(new typename Kind::Chain(static_cast<const typename Kind::Linked*>(head)));
    if (!has(mapped))
        load(mapped);
    return Result(new typename Kind::Mapped(map));
}

// ---- the member operations

bool ClassDef::hasProperty(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("hasProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<PropertyKind>{*this, proxyClass, superClass, &ClassDef::localProperty}.has(
        name, localonly);
}

const api::PropertyDef& ClassDef::getProperty(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("getProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<PropertyKind>{*this, proxyClass, superClass, &ClassDef::localProperty}.get(
        name, localonly);
}

const api::PropertyDef* ClassDef::findProperty(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("findProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<PropertyKind>{*this, proxyClass, superClass, &ClassDef::localProperty}.find(
        name, localonly);
}

bool ClassDef::hasMethod(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("hasMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<MethodKind>{*this, proxyClass, superClass, &ClassDef::localMethod}.has(
        name, localonly);
}

const api::MethodDef& ClassDef::getMethod(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("getMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<MethodKind>{*this, proxyClass, superClass, &ClassDef::localMethod}.get(
        name, localonly);
}

const api::MethodDef* ClassDef::findMethod(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("findMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<MethodKind>{*this, proxyClass, superClass, &ClassDef::localMethod}.find(
        name, localonly);
}

bool ClassDef::hasQualifier(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("hasQualifier()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<QualifierKind>{*this, proxyClass, superClass, &ClassDef::localQualifier}.has(
        name, localonly);
}

const api::Qualifier& ClassDef::getQualifier(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("getQualifier()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<QualifierKind>{*this, proxyClass, superClass, &ClassDef::localQualifier}.get(
        name, localonly);
}

const api::Qualifier* ClassDef::findQualifier(const Type::String& name, bool localonly) const
{
    bexl::sys::StackTrack marker("findQualifier()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return Members<QualifierKind>{*this, proxyClass, superClass, &ClassDef::localQualifier}.find(
        name, localonly);
}

CI_AutoPtr_U<api::ConstPropertyDefIterator> ClassDef::getProperties(bool localonly) const
{
    bexl::sys::StackTrack marker("getProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return listing<PropertyKind>(localonly, pptr, ST_P_CACHED, p_cache, ST_P_MAPPED, properties);
}

CI_AutoPtr_U<api::ConstMethodDefIterator> ClassDef::getMethods(bool localonly) const
{
    bexl::sys::StackTrack marker("getMethods()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return listing<MethodKind>(localonly, mptr, ST_M_CACHED, m_cache, ST_M_MAPPED, methods);
}

CI_AutoPtr_U<api::ConstQualifierIterator> ClassDef::getQualifiers(bool localonly) const
{
    bexl::sys::StackTrack marker("getQualifiers()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return listing<QualifierKind>(localonly, qptr, ST_Q_CACHED, q_cache, ST_Q_MAPPED, qualifiers);
}

CI_AutoPtr_U<api::ConstPropertyDefIterator> ClassDef::getKeyProperties() const
{
    bexl::sys::StackTrack marker("getProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (isProxy())
        return proxyClass->getKeyProperties();
    if (!has(ST_P_CACHED))
        load(ST_P_CACHED);
    return CI_AutoPtr_U<api::ConstPropertyDefIterator>(new PropertyDefConstVectorIterator(
        p_cache.cbegin(), p_cache.cbegin() + static_cast<std::ptrdiff_t>(p_keys_end)));
}

// ---- instances

CI_AutoPtr_U<InstanceIterator> ClassDef::getInstances(const SessionRef& session,
                                                      const PropertySet& constraints) const
{
    bexl::sys::StackTrack marker("getInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    checkSession(session);
    return session->getInstances(*this, constraints);
}

void ClassDef::getInstances(InstanceCollector& instances, const SessionRef& session,
                            const PropertySet& constraints) const
{
    bexl::sys::StackTrack marker("getInstances()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (inst_access == nullptr)
        return;
    checkSession(session);
    inst_access(instances, session, *this, constraints);
}

bexl::mem::RcoRef<Instance> ClassDef::newInstance(const SessionRef& session,
                                                  const PropertySet& keyProps,
                                                  const PropertySet& constraints) const
{
    bexl::sys::StackTrack marker("newInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (factory != nullptr) {
        checkSession(session);
        bexl::mem::RcoRef<Instance> made = factory(session, *this, keyProps, constraints);
        if (!!made)
            return made;
    }
    Type::String text
        = classText(className, " is abstract and cannot be instantiated. (factory is ");
    if (factory != nullptr)
        text.append("NOT ");
    text.append("NULL)");
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0, 0, text);
}

bexl::mem::RcoRef<Instance> ClassDef::createInstance(
    const SessionRef& session, const PropertySet& properties, const PropertySet& constraints) const
{
    bexl::sys::StackTrack marker("createInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if ((classFlags() & CLS_CREATABLE) == 0)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                        classText(className, " cannot be created explicitly."));
    PropertySet marked(constraints);
    marked.add(createConstraintProp);
    return ind::InstPopulator::createPopulated(session, *this, properties, marked, false);
}

void ClassDef::deleteInstance(const SessionRef& session, const PropertySet& keyProps) const
{
    bexl::sys::StackTrack marker("deleteInstance()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (deleter == nullptr) {
        Type::String text("Instances of class ");
        text.append(className).append(" cannot be deleted.");
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0, text);
    }
    checkSession(session);
    deleter(session, *this, keyProps);
}

}  // namespace com::vantor::pelk::tirsa::api::meta
