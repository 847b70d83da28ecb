// The browser pages of the administration site for users, passwords,
// password quality and the local IP quarantine.
#include <cstdlib>

#include "CIMOMWebPageTools.h"
#include "CWebSessionManager.h"
#include "IAuthenticator.h"
#include "ClientAdmission.h"
#include "LocalIPFiltering.h"
#include "QumoConfig.h"
#include "QumoConfigPageFrame.h"
#include "QumoSecurityHelper.h"
#include "SetupWebForm.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPRequest.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaSecurityRoleFactory.h"

namespace qumo {

namespace {

using webform::escape;

const char* const BackToMain = "Back to QUMO Config Page";
// After a change of one's own password: what ended and how to go on.
const char* const OwnPasswordChangedText =
    "The sessions of this account have ended and the browser still holds its old password: log in again "
    "with the new one. Where the browser asks for the user name and password, give the new password.";

void pageLog(const char* text)
{
    WXNLog::log("CIMOM", text, WexaTraceLog::WEXA_INFORMATION, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

WexaBaseException securityError(const char* message)
{
    return WexaBaseException("Security", "QUMO", "QumoConfig", message, -1);
}

void requireOffered(const char* operation)
{
    if (webform::managerLacks(operation))
        throw securityError(webform::NotSupportedText);
}

// The user manager, which offers the operation; throws the refusal
// (missing names the manager with the text given) otherwise.
WXNSmrPtr<security::IUserManager> usersFor(const QumoConfig& config, const char* operation,
                                          const char* missing = "Null UserManager Interface")
{
    WXNSmrPtr<security::IUserManager> users = config.getUserManager();
    if (users.IsNull())
        throw securityError(missing);
    if (operation != nullptr)
        requireOffered(operation);
    return users;
}

// The start of a page in the frame: title, heading and the form with the
// session's anti-forgery value.
// A destructive form asks its question before it posts.
WXNString frameStart(const char* title, const char* heading, const char* action, const WXNString& token,
                     const char* confirm = nullptr)
{
    return WXNString("<html><head><title>") + title + "</title></head><body><font size=\"3\"><b>" + heading +
           "</b></font><br /><br /><form method=\"POST\" action=\"/QumoConfig/" +
           action + "\"" +
           (confirm != nullptr ? webform::askFirst(confirm) : WXNString()) + ">" +
           webform::antiForgeryField(token) + "<table border=\"0\" cellspacing=\"3\">";
}

WXNString backLink()
{
    return adminpage::wayBack(BackToMain);
}

// The end of the form, the message and the back link.
WXNString frameEnd(const char* button, const WXNString& message)
{
    return WXNString("</table><input type=\"submit\" value=\"") + button + "\"></form><br/><br/>" + message +
           backLink() + "</body></html>";
}

WXNString labelled(const char* label, const WXNString& control)
{
    return WXNString("<tr><td>") + label + "</td><td>" + control + "</td></tr>";
}

WXNString input(const char* type, const char* name)
{
    return WXNString("<input type=\"") + type + "\" name=\"" + name + "\" value=\"\">";
}

const char* const LocalScope = "<select name=\"Scope\"><option value=\"1\" selected>Local</option></select>";

WXNString radio(const char* name, const char* value, const WXNString& text, bool checked)
{
    return WXNString("<input type=\"radio\" name=\"") + name + "\" value=\"" + value + "\"" +
           (checked ? " checked" : "") + ">" + text;
}

// The leading decimal integer of a field, as atoi reads it; 0 without one.
int leadingInt(const WXNString& text)
{
    return std::atoi(text.isNull() ? "" : text.data());
}

WXNValSlist<WXNString> fieldsOf(const WXNString& url, const WXNString* names)
{
    WXNValSlist<WXNString> values;
    CIMOMWebPageTools::ParseParameters(url, names, values, true);
    return values;
}

WXNSmrPtr<security::ISecurityToken> sessionSecurityToken(const WXNString& token)
{
    return CWebSessionManager::getInstance()->getSecurityToken(token);
}

// Why the caller may not change the password quality, which binds every
// local account: the first account its role may not change; empty when it
// may (or the accounts cannot be listed, which the manager then decides).
WXNString whyNotQualityChanger(const QumoConfig& config, const webform::TokenPtr& caller)
{
    WXNSmrPtr<security::IUserManager> users = config.getUserManager();
    WXNSmrPtr<WXNValSlist<WXNString> > accounts;
    try {
        if (!users.IsNull() && !caller.IsNull())
            accounts = users->listUsers(*caller);
    } catch (const WexaBaseException&) {
        return WXNString();
    }
    const webform::CallerRank rank(caller);
    for (size_t i = 0; !accounts.IsNull() && i < accounts->entries(); ++i) {
        const WXNString why = rank.whyNotChangeable(accounts->at(i));
        if (!why.isNull())
            return WXNString("the password quality binds every local account, \"") + accounts->at(i) + "\" too: " +
                   why;
    }
    return WXNString();
}

}  // namespace

// ---- password settings ----------------------------------------------------------

void QumoConfig::setPasswordAge(WXNString& userName, int const& age, WXNString& token) const
{
    usersFor(*this, "setPasswordAge")->setPasswordAge(userName, age, *sessionSecurityToken(token));
}

int QumoConfig::getPasswordAge(WXNString& userName, WXNString& token) const
{
    return usersFor(*this, "getPasswordAge")->getPasswordAge(userName, *sessionSecurityToken(token));
}

void QumoConfig::setPasswordQuality(security::PasswordQuality& quality, WXNString& token) const
{
    usersFor(*this, "setPasswordQuality", "Null Configuration Manager Interface")->setPasswordQuality(quality, *sessionSecurityToken(token));
}

void QumoConfig::getPasswordQuality(security::PasswordQuality& quality, WXNString& token) const
{
    usersFor(*this, "getPasswordQuality")->getPasswordQuality(quality, *sessionSecurityToken(token));
}

// ---- add user -----------------------------------------------------------------------

void QumoConfig::displayQumoAddUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                    WXNString message) const
{
    pageLog("Display security admin add user page");
    WXNString roles("<select name=\"Role\">");
    WexaSecurityRoleListPtr list = QumoSecurityHelper::getInstance()->getRoleList();
    const TokenPtr caller = sessionSecurityToken(token);
    // Only the roles the caller may give.
    const webform::CallerRank rank(caller);
    if (!list.IsNull())
        for (size_t i = 0; i < list->entries(); ++i) {
            if (!rank.mayGrant(list->at(i)->name()))
                continue;
            const WXNString name = escape(list->at(i)->name());
            roles += WXNString("<option value=\"") + name + "\">" + name + "</option>";
        }
    roles += "</select>";
    WXNString page = frameStart("QUMO Security Admin Add User", "Add User:", "AddUser", token);
    page += labelled("User Name:", input("text", "Username"));
    page += labelled("Password:", input("password", "Password"));
    page += labelled("Re-Enter Password:", input("password", "ReEnterPassword"));
    page += labelled("Role:", roles);
    page += labelled("Scope:", LocalScope);
    page += labelled("Password never expires:", radio("PasswordNeverExpires", "true", "true", true) +
                                                    radio("PasswordNeverExpires", "false", "false", false));
    page += frameEnd("Add User", message);
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::addUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                         WXNString& url) const
{
    const WXNString names[] = {"Username", "Password", "ReEnterPassword", "Role", "Scope", "PasswordNeverExpires",
                               "SecurityToken", WXNString()};
    const WXNValSlist<WXNString> f = fieldsOf(url, names);
    WXNString role = f.at(3);
    role.toLower();
    const int age = f.at(5) == "true" ? 0 : -1;
    WXNString message;
    if (!(f.at(1) == f.at(2))) {
        getHTMLErrorMessage("Add User Operation Failed", "Password mismatch, please re-enter and reconfirm password",
                            -1, message);
        answerChange(out, request, token, message, &QumoConfig::displayQumoAddUser);
        return;
    }
    try {
        WXNSmrPtr<security::IUserManager> users = usersFor(*this, nullptr);
        const TokenPtr caller = sessionSecurityToken(token);
        webform::requireNewAccountName(f.at(0));
        users->createUser(f.at(0), f.at(1), role, *caller, age);
        getHTMLMessage(WXNString("User \"") + escape(f.at(0)) + "\" added to Qumo User List", message);
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("Add User Operation Failed", e.getMessage(), e.getCode(), message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayQumoAddUser);
}

// ---- list, delete, modify --------------------------------------------------------------

void QumoConfig::listUsers(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                           WXNString&) const
{
    WXNString page("<html><head><title>Users List</title></head><body>");
    try {
        WXNSmrPtr<security::IUserManager> users = usersFor(*this, nullptr);
        WXNSmrPtr<WXNValSlist<WXNString> > list = users->listUsers(*sessionSecurityToken(token));
        WXNString table("<font size=\"3\"><b>Users List:</b></font><table border=\"1\">");
        if (!list.IsNull())
            for (size_t i = 0; i < list->entries(); ++i)
                table += WXNString("<tr><td>") + escape(list->at(i)) + "</td></tr>";
        table += "</table><br />";
        page += table;
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("List Users Operation Failed", e.getMessage(), e.getCode(), page);
    }
    page += backLink() + "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayQumoDeleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString message) const
{
    pageLog("Display security admin delete user page");
    WXNString page = frameStart("QUMO Security Admin Delete User", "Delete User:", "DeleteUser", token,
                                "Delete this user? The account and its sessions end at once.");
    page += labelled("User Name:", input("text", "Username"));
    page += labelled("Scope:", LocalScope);
    page += frameEnd("Delete User", message);
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::deleteUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString& url) const
{
    const WXNString names[] = {"Username", "Scope", "SecurityToken", WXNString()};
    WXNString message;
    try {
        const WXNValSlist<WXNString> f = fieldsOf(url, names);
        WXNSmrPtr<security::IUserManager> users = usersFor(*this, nullptr);
        const TokenPtr caller = sessionSecurityToken(token);
        users->deleteUser(f.at(0), *caller);
        CWebSessionManager::getInstance()->logOutByUserName(f.at(0), WXNString(""));
        getHTMLMessage(WXNString("\"") + escape(f.at(0)) + "\" deleted from QUMO User List", message);
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("Delete User Operation Failed", e.getMessage(), e.getCode(), message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayQumoDeleteUser);
}

void QumoConfig::displayQumoModifyUserList(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString message) const
{
    pageLog("Display security admin modify user page");
    WXNString page("<html><head><title>QUMO Security Admin Modify User</title></head><body>");
    try {
        WXNSmrPtr<security::IUserManager> users = usersFor(*this, nullptr);
        const TokenPtr caller = sessionSecurityToken(token);
        WXNSmrPtr<WXNValSlist<WXNString> > list = users->listUsers(*caller);
        WXNString form("<font size=\"3\"><b>Modify User:</b></font><br /><br /><form method=\"POST\" "
                       "action=\"/QumoConfig/ModifyUserPage\">");
        form += webform::antiForgeryField(token);
        form += "<table border=\"0\" cellspacing=\"3\"><tr><td>User Name:</td><td><select name=\"Username\">";
        // Only the accounts the caller's role may change.
        const webform::CallerRank rank(caller);
        if (!list.IsNull())
            for (size_t i = 0; i < list->entries(); ++i) {
                if (!rank.whyNotChangeable(list->at(i)).isNull())
                    continue;
                const WXNString name = escape(list->at(i));
                form += WXNString("<option value=\"") + name + "\">" + name + "</option>";
            }
        form += "</select></td></tr></table><input type=\"submit\" value=\"Modify User\"></form><br/><br/>";
        page += form + message;
    } catch (const WexaBaseException& e) {
        page += message;
        getHTMLErrorMessage("Modify Users Operation Failed", e.getMessage(), e.getCode(), page);
    }
    page += backLink() + "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::displayQumoModifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                       WXNString& url, WXNString message) const
{
    const WXNString names[] = {"Username", "SecurityToken", WXNString()};
    WXNString user = fieldsOf(url, names).at(0);
    pageLog("Display security admin modify user page");
    int age = 0;
    security::PasswordQuality quality;
    WXNString failure;
    // An account the caller's role may not change has no form: the list,
    // with why.
    const WXNString why = webform::whyNotChangeable(sessionSecurityToken(token), user);
    if (!why.isNull())
        getHTMLErrorMessage("Modify user page Failed", WXNString("Access Denied: ") + why, -1, failure);
    if (failure.isNull()) {
        try {
            age = getPasswordAge(user, token);
        } catch (const WexaBaseException& e) {
            getHTMLErrorMessage("Modify user page Failed", e.getMessage(), e.getCode(), failure);
        }
    }
    if (failure.isNull()) {
        try {
            getPasswordQuality(quality, token);
        } catch (const WexaBaseException& e) {
            getHTMLErrorMessage("Display security admin change password quality page Failed", e.getMessage(),
                                e.getCode(), failure);
        }
    }
    if (!failure.isNull()) {
        displayQumoModifyUserList(out, request, token, failure);
        return;
    }
    WXNString page = frameStart("QUMO Security Admin Modify User", "Modify User:", "ModifyUser", token);
    // The account is the one chosen on the list page, and the days are
    // the password quality's, the same for every account: both are shown,
    // neither is a field to type in.
    page += labelled("User Name:", escape(user) + "<input type=\"hidden\" name=\"Username\" value=\"" +
                                       escape(user) + "\">");
    page += labelled("Scope:", LocalScope);
    page += WXNString("<tr><td><br />Password expiration option</td><td><br />") +
            radio("PasswordNeverExpires", "true", "Password never expires", age == 0) + "<br />" +
            radio("PasswordNeverExpires", "false",
                  // 0 days of the quality: passwords never expire.
                  (quality.passwordsExpireAfter > 0
                       ? WXNString("Password expires after ") + WXNString::itoa(quality.passwordsExpireAfter, 10) +
                             " days"
                       : WXNString("Password follows the password quality, which now sets no expiry: it never "
                                   "expires")) +
                      " (the days are set by Set Password quality, for every account)",
                  age != 0) +
            "</td></tr>";
    page += WXNString("</table><input type=\"submit\" value=\"Modify User\"></form><br/><br/>") + message +
            "<br /><a href=/QumoConfig/ModifyUserPageList>Back to Modify User List Page</a>" + backLink() +
            "</body></html>";
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::modifyUser(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                            WXNString& url) const
{
    const WXNString names[] = {"Username", "Scope", "PasswordNeverExpires", "PasswordExpiresAfter", "SecurityToken",
                               WXNString()};
    WXNString message;
    try {
        const WXNValSlist<WXNString> f = fieldsOf(url, names);
        int age;
        if (f.at(2) == "true")
            age = 0;
        else if (f.at(2) == "false")
            age = -1;
        else
            throw securityError("Invalid Password Expiration Option");
        WXNString user = f.at(0);
        setPasswordAge(user, age, token);
        getHTMLMessage(WXNString("\"") + escape(user) + "\" successfully modified", message);
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("Modify User Operation Failed", e.getMessage(), e.getCode(), message);
    }
    // The account's own page, which is reached by its name.
    const WXNString account[] = {"Username", WXNString()};
    answerChange(out, request, token, message, &QumoConfig::displayQumoModifyUserList,
                 WXNString("/QumoConfig/ModifyUserPage?Username=") + webform::queryValue(fieldsOf(url, account).at(0)));
}

// ---- change password -----------------------------------------------------------------

void QumoConfig::displayQumoChangePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                           WXNString message) const
{
    pageLog("Display security admin change password page");
    WXNString page = frameStart("QUMO Security Change Password", "Change Password:", "ChangePassword", token);
    page += labelled("User Name:", input("text", "Username"));
    page += labelled("Current Password:", input("password", "CurrentPassword"));
    page += labelled("New Password: ", input("password", "NewPassword"));
    page += labelled("Re-Enter New Password: ", input("password", "ConfirmNewPassword"));
    page += frameEnd("Change Password", message);
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::changePassword(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                WXNString& url) const
{
    const WXNString names[] = {"Username", "CurrentPassword", "NewPassword", "ConfirmNewPassword", "SecurityToken",
                               WXNString()};
    WXNString message;
    try {
        const WXNValSlist<WXNString> f = fieldsOf(url, names);
        if (!(f.at(2) == f.at(3))) {
            getHTMLErrorMessage("Change Password Operation Failed",
                                "Password mismatch, please re-enter and reconfirm password", -1, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoChangePassword);
            return;
        }
        WXNSmrPtr<security::IUserManager> users = usersFor(*this, nullptr);
        const WXNString& user = f.at(0);
        const WXNString self = _sessionUser(token);
        const bool own = user.equalsIgnoreCase(self);
        users->changePassword(user, f.at(1), f.at(2), *sessionSecurityToken(token));
        // The account's sessions end with its old password.
        CWebSessionManager::getInstance()->logOutByUserName(user, WXNString(""));
        getHTMLMessage(WXNString("Password changed for user \"") + escape(user) + "\"", message);
        if (own) {
            // The browser still sends the old password (its Basic
            // credentials) and the ended session: the outcome is this answer
            // itself, as a redirect to it would be refused, with the way on.
            webform::expireSessionCookie();
            WXNString page = WXNString("<html><head><title>QUMO Security Change Password</title></head><body>") +
                             message + "<p>" + OwnPasswordChangedText +
                             "</p>\n<p><a href=\"/QumoConfig\">Log in with the new password</a></p></body></html>";
            sendResponseToBrowser(out, request, page, true);
            return;
        }
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("Change Password Operation Failed", e.getMessage(), e.getCode(), message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayQumoChangePassword);
}

// ---- password quality -------------------------------------------------------------------

void QumoConfig::displayChangeLocalDirSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request,
                                               WXNString& token, WXNString message) const
{
    security::PasswordQuality quality;
    try {
        getPasswordQuality(quality, token);
    } catch (const WexaBaseException& e) {
        // Without the values there is no form: the page's own heading, why,
        // and what an action before it reported.
        WXNString page = WXNString("<html><head><title>QUMO Security Change Password Quality</title></head><body>"
                                   "<font size=\"3\"><b>Change Password Quality:</b></font><br /><br />");
        getHTMLErrorMessage("Display security admin change password quality page Failed", e.getMessage(),
                            e.getCode(), page);
        page += message + backLink() + "</body></html>";
        sendResponseToBrowser(out, request, page, true);
        return;
    }
    pageLog("Display security admin change password quality page");
    // The rules bind every local account: a role that may not change one of
    // them is shown the rules, and why it may not change them, without a form
    // (reading them is its right).
    const WXNString why = whyNotQualityChanger(*this, sessionSecurityToken(token));
    if (!why.isNull()) {
        WXNString page = WXNString("<html><head><title>QUMO Security Change Password Quality</title></head><body>"
                                   "<font size=\"3\"><b>Change Password Quality:</b></font><br /><br />"
                                   "<table border=\"0\" cellspacing=\"3\">");
        auto yes = [](bool value) { return WXNString(value ? "true" : "false"); };
        page += labelled("Password Expires After (days, 0: never):",
                         quality.passwordsExpireAfter > 0 ? WXNString::itoa(quality.passwordsExpireAfter, 10)
                                                          : WXNString("0 (never)"));
        page += labelled("Min password length (#chars):", WXNString::itoa(quality.minimumPasswordLength, 10));
        page += labelled("Max password length (#chars):", WXNString::itoa(quality.maximumPasswordLength, 10));
        page += labelled("Old password count:", WXNString::itoa(quality.passwordCount, 10));
        page += labelled("Special chars required:", yes(quality.specialCharactersRequired));
        page += labelled("Alpha number mix required:", yes(quality.alphaNumericMixRequired));
        page += labelled("Mixed case required:", yes(quality.mixedCaseRequired));
        page += "</table><br />";
        getHTMLMessage(WXNString("The password quality is shown, not offered for change: ") + escape(why) + ".", page);
        page += message + backLink() + "</body></html>";
        sendResponseToBrowser(out, request, page, true);
        return;
    }
    auto number = [](const char* name, int value) {
        return WXNString("<input type=\"text\" name=\"") + name + "\" value=" + WXNString::itoa(value, 10) + ">";
    };
    auto flag = [](const char* name, bool value) {
        return radio(name, "true", "true", value) + radio(name, "false", "false", !value);
    };
    WXNString page = frameStart("QUMO Security Change Password Quality", "Change Password Quality:",
                                "ChangeLocalDirectorySettings", token);
    page += labelled("Password Expires After (days, 0: never):",
                     number("PasswordExpiresAfter", quality.passwordsExpireAfter));
    page += labelled("Min password length (#chars):", number("MinPasswordLength", quality.minimumPasswordLength));
    page += labelled("Max password length (#chars):", number("MaxPasswordLength", quality.maximumPasswordLength));
    page += labelled("Old password count:", number("PasswordCount", quality.passwordCount));
    page += labelled("Special chars required:", flag("SpecCharsRequired", quality.specialCharactersRequired));
    page += labelled("Alpha number mix required:", flag("AlphaNumMixRequired", quality.alphaNumericMixRequired));
    page += labelled("Mixed case required:", flag("MixedCaseRequired", quality.mixedCaseRequired));
    page += frameEnd("Set Password Quality", message);
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::changeLocalDirSettings(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                        WXNString& url) const
{
    const WXNString names[] = {"PasswordExpiresAfter", "MinPasswordLength", "MaxPasswordLength", "PasswordCount",
                               "SpecCharsRequired", "AlphaNumMixRequired", "MixedCaseRequired", WXNString()};
    const WXNValSlist<WXNString> f = fieldsOf(url, names);
    security::PasswordQuality quality(leadingInt(f.at(0)), leadingInt(f.at(1)), leadingInt(f.at(2)),
                                      leadingInt(f.at(3)), f.at(4) == "true", f.at(5) == "true", f.at(6) == "true");
    WXNString message;
    try {
        setPasswordQuality(quality, token);
        getHTMLMessage("Password quality changed.", message);
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage("Change LocalDirectory settings Operation Failed", e.getMessage(), e.getCode(), message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayChangeLocalDirSettings);
}

// ---- local IP quarantine ------------------------------------------------------------------

void QumoConfig::displayQumoLocalIPFiltering(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                                             WXNString message) const
{
    pageLog("Displaying local ip filtering web page");
    LocalIPFiltering* filter = LocalIPFiltering::getInstance();
    const bool enabled = filter->isEnabledLocalIPFiltering();
    const char* const op = "LocalIPFilteringOperation";
    WXNString page = frameStart("Local IP Filtering", "Local IP Filtering", "LocalIPFilter", token);
    page += labelled("Local IP Filtering Mode:", radio(op, "LocalFilteringEnabled", "Enabled", enabled) +
                                                     radio(op, "LocalFilteringDisabled", "Disabled", !enabled));
    page += labelled("Local IP Persistence Mode:",
                     filter->isPersistentLocalIPFiltering() ? "<b>ENABLED</b>" : "<b>DISABLED</b>");
    page += labelled("Quarantine IP: ", input("text", "IPQuarantine") + radio(op, "QuarantineIP", "Quarantine", false) +
                                            radio(op, "RemoveQuarantineIP", "Remove", false) +
                                            radio(op, "ListQuarantineIPs", "List", false));
    page += frameEnd("Execute", message);
    sendResponseToBrowser(out, request, page, true);
}

void QumoConfig::localIPFilter(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, WXNString& token,
                               WXNString& url) const
{
    const WXNString names[] = {"IPQuarantine", "LocalIPFilteringOperation", "SecurityToken", WXNString()};
    const char* const header = "QUMO LocalIPFilter Error: ";
    WXNString message;
    try {
        const WXNValSlist<WXNString> f = fieldsOf(url, names);
        const WXNString& address = f.at(0);
        const WXNString& operation = f.at(1);
        LocalIPFiltering* filter = LocalIPFiltering::getInstance();
        if (operation.equalsIgnoreCase("ListQuarantineIPs")) {
            WXNString text("QUMO LocalIPFilter: List of Quarantined IPs: <br/>");
            WXNSmrPtr<WXNValSlist<WXNString> > list = filter->getQuarantinedIPList();
            if (!list.IsNull())
                for (size_t i = 0; i < list->entries(); ++i)
                    text += escape(list->at(i)) + "<br/>";
            getHTMLMessage(text, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoLocalIPFiltering);
            return;
        }
        const bool enable = operation.equalsIgnoreCase("LocalFilteringEnabled");
        const bool disable = operation.equalsIgnoreCase("LocalFilteringDisabled");
        const bool quarantine = operation.equalsIgnoreCase("QuarantineIP");
        const bool release = operation.equalsIgnoreCase("RemoveQuarantineIP");
        if (!enable && !disable && !quarantine && !release) {
            getHTMLErrorMessage(header, "Check the parameters", -1, message);
            answerChange(out, request, token, message, &QumoConfig::displayQumoLocalIPFiltering);
            return;
        }
        const auto propose = [&] {
            ClientAdmission::Proposed after = ClientAdmission::Proposed::inForce();
            if (enable || disable)
                after.setLocalFiltering(enable);
            else if (quarantine)
                after.quarantine(address);
            else
                after.release(address);
            return after;
        };
        const FilterForm form = {"Local IP Filtering", "LocalIPFilter", "/QumoConfig/LocalIPFilteringPage",
                                 &QumoConfig::displayQumoLocalIPFiltering,
                                 {{"LocalIPFilteringOperation", operation}, {"IPQuarantine", address}}};
        _changeClientFilters(out, request, token, url, propose, form, [&](WXNString& outcome) {
            try {
                if (enable || disable) {
                    // A mode that could not be saved is not reported as set.
                    if (!filter->enableLocalIPFiltering(enable)) {
                        getHTMLErrorMessage(header, "The new Local IP Filtering mode could not be saved", -1,
                                            outcome);
                        return false;
                    }
                    getHTMLMessage(enable ? "QUMO LocalIPFilter: Enabled Local IP Filtering"
                                          : "QUMO LocalIPFilter: Disabled Local IP Filtering",
                                   outcome);
                } else if (quarantine) {
                    filter->quarantine(address);
                    getHTMLMessage(WXNString("QUMO LocalIPFilter: Added ") + escape(address) +
                                       " to QUMO's IP Quarantine List",
                                   outcome);
                } else {
                    filter->releaseFromQuarantine(address);
                    getHTMLMessage(WXNString("QUMO LocalIPFilter: Removed ") + escape(address) +
                                       " from QUMO's Local IP Quarantine list",
                                   outcome);
                }
                return true;
            } catch (const WexaBaseException& e) {
                getHTMLErrorMessage(header, e.getMessage(), e.getCode(), outcome);
                return false;
            }
        });
        return;
    } catch (const WexaBaseException& e) {
        getHTMLErrorMessage(header, e.getMessage(), e.getCode(), message);
    } catch (...) {
        getHTMLErrorMessage(header, "Unknown error", message);
    }
    answerChange(out, request, token, message, &QumoConfig::displayQumoLocalIPFiltering);
}

}  // namespace qumo
