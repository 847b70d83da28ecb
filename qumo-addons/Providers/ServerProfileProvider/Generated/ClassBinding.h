// qumo::srvprof::ClassBinding: the shared pieces of the two-half class
// bindings: the values a property reports, the null-context log line, the
// compare-and-store step of a refresh and the object paths of created
// instances. Only static functions; no state, no lock.
#ifndef QUMO_SRVPROF_CLASS_BINDING_H
#define QUMO_SRVPROF_CLASS_BINDING_H

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace srvprof {

class ClassBinding {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > ValueList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > PropertyList;

    static WXNSmrPtr<IWexaValue> uint16Value(unsigned short value);
    static WXNSmrPtr<IWexaValue> uint32Value(unsigned int value);
    static WXNSmrPtr<IWexaValue> booleanValue(bool value);
    // Always an assigned string value, also for an empty string.
    static WXNSmrPtr<IWexaValue> stringValue(const WXNString& value);
    // An array of elementType ("uint16", "string"); a null list gives a
    // NULL array.
    static WXNSmrPtr<IWexaValue> arrayValue(const ValueList& list, const char* elementType);
    static WXNSmrPtr<IWexaProperty> property(const char* name, const WXNSmrPtr<IWexaValue>& value,
                                             bool isKey);

    // The error line of an update handed no context.
    static void logNullContext(const char* text);

    // Refresh: store the new value and note the name when it differs.
    template <class T>
    static void store(T& member, const T& value, const char* name, WXNValSlist<WXNString>& changed)
    {
        if (member != value) {
            member = value;
            changed.append(WXNString(name));
        }
    }
    // Lists compared by identity.
    static void storeSame(ValueList& member, const ValueList& value, const char* name,
                          WXNValSlist<WXNString>& changed);
    // Lists compared element by element; a null stored list always differs.
    static void storeEqual(ValueList& member, const ValueList& value, const char* name,
                           WXNValSlist<WXNString>& changed);

    static ValueList newList() { return ValueList(new WXNValSlist<WXNSmrPtr<IWexaValue> >()); }
    static PropertyList newKeys() { return PropertyList(new WXNValSlist<WXNSmrPtr<IWexaProperty> >()); }

    // The namespace path of served instances: the advertised host of the
    // manager's provider and "interop".
    static WXNSmrPtr<IWexaNameSpacePath> interopPath(pf::InstanceManager& manager);
    static WXNSmrPtr<IWexaInstanceName> instanceName(const WXNString& className,
                                                     const PropertyList& keys,
                                                     const WXNSmrPtr<IWexaNameSpacePath>& path);
};

}  // namespace srvprof
}  // namespace qumo

#endif
