// The plain-text security management interface under "/management".
#include "AuthenticationHelper.h"
#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "QumoConfig.h"
#include "QumoConfigSecurity.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WexaBaseException.h"
#include "WexaSecurityRoleFactory.h"

namespace qumo {

namespace {

WXNString quoted(const WXNString& text)
{
    return WXNString("\"") + text + "\"";
}

WexaBaseException securityError(const char* message)
{
    return WexaBaseException("Security", "QUMO", "QumoConfig", message, -1);
}

// "true" or "false" in any case: the password age 0 or -1.
int passwordAgeOf(const WXNString& option)
{
    if (option.equalsIgnoreCase("true"))
        return 0;
    if (option.equalsIgnoreCase("false"))
        return -1;
    throw securityError("Invalid Password Expiration Option");
}

WXNString lines(const WXNSmrPtr<WXNValSlist<WXNString> >& list)
{
    WXNString text;
    if (!list.IsNull())
        for (size_t i = 0; i < list->entries(); ++i)
            text += list->at(i) + "\n";
    return text;
}

// What the loaded security manager must carry out for a call to be offered.
enum class Offered { Always, ByUserManager, ByOSLogin, ByGSS, ByLDAP };

// The management calls, in the order the index lists them: the call, the
// right "QumoConfig.<member>" it needs, whether it changes anything (POST
// only), its fields and what it does.
const struct CallRow {
    const char* name;
    QumoConfig::ApiCall call;
    const char* member;
    bool changes;
    const char* fields;  // null: none
    const char* words;
    Offered offered;
    const char* operation;  // the user manager's operation (managerLacks), or null
} Calls[] = {
    {"listUsers", static_cast<QumoConfig::ApiCall>(&QumoConfig::listUsers),
     "listUsers", false, nullptr,
     "lists the accounts", Offered::Always, nullptr},
    {"addUser", static_cast<QumoConfig::ApiCall>(&QumoConfig::addUser),
     "addUser", true, "Username, Password, Role, PasswordNeverExpires (true or false)",
     "makes an account with a role", Offered::Always, nullptr},
    {"modifyUser", static_cast<QumoConfig::ApiCall>(&QumoConfig::modifyUser),
     "modifyUser", true, "Username, PasswordNeverExpires (true or false)",
     "sets whether the password of an account expires", Offered::ByUserManager, "setPasswordAge"},
    {"changePassword", static_cast<QumoConfig::ApiCall>(&QumoConfig::changePassword),
     "changePassword", true, "Username, CurrentPassword, NewPassword",
     "changes the password of an account", Offered::Always, nullptr},
    {"deleteUser", static_cast<QumoConfig::ApiCall>(&QumoConfig::deleteUser),
     "deleteUser", true, "Username",
     "deletes an account", Offered::Always, nullptr},
    {"listQumoRoles", static_cast<QumoConfig::ApiCall>(&QumoConfig::listRoles),
     "listRoles", false, nullptr,
     "lists the roles there are", Offered::Always, nullptr},
    {"listUserRoles", static_cast<QumoConfig::ApiCall>(&QumoConfig::listUserRoles),
     "listUserRoles", false, "Username",
     "lists the roles of an account", Offered::ByUserManager, "getUserRoles"},
    {"changeUserRole", static_cast<QumoConfig::ApiCall>(&QumoConfig::changeUserRole),
     "changeUserRole", true, "Username, NewRole",
     "gives an account another role", Offered::ByUserManager, "changeUserRole"},
    {"getPasswordExpiration", static_cast<QumoConfig::ApiCall>(&QumoConfig::getPasswordExpiration),
     "getPasswordExpiration", false, "Username",
     "says whether the password of an account expires", Offered::ByUserManager, "getPasswordAge"},
    {"addOSLoginRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::addOSLoginRoleMapping),
     "addOSLoginRoleMapping", true, "Type (User or Group), Value, Role",
     "maps an operating-system user or group to a role", Offered::ByOSLogin, nullptr},
    {"updateOSLoginRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::updateOSLoginRoleMapping),
     "updateOSLoginRoleMapping", true, "Type (User or Group), Value, Role",
     "maps an operating-system user or group to another role", Offered::ByOSLogin, nullptr},
    {"deleteOSLoginRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::deleteOSLoginRoleMapping),
     "deleteOSLoginRoleMapping", true, "Type (User or Group), Value, Role",
     "removes a role from an operating-system user or group", Offered::ByOSLogin, nullptr},
    {"listOSLoginRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::listOSLoginRoleMapping),
     "listOSLoginRoleMapping", false, "Type (User or Group), Value",
     "lists the roles of an operating-system user or group", Offered::ByOSLogin, nullptr},
    {"addGSSRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::addGSSRoleMapping),
     "addGSSRoleMapping", true, "Type (User or Group), Value (DOMAIN\\name), Role",
     "maps a GSS user or group to a role", Offered::ByGSS, nullptr},
    {"deleteGSSRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::deleteGSSRoleMapping),
     "deleteGSSRoleMapping", true, "Type (User or Group), Value (DOMAIN\\name), Role",
     "removes a role from a GSS user or group", Offered::ByGSS, nullptr},
    {"listGSSRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::listGSSRoleMapping),
     "listGSSRoleMapping", false, "Type (User or Group), Value (DOMAIN\\name)",
     "lists the roles of a GSS user or group", Offered::ByGSS, nullptr},
    {"listLDAPServers", static_cast<QumoConfig::ApiCall>(&QumoConfig::listLDAPServers),
     "listLDAPServers", false, nullptr,
     "lists the LDAP servers", Offered::ByLDAP, nullptr},
    {"addLDAPServerRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::addLDAPServerRoleMapping),
     "addLDAPServerRoleMapping", true, "Type (User or Group), Value, Role, Authority (the LDAP server)",
     "maps an LDAP user or group to a role", Offered::ByLDAP, nullptr},
    {"updateLDAPServerRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::updateLDAPServerRoleMapping),
     "updateLDAPServerRoleMapping", true, "Type (User or Group), Value, Role, Authority (the LDAP server)",
     "maps an LDAP user or group to another role", Offered::ByLDAP, nullptr},
    {"deleteLDAPServerRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::deleteLDAPServerRoleMapping),
     "deleteLDAPServerRoleMapping", true, "Type (User or Group), Value, Role, Authority (the LDAP server)",
     "removes the role of an LDAP user or group", Offered::ByLDAP, nullptr},
    {"listLDAPServerRoleMapping", static_cast<QumoConfig::ApiCall>(&QumoConfig::listLDAPServerRoleMapping),
     "listLDAPServerRoleMapping", false, "Type (User or Group), Value, Authority (the LDAP server)",
     "lists the roles of an LDAP user or group", Offered::ByLDAP, nullptr},
};

const char* const Prefix = "/management/";

// The path of a target: up to its first blank or "?".
WXNString pathOf(const WXNString& target)
{
    size_t end = 0;
    while (end < target.length() && target.data()[end] != ' ' && target.data()[end] != '?')
        ++end;
    return target.left(end);
}

// The call a path names (compared ignoring case), or null.
const CallRow* callOf(const WXNString& route)
{
    if (!route.beginsWith(Prefix, 0))
        return nullptr;
    const WXNString name = route.substr(std::char_traits<char>::length(Prefix));
    for (const CallRow& row : Calls)
        if (name.equalsIgnoreCase(row.name))
            return &row;
    return nullptr;
}

// Whether the loaded security manager carries the call out.
bool offered(const QumoConfig& config, const CallRow& row)
{
    switch (row.offered) {
        case Offered::Always:
            return true;
        case Offered::ByUserManager:
            return !webform::managerLacks(row.operation);
        case Offered::ByOSLogin:
            return QumoConfig::osLoginAuthorityFound();
        case Offered::ByGSS:
            return !config.getGSSConfigurationManager().IsNull();
        case Offered::ByLDAP:
            return !config.getLDAPConfigurationManager().IsNull() && !webform::managerLacks("ldapServers");
    }
    return false;
}

// The right of the call that the caller lacks, by the rights table of
// every site; className null when it holds them all.
webform::Right lackedRight(const QumoConfig::TokenPtr& caller, const CallRow& row)
{
    for (const webform::Right& right : webform::rightsAt(WXNString(Prefix) + row.name, webform::AdminClass, row.member))
        if (!webform::mayUse(caller, right.className, right.member))
            return right;
    return webform::Right{nullptr, nullptr};
}

WXNString callerName(const QumoConfig::TokenPtr& caller)
{
    WXNString who;
    if (!caller.IsNull())
        caller->getAttributeByName(AuthenticationHelper::USER_NAME, who);
    return who;
}

// One whole plain-text answer; a call that only a POST makes says so in
// its Allow header too.
void sendText(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const char* status, const char* reason,
              const WXNString& text, bool allowPost = false)
{
    WXNHTTPResponse response(request.getProtocol(), status, reason);
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setContentType("text/plain; charset=utf-8");
    response.setContentLength(text.length());
    if (allowPost)
        response.setAllow("POST", false);
    webform::writeHead(response, out);
    webform::writeBody(out, request, text);
}

}  // namespace

void QumoConfig::_sendMissingFields(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url,
                                    const WXNString* names) const
{
    WXNString all;
    WXNString missing;
    for (const WXNString* name = names; !name->isNull(); ++name) {
        WXNString value;
        all += WXNString(all.isNull() ? "" : ", ") + *name;
        if (CIMOMWebPageTools::ParseParameters(url, *name, value) == 0)
            missing += WXNString(missing.isNull() ? "" : ", ") + *name;
    }
    const WXNString path = pathOf(url);
    sendText(out, request, "400", "Bad Request",
             "Error: " + path + " was not made\n\nReason: it needs the fields " + all + "; missing: " + missing +
                 ". GET /management lists the calls and their fields.\n");
}

WXNString QumoConfig::managementIndex(TokenPtr const& caller) const
{
    WXNString text = "The management calls the account \"" + callerName(caller) +
                     "\" may make, at /management/<call> over HTTPS with its name and password as Basic "
                     "credentials; a call that changes something is a POST with its fields as a form body, the "
                     "others a GET or a POST:\n";
    const webform::ServerLookUp lookUp;
    for (const CallRow& row : Calls) {
        if (!offered(*this, row) || lackedRight(caller, row).className != nullptr)
            continue;
        text += WXNString(row.name) + " (" + (row.changes ? "POST" : "GET or POST") +
                (row.fields != nullptr ? WXNString(": ") + row.fields : WXNString()) + "): " + row.words + "\n";
    }
    return text;
}

void QumoConfig::_answerManagementRequest(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& shortPath,
                                          TokenPtr const& secToken) const
{
    const WXNString route = pathOf(shortPath);
    if (secToken.IsNull()) {
        // The server authenticates no such request (NonCIMRequest_AuthenticationEnabled false).
        sendText(out, request, "403", "Forbidden",
                 "The management calls need an authenticated caller, and the server authenticates none here: "
                 "NonCIMRequest_AuthenticationEnabled of the category Security is false.\n");
        return;
    }
    if (route.equalsIgnoreCase("/management") || route.equalsIgnoreCase(Prefix)) {
        sendText(out, request, "200", "OK", managementIndex(secToken));
        return;
    }
    const CallRow* row = callOf(route);
    if (row == nullptr) {
        sendText(out, request, "404", "Not Found",
                 "There is no management call " + route +
                     ". GET /management lists the calls this account may make.\n");
        return;
    }
    const webform::Right lacked = lackedRight(secToken, *row);
    if (lacked.className != nullptr) {
        sendText(out, request, "403", "Forbidden",
                 "The role of the account \"" + callerName(secToken) + "\" does not hold the right " +
                     lacked.className + "." + lacked.member + ", which " + route +
                     " needs. GET /management lists the calls this account may make.\n");
        return;
    }
    if (row->changes && !webform::isPost(request)) {
        sendText(out, request, "405", "Method Not Allowed",
                 route + " changes what the server keeps: send it as a POST with its fields as a form body.\n",
                 true);
        return;
    }
    (this->*(row->call))(out, request, secToken, shortPath);
}

namespace {

WXNSmrPtr<security::IUserManager> usersOrThrow(const QumoConfig& config)
{
    WXNSmrPtr<security::IUserManager> users = config.getUserManager();
    if (users.IsNull())
        throw securityError("Null UserManager Interface");
    return users;
}

void requireOffered(const char* operation)
{
    if (webform::managerLacks(operation))
        throw WexaBaseException("Security", "QUMO", "QumoConfig", webform::NotSupportedText, -1);
}

// Runs one call: its answer, or its refusal with the call's heading.
template <class Body>
void runCall(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const char* heading, Body body)
{
    securitypages::CallAnswer(out, request).run(heading, body);
}

}  // namespace

void QumoConfig::addUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                         WXNString& url) const
{
    const WXNString names[] = {"Username", "Password", "Role", "PasswordNeverExpires", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Add User Operation Failed", [&](WXNString& answer) {
        WXNString role = v.at(2);
        role.toLower();
        const int age = passwordAgeOf(v.at(3));
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        webform::requireNewAccountName(v.at(0));
        users->createUser(v.at(0), v.at(1), role, *token, age);
        answer = WXNString("User ") + quoted(v.at(0)) + " added to Qumo User List";
    });
}

