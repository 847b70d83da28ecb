// qumo::CIMOMWebPageTools: the tools every page family of the setup web
// provider shares: the login page, user validation against the security
// manager, the web-session check, and the parsing of the form and query
// fields out of the target text the dispatch hands over (the path, "?"
// and the raw query or body). Static members only; no state.
#ifndef QUMO_CIMOM_WEB_PAGE_TOOLS_H
#define QUMO_CIMOM_WEB_PAGE_TOOLS_H

#include "WXNHTTPAuthentication.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WXNScalarTypes.h"

class CIMOMI18N;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class CIMOMWebPageTools {
public:
    // The login form posting to formAction; with changePassword the form
    // for an expired password. A null table, or defaultLanguage, writes
    // the English texts.
    static void DisplayLoginPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& title,
                                 const WXNString& url, WXNString language, CIMOMI18N* table,
                                 bool defaultLanguage, WXNString formAction, bool changePassword,
                                 WXNString message);
    // True when the security manager authenticates the user.
    static bool ValidateUser(const WXNString& userName, const WXNString& password);
    // The scoped forms never accept anybody (0).
    static WXNuint32 ValidateUser(const WXNString& userName, const WXNString& password, const WXNString& scope,
                                  WXNHTTPAuthentication::AUTHENTICATION_METHOD method,
                                  const WXNString& securityDigest);
    static WXNuint32 ValidateUser(const WXNString& userName, const WXNString& password, const WXNString& scope,
                                  WXNSmrPtr<WXNValSlist<unsigned int> > roles,
                                  WXNHTTPAuthentication::AUTHENTICATION_METHOD method,
                                  const WXNString& securityDigest);
    // Checks the web session of the token for the host; on success the
    // token is the one the session goes on with.
    static bool CheckSecTokenForAccess(WXNString& securityToken, const WXNString& hostName, bool isPPP,
                                       bool securityInitialized);
    static WXNboolean GetUsernameAndUniqueIdFromToken(const WXNString& token, WXNString& userName,
                                                      WXNString& uniqueId);
    // Exactly one role, the security administrator's (4).
    static WXNboolean IsOnlySecAdmin(WXNValSlist<unsigned int>& roles);
    static bool IsMaster();
    // For each name of the list (ended by an empty name) the decoded value
    // of the first field of that name (any case), or an empty text with
    // fillMissing; the number of entries in values afterwards.
    static WXNuint32 ParseParameters(const WXNString& target, const WXNString* names,
                                     WXNValSlist<WXNString>& values, bool fillMissing);
    // 1 when the field has a non-empty value, else 0.
    static WXNuint32 ParseParameters(const WXNString& target, const WXNString& name, WXNString& value);

private:
    CIMOMWebPageTools();
    static WXNuint32 _validateUser(const WXNString& userName, const WXNString& password, const WXNString& scope,
                                   WXNSmrPtr<WXNValSlist<unsigned int> > roles,
                                   WXNHTTPAuthentication::AUTHENTICATION_METHOD method,
                                   const WXNString& securityDigest);
};

}  // namespace qumo

#endif
