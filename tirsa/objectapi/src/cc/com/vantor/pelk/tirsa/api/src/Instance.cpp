#include "com/vantor/pelk/tirsa/api/Instance.h"

#include <vector>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const Instance::CLASS_NAME = "Instance";
const char* const Association::CLASS_NAME = "Association";
const char* const Indication::CLASS_NAME = "Indication";

namespace {

// Per depth: what is compared, and the depth for referenced instances.
enum : unsigned { BY_DEFINITION = 1, CURRENT_PROPERTIES = 2 };
struct DepthAttrs {
    unsigned mask;
    Instance::CompareDepth referenced;
};
const DepthAttrs COMPARE_DEPTH_ATTRS[] = {
    {0, Instance::COMPARE_KEYS},
    {CURRENT_PROPERTIES, Instance::COMPARE_KEYS},
    {CURRENT_PROPERTIES, Instance::COMPARE_KEYS},
    {BY_DEFINITION, Instance::COMPARE_DEF_KEYS},
    {BY_DEFINITION | CURRENT_PROPERTIES, Instance::COMPARE_DEF_KEYS},
    {BY_DEFINITION | CURRENT_PROPERTIES, Instance::COMPARE_DEF_KEYS},
};

[[noreturn]] void throwNoSuchProperty(const std::string& name)
{
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0, 0,
                    "Property \"" + name + "\" not found.");
}

// The properties one side compares, and what keeps them as they were
// found: the walk that gave them, or the keys as found.
struct Side {
    CI_AutoPtr_U<ConstPropertyIterator> walk;
    std::vector<FoundProperty> keys;
    std::vector<const Property*> list;
};

void collect(const Instance& side, bool current, Side& out)
{
    if (current) {
        out.walk = side.getProperties(false);
        while (out.walk->hasNext())
            out.list.push_back(&out.walk->next());
        return;
    }
    CI_AutoPtr_U<ConstPropertyDefIterator> keys = side.getClass().getKeyProperties();
    while (keys->hasNext())
        out.keys.push_back(side.getProperty(keys->next().getName()));
    for (const FoundProperty& key : out.keys)
        out.list.push_back(key.get());
}

bool sameValue(const Value& a, const Value& b, Instance::CompareDepth referenced)
{
    if (a.getType() != b.getType())
        return false;
    if (a.isAssigned() != b.isAssigned())
        return false;
    if (!a.isAssigned())
        return true;
    switch (a.getType().getType()) {
    case Type::TYPE_REFERENCE: {
        const InstanceRef left = a.getReference();
        const InstanceRef right = b.getReference();
        if (left.get() == right.get())
            return true;
        if (!left || !right)
            return false;
        return left->equals(*right, referenced);
    }
    case Type::TYPE_REFERENCE_ARRAY: {
        const Value::ValueArray& left = a.getArray();
        const Value::ValueArray& right = b.getArray();
        if (left.size() != right.size())
            return false;
        for (std::size_t i = 0; i < left.size(); ++i) {
            if (!sameValue(left[i], right[i], referenced))
                return false;
        }
        return true;
    }
    default:
        return a == b;
    }
}

void writeReferenced(std::ostream& os, const Value& v)
{
    const InstanceRef target = v.isAssigned() ? v.getReference() : InstanceRef();
    if (!target)
        os << "Null";
    else
        os << target->instanceName();
}

void writeValue(std::ostream& os, const Value& v)
{
    if (!v.isAssigned()) {
        os << "Null";
        return;
    }
    switch (v.getType().getType()) {
    case Type::TYPE_REFERENCE:
        writeReferenced(os, v);
        return;
    case Type::TYPE_REFERENCE_ARRAY: {
        os << '{';
        bool first = true;
        for (const Value& element : v.getArray()) {
            if (!first)
                os << ',';
            first = false;
            os << '[';
            writeReferenced(os, element);
            os << ']';
        }
        os << '}';
        return;
    }
    default:
        os << v.toString();
    }
}

}  // namespace

void throwNullInstanceRefException()
{
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                         "Unable to operate on nil Instance reference.");
}

Instance::~Instance() {}
Association::~Association() {}
Indication::~Indication() {}

void Instance::assurePopulated() {}

uint64_t Instance::contentVersion() const
{
    return 0;
}

Instance::Derived Instance::derived(uint64_t, const void*) const
{
    return Derived();
}

void Instance::keepDerived(uint64_t, const void*, Derived) const {}

bool Instance::invalidate()
{
    return false;
}

