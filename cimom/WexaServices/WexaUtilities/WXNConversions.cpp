#include "WXNConversions.h"

#include "CWexaType.h"
#include "CWexaValue.h"

namespace {

WXNSmrPtr<IWexaValue> asValue(CWexaValue* value)
{
    WXNSmrPtr<CWexaValue> made(value);
    WXNSmrPtr<IWexaValue> result;
    CopySmrPtr(result, made);
    return result;
}

}  // namespace

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(const WXNString& value)
{
    return asValue(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(const char* value)
{
    return convertToWexaValue(WXNString(value));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(int value)
{
    return asValue(new CWexaValue(value, CWexaType::sint32));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(int64_t value)
{
    return asValue(new CWexaValue(static_cast<WXNsint64>(value), CWexaType::sint64));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(uint64_t value)
{
    return asValue(new CWexaValue(static_cast<WXNuint64>(value), CWexaType::uint64));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(uint32_t value)
{
    return asValue(new CWexaValue(static_cast<unsigned int>(value), CWexaType::uint32));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(int16_t value)
{
    return asValue(new CWexaValue(static_cast<short>(value), CWexaType::sint16));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(uint16_t value)
{
    return asValue(new CWexaValue(static_cast<unsigned short>(value), CWexaType::uint16));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(bool value)
{
    return asValue(new CWexaValue(value, CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(float value)
{
    return asValue(new CWexaValue(value, CWexaType::real32));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(double value)
{
    return asValue(new CWexaValue(value, CWexaType::real64));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(const WXNSmrPtr<IWexaInstanceName>& value)
{
    return asValue(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(const WXNSmrPtr<IWexaObject>& value)
{
    return asValue(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> WXNConversions::convertToWexaValue(
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > >& list, const WXNString& typeName,
    bool isAtomicType)
{
    WXNSmrPtr<IWexaType> elementType(
        new CWexaType(typeName, isAtomicType, false, false, false, false));
    return asValue(new CWexaValue(list, elementType));
}
