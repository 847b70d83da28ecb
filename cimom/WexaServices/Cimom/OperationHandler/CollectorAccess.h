// qumo::CollectorAccess: the access checks the result collectors make for
// each item a provider delivers, always in the request's namespace. A
// refused item is dropped by the caller; the refusal is logged here when
// the item has a class name to name.
//
// Stateless; called from provider threads at once. The server's checks
// guard themselves.
#ifndef QUMO_COLLECTOR_ACCESS_H
#define QUMO_COLLECTOR_ACCESS_H

#include "IWexaInstanceName.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQumoServer;

class CollectorAccess {
public:
    // The caller's access to the instance path; a refusal logs
    // "Denied user access to class: " and className.
    static bool pathAllowed(IQumoServer& server, WXNSmrPtr<IWexaOperation>& operation,
                            const WXNSmrPtr<IWexaInstanceName>& path, const WXNString& className);
    // The caller's "class" access to className in the request's namespace;
    // logs nothing.
    static bool classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                             const WXNString& className);
    static void logDenied(const WXNString& className);
    // Whether the server checks the access of CIM requests at all. A
    // collector reads it once, when it is made: asking it per item took the
    // settings table's lock for every result.
    static bool checksAccess();

private:
    CollectorAccess();
};

}  // namespace qumo

#endif