void QumoConfig::modifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                            WXNString& url) const
{
    const WXNString names[] = {"Username", "PasswordNeverExpires", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Modify User Operation Failed", [&](WXNString& answer) {
        const int age = passwordAgeOf(v.at(1));
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        requireOffered("setPasswordAge");
        users->setPasswordAge(v.at(0), age, *token);
        answer = quoted(v.at(0)) + " successfully modified";
    });
}

void QumoConfig::deleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                            WXNString& url) const
{
    const WXNString names[] = {"Username", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Delete User Operation Failed", [&](WXNString& answer) {
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        users->deleteUser(v.at(0), *token);
        CWebSessionManager::getInstance()->logOutByUserName(v.at(0), WXNString(""));
        answer = quoted(v.at(0)) + " deleted from QUMO User List";
    });
}

void QumoConfig::listUsers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                           WXNString&) const
{
    runCall(out, request, "List Users Operation Failed", [&](WXNString& answer) { answer = lines(usersOrThrow(*this)->listUsers(*token)); });
}

void QumoConfig::listRoles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const&,
                           WXNString&) const
{
    runCall(out, request, "List Roles Operation Failed", [&](WXNString& answer) {
        WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
        if (!roles.IsNull())
            for (size_t i = 0; i < roles->entries(); ++i)
                answer += roles->at(i)->name() + "\n";
    });
}

