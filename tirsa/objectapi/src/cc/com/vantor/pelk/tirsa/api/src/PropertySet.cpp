#include "com/vantor/pelk/tirsa/api/PropertySet.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/src/MemberScan.h"

namespace com::vantor::pelk::tirsa::api {

const char* const PropertySet::CLASS_NAME = "PropertySet";
const PropertySet PropertySet::EMPTY;

namespace {

bool sameName(const Type::String& l, const Type::String& r)
{
    return bexl::type::StringOps::compareIgnoreCase(l, r) == 0;
}

[[noreturn]] void throwAlreadyContains(const Type::String& name)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0, 0,
                    internal::quotedName("Collection already contains Property ", name));
}

}  // namespace

PropertySet::PropertySet(unsigned capacity)
{
    data.reserve(capacity);
}

const Property* PropertySet::find(const Type::String& name) const
{
    return internal::scanMembers<const Property>(data, index, name, sameName);
}

Property* PropertySet::find(const Type::String& name)
{
    return internal::scanMembers<Property>(data, index, name, sameName);
}

const Property& PropertySet::get(const Type::String& name) const
{
    bexl::sys::StackTrack marker("get()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return internal::requireMember(find(name), "Collection does not contain Property ", name);
}

Property& PropertySet::get(const Type::String& name)
{
    return const_cast<Property&>(static_cast<const PropertySet*>(this)->get(name));
}

void PropertySet::remove(const Type::String& name)
{
    internal::removeMember(data, index, name, sameName);
}

Property& PropertySet::insert(const PropertyDef& definition)
{
    return internal::insertMember<Property>(data, index, definition, sameName);
}

void PropertySet::add(const Property& property)
{
    bexl::sys::StackTrack marker("add()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (find(property.getName()) != nullptr)
        throwAlreadyContains(property.getName());
    internal::appendMember(data, index, property);
}

CI_AutoPtr_U<ConstPropertyIterator> PropertySet::getAll() const
{
    return CI_AutoPtr_U<ConstPropertyIterator>(new meta::ConstPropertyIterator(data));
}

CI_AutoPtr_U<PropertyIterator> PropertySet::getAll()
{
    return CI_AutoPtr_U<PropertyIterator>(new meta::PropertyIterator(data));
}

std::vector<Property>& PropertySet::store(std::vector<Property>& target) const
{
    bexl::sys::StackTrack marker("store()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    target.insert(target.end(), data.begin(), data.end());
    return target;
}

PropertySet& PropertySet::load(const std::vector<Property>& source)
{
    bexl::sys::StackTrack marker("load()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    internal::MemberIndex<internal::HashIgnoreCase> input;
    input.appended(source, 0);
    for (std::size_t i = 0; i < source.size(); ++i) {
        const Type::String& name = source[i].getName();
        if (input.repeatedLater(source, i, sameName))
            throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0,
                            internal::quotedName("Input contains duplicate Property ", name));
        if (find(name) != nullptr)
            throwAlreadyContains(name);
    }
    const std::size_t from = data.size();
    data.insert(data.end(), source.begin(), source.end());
    index.appended(data, from);
    return *this;
}

}  // namespace com::vantor::pelk::tirsa::api
