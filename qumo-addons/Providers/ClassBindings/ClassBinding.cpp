#include "ClassBinding.h"

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_String.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IProviderContext.h"
#include "InstanceManager.h"
#include "InstanceName.h"
#include "Provider.h"
#include "WXNLog.h"

namespace qumo {
namespace bindings {

WXNSmrPtr<IWexaValue> ClassBinding::uint16Value(unsigned short value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint16));
}

WXNSmrPtr<IWexaValue> ClassBinding::uint32Value(unsigned int value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32));
}

WXNSmrPtr<IWexaValue> ClassBinding::uint64Value(unsigned long long value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(static_cast<WXNuint64>(value), CWexaType::uint64));
}

WXNSmrPtr<IWexaValue> ClassBinding::booleanValue(bool value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> ClassBinding::stringValue(const WXNString& value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> ClassBinding::datetimeValue(const WXNdatetime& value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> ClassBinding::arrayValue(const ValueList& list, const char* elementType)
{
    WXNSmrPtr<IWexaType> type(new CWexaType(WXNString(elementType), false, false, true, false, false));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, type));
}

WXNSmrPtr<IWexaValue> ClassBinding::pathValue(const WXNSmrPtr<IWexaValue>& reference)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(reference->getReference()));
}

WXNSmrPtr<IWexaProperty> ClassBinding::property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                                bool isKey)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), value, isKey));
}

void ClassBinding::logNullContext(const char* source, const char* text)
{
    WXNLog::log(source, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

void ClassBinding::fatalAssert(const char* expression, unsigned line, const char* unit)
{
    CI_ExFatal(line, CI_String(unit), CI_EASSERTFAIL, CI_String(expression)).throwThis();
}

void ClassBinding::storeNotEmpty(WXNString& member, const WXNString& value, const char* name,
                                 WXNValSlist<WXNString>& changed)
{
    if (!value.isNull() && member != value) {
        member = value;
        changed.append(WXNString(name));
    }
}

void ClassBinding::storeSame(ValueList& member, const ValueList& value, const char* name,
                             WXNValSlist<WXNString>& changed)
{
    if ((void*)member != (void*)value) {
        member = value;
        changed.append(WXNString(name));
    }
}

void ClassBinding::storeList(ValueList& member, const ValueList& value, const char* name,
                             WXNValSlist<WXNString>& changed)
{
    if (member.IsNull() || value.IsNull() || *member != *value) {
        member = value;
        changed.append(WXNString(name));
    }
}

void ClassBinding::storeEqual(ValueList& member, const ValueList& value, const char* name,
                              WXNValSlist<WXNString>& changed)
{
    bool same = !member.IsNull() && !value.IsNull() && equalLists<IWexaValue>(*member, *value);
    if (!same) {
        member = value;
        changed.append(WXNString(name));
    }
}

WXNSmrPtr<IWexaNameSpacePath> ClassBinding::interopPath(pf::InstanceManager& manager)
{
    return namespacePath(manager, WXNString());
}

WXNSmrPtr<IWexaNameSpacePath> ClassBinding::namespacePath(pf::InstanceManager& manager,
                                                          const WXNString& nameSpace)
{
    WXNSmrPtr<IProviderContext> context = manager.getProvider()->getProviderContext();
    WXNString name = nameSpace.length() == 0 ? WXNString("interop") : nameSpace;
    return WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(context->getAdvertisedHostName(), name));
}

WXNSmrPtr<IWexaInstanceName> ClassBinding::instanceName(const WXNString& className,
                                                        const PropertyList& keys,
                                                        const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    return WXNSmrPtr<IWexaInstanceName>(new pf::InstanceName(className, keys, path));
}

}  // namespace bindings
}  // namespace qumo
