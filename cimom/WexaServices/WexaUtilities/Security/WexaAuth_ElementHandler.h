// The callbacks of the authorization-file reader (QumoSecurityHelper). An
// "Authorization" element sets the current namespace ("nameSpace", lower
// case); each "Object", "Method" or "Property" ("Name") makes a record keyed
// namespace ":" lower-cased name, and each "Role" ("Name") inside it grants
// that role, in its defined form when a defined role has that name in any
// case, lower-cased otherwise. On its end tag a record replaces any record
// of the same key in the table of its kind and joins the list of all
// records at the front. At most one resource is open at a time: anything
// else inside it, a nested resource included, is ignored with everything
// it holds. Element and attribute names match without regard to letter
// case. The callbacks' results only document the format.
//
// One parse, one thread; the lists and tables are shared with the caller.
#ifndef WEXAAUTH_ELEMENTHANDLER_H
#define WEXAAUTH_ELEMENTHANDLER_H

#include "WXNSAXBodyHandler.h"
#include "WXNSAXElementHandler.h"
#include "WexaResourceAuthorization.h"
#include "WexaSecurityRoleFactory.h"

class WexaAuth_ElementHandler : public WXNSAXElementHandler {
public:
    static const WXNString ObjectTag;         // "Object"
    static const WXNString MethodTag;         // "Method"
    static const WXNString PropertyTag;       // "Property"
    static const WXNString NameTag;           // "Name"
    static const WXNString RoleTag;           // "Role"
    static const WXNString NamespaceTag;      // "nameSpace"
    static const WXNString AuthorizationTag;  // "Authorization"

    WexaAuth_ElementHandler(const WexaSecurityRoleListPtr& knownRoles,
                            const WXNSmrPtr<WexaResourceAuthorizationList>& authorizationList,
                            const WXNSmrPtr<WexaResourceAuthorizationTable>& objectsByName,
                            const WXNSmrPtr<WexaResourceAuthorizationTable>& methodsByName,
                            const WXNSmrPtr<WexaResourceAuthorizationTable>& propertiesByName);
    ~WexaAuth_ElementHandler() override;

    bool processStartElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;
    bool processEndElement(const WXNString& name, const WXNXMLAttributeList& attributes) override;

private:
    bool _resourceOpen() const
    {
        return _processingObjectRoles || _processingMethodRoles || _processingPropertyRoles;
    }
    bool _startOutsideResource(const WXNString& name, const WXNXMLAttributeList& attributes);
    bool _startInsideResource(const WXNString& name, const WXNXMLAttributeList& attributes);
    bool _endOfOpenResource(const WXNString& name);
    WXNString _definedRoleName(const WXNString& name) const;

    bool _processingObjectRoles;
    bool _processingMethodRoles;
    bool _processingPropertyRoles;
    // Depth of the ignored elements inside the open resource.
    unsigned _ignoredDepth;
    WexaResourceAuthorizationPtr _tempAuthData;
    WexaSecurityRoleListPtr _knownRoles;
    WXNSmrPtr<WexaResourceAuthorizationList> _authorizationList;
    WXNSmrPtr<WexaResourceAuthorizationTable> _objectsByName;
    WXNSmrPtr<WexaResourceAuthorizationTable> _methodsByName;
    WXNSmrPtr<WexaResourceAuthorizationTable> _propertiesByName;
    WXNString _nameSpace;
};

// The authorization files carry no element text.
class WexaAuth_BodyHandler : public WXNSAXBodyHandler {
public:
    bool processBody(const WXNString&) override { return true; }
};

#endif
