#include "com/vantor/pelk/tirsa/api/base/InstanceOps.h"

#include "com/vantor/pelk/bexl/mt/MutexHolder.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/base/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api::base {

using bexl::sys::StackTrack;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.base";
const char* const InstanceOps::CLASS_NAME = "InstanceOps";
const char* const ConstPropertyMapIterator::CLASS_NAME = "ConstPropertyMapIterator";

namespace {

// Versions are unique in the process: a version read from one instance
// never matches another's.
uint64_t nextContentVersion()
{
    static std::atomic<uint64_t> last(0);
    return last.fetch_add(1, std::memory_order_relaxed) + 1;
}

[[noreturn]] void throwUnchangeable(const std::string& name, const char* why)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0, 0,
                    "Property " + name + why);
}

std::string typeText(const Type& type)
{
    return type.toString();
}

bool isNullValue(const Value& value, Type::TypeE property_type)
{
    if (!value.isAssigned())
        return true;
    return property_type == Type::TYPE_REFERENCE && value.getType().getType() == Type::TYPE_REFERENCE
           && !value.getReference();
}

}  // namespace

// ---- ConstPropertyMapIterator

ConstPropertyMapIterator::ConstPropertyMapIterator(const PropertyMap& map)
    : coll(&map), cur(map.begin())
{
}

bool ConstPropertyMapIterator::hasNext() const
{
    if (coll == nullptr)
        return false;
    if (cur == coll->end()) {
        coll = nullptr;
        return false;
    }
    return true;
}

const api::Property& ConstPropertyMapIterator::next() const
{
    if (coll == nullptr || cur == coll->end()) {
        coll = nullptr;
        meta::iter::throwAtEnd(CLASS_NAME);
    }
    return (cur++)->second;
}

// ---- InstanceOps

InstanceOps::InstanceOps(api::SessionRef ses)
    : session(ses), is_sparse(true), content_version(nextContentVersion())
{
    if (!session)
        throwNullSessionRefException();
}

InstanceOps::InstanceOps(const InstanceOps& other)
    : bexl::mem::RefCntObject(other), api::Instance(other), session(other.session),
      inst_name(other.keptName()), properties(other.properties),
      is_sparse(other.is_sparse.load(std::memory_order_acquire)), content_version(nextContentVersion())
{
}

InstanceOps& InstanceOps::operator=(const InstanceOps& other)
{
    if (this == &other)
        return *this;
    bexl::mem::RefCntObject::operator=(other);
    session = other.session;
    std::string name = other.keptName();
    {
        bexl::mt::MutexHolder hold(locker.acquire());
        inst_name.swap(name);
    }
    properties = other.properties;
    // A fill that copies another instance in publishes the map when it ends.
    if (!populating.load(std::memory_order_relaxed))
        is_sparse.store(other.is_sparse.load(std::memory_order_acquire), std::memory_order_release);
    changed();
    return *this;
}

InstanceOps::~InstanceOps() {}

std::string InstanceOps::getNamespace() const
{
    return getClass().getNamespace();
}

api::SessionRef InstanceOps::getSession() const
{
    return session;
}

void InstanceOps::populate() const
{
    const std::lock_guard<std::recursive_mutex> hold(populate_lock);
    populateHeld();
}

void InstanceOps::populateHeld() const
{
    // Another reader may have filled it meanwhile; a read from within the
    // fill finds what is there so far.
    if (!is_sparse.load(std::memory_order_relaxed) || populating.load(std::memory_order_relaxed))
        return;
    populating.store(true, std::memory_order_relaxed);
    struct Reset {
        std::atomic<bool>& flag;
        ~Reset() { flag.store(false, std::memory_order_relaxed); }
    } reset{populating};
    const_cast<InstanceOps*>(this)->privilegedPopulate();
    is_sparse.store(false, std::memory_order_release);
}

void InstanceOps::assurePopulated()
{
    if (is_sparse)
        populate();
}

bool InstanceOps::invalidate()
{
    if (is_sparse)
        return false;
    bool erased = false;
    for (auto it = properties.begin(); it != properties.end();) {
        if (it->second.isKey()) {
            ++it;
        } else {
            it = properties.erase(it);
            erased = true;
        }
    }
    if (erased)
        changed();
    is_sparse = true;
    return erased;
}

