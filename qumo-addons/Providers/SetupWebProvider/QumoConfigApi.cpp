// The plain-text security management interface under "/management".
#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "QumoConfig.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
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

// The fields of the call (names ended by an empty one), every one present;
// false, with the refusal and the usage text sent, when one is missing.
bool readFields(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                const WXNString& url, const WXNString* names, WXNValSlist<WXNString>& values)
{
    size_t count = 0;
    while (!names[count].isNull())
        ++count;
    if (CIMOMWebPageTools::ParseParameters(url, names, values, false) == count)
        return true;
    config._sendApiRequestErrorMessage(out, request);
    return false;
}

}  // namespace

void QumoConfig::_populateApiMap()
{
    managementApiMap["/management/addUser"] = static_cast<ApiCall>(&QumoConfig::addUser);
    managementApiMap["/management/modifyUser"] = static_cast<ApiCall>(&QumoConfig::modifyUser);
    managementApiMap["/management/deleteUser"] = static_cast<ApiCall>(&QumoConfig::deleteUser);
    managementApiMap["/management/listUsers"] = static_cast<ApiCall>(&QumoConfig::listUsers);
    managementApiMap["/management/listQumoRoles"] = &QumoConfig::listRoles;
    managementApiMap["/management/changePassword"] = static_cast<ApiCall>(&QumoConfig::changePassword);
    managementApiMap["/management/listUserRoles"] = &QumoConfig::listUserRoles;
    managementApiMap["/management/changeUserRole"] = &QumoConfig::changeUserRole;
    managementApiMap["/management/getPasswordExpiration"] = &QumoConfig::getPasswordExpiration;
    managementApiMap["/management/addOSLoginRoleMapping"] = static_cast<ApiCall>(&QumoConfig::addOSLoginRoleMapping);
    managementApiMap["/management/updateOSLoginRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::updateOSLoginRoleMapping);
    managementApiMap["/management/deleteOSLoginRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::deleteOSLoginRoleMapping);
    managementApiMap["/management/listOSLoginRoleMapping"] = static_cast<ApiCall>(&QumoConfig::listOSLoginRoleMapping);
    managementApiMap["/management/addGSSRoleMapping"] = static_cast<ApiCall>(&QumoConfig::addGSSRoleMapping);
    managementApiMap["/management/deleteGSSRoleMapping"] = static_cast<ApiCall>(&QumoConfig::deleteGSSRoleMapping);
    managementApiMap["/management/listGSSRoleMapping"] = static_cast<ApiCall>(&QumoConfig::listGSSRoleMapping);
    managementApiMap["/management/addLDAPServerRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::addLDAPServerRoleMapping);
    managementApiMap["/management/deleteLDAPServerRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::deleteLDAPServerRoleMapping);
    managementApiMap["/management/updateLDAPServerRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::updateLDAPServerRoleMapping);
    managementApiMap["/management/listLDAPServerRoleMapping"] =
        static_cast<ApiCall>(&QumoConfig::listLDAPServerRoleMapping);
    managementApiMap["/management/listLDAPServers"] = &QumoConfig::listLDAPServers;

    manApiUsage =
        "* The following lists the security management APIs of the QUMO server with their parameters.\n"
        "* The APIs may be called with POST and a form body; calls that change anything take POST only.\n"
        "* An addUser call is shown as an example:\n"
        "\n"
        "POST /management/addUser HTTP/1.1\n"
        "Authorization: Basic <base64 of user:pass>\n"
        "Host: <host>:<port>\n"
        "Content-Type: application/x-www-form-urlencoded\n"
        "Content-Length: <length of the body>\n"
        "Connection: Close\n"
        "\n"
        "Username=<user>&Password=<pass>&Role=<qumo_role>&PasswordNeverExpires=<true|false>\n"
        "\n"
        "* The request succeeds only if the \"Authorization\" header is supplied (a valid user and password)\n"
        "* and \"NonCIMRequest_AuthenticationEnabled\" is set to \"true\" in Security_settings.xml; otherwise\n"
        "* the server cannot obtain a valid security token and the request fails.\n"
        "\n"
        "* APIs used to manage QUMO users and roles:\n"
        "- addUser:                Username=<user>, Password=<pass>, Role=<qumo_role>, "
        "PasswordNeverExpires=<true|false>\n"
        "- modifyUser:             Username=<user>, PasswordNeverExpires=<true|false>\n"
        "- changePassword:         Username=<user>, CurrentPassword=<old_pass>, NewPassword=<new_pass>\n"
        "- deleteUser:             Username=<user>\n"
        "- listUserRoles:          Username=<user>\n"
        "- changeUserRole:         Username=<user>, NewRole=<new_qumo_role>\n"
        "- getPasswordExpiration:  Username=<user>\n"
        "- listUsers\n"
        "- listQumoRoles\n"
        "\n"
        "* APIs used to map OS users or groups to QUMO roles (domain users as domain\\name):\n"
        "- addOSLoginRoleMapping:       Type=<User|Group>, Value=<OS_login_value>, Role=<qumo_role>\n"
        "- updateOSLoginRoleMapping:    Type=<User|Group>, Value=<OS_login_value>, Role=<new_qumo_role>\n"
        "- deleteOSLoginRoleMapping:    Type=<User|Group>, Value=<OS_login_value>, Role=<qumo_role>\n"
        "- listOSLoginRoleMapping:      Type=<User|Group>, Value=<OS_login_value>\n"
        "\n"
        "* APIs used to map Windows authentication protocol users or groups to QUMO roles (the domain must be "
        "given):\n"
        "- addGSSRoleMapping:           Type=<User|Group>, Value=<name>, Role=<qumo_role>\n"
        "- deleteGSSRoleMapping:        Type=<User|Group>, Value=<name>, Role=<qumo_role>\n"
        "- listGSSRoleMapping:          Type=<User|Group>, Value=<name>\n"
        "\n"
        "* APIs used to map LDAP users or groups to QUMO roles (with the LDAP server authority):\n"
        "- addLDAPServerRoleMapping:    Type=<User|Group>, Value=<LDAP_value>, Role=<qumo_role>, "
        "Authority=<LDAP_server_authority>\n"
        "- deleteLDAPServerRoleMapping: Type=<User|Group>, Value=<LDAP_value>, Role=<qumo_role>, "
        "Authority=<LDAP_server_authority>\n"
        "- updateLDAPServerRoleMapping: Type=<User|Group>, Value=<LDAP_value>, Role=<new_qumo_role>, "
        "Authority=<LDAP_server_authority>\n"
        "- listLDAPServerRoleMapping:   Type=<User|Group>, Value=<LDAP_value>, Authority=<LDAP_server_authority>\n"
        "- listLDAPServers\n";
}

const WXNString& QumoConfig::usageText()
{
    getInstance();
    static std::once_flag filled;
    std::call_once(filled, [] {
        if (manApiUsage.isNull())
            _populateApiMap();
    });
    return manApiUsage;
}

void QumoConfig::_sendApiRequestErrorMessage(WXNGenericHTTPOStream& out, WXNHTTPRequest& request) const
{
    const WXNString body = WXNString("QUMO Error. Access Denied.") + " Please check the typed URL.\n\n" + usageText();
    webform::sendPage(out, request, "499", webform::DeniedReason, body, "text/html", true);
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

// Runs one call: the success text, or a refusal as the 400 answer with the
// call's heading.
template <class Body>
void runCall(const QumoConfig& config, WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const char* heading,
             Body body)
{
    WXNString answer;
    try {
        body(answer);
    } catch (const WexaBaseException& e) {
        WXNString refusal = WXNString("Error: ") + heading + "\n\nReason: " + e.getMessage() +
                            "\nInternal Error Code: " + WXNString::itoa(e.getCode(), 10);
        config.sendResponseToBrowser(out, request, refusal, false);
        return;
    }
    config.sendResponseToBrowser(out, request, answer, true);
}

}  // namespace

void QumoConfig::addUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                         WXNString& url) const
{
    const WXNString names[] = {"Username", "Password", "Role", "PasswordNeverExpires", WXNString()};
    WXNValSlist<WXNString> v;
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Add User Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Modify User Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Delete User Operation Failed", [&](WXNString& answer) {
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        users->deleteUser(v.at(0), *token);
        CWebSessionManager::getInstance()->logOutByUserName(v.at(0), WXNString(""));
        answer = quoted(v.at(0)) + " deleted from QUMO User List";
    });
}

void QumoConfig::listUsers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const& token,
                           WXNString&) const
{
    runCall(*this, out, request, "List Users Operation Failed", [&](WXNString& answer) { answer = lines(usersOrThrow(*this)->listUsers(*token)); });
}

void QumoConfig::listRoles(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, TokenPtr const&,
                           WXNString&) const
{
    runCall(*this, out, request, "List Roles Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Change Password Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Get User Roles Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Change User Role Operation Failed", [&](WXNString& answer) {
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
    if (!readFields(*this, out, request, url, names, v))
        return;
    runCall(*this, out, request, "Get Password Expiration Option Failed", [&](WXNString& answer) {
        WXNSmrPtr<security::IUserManager> users = usersOrThrow(*this);
        requireOffered("getPasswordAge");
        const int age = users->getPasswordAge(v.at(0), *token);
        if (age == 0) {
            answer = "Password never expires\n";
        } else {
            requireOffered("getPasswordQuality");
            security::PasswordQuality quality;
            users->getPasswordQuality(quality, *token);
            answer = WXNString("Password expiry set to ") + WXNString::itoa(quality.passwordsExpireAfter, 10) +
                     " days\n";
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
