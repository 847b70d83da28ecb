#include "Reference.h"

#include "CWexaClientObject.h"
#include "CWexaInstanceName.h"
#include "Exception.h"
#include "MessageTable.h"
#include "ReferenceType.h"

namespace qumo {
namespace pf {

Reference::Reference(const WXNSmrPtr<IWexaInstanceName>& value)
{
    if (value.IsNull())
        return;
    _instanceNameValue = value;
    _type = new ReferenceType(value->getClassname(), true, false);
}

Reference::Reference(const WXNSmrPtr<IWexaObject>& value)
{
    if (value.IsNull())
        return;
    WXNString className = value->getInstanceName()->getClassname();
    _objectValue = value;
    _type = new ReferenceType(className, false, true);
}

Reference::Reference(const IWexaValue& value)
{
    WXNSmrPtr<IWexaType> type = value.getType();
    if (type.IsNull())
        return;
    bool isReference = type->isReference();
    bool isEmbedded = !isReference && !type->isAtomic() && !type->isArray();
    if (!isReference && !isEmbedded)
        throw Exception("qumo::pf::Reference::Reference",
                        MessageTable::E_PFPROVIDER_ERROR_ACCESS_VALUE,
                        MessageTable::E_PFPROVIDER_CODE_ACCESS_VALUE);
    WXNString name = type->getName();
    if (isReference) {
        WXNSmrPtr<IWexaInstanceName> path = value.getReference();
        if (path.IsNull())
            return;
        _instanceNameValue = new CWexaInstanceName(*path);
        _type = new ReferenceType(name, true, false);
        return;
    }
    WXNSmrPtr<IWexaObject> object = value.getObject();
    if (object.IsNull())
        return;
    _objectValue = new CWexaClientObject(*object, true);
    _type = new ReferenceType(name, false, true);
}

Reference::Reference(const Reference& rhs) : IWexaValue()
{
    if (rhs._type.IsNull())
        return;
    const ReferenceType& sourceKind = rhs.kind();
    if (sourceKind.isInstanceNameRef())
        _instanceNameValue = new CWexaInstanceName(*rhs._instanceNameValue);
    else if (sourceKind.isObjectRef())
        _objectValue = new CWexaClientObject(*rhs._objectValue, true);
    _type = new ReferenceType(sourceKind);
}

Reference::~Reference() {}

const ReferenceType& Reference::kind() const
{
    // Only this class sets _type, always to a ReferenceType.
    return static_cast<const ReferenceType&>(*_type);
}

const WXNSmrPtr<IWexaType> Reference::getType() const
{
    return _type;
}

WXNSmrPtr<IWexaInstanceName> Reference::referencedPath() const
{
    if (kind().isInstanceNameRef())
        return _instanceNameValue;
    return _objectValue->getInstanceName();
}

WXNString Reference::getAsString() const
{
    if (_type.IsNull())
        return WXNString();
    return referencedPath()->getKeyPropertyAt(0)->getValue()->getAsString();
}

void Reference::raiseAccess(const char* where, const char* suffix)
{
    throw Exception(where, MessageTable::E_PFPROVIDER_ERROR_ACCESS_VALUE + suffix,
                    MessageTable::E_PFPROVIDER_CODE_ACCESS_VALUE);
}

int Reference::getAsInt() const
{
    raiseAccess("qumo::pf::Reference::getAsInt()", "--non-sint32 value as sint32");
}

WXNuint64 Reference::getAsUInt64() const
{
    raiseAccess("qumo::pf::Reference::getAsUInt64()", "--non-uint64 value as uint64");
}

unsigned int Reference::getAsUInt() const
{
    raiseAccess("qumo::pf::Reference::getAsUInt()", "--non-uint32 value as uint32");
}

double Reference::getAsDouble() const
{
    raiseAccess("qumo::pf::Reference::getAsDouble()", "--non-real64 value as real64");
}

bool Reference::getAsBool() const
{
    raiseAccess("qumo::pf::Reference::getAsBool()", "--non-bool value as bool");
}

const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > Reference::getArray() const
{
    raiseAccess("qumo::pf::Reference::getArray()", "--non-array value as array");
}

WXNSmrPtr<IWexaObject> Reference::getObject() const
{
    if (kind().isObjectRef())
        return _objectValue;
    return WXNSmrPtr<IWexaObject>();
}

WXNSmrPtr<IWexaInstanceName> Reference::getReference() const
{
    (void)*_type;
    return referencedPath();
}

WXNString Reference::toString() const
{
    if (_type.IsNull())
        return WXNString();
    return referencedPath()->toString();
}

}  // namespace pf
}  // namespace qumo
