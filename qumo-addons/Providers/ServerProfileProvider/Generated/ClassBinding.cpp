#include "ClassBinding.h"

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
namespace srvprof {

WXNSmrPtr<IWexaValue> ClassBinding::uint16Value(unsigned short value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint16));
}

WXNSmrPtr<IWexaValue> ClassBinding::uint32Value(unsigned int value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32));
}

WXNSmrPtr<IWexaValue> ClassBinding::booleanValue(bool value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::boolean));
}

WXNSmrPtr<IWexaValue> ClassBinding::stringValue(const WXNString& value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value));
}

WXNSmrPtr<IWexaValue> ClassBinding::arrayValue(const ValueList& list, const char* elementType)
{
    WXNSmrPtr<IWexaType> type(new CWexaType(WXNString(elementType), false, false, true, false, false));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, type));
}

WXNSmrPtr<IWexaProperty> ClassBinding::property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                                bool isKey)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), value, isKey));
}

void ClassBinding::logNullContext(const char* text)
{
    WXNLog::log("ServerProfileProvider", text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH,
                0, WXNLog::CIMOMLOG);
}

void ClassBinding::storeSame(ValueList& member, const ValueList& value, const char* name,
                             WXNValSlist<WXNString>& changed)
{
    if ((void*)member != (void*)value) {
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
    WXNSmrPtr<IProviderContext> context = manager.getProvider()->getProviderContext();
    return WXNSmrPtr<IWexaNameSpacePath>(
        new CWexaNameSpacePath(context->getAdvertisedHostName(), WXNString("interop")));
}

WXNSmrPtr<IWexaInstanceName> ClassBinding::instanceName(const WXNString& className,
                                                        const PropertyList& keys,
                                                        const WXNSmrPtr<IWexaNameSpacePath>& path)
{
    return WXNSmrPtr<IWexaInstanceName>(new pf::InstanceName(className, keys, path));
}

}  // namespace srvprof
}  // namespace qumo
