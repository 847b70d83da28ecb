// qumo::QumoConfig: the administration web site ("/QumoConfig", the
// reduced "/QEQumoConfig") and the plain-text security management
// interface ("/management"). handleRequest picks the page or call by the
// request path; every page needs a live web session (cookie) and every
// page, action and call needs the caller's right "QumoConfig.<member>".
// Changes are accepted by POST only, with the session's anti-forgery value
// in the form's "SecurityToken" field.
//
// One instance per process, created once; it has no instance data. All
// members are const and run on the request's HTTP worker; the class-wide
// state is the management map (filled once) and the last logged-in user
// (under a lock).
#ifndef QUMO_QUMO_CONFIG_H
#define QUMO_QUMO_CONFIG_H

#include <functional>
#include <map>
#include <utility>
#include <vector>

#include "ClientAdmission.h"
#include "IAuthenticator.h"
#include "IConfigurationManager.h"
#include "IGSSConfigurationManager.h"
#include "ILDAPConfigurationManager.h"
#include "IOSLoginConfigurationManager.h"
#include "ILDAPServer.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "IUserManager.h"
#include "PasswordQuality.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IWexaObject;
class WXNGenericHTTPOStream;
class WXNHTTPRequest;

namespace qumo {

class QumoConfig {
public:
    typedef WXNSmrPtr<security::ISecurityToken> TokenPtr;
    typedef void (QumoConfig::*ApiCall)(WXNGenericHTTPOStream&, WXNHTTPRequest&, TokenPtr const&,
                                        WXNString&) const;

    // A fixed array of texts.
    class WXNStringArray {
    public:
        explicit WXNStringArray(size_t count);
        ~WXNStringArray();
        WXNStringArray(const WXNStringArray&) = delete;
        WXNStringArray& operator=(const WXNStringArray&) = delete;
        WXNString& operator[](size_t index) { return ptr[index]; }

    private:
        WXNString* ptr;
    };

    QumoConfig();
    static WXNSmrPtr<QumoConfig> getInstance();

    // Writes the whole answer of one request.
    void handleRequest(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, bool isPPP, WXNString& shortPath,
                       WXNString& second, TokenPtr const& secToken) const;
    // Login, expired-password login and session check; false when it has
    // written the answer itself.
    bool canUserAccess(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& url, bool isPPP,
                       WXNString& securityToken) const;

