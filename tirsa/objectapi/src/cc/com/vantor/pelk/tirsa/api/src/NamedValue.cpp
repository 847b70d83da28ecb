#include "com/vantor/pelk/tirsa/api/NamedValue.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/OptionalValue.h"

namespace com::vantor::pelk::tirsa::api {

using bexl::sys::StackTrack;
using bexl::type::StringOps;

const char* const NamedValue::CLASS_NAME = "NamedValue";
const char* const NamedValueSet::CLASS_NAME = "NamedValueSet";
const char* const OptionalValueBase::CLASS_NAME = "OptionalValue";

namespace {

[[noreturn]] void fail(const char* op, const char* cls, unsigned int line, ErrorFamily family,
                       const std::string& detail)
{
    StackTrack marker(op, cls, NAMESPACE_NAME, line);
    throw Exception(0, ERROR_CLASS_SOFTWARE, family, 0, 0, detail);
}

}  // namespace

NamedValue::NamedValue(const String& name_, const Value& value, bool case_insensitive)
    : Value(value), name(name_), caseInsensitive(case_insensitive)
{
    if (name.empty())
        fail("NamedValue()", CLASS_NAME, __LINE__, ERROR_FAMILY_INVALID_PARAMETER,
             "NamedValue name is empty");
}

NamedValue& NamedValue::operator=(const NamedValue& other)
{
    if (this != &other) {
        Value::operator=(other);
        name = other.name;
    }
    return *this;
}

NamedValue& NamedValue::operator=(const Value& value)
{
    Value::operator=(value);
    return *this;
}

bool NamedValue::operator==(const NamedValue& other) const
{
    const bool names = caseInsensitive || other.caseInsensitive
                           ? StringOps::compareIgnoreCase(name, other.name) == 0
                           : name == other.name;
    return names && Value::operator==(other);
}

NamedValueSet::NamedValueSet(bool case_insensitive) : caseInsensitive(case_insensitive) {}

NamedValueSet::String NamedValueSet::keyOf(const String& name) const
{
    if (!caseInsensitive)
        return name;
    String key(name);
    return StringOps::toLower(key);
}

bool NamedValueSet::add(const String& name, const Value& value, bool force)
{
    if (name.empty())
        fail("add()", CLASS_NAME, __LINE__, ERROR_FAMILY_INVALID_PARAMETER,
             "NamedValueSet.add: value name is empty");
    const String key = keyOf(name);
    const auto found = namedValueCollection.find(key);
    if (found != namedValueCollection.end()) {
        if (!force)
            return false;
        found->second = value;
        return true;
    }
    namedValueCollection.emplace(key, NamedValue(name, value, caseInsensitive));
    return true;
}

void NamedValueSet::add(const NamedValueSet& other)
{
    if (&other == this)
        return;
    for (const auto& entry : other.namedValueCollection)
        add(entry.second.getName(), entry.second, false);
}

bool NamedValueSet::remove(const String& name)
{
    if (name.empty())
        fail("remove()", CLASS_NAME, __LINE__, ERROR_FAMILY_INVALID_PARAMETER,
             "NamedValueSet.remove: value name is empty");
    return namedValueCollection.erase(keyOf(name)) != 0;
}

const NamedValue* NamedValueSet::find(const String& name) const
{
    if (name.empty())
        fail("find()", CLASS_NAME, __LINE__, ERROR_FAMILY_INVALID_PARAMETER,
             "NamedValueSet.find: value name is empty");
    const auto found = namedValueCollection.find(keyOf(name));
    return found == namedValueCollection.end() ? nullptr : &found->second;
}

NamedValue* NamedValueSet::find(const String& name)
{
    return const_cast<NamedValue*>(static_cast<const NamedValueSet*>(this)->find(name));
}

const NamedValue& NamedValueSet::get(const String& name) const
{
    const NamedValue* found = find(name);
    if (found == nullptr)
        fail("get()", CLASS_NAME, __LINE__, ERROR_FAMILY_NOT_FOUND, name);
    return *found;
}

NamedValue& NamedValueSet::get(const String& name)
{
    return const_cast<NamedValue&>(static_cast<const NamedValueSet*>(this)->get(name));
}

ConstNamedValueIteratorRef NamedValueSet::getAll() const
{
    return ConstNamedValueIteratorRef(new meta::ConstNamedValueIterator(namedValueCollection));
}

NamedValueIteratorRef NamedValueSet::getAll()
{
    return NamedValueIteratorRef(new meta::NamedValueIterator(namedValueCollection));
}

void OptionalValueBase::throwNotPresentException()
{
    StackTrack marker("getValue()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_FAILED, 0, 0,
                         "Attempt to access non-existent optional value.");
}

}  // namespace com::vantor::pelk::tirsa::api
