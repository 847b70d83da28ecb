#include "ProvListQualifier.h"

#include <stdio.h>

#include "CI_Exception.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "MetadataException.h"

namespace qumo {

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > ValueList;

WXNSmrPtr<IWexaType> elementTypeOf(const IWexaType& type)
{
    return WXNSmrPtr<IWexaType>(new CWexaType(type.getName(), type.isAtomic(), type.isReference(),
                                              false, type.isClass(), type.isObject()));
}

bool isScalarBoolean(const IWexaType& type)
{
    return type.getName() == "boolean" && type.isAtomic() && !type.isReference() &&
           !type.isArray();
}

WXNSmrPtr<IWexaValue> arrayOf(const ValueList& elements, const IWexaType& type)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(elements, WXNSmrPtr<IWexaType>(new CWexaType(type))));
}

}  // namespace

ProvListQualifier::ProvListQualifier(
    const WXNString& qualifierName,
    const WexaProviderPluginManagerSaxProviderQualifier::ValueList& values)
    : qualDef(&ProvListQualifierDef::getQualifierDef(qualifierName))
{
    const IWexaType& type = qualDef->getType();
    WXNValSlistIterator<WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifierValue> > it(values);
    if (type.isArray()) {
        WXNSmrPtr<IWexaType> elementType = elementTypeOf(type);
        ValueList elements(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
        while (it())
            elements->append(convertScalarValue(CWexaValue(it.key()->_value), *elementType));
        value = arrayOf(elements, type);
    } else if (it()) {
        value = convertScalarValue(CWexaValue(it.key()->_value), type);
    } else if (isScalarBoolean(type)) {
        value = new CWexaValue(true, CWexaType::boolean);
    }
}

const IWexaClass& ProvListQualifier::getClassOrigin() const
{
    CI_ASSERT(! originClass.IsNull());
    return *originClass;
}

const IWexaValue& ProvListQualifier::getValue() const
{
    if (value.IsNull())
        throw MetadataException("No value availalble for qualifier " + qualDef->getName());
    return *value;
}

void ProvListQualifier::setClassOrigin(const WXNSmrPtr<IWexaClass>& inOriginClass)
{
    CI_ASSERT(! inOriginClass.IsNull());
    originClass = inOriginClass;
}

WXNSmrPtr<IWexaValue> ProvListQualifier::convertScalarValue(const IWexaValue& value,
                                                             const IWexaType& type)
{
    WXNString text = value.toString();
    const char* chars = text.data() != nullptr ? text.data() : "";
    WXNString name = type.getName();
    if (name.equalsIgnoreCase("string"))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(text));
    if (name.equalsIgnoreCase("boolean"))
        return WXNSmrPtr<IWexaValue>(new CWexaValue(text.equalsIgnoreCase("true"), CWexaType::boolean));
    if (name.equalsIgnoreCase("sint8") || name.equalsIgnoreCase("sint16") ||
        name.equalsIgnoreCase("sint32")) {
        int number = 0;
        sscanf(chars, "%d", &number);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(number, CWexaType::sint32));
    }
    if (name.equalsIgnoreCase("sint64")) {
        long long number = 0;
        sscanf(chars, "%lld", &number);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNsint64(number), CWexaType::sint64));
    }
    if (name.equalsIgnoreCase("uint8") || name.equalsIgnoreCase("uint16") ||
        name.equalsIgnoreCase("uint32")) {
        unsigned int number = 0;
        sscanf(chars, "%u", &number);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(number, CWexaType::uint32));
    }
    if (name.equalsIgnoreCase("uint64")) {
        unsigned long long number = 0;
        sscanf(chars, "%llu", &number);
        return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNuint64(number), CWexaType::uint64));
    }
    CI_ASSERT(!"Unknown value type");
    return WXNSmrPtr<IWexaValue>();
}

WXNSmrPtr<IWexaValue> ProvListQualifier::convertValue(const IWexaValue& value,
                                                       const IWexaType& type)
{
    bool fromArray = value.getType()->isArray();
    if (fromArray && type.isArray()) {
        WXNSmrPtr<IWexaType> elementType = elementTypeOf(type);
        ValueList elements(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*value.getArray());
        while (it())
            elements->append(convertScalarValue(*it.key(), *elementType));
        return arrayOf(elements, type);
    }
    if (fromArray) {
        ValueList source = value.getArray();
        if (source.IsNull() || source->isEmpty())
            return WXNSmrPtr<IWexaValue>();
        return convertScalarValue(*source->at(0), type);
    }
    if (type.isArray()) {
        ValueList elements(new WXNValSlist<WXNSmrPtr<IWexaValue> >());
        elements->append(WXNSmrPtr<IWexaValue>(new CWexaValue(value)));
        return arrayOf(elements, type);
    }
    return convertScalarValue(value, type);
}

}  // namespace qumo