void QumoConfig::changePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                WXNString& url) const
{
    const WXNString names[] = {"Username", "CurrentPassword", "NewPassword", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Change Password Operation Failed", [&](WXNString& answer) {
        usersOrThrow(*this)->changePassword(v.at(0), v.at(1), v.at(2), *token);
        CWebSessionManager::getInstance()->logOutByUserName(v.at(0), WXNString(""));
        answer = WXNString("Password changed for user ") + quoted(v.at(0));
    });
}

void QumoConfig::listUserRoles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                               WXNString& url) const
{
    const WXNString names[] = {"Username", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Get User Roles Operation Failed", [&](WXNString& answer) {
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        requireOffered("getUserRoles");
        answer = lines(users->getUserRoles(v.at(0), *token));
    });
}

void QumoConfig::changeUserRole(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                                WXNString& url) const
{
    const WXNString names[] = {"Username", "NewRole", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Change User Role Operation Failed", [&](WXNString& answer) {
        WXNString role = v.at(1);
        role.toLower();
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        requireOffered("changeUserRole");
        users->changeUserRole(v.at(0), role, *token);
        CWebSessionManager::getInstance()->logOutByUserName(v.at(0), WXNString(""));
        answer = WXNString("User ") + quoted(v.at(0)) + " added to QUMO Role " + quoted(role);
    });
}

