#include "ReferenceType.h"

#include "Exception.h"
#include "MessageTable.h"

namespace qumo {
namespace pf {

const WXNuint32 ReferenceType::InstanceNameRef = 1;
const WXNuint32 ReferenceType::ObjectRef = 2;

ReferenceType::ReferenceType(const WXNString& name, bool isInstanceNameRef, bool isObjectRef)
    : _name(name), _attributes(0)
{
    if (isInstanceNameRef)
        _attributes = InstanceNameRef;
    if (isObjectRef)
        _attributes = ObjectRef;
}

ReferenceType::ReferenceType(const ReferenceType& rhs)
    : IWexaType(), _name(rhs._name), _attributes(rhs._attributes)
{
}

ReferenceType::ReferenceType(const IWexaType& type) : _name(), _attributes(InstanceNameRef)
{
    if (!type.isReference())
        throw Exception("qumo::pf::ReferenceType::ReferenceType",
                        MessageTable::E_PFPROVIDER_ERROR_ACCESS_VALUE,
                        MessageTable::E_PFPROVIDER_CODE_ACCESS_VALUE);
    _name = type.getName();
}

ReferenceType::~ReferenceType() {}

WXNString ReferenceType::getName() const
{
    return _name;
}

bool ReferenceType::isAtomic() const
{
    return false;
}

bool ReferenceType::isReference() const
{
    return true;
}

bool ReferenceType::isArray() const
{
    return false;
}

bool ReferenceType::isClass() const
{
    return false;
}

bool ReferenceType::isObject() const
{
    return false;
}

}  // namespace pf
}  // namespace qumo
