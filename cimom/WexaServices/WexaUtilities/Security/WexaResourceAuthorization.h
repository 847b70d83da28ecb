// WexaResourceAuthorization: one resource of the authorization files (a
// class, method or property, keyed "namespace:name" in lower case) and the
// roles granted access to it, newest first.
//
// Built while the authorization files are read at start-up, then shared
// between the tables of QumoSecurityHelper and only read, from any thread.
#ifndef WEXARESOURCEAUTHORIZATION_H
#define WEXARESOURCEAUTHORIZATION_H

#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class WexaResourceAuthorization {
public:
    // Stores the name unchanged, with no role.
    explicit WexaResourceAuthorization(const WXNString& resourceName);

    WXNString resourceName() const { return _resourceName; }
    // Puts the role at the front; duplicates stay.
    void addAuthorizedRole(const WXNString& role);
    // Whether the list holds exactly this name (letter case counts).
    bool canAccess(const WXNString& role) const;
    bool hasRoles() const { return !_authorizedRoles->isEmpty(); }
    // The list itself, shared: callers read it and do not change it.
    WXNSmrPtr<WXNValSlist<WXNString> > getAuthorizedRoles() const { return _authorizedRoles; }

private:
    WXNString _resourceName;
    WXNSmrPtr<WXNValSlist<WXNString> > _authorizedRoles;
};

typedef WXNSmrPtr<WexaResourceAuthorization> WexaResourceAuthorizationPtr;
// Every record read, newest first.
typedef WXNValSlist<WexaResourceAuthorizationPtr> WexaResourceAuthorizationList;
// Records by resource key (exact match); 150 buckets.
typedef WXNValMap<WXNString, WexaResourceAuthorizationPtr> WexaResourceAuthorizationTable;

#endif
