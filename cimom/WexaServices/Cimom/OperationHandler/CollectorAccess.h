// qumo::CollectorAccess: the access checks the result collectors make for
// each item a provider delivers, and a class enumeration for each class,
// in the request's namespace unless the collector names the one the item
// was read from. A refused item is dropped by the caller; the refusal is
// logged here when the item has a class name to name. Such a check leaves
// an item out of a listing and refuses nothing the client named: the
// security log sums none of them (AccessDenials::Listing).
//
// Stateless; called from provider threads at once. The server's checks
// guard themselves.
#ifndef QUMO_COLLECTOR_ACCESS_H
#define QUMO_COLLECTOR_ACCESS_H

#include <optional>
#include <string>
#include <unordered_map>

#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {

class IQumoServer;

class CollectorAccess {
public:
    // The caller's "class" access to className in the request's namespace;
    // logs nothing.
    static bool classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                             const WXNString& className);
    // The same in the given namespace.
    static bool classAllowed(IQumoServer& server, const WXNSmrPtr<IWexaOperation>& operation,
                             const WXNString& nameSpace, const WXNString& className);
    static void logDenied(const WXNString& className);
    // Whether the server checks the access of CIM requests at all. A
    // collector reads it once, when it is made: asking it per item took the
    // settings table's lock for every result.
    static bool checksAccess();

private:
    CollectorAccess();
};

// The path answers of one collector, kept by the path's namespace and
// class: the security manager decides a path by those two and the
// operation's token, which one collector never changes, so a provider's
// thousands of instances of one class cost one question. A refusal is
// still logged for every item it drops.
//
// Lives as long as its collector; one thread; no lock.
class PathDecisions {
public:
    // The instance's name: the general-purpose object's own handle, else
    // its getInstanceName() kept in held.
    static const WXNSmrPtr<IWexaInstanceName>& nameOf(
        const IWexaObject& instance, std::optional<WXNSmrPtr<IWexaInstanceName> >& held);
    // The caller's access to the instance path; a refusal logs
    // "Denied user access to class: " and className.
    bool allowed(IQumoServer& server, WXNSmrPtr<IWexaOperation>& operation,
                 const WXNSmrPtr<IWexaInstanceName>& path, const WXNString& className);

private:
    // Appends the local path of the object model's own namespace path to
    // _key; false for any other implementation.
    bool appendPlainNameSpace(const WXNSmrPtr<IWexaNameSpacePath>& path);

    // namespace, NUL, class name: neither can hold a NUL.
    std::unordered_map<std::string, bool> _answers;
    // Most providers deliver one class: that key is compared before any
    // hashing.
    std::string _lastKey;
    bool _lastAnswer = false;
    std::string _key;
    // The last namespace path read in place, its component count and
    // text. Held, so that no other path can take its address.
    WXNSmrPtr<IWexaNameSpacePath> _lastPath;
    size_t _lastPathCount = 0;
    std::string _lastPathText;
    std::string _scratch;
};

}  // namespace qumo

#endif