void QumoConfig::getPasswordExpiration(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                       TokenPtr const& token, WXNString& url) const
{
    const WXNString names[] = {"Username", WXNString()};
    WXNValSlist<WXNString> v;
    if (!securitypages::callFields(*this, out, request, url, names, v))
        return;
    runCall(out, request, "Get Password Expiration Option Failed", [&](WXNString& answer) {
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        requireOffered("getPasswordAge");
        const int age = users->getPasswordAge(v.at(0), *token);
        if (age == 0) {
            answer = "Password never expires\n";
        } else {
            requireOffered("getPasswordQuality");
            security::PasswordQuality quality;
            users->getPasswordQuality(quality, *token);
            // The quality's 0 days: no password expires.
            answer = quality.passwordsExpireAfter > 0
                         ? WXNString("Password expiry set to ") + WXNString::itoa(quality.passwordsExpireAfter, 10) +
                               " days\n"
                         : WXNString("Password follows the password quality, which now sets no expiry: it never "
                                     "expires\n");
        }
    });
}

bool QumoConfig::_doesRoleExist(WXNString const& role) const
{
    WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
    if (roles.IsNull())
        return false;
    for (size_t i = 0; i < roles->entries(); ++i)
        if (roles->at(i)->name().equalsIgnoreCase(role))
            return true;
    return false;
}

}  // namespace qumo
