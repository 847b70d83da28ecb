// qumo::bindings::ClassBinding: the shared pieces of the two-half class
// bindings of the framework providers: the values a property reports, the
// null-context log line, the compare-and-store steps of a refresh, the
// object paths of created instances and the fatal assertion of a broken
// precondition. Only static functions; no state, no lock.
#ifndef QUMO_BINDINGS_CLASS_BINDING_H
#define QUMO_BINDINGS_CLASS_BINDING_H

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNdatetime.h"

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace bindings {

class ClassBinding {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > ValueList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > PropertyList;

    static WXNSmrPtr<IWexaValue> uint16Value(unsigned short value);
    static WXNSmrPtr<IWexaValue> uint32Value(unsigned int value);
    static WXNSmrPtr<IWexaValue> uint64Value(unsigned long long value);
    static WXNSmrPtr<IWexaValue> booleanValue(bool value);
    // Always an assigned string value, also for an empty string.
    static WXNSmrPtr<IWexaValue> stringValue(const WXNString& value);
    static WXNSmrPtr<IWexaValue> datetimeValue(const WXNdatetime& value);
    // An array of elementType ("uint16", "string"); a null list gives a
    // NULL array.
    static WXNSmrPtr<IWexaValue> arrayValue(const ValueList& list, const char* elementType);
    // A new reference value of the instance path a reference value holds;
    // a null or non-reference value raises its exception.
    static WXNSmrPtr<IWexaValue> pathValue(const WXNSmrPtr<IWexaValue>& reference);
    static WXNSmrPtr<IWexaProperty> property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                             bool isKey);

    // The error line of an update handed no context, under the provider's
    // log source.
    static void logNullContext(const char* source, const char* text);

    // The class library's fatal exception for a broken precondition of a
    // generated unit.
    [[noreturn]] static void fatalAssert(const char* expression, unsigned line, const char* unit);

    // Refresh: store the new value and note the name when it differs.
    template <class T>
    static void store(T& member, const T& value, const char* name, WXNValSlist<WXNString>& changed)
    {
        if (member != value) {
            member = value;
            changed.append(WXNString(name));
        }
    }
    // A text replaced only by a value that is not empty.
    static void storeNotEmpty(WXNString& member, const WXNString& value, const char* name,
                              WXNValSlist<WXNString>& changed);
    // Lists compared by identity.
    static void storeSame(ValueList& member, const ValueList& value, const char* name,
                          WXNValSlist<WXNString>& changed);
    // Lists compared as sets of shared values; a null list on either side
    // always differs.
    static void storeList(ValueList& member, const ValueList& value, const char* name,
                          WXNValSlist<WXNString>& changed);
    // Lists compared element by element; a null stored list always differs.
    static void storeEqual(ValueList& member, const ValueList& value, const char* name,
                           WXNValSlist<WXNString>& changed);

    static ValueList newList() { return ValueList(new WXNValSlist<WXNSmrPtr<IWexaValue> >()); }
    static PropertyList newKeys() { return PropertyList(new WXNValSlist<WXNSmrPtr<IWexaProperty> >()); }

    // The namespace path of served instances: the advertised host of the
    // manager's provider and "interop".
    static WXNSmrPtr<IWexaNameSpacePath> interopPath(pf::InstanceManager& manager);
    // The same host with the given namespace, "interop" when it is empty.
    static WXNSmrPtr<IWexaNameSpacePath> namespacePath(pf::InstanceManager& manager,
                                                       const WXNString& nameSpace);
    static WXNSmrPtr<IWexaInstanceName> instanceName(const WXNString& className,
                                                     const PropertyList& keys,
                                                     const WXNSmrPtr<IWexaNameSpacePath>& path);
};

}  // namespace bindings
}  // namespace qumo

#endif