CI_AutoPtr_U<api::ConstPropertyIterator> InstanceOps::getProperties(bool populate_first) const
{
    StackTrack mark("getProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (populate_first && is_sparse.load(std::memory_order_acquire))
        populate();
    interceptGetProperty(std::string());
    return CI_AutoPtr_U<api::ConstPropertyIterator>(new ConstPropertyMapIterator(properties));
}

const api::Property* InstanceOps::findProperty(const std::string& name) const
{
    StackTrack mark("findProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef& def = getClass().getProperty(name, false);
    if (def.isDynamicRead())
        interceptGetProperty(name);
    if (!is_sparse.load(std::memory_order_acquire)) {
        const auto found = properties.find(name);
        return found != properties.end() ? &found->second : nullptr;
    }
    const std::lock_guard<std::recursive_mutex> hold(populate_lock);
    auto found = properties.find(name);
    if (found != properties.end())
        return &found->second;
    if (def.isKey())
        return nullptr;
    populateHeld();
    found = properties.find(name);
    return found != properties.end() ? &found->second : nullptr;
}

void InstanceOps::checkPropertyWriteable(const api::PropertyDef** slot,
                                         const std::string& name) const
{
    const api::PropertyDef* def = slot != nullptr ? *slot : nullptr;
    if (def == nullptr) {
        def = &getClass().getProperty(name, false);
        if (slot != nullptr)
            *slot = def;
    }
    if (def->isKey())
        throwUnchangeable(name, " is a key and cannot be changed.");
    const api::Qualifier* write = def->findQualifier(getWriteQualifierDef().getName());
    if (write == nullptr || !write->getValue().isAssigned() || !write->getValue().getBoolean())
        throwUnchangeable(name, " is immutable and cannot be changed.");
}

bool InstanceOps::checkPropertyValue(const api::PropertyDef** slot, const std::string& name,
                                     const api::Value& value) const
{
    const api::PropertyDef* def = slot != nullptr ? *slot : nullptr;
    if (def == nullptr) {
        def = &getClass().getProperty(name, false);
        if (slot != nullptr)
            *slot = def;
    }
    const Type::TypeE property_type = def->getType().getType();
    const Type::TypeE value_type = value.getType().getType();
    if (property_type != value_type && value_type != Type::TYPE_UNKNOWN)
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                             "Property " + name + " is type " + typeText(def->getType())
                                 + " and cannot be set to a value of type "
                                 + typeText(value.getType()));
    if (!isNullValue(value, property_type))
        return true;
    if (def->isRequired())
        throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "Property " + name + " is required and cannot be null.");
    return false;
}

void InstanceOps::localSetProperty(const api::PropertyDef** slot, const std::string& name,
                                   const api::Value& value, bool update_sparse)
{
    const api::PropertyDef* local = nullptr;
    if (slot == nullptr)
        slot = &local;
    if (*slot == nullptr)
        *slot = &getClass().getProperty(name, false);
    const api::PropertyDef& def = **slot;
    if (checkPropertyValue(slot, name, value)) {
        auto at = properties.find(name);
        if (at == properties.end())
            at = properties.emplace(name, api::Property(def, Value(value.getType().getType())))
                     .first;
        at->second = value;
    } else {
        properties.erase(name);
    }
    changed();
    if (update_sparse && !def.isKey() && !populating.load(std::memory_order_relaxed)
        && is_sparse.load(std::memory_order_relaxed))
        is_sparse.store(false, std::memory_order_release);
}

