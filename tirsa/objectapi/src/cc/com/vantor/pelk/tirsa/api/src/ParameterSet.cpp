#include "com/vantor/pelk/tirsa/api/ParameterSet.h"

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/NamespaceNames.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/src/MemberScan.h"

namespace com::vantor::pelk::tirsa::api {

const char* const ParameterSet::CLASS_NAME = "ParameterSet";

namespace {

// Parameter names match exactly, case included.
bool sameName(const Type::String& l, const Type::String& r)
{
    return l == r;
}

}  // namespace

ParameterSet::ParameterSet(unsigned capacity)
{
    data.reserve(capacity);
}

const Parameter* ParameterSet::find(const Type::String& name) const
{
    return internal::scanMembers<const Parameter>(data, index, name, sameName);
}

Parameter* ParameterSet::find(const Type::String& name)
{
    return internal::scanMembers<Parameter>(data, index, name, sameName);
}

const Parameter& ParameterSet::get(const Type::String& name) const
{
    bexl::sys::StackTrack marker("get()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    return internal::requireMember(find(name), "Collection does not contain Parameter ", name);
}

Parameter& ParameterSet::get(const Type::String& name)
{
    return const_cast<Parameter&>(static_cast<const ParameterSet*>(this)->get(name));
}

void ParameterSet::remove(const Type::String& name)
{
    internal::removeMember(data, index, name, sameName);
}

Parameter& ParameterSet::insert(const ParameterDef& definition)
{
    return internal::insertMember<Parameter>(data, index, definition, sameName);
}

void ParameterSet::add(const Parameter& parameter)
{
    bexl::sys::StackTrack marker("add()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (find(parameter.getName()) != nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0, 0,
            internal::quotedName("Collection already contains Parameter ", parameter.getName()));
    internal::appendMember(data, index, parameter);
}

CI_AutoPtr_U<ConstParameterIterator> ParameterSet::getAll() const
{
    return CI_AutoPtr_U<ConstParameterIterator>(new meta::ConstParameterIterator(data));
}

CI_AutoPtr_U<ParameterIterator> ParameterSet::getAll()
{
    return CI_AutoPtr_U<ParameterIterator>(new meta::ParameterIterator(data));
}

}  // namespace com::vantor::pelk::tirsa::api