bool Instance::equals(const Instance& target, CompareDepth depth) const
{
    StackTrack mark("equals()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    const ClassDef& mine = getClass();
    const ClassDef& theirs = target.getClass();
    if (depth < COMPARE_KEYS || depth > COMPARE_DEF_ALL_PROPS)
        throw LogicException(static_cast<uint32_t>(depth), ERROR_CLASS_SOFTWARE,
                             ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                             "Invalid CompareDepth specified, see error code.");
    const DepthAttrs& attrs = COMPARE_DEPTH_ATTRS[depth];
    if (attrs.mask & BY_DEFINITION) {
        if (!mine.equals(theirs))
            return false;
    } else if (StringOps::compareIgnoreCase(mine.getFqName(), theirs.getFqName()) != 0) {
        return false;
    }

    const bool current = (attrs.mask & CURRENT_PROPERTIES) != 0;
    Side leftSide, rightSide;
    collect(*this, current, leftSide);
    collect(target, current, rightSide);
    const std::vector<const Property*>& left = leftSide.list;
    const std::vector<const Property*>& right = rightSide.list;
    if (left.size() != right.size())
        return false;
    for (std::size_t i = 0; i < left.size(); ++i) {
        if (StringOps::compareIgnoreCase(left[i]->getName(), right[i]->getName()) != 0)
            return false;
        if (!sameValue(left[i]->getValue(), right[i]->getValue(), attrs.referenced))
            return false;
    }
    return true;
}

CI_AutoPtr_U<ConstPropertyIterator> Instance::getProperties(bool) const
{
    return CI_AutoPtr_U<ConstPropertyIterator>(new meta::EmptyPropertyIterator);
}

bool Instance::hasProperty(const std::string& name) const
{
    StackTrack mark("hasProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return findProperty(name) != nullptr;
}

FoundProperty Instance::getProperty(const std::string& name) const
{
    StackTrack mark("getProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    FoundProperty found = findProperty(name);
    if (found == nullptr)
        throwNoSuchProperty(name);
    return found;
}

FoundProperty Instance::findProperty(const std::string&) const
{
    return FoundProperty();
}

void Instance::removeProperty(const std::string& name)
{
    StackTrack mark("removeProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throwNoSuchProperty(name);
}

void Instance::setProperty(const std::string& name, const Value&)
{
    StackTrack mark("setProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throwNoSuchProperty(name);
}

void Instance::setProperties(const PropertySet&)
{
    StackTrack mark("setProperties()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_NO_SUCH_PROPERTY, 0, 0,
                    "No properties found.");
}

Value Instance::invokeMethod(const std::string& name, ParameterSet&)
{
    StackTrack mark("invokeMethod()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw Exception(0, ERROR_CLASS_RESOURCE_UNAVAILABLE, ERROR_FAMILY_OPERATION_NOT_FOUND, 0, 0,
                    "Method \"" + name + "\" not found.");
}

void Instance::privilegedSetProperty(const std::string& name, const Value&)
{
    StackTrack mark("privilegedSetProperty()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throwNoSuchProperty(name);
}

std::ostream& Instance::displayFormatted(std::ostream& os, const std::string& indent) const
{
    StackTrack mark("displayFormatted()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    os << indent << instanceName() << std::endl;
    CI_AutoPtr_U<ConstPropertyIterator> props = getProperties(false);
    while (props->hasNext()) {
        const Property& prop = props->next();
        const PropertyDef& def = prop.getDefinition();
        os << indent;
        if (def.isKey())
            os << "[Key]";
        os << '\t' << def.getName() << '\t' << def.getType() << '\t';
        writeValue(os, prop.getValue());
        os << std::endl;
    }
    return os;
}

bool Instance::isAssociation() const
{
    return dynamic_cast<const Association*>(this) != nullptr;
}

bool Instance::isIndication() const
{
    return dynamic_cast<const Indication*>(this) != nullptr;
}

CI_AutoPtr_U<InstanceIterator> Instance::associators() const
{
    StackTrack mark("associators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getAssociators(ConstInstanceRef(this), Association::classDef(),
                                        classDef(), "", "", PropertySet::EMPTY);
}

CI_AutoPtr_U<InstanceIterator> Instance::associators(const ClassDef& assocClass,
                                                     const std::string& roleName,
                                                     const std::string& resultRoleName) const
{
    StackTrack mark("associators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getAssociators(ConstInstanceRef(this), assocClass, classDef(),
                                        roleName, resultRoleName, PropertySet::EMPTY);
}

CI_AutoPtr_U<InstanceIterator> Instance::associators(const ClassDef& assocClass,
                                                     const ClassDef& resultClass,
                                                     const std::string& roleName,
                                                     const std::string& resultRoleName,
                                                     const PropertySet& constraints) const
{
    StackTrack mark("associators()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getAssociators(ConstInstanceRef(this), assocClass, resultClass,
                                        roleName, resultRoleName, constraints);
}

CI_AutoPtr_U<InstanceIterator> Instance::references() const
{
    StackTrack mark("references()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getReferences(ConstInstanceRef(this), classDef(),
                                       Association::classDef(), "", PropertySet::EMPTY);
}

CI_AutoPtr_U<InstanceIterator> Instance::references(const ClassDef& remoteClass,
                                                    const std::string& roleName) const
{
    StackTrack mark("references()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getReferences(ConstInstanceRef(this), remoteClass,
                                       Association::classDef(), roleName, PropertySet::EMPTY);
}

CI_AutoPtr_U<InstanceIterator> Instance::references(const ClassDef& remoteClass,
                                                    const ClassDef& resultClass,
                                                    const std::string& roleName,
                                                    const PropertySet& constraints) const
{
    StackTrack mark("references()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return getSession()->getReferences(ConstInstanceRef(this), remoteClass, resultClass,
                                       roleName, constraints);
}

const ClassDef& Instance::classDef()
{
    static const meta::ClassDef def(nullptr, "Instance", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0);
    return def;
}

const ClassDef& Instance::nullClassDef()
{
    static const meta::ClassDef def(nullptr, "", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0);
    return def;
}

const ClassDef& Association::classDef()
{
    static const meta::ClassDef def(&Instance::classDef(), "Association", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0);
    return def;
}

const ClassDef& Indication::classDef()
{
    static const meta::ClassDef def(&Instance::classDef(), "Indication", nullptr, nullptr, nullptr, nullptr, nullptr,
                                    nullptr, nullptr, 0);
    return def;
}

std::ostream& operator<<(std::ostream& os, const Instance& instance)
{
    static const std::string TAB("\t");
    return instance.displayFormatted(os, TAB);
}

}  // namespace com::vantor::pelk::tirsa::api