void InstanceOps::privilegedSetProperty(const std::string& name, const api::Value& value)
{
    StackTrack mark("privilegedSetProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    localSetProperty(nullptr, name, value, true);
}

void InstanceOps::setProperty(const std::string& name, const api::Value& value)
{
    StackTrack mark("setProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef* def = nullptr;
    checkPropertyWriteable(&def, name);
    api::Value copy(value);
    interceptSetProperty(name, copy);
    localSetProperty(&def, name, copy, false);
}

void InstanceOps::removeProperty(const std::string& name)
{
    StackTrack mark("removeProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::PropertyDef* def = &getProperty(name).getDefinition();
    checkPropertyWriteable(&def, name);
    api::Value none(def->getType().getType());
    interceptSetProperty(name, none);
    localSetProperty(&def, name, none, false);
}

void InstanceOps::setProperties(const api::PropertySet& set)
{
    StackTrack mark("setProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (set.size() == 0)
        return;
    std::vector<api::Property> work;
    work.reserve(set.size());
    CI_AutoPtr_U<api::ConstPropertyIterator> all = set.getAll();
    while (all->hasNext()) {
        const api::Property& property = all->next();
        const api::PropertyDef* def = &property.getDefinition();
        checkPropertyWriteable(&def, def->getName());
        work.push_back(property);
    }
    interceptSetProperties(work);
    if (work.empty())
        return;
    bool some_null = false;
    for (const api::Property& property : work) {
        const api::PropertyDef* def = &property.getDefinition();
        if (!checkPropertyValue(&def, def->getName(), property.getValue()))
            some_null = true;
    }
    if (some_null && is_sparse.load(std::memory_order_acquire))
        populate();
    // Renewed once the map holds the values (or what a failed write left
    // of them): a reader that sees the new version sees the new content.
    struct Renew {
        InstanceOps& ops;
        ~Renew() { ops.changed(); }
    } renew{*this};
    for (const api::Property& property : work) {
        const api::PropertyDef& def = property.getDefinition();
        const Value& value = property.getValue();
        if (isNullValue(value, def.getType().getType())) {
            properties.erase(def.getName());
            continue;
        }
        auto at = properties.find(def.getName());
        if (at == properties.end())
            at = properties
                     .emplace(def.getName(), api::Property(def, Value(def.getType().getType())))
                     .first;
        at->second = value;
    }
}

std::string InstanceOps::instanceName() const
{
    std::string kept = keptName();
    if (!kept.empty())
        return kept;
    // Made without the lock: reading the keys may wait for a fill, and a
    // fill may ask for the name.
    std::string made = calculateInstanceName();
    bexl::mt::MutexHolder hold(locker.acquire());
    if (inst_name.empty())
        inst_name.swap(made);
    return inst_name;
}

std::string InstanceOps::keptName() const
{
    bexl::mt::MutexHolder hold(locker.acquire());
    return inst_name;
}

std::string InstanceOps::calculateInstanceName() const
{
    StackTrack mark("calculateInstanceName()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const api::ClassDef& cls = getClass();
    CI_AutoPtr_U<api::ConstPropertyDefIterator> keys = cls.getKeyProperties();
    if (!keys->hasNext()) {
        Value::StringVector names;
        interceptInstanceName(names);
        if (!names.empty()) {
            meta::PropertyDefVectorIterator* chosen = new meta::PropertyDefVectorIterator;
            keys = CI_AutoPtr_U<api::ConstPropertyDefIterator>(chosen);
            for (const std::string& name : names)
                chosen->getVector().push_back(&cls.getProperty(name, false));
            chosen->setBegin();
        }
    }
    return api::InstanceName::encode(api::ConstInstanceRef(this), keys);
}

void InstanceOps::setKeyProperties(const api::PropertySet& keys)
{
    StackTrack mark("setKeyProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    CI_AutoPtr_U<api::ConstPropertyDefIterator> defs = getClass().getKeyProperties();
    while (defs->hasNext()) {
        const api::PropertyDef* def = &defs->next();
        const api::Value& value = keys.get(def->getName()).getValue();
        localSetProperty(&def, def->getName(), value, false);
    }
}

void InstanceOps::interceptInstanceName(Value::StringVector&) const {}

void InstanceOps::interceptGetProperty(const std::string&) const {}

void InstanceOps::interceptSetProperty(const std::string&, api::Value&) {}

void InstanceOps::interceptSetProperties(std::vector<api::Property>& props)
{
    for (api::Property& property : props)
        interceptSetProperty(property.getName(), property.getValue());
}

void InstanceOps::setConstraints(const api::PropertySet& constraints)
{
    const std::lock_guard<std::mutex> hold(constraints_lock);
    cached_constraints = constraints;
}

api::PropertySet InstanceOps::getConstraints() const
{
    const std::lock_guard<std::mutex> hold(constraints_lock);
    return cached_constraints;
}

void InstanceOps::changed()
{
    content_version.store(nextContentVersion(), std::memory_order_release);
}

uint64_t InstanceOps::contentVersion() const
{
    return content_version.load(std::memory_order_acquire);
}

api::Instance::Derived InstanceOps::derived(uint64_t version, const void* kind) const
{
    if (version == 0 || version != contentVersion())
        return Derived();
    const std::lock_guard<std::mutex> hold(derived_lock);
    for (const Kept& k : kept)
        if (k.kind == kind && k.version == version)
            return k.made;
    return Derived();
}

void InstanceOps::keepDerived(uint64_t version, const void* kind, Derived made) const
{
    if (version == 0 || version != contentVersion())
        return;
    Derived previous;
    {
        const std::lock_guard<std::mutex> hold(derived_lock);
        if (kept[0].kind != kind) {
            previous.swap(kept[1].made);
            std::swap(kept[0], kept[1]);
        }
        Kept& slot = kept[0];
        if (!previous)
            previous.swap(slot.made);
        slot.kind = kind;
        slot.version = version;
        slot.made = std::move(made);
    }
}

void InstanceOps::releaseRef() const
{
    api::SessionRef hold;
    if (session.get() != nullptr && session.get()->refCount(true) == 2)
        hold = session;
    bexl::mem::RefCntObject::releaseRef();
}

bool InstanceOps::releaseRef(const std::nothrow_t& nt) const
{
    api::SessionRef hold;
    if (session.get() != nullptr && session.get()->refCount(true) == 2)
        hold = session;
    return bexl::mem::RefCntObject::releaseRef(nt);
}

}  // namespace com::vantor::pelk::tirsa::api::base