    // ---- frame and blocks ----
    void sendResponseToBrowser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& msg,
                               bool success) const;
    void getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, WXNString& rOutputMsg) const;
    void getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, int errorCode,
                             WXNString& rOutputMsg) const;
    void getHTMLErrorMessage(WXNString const& rHeader, WXNString const& rWhy, WXNString const& rWhere,
                             WXNString const& rCode, WXNString& rOutputMsg) const;
    void getHTMLMessage(WXNString const& rInfo, WXNString& rOutputMsg) const;
    void getInvocationErrorParams(WXNSmrPtr<IWexaObject> const& rObject, WXNString& rReason,
                                  WXNString& rLocation, WXNString& rErrorCode) const;
    static void _displayLanguageSelectionPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                              WXNString const& url);
    static void _displayDefaultPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString const& url);
    // A management call's refusal of the request's fields (the names ended
    // by an empty one): 400 saying which of them are missing.
    void _sendMissingFields(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url,
                            const WXNString* names) const;
    // The answer of a request under "/management": the call, or the index
    // of the calls the caller may make, or a refusal in words.
    void _answerManagementRequest(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& shortPath,
                                  TokenPtr const& secToken) const;
    // Whether the loaded manager finds its operating-system sign-in
    // authority (asked once per manager: it logs a warning each time it
    // finds none).
    static bool osLoginAuthorityFound();

    // ---- the security manager's services (null when not there) ----
    WXNSmrPtr<security::ISecurityManager> getSecurityManager() const;
    WXNSmrPtr<security::IAuthenticator> getAuthenticator() const;
    WXNSmrPtr<security::IUserManager> getUserManager() const;
    WXNSmrPtr<security::IConfigurationManager> getConfigurationManager() const;
    WXNSmrPtr<security::ILDAPConfigurationManager> getLDAPConfigurationManager() const;
    WXNSmrPtr<security::IOSLoginConfigurationManager> getOSLoginConfigurationManager() const;
    WXNSmrPtr<security::IGSSConfigurationManager> getGSSConfigurationManager() const;

    // ---- main pages ----
    void displayQumoConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token) const;
    void displayQEQumoConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token) const;

    // ---- user pages (browser forms take the web-session token) ----
    void displayQumoAddUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString message) const;
    void addUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void listUsers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void displayQumoDeleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString message) const;
    void deleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void displayQumoModifyUserList(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString message) const;
    void displayQumoModifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString& url, WXNString message) const;
    void modifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void displayQumoChangePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString message) const;
    void changePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                        WXNString& url) const;
    void displayChangeLocalDirSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString message) const;
    void changeLocalDirSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString& url) const;
    void displayQumoLocalIPFiltering(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString message) const;
    void localIPFilter(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                       WXNString& url) const;

    // ---- password settings on behalf of a web session ----
    void setPasswordAge(WXNString& userName, int const& age, WXNString& token) const;
    int getPasswordAge(WXNString& userName, WXNString& token) const;
    void setPasswordQuality(security::PasswordQuality& quality, WXNString& token) const;
    void getPasswordQuality(security::PasswordQuality& quality, WXNString& token) const;

    // ---- the management interface (the request's security token) ----
    void addUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token, WXNString& url) const;
    void modifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                    WXNString& url) const;
    void deleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                    WXNString& url) const;
    void listUsers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                   WXNString& url) const;
    void listRoles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                   WXNString& url) const;
    void changePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                        WXNString& url) const;
    void listUserRoles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                       WXNString& url) const;
    void changeUserRole(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                        WXNString& url) const;
    void getPasswordExpiration(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                               WXNString& url) const;
    bool _doesRoleExist(WXNString const& role) const;

    // ---- logging, settings and the client IP filter ----
    // Stores the server log's severity in Log_settings.xml; the running
    // logs keep theirs.
    // The answer of a log level set from the main page.
    void displayLogLevel(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                         WXNString message) const;
    void SetLoggingParameters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString const& severity,
                              WXNString& token, WXNString const& backURL) const;
    void displayLoggingOptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString rMsg) const;
    // Changes a running log's severity and the trace switches in memory.
    void setLogOptions(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                       WXNString& url) const;
    // outcome: the heading of the category just applied, or empty.
    void displayDynamicSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString url, WXNString outcome) const;
    void applyDynamicSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString url) const;
    void displayQumoSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                             WXNString rMsg) const;
    // A changed directory is saved and the server stopped; a failed save
    // is shown and the server goes on as it was.
    void changeQumoSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString& url) const;
    // A page that shows the state with an outcome above or below it.
    typedef void (QumoConfig::*ShownPage)(WXNGenericHTTPOStream&, WXNHTTPRequest&, WXNString&, WXNString) const;
    // The answer of a changing form: post, redirect, get, to the address
    // the route table gives the page (or to the page given), which shows
    // the outcome; a page without an address shows it at once.
    void answerChange(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString message,
                      ShownPage shown, const WXNString& page = WXNString()) const;
    void displayQumoIPFiltering(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString rMsg) const;
    void filterIP(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    // The form of a change of the client IP filters: its page's title, its
    // action and page paths, the page and the fields it posted.
    struct FilterForm {
        const char* title;
        const char* action;
        const char* page;
        ShownPage shown;
        std::vector<std::pair<const char*, WXNString> > fields;
    };
    // A change of the client IP filters (propose: the filters as it would
    // leave them; apply: makes it, its outcome's block in message, false
    // when it failed), decided and made by webform::changeClientFilters:
    // made and answered at once while the client that posts it keeps its
    // access. One that would keep that client out is made only once
    // confirmed: the page says so and how to undo it, its Yes posts the
    // form again with "ConfirmLockOut=Yes" and its No changes nothing; the
    // answer to the confirmed change says how to undo it.
    void _changeClientFilters(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              const WXNString& url, const std::function<ClientAdmission::Proposed()>& propose,
                              const FilterForm& form, const std::function<bool(WXNString& message)>& apply) const;
    // Upper case, with a "::" gap written out as zero groups.
    void NormalizeIPv6Address(WXNString& sIPAddr) const;
    // The dispatch's forms of the pages above and of the log views and the
    // stop, which take other arguments.
    void _setLogAll(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void _setLogErrorsOnly(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString& url) const;
    void _setLogInfo(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void _displayDynamicSettingsPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString message) const;
    void _applyDynamicSettingsForm(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString& url) const;
    void _displayServerLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString& url) const;
    void _displaySecurityLog(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                             WXNString& url) const;
    void _stopServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token, WXNString& url) const;
    void _displayMainPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                          WXNString message) const;

    // ---- LDAP servers, certificate store, OS-login and GSS role mappings ----
    // (browser pages take the web-session token, management calls the
    // request's security token)
    void displayLDAPConfig(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString message) const;
    void displayAddLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString message) const;
    void _displaySelectLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString verb) const;
    void displayUpdateLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                 WXNString& url) const;
    void addLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                       WXNString& url) const;
    void updateLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                          WXNString& url) const;
    void deleteLDAPServer(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                          WXNString& url) const;
    void listLDAPServers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                         WXNString& url) const;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<security::ILDAPServer> > > LDAPServerList;
    bool _getLDAPServers(WXNString& token, LDAPServerList& servers, WXNString& error) const;
    void _displayLDAPServerRoleMappingOperation(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                                WXNString& securityToken, WXNString const& operation,
                                                WXNString rMsg) const;
    void addLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const;
    void deleteLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString& url) const;
    void updateLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString& url) const;
    void listLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString& url) const;
    void addLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                  WXNString& url) const;
    void deleteLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                     TokenPtr const& token, WXNString& url) const;
    void updateLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                     TokenPtr const& token, WXNString& url) const;
    void listLDAPServerRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                   WXNString& url) const;

    void displayQumoAddCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString message) const;
    void displayQumoRemoveCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString message) const;
    void displayQumoMarkCertificateTrusted(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           WXNString& token, WXNString message) const;
    void displayQumoAssignCertificatePurpose(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                             WXNString& token, WXNString message) const;
    void addCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                        WXNString& url) const;
    void removeCertificate(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString& url) const;
    void markCertificateTrusted(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString& url) const;
    void assignCertificatePurpose(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const;

    WXNString getOSLoginAuthorityName() const;
    void displayOSLoginConfigPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString message) const;
    void displayOSLoginFields(WXNString& msg, bool displayRole) const;
    void displayAddOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString rMsg) const;
    void displayUpdateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                         WXNString rMsg) const;
    void displayDeleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                         WXNString rMsg) const;
    void displayListOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString rMsg) const;
    void addOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString& url) const;
    void updateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const;
    void deleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString& url) const;
    void listOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString& url) const;
    void addOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                               WXNString& url) const;
    void updateOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                  WXNString& url) const;
    void deleteOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                  WXNString& url) const;
    void listOSLoginRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                WXNString& url) const;

    void displayGSSConfigPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString message) const;
    void displayGSSFields(WXNString& msg, bool displayRole) const;
    void displayAddGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                  WXNString rMsg) const;
    void displayUpdateGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString rMsg) const;
    void displayDeleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                     WXNString rMsg) const;
    void displayListGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                   WXNString rMsg) const;
    void addGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString& url) const;
    void updateGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString& url) const;
    void deleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                              WXNString& url) const;
    void listGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString& url) const;
    void addGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                           WXNString& url) const;
    void deleteGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                              WXNString& url) const;
    void listGSSRoleMapping(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                            WXNString& url) const;
    // Toolkit mode: the loaded security manager is the toolkit plug-in.
    bool _isToolkitSecurityManager() const;
    // The route table's pages that take a fixed word (the chooser's verb,
    // the role-mapping operation) in their message's place.
    void _displayDeleteLDAPServerPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString message) const;
    void _displayUpdateLDAPServerPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                      WXNString message) const;
    void _displayAddLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString message) const;
    void _displayDeleteLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           WXNString& token, WXNString message) const;
    void _displayUpdateLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                           WXNString& token, WXNString message) const;
    void _displayListLDAPRoleMappingPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                         WXNString message) const;

    // The name of the last user logged in through a form.
    static WXNString getCurrentUser();
    static void setCurrentUser(const WXNString& user);
    // The first page of the administration sites the session may open:
    // the main page, else the first page its menu links, else the reduced
    // site's main page; empty when there is none.
    static WXNString landingFor(const WXNString& session);
    // The index of the management calls the caller may make, in words.
    WXNString managementIndex(TokenPtr const& caller) const;

private:
    // The session's user for the pages' "Logged in as".
    WXNString _sessionUser(const WXNString& token) const;
    void _writeMainPage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                        bool reduced) const;

    static WXNSmrPtr<QumoConfig> g_pQumoConfigInstance;
};

}  // namespace qumo

#endif
