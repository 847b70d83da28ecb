#include "SetupWebForm.h"

#include <pthread.h>

#include <atomic>
#include <cstdlib>
#include <deque>
#include <map>
#include <mutex>
#include <sstream>
#include <cctype>
#include <string>
#include <vector>

#include "AccountName.h"
#include "CI_JoinableThread.h"
#include "AuthenticationHelper.h"
#include "CIMOMWebPageTools.h"
#include "CIMUtil.h"
#include "CWebSessionManager.h"
#include "HTTPAuthenticationHelper.h"
#include "HTTPSessionCookie.h"
#include "IAuthenticator.h"
#include "ISecurityManager.h"
#include "IUserManager.h"
#include "QumoSecurityHelper.h"
#include "QumoVersion.h"
#include "QumoSecurityManager.h"
#include "WXNGenericHTTPOStream.h"
#include "WXNHTTPAuthentication.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"
#include "WXNGenericHTTPIStream.h"
#include "WXNHTTPUtil.h"
#include "WXNLog.h"
#include "WXNSocket.h"
#include "WexaBaseException.h"
#include "WexaSecurityRoleFactory.h"
#include "dv_si_shutdown.h"

namespace qumo {
namespace webform {

const char* const SessionCookie = "SecurityToken";
const char* const FormTokenField = "SecurityToken";
const char* const RightsNamespace = "root/vantor/qumo";
const char* const AdminClass = "QumoConfig";
const char* const DebugClass = "CIMOMDebug";
const char* const SetupClass = "CIMOMSetup";
const char* const NotSupportedText = "Not supported by the configured security manager";
const char* const NotRestartedText =
    "The Management Server has stopped. No supervisor starts it again: it must be started again by hand.";
const char* const LoginFailedText = "Login failed: the user name or the password is not right.";
const char* const DeniedReason = "Unauthorized user access. Check User/Password/Scope. ";

namespace {

thread_local RequestScope* currentScope = nullptr;

std::atomic<const SetupSite*> registeredSite(nullptr);

std::string lowered(const WXNString& text)
{
    std::string s(text.data(), text.length());
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// The names of the fields that carry a password or pass phrase, lower case.
const char* const SecretFields[] = {"password",        "newpassword",  "confirmnewpassword",
                                    "currentpassword", "reenterpassword", "passphrase",
                                    "pkcs12password",  "pkcs12passwordconfirm", "macpassword",
                                    "packagepassword", "privatekeypassword"};

template <size_t N>
bool among(const char* const (&names)[N], const std::string& name)
{
    for (const char* f : names)
        if (name == f)
            return true;
    return false;
}

bool isSecretField(const std::string& name)
{
    return among(SecretFields, name);
}

int hexValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// One field of a target, decoded; found tells whether the name was there.
WXNString fieldOf(const WXNString& target, const char* name, bool& found)
{
    const WXNString names[] = {name, WXNString()};
    WXNValSlist<WXNString> values;
    found = CIMOMWebPageTools::ParseParameters(target, names, values, false) == 1;
    return found ? values.at(0) : WXNString();
}

bool equalInConstantTime(const WXNString& a, const WXNString& b)
{
    if (a.length() != b.length())
        return false;
    unsigned char diff = 0;
    for (size_t i = 0; i < a.length(); ++i)
        diff |= static_cast<unsigned char>(a.data()[i] ^ b.data()[i]);
    return diff == 0;
}

WXNSmrPtr<security::ISecurityManager> manager()
{
    return security::QumoSecurityManager::getSecurityManager();
}

// The names of the user's roles as the loaded manager has them: through
// its user manager, or, where that lists none, the role its token carries.
WXNSmrPtr<WXNValSlist<WXNString> > roleNames(security::ISecurityManager& m, const WXNString& userName,
                                              const TokenPtr& token)
{
    WXNSmrPtr<WXNValSlist<WXNString> > names;
    if (!managerLacks("getUserRoles")) {
        WXNSmrPtr<security::IUserManager> users = m.getUserManager();
        if (!users.IsNull())
            names = users->getUserRoles(userName, *token);
    }
    if (names.IsNull() || names->entries() == 0) {
        WXNString role;
        if (token->getAttributeByName(AuthenticationHelper::USER_ROLE, role) && !role.isNull()) {
            names = new WXNValSlist<WXNString>();
            names->append(role);
        }
    }
    return names;
}

// The role numbers of the user's roles, as the roles files number them.
WXNValSlist<unsigned int> roleNumbers(const WXNString& userName, const TokenPtr& token)
{
    WXNValSlist<unsigned int> numbers;
    WXNSmrPtr<security::ISecurityManager> m = manager();
    if (m.IsNull() || token.IsNull())
        return numbers;
    try {
        WXNSmrPtr<WXNValSlist<WXNString> > names = roleNames(*m, userName, token);
        WexaSecurityRoleListPtr roles = QumoSecurityHelper::getInstance()->getRoleList();
        if (names.IsNull() || roles.IsNull())
            return numbers;
        for (size_t i = 0; i < names->entries(); ++i)
            for (size_t j = 0; j < roles->entries(); ++j)
                if (roles->at(j)->name().equalsIgnoreCase(names->at(i))) {
                    numbers.append(roles->at(j)->id());
                    break;
                }
    } catch (const WexaBaseException&) {
        // A caller who may not read its own roles gets a session without
        // role numbers, which no role test grants anything.
    }
    return numbers;
}

}  // namespace

std::string formDecodeBytes(const std::string& text)
{
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '+') {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexValue(text[i + 1]) >= 0 && hexValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexValue(text[i + 1]) * 16 + hexValue(text[i + 2]));
            i += 2;
        } else {
            out += c;
        }
    }
    return out;
}

WXNString formDecode(const std::string& text)
{
    const std::string out = formDecodeBytes(text);
    return WXNString(out.data(), out.size());
}

namespace {

// The fields that name something: a control character in one is refused.
// Lower case.
const char* const NameFields[] = {
    "username",      "newusername",   "role",          "newrole",     "value",       "authority",
    "authorityname", "cfgname",       "certificateid", "certificatefile", "clientcertificate",
    "clientkeyfile", "binddn",        "hostname",      "namespace",   "category",    "basedir",
    "commondir",     "cimomdir"};

bool isControl(unsigned char u)
{
    return u < 0x20 || u == 0x7F;
}

std::string byteText(unsigned char u)
{
    static const char Hex[] = "0123456789ABCDEF";
    return std::string("%") + Hex[u >> 4] + Hex[u & 15];
}

// A field's name as the refusal shows it: its control bytes written as
// %XX, so that the text stays on its line.
std::string shownName(const std::string& name)
{
    std::string out;
    for (const char c : name)
        out += isControl(static_cast<unsigned char>(c)) ? byteText(static_cast<unsigned char>(c)) : std::string(1, c);
    return out;
}

}  // namespace

WXNString refusedField(const std::string& fields)
{
    size_t start = 0;
    while (start < fields.size()) {
        size_t end = fields.find('&', start);
        if (end == std::string::npos)
            end = fields.size();
        const std::string item = fields.substr(start, end - start);
        start = end + 1;
        const size_t eq = item.find('=');
        const std::string name = formDecodeBytes(item.substr(0, eq));
        const std::string value = eq == std::string::npos ? std::string() : formDecodeBytes(item.substr(eq + 1));
        const std::string shown = shownName(name);
        if (name.find('\0') != std::string::npos)
            return WXNString(("the field name \"" + shown + "\" holds a NUL byte (%00), which no field may hold").c_str());
        if (value.find('\0') != std::string::npos)
            return WXNString(("the field \"" + shown + "\" holds a NUL byte (%00), which no field may hold").c_str());
        std::string lower = name;
        for (char& c : lower)
            c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
        if (!among(NameFields, lower))
            continue;
        for (const char c : value) {
            const unsigned char u = static_cast<unsigned char>(c);
            if (isControl(u))
                return WXNString(("the field \"" + shown + "\" holds the control character " + byteText(u) +
                                  ", which no name may hold")
                                     .c_str());
        }
        // The rule every name is held to, its bytes shown up to the next
        // that is ASCII.
        const size_t text = AccountName::utf8Length(WXNString(value.data(), value.size()));
        if (text < value.size()) {
            std::string bytes;
            for (size_t i = text; i < value.size() && i < text + 4 && (i == text || (value[i] & 0x80) != 0); ++i)
                bytes += byteText(static_cast<unsigned char>(value[i]));
            return WXNString(("the field \"" + shown + "\" holds " + bytes + " after its first " +
                              std::to_string(text) + (text == 1 ? " byte" : " bytes") +
                              ", which is no UTF-8 text: a name is UTF-8 text")
                                 .c_str());
        }
    }
    return WXNString();
}

// ---- the request scope ------------------------------------------------------

namespace {

WXNString clientOf(const WXNHTTPRequest& request)
{
    WXNGenericHTTPIStream* in = request.getContentStream();
    WXNSocket* socket = in != nullptr ? in->getSocket() : nullptr;
    return socket != nullptr ? socket->getPeerIP() : WXNString();
}

WXNString callerName(const TokenPtr& caller);

}  // namespace

RequestScope::RequestScope(WXNHTTPRequest& request, bool secure, const TokenPtr& caller)
    : _request(request), _origin(clientOf(request), callerName(caller)), _outer(currentScope), _secure(secure),
      _caller(caller), _answered(false), _cookieSet(false)
{
    currentScope = this;
}

RequestScope::~RequestScope()
{
    currentScope = _outer;
}

RequestScope* RequestScope::current()
{
    return currentScope;
}

void RequestScope::setCookieToken(const WXNString& token)
{
    _cookieSet = true;
    _cookieToken = token;
}

void RequestScope::expireCookie()
{
    _cookieSet = true;
    _cookieToken = WXNString();
}

void RequestScope::setOutcomePage(const WXNString& session, const WXNString& page)
{
    _outcomeSession = session;
    _outcomePage = page;
}

// ---- sessions -------------------------------------------------------------

WXNString sessionToken(const WXNHTTPRequest& request)
{
    WXNSmrPtr<WXNHTTPCookie> cookie = request.getCookie(SessionCookie);
    if (cookie.IsNull())
        return WXNString();
    return cookie->getValue();
}

void renewSessionCookie(const WXNString& token)
{
    if (currentScope != nullptr && !token.isNull())
        currentScope->setCookieToken(token);
}

void expireSessionCookie()
{
    if (currentScope != nullptr)
        currentScope->expireCookie();
}

WXNString openSession(const WXNString& userName, const WXNString& password, const TokenPtr& token,
                      const WXNString& host, AccountSessions::Mark since)
{
    const WXNString id =
        HTTPAuthenticationHelper::getInstance().generateId(userName, password, WXNHTTPAuthentication::BASIC_METHOD);
    const WXNString session = CWebSessionManager::getInstance()->login(
        userName, password, id, token, host, since, roleNumbers(userName, token), requestIsSecure());
    renewSessionCookie(session);
    return session;
}

bool requestIsSecure()
{
    return currentScope != nullptr && currentScope->secure();
}

bool requestIsLoopback()
{
    if (currentScope == nullptr)
        return false;
    WXNGenericHTTPIStream* in = currentScope->request().getContentStream();
    WXNSocket* socket = in != nullptr ? in->getSocket() : nullptr;
    return socket != nullptr ? socket->isLoopback() : in != nullptr && in->isLoopback();
}

bool sessionFitsRequest(const WXNString& sessionToken)
{
    if (currentScope == nullptr || currentScope->caller().IsNull())
        return true;
    TokenPtr own = CWebSessionManager::getInstance()->getSecurityToken(sessionToken);
    WXNString caller;
    WXNString owner;
    if (own.IsNull() || !currentScope->caller()->getAttributeByName(AuthenticationHelper::USER_NAME, caller) ||
        !own->getAttributeByName(AuthenticationHelper::USER_NAME, owner))
        return false;
    return caller.equals(owner);
}

// ---- forgery --------------------------------------------------------------

WXNString antiForgeryValue(const WXNString& sessionToken)
{
    if (sessionToken.isNull())
        return WXNString();
    return CWebSessionManager::getInstance()->getAntiForgeryValue(sessionToken);
}

WXNString antiForgeryField(const WXNString& sessionToken)
{
    return WXNString("<input type=\"hidden\" name=\"") + FormTokenField + "\" value=\"" +
           escape(antiForgeryValue(sessionToken)) + "\">";
}

bool checkAntiForgery(const WXNString& sessionToken, const WXNString& target)
{
    const WXNString expected = antiForgeryValue(sessionToken);
    bool found = false;
    const WXNString sent = fieldOf(target, FormTokenField, found);
    if (expected.isNull() || !found || sent.isNull())
        return false;
    return equalInConstantTime(expected, sent);
}

bool isCrossSite(const WXNHTTPRequest& request)
{
    const WXNString* site = request.getHeaderField("Sec-Fetch-Site");
    if (site != nullptr && site->equalsIgnoreCase("cross-site"))
        return true;
    const WXNString* origin = request.getHeaderField("Origin");
    if (origin == nullptr)
        return false;
    const WXNString* host = request.getHost();
    if (host == nullptr || host->isNull())
        return true;
    const bool secure = currentScope != nullptr && currentScope->secure();
    const std::string own = std::string(secure ? "https://" : "http://") + lowered(*host);
    std::string sent = lowered(*origin);
    while (!sent.empty() && (sent.back() == ' ' || sent.back() == '\t'))
        sent.pop_back();
    size_t begin = sent.find_first_not_of(" \t");
    sent = begin == std::string::npos ? std::string() : sent.substr(begin);
    // The default port may be written or left out.
    const std::string defaultPort = secure ? ":443" : ":80";
    auto withoutDefault = [&defaultPort](std::string s) {
        if (s.size() > defaultPort.size() &&
            s.compare(s.size() - defaultPort.size(), defaultPort.size(), defaultPort) == 0)
            s.erase(s.size() - defaultPort.size());
        return s;
    };
    return withoutDefault(sent) != withoutDefault(own);
}

WXNString querySecretField(const WXNString& uri)
{
    const int q = uri.find('?');
    if (q < 0)
        return WXNString();
    const std::string text(uri.data() + q + 1, uri.length() - static_cast<size_t>(q) - 1);
    size_t start = 0;
    while (start <= text.size()) {
        size_t end = text.find('&', start);
        if (end == std::string::npos)
            end = text.size();
        const std::string item = text.substr(start, end - start);
        const WXNString key = formDecode(item.substr(0, item.find('=')));
        if (isSecretField(lowered(key)))
            return key;
        start = end + 1;
    }
    return WXNString();
}

bool queryCarriesSecret(const WXNString& uri)
{
    return !querySecretField(uri).isNull();
}

bool isPost(const WXNHTTPRequest& request)
{
    return request.getMethodEnum() == WXNHTTPRequest::HTTP_POST;
}

// ---- rights ---------------------------------------------------------------

bool mayUse(const TokenPtr& token, const char* className, const char* member)
{
    if (token.IsNull())
        return false;
    WXNSmrPtr<security::ISecurityManager> m = manager();
    if (m.IsNull())
        return false;
    WXNSmrPtr<security::IAuthenticator> authenticator = m->getAuthenticator();
    if (authenticator.IsNull())
        return false;
    try {
        const bool granted =
            authenticator->authorize(RightsNamespace, WXNString(className) + "." + member, "method", *token);
        // What the page goes on to change is this account's.
        if (granted)
            SecurityChangeLog::Origin::actingAs(callerName(token));
        return granted;
    } catch (const std::exception&) {
        return false;
    }
}

bool sessionMayUse(const WXNString& sessionToken, const char* className, const char* member)
{
    if (sessionToken.isNull())
        return false;
    return mayUse(CWebSessionManager::getInstance()->getSecurityToken(sessionToken), className, member);
}

namespace {

// Each effect's right, by the administration site's page or action for
// it, and every path of every site and management call that has the
// effect. A path in two rows needs both rights.
const struct EffectRow {
    Effect effect;
    Right right;
    const char* const paths[5];
} Effects[] = {
    {Effect::SeeClientIPFilter,
     {AdminClass, "displayQumoIPFiltering"},
     {"/QumoConfig/IPFilteringPage", "/qumosetup/changeIPFilterParameters", "/qumosetup/confirmIPFilterParameters"}},
    {Effect::SetClientIPFilter,
     {AdminClass, "filterIP"},
     {"/QumoConfig/IPFilter", "/qumosetup/applyIPFilterParameters"}},
    // The setup site's network change is a post to its main page: it asks
    // for the effect itself.
    {Effect::ChangeServerSettings, {AdminClass, "changeQumoSettings"}, {"/QumoConfig/ChangeSettings"}},
    {Effect::StopServer,
     {AdminClass, "StopCIMOM"},
     {"/QumoConfig/stop", "/qumosetup/restartCIMOM", "/QumoDebug/stop", "/QumoDebug/terminate", "/QumoDebug/resetall"}},
    {Effect::ResetAccountFiles,
     {DebugClass, "ResetConfigFiles"},
     {"/QumoDebug/reset", "/QumoDebug/resetall", "/qumosetup/resetSystemID", "/qumosetup/resetall"}},
    // The setup site's first-account page shows its form and takes its post
    // at one path.
    {Effect::CreateAccount,
     {AdminClass, "addUser"},
     {"/QumoConfig/AddUser", "/management/addUser", "/qumosetup/addaccount"}},
};

}  // namespace

Right rightOf(Effect effect)
{
    for (const EffectRow& row : Effects)
        if (row.effect == effect)
            return row.right;
    return Right{nullptr, nullptr};
}

bool sessionMayDo(const WXNString& sessionToken, Effect effect)
{
    const Right right = rightOf(effect);
    return right.className != nullptr && sessionMayUse(sessionToken, right.className, right.member);
}

std::vector<Right> rightsAt(const WXNString& path, const char* className, const char* member)
{
    const int q = path.find('?');
    const WXNString bare = q < 0 ? path : path.left(static_cast<size_t>(q));
    std::vector<Right> rights;
    for (const EffectRow& row : Effects)
        for (const char* p : row.paths)
            if (p != nullptr && bare.equalsIgnoreCase(p))
                rights.push_back(row.right);
    if (rights.empty() && className != nullptr)
        rights.push_back(Right{className, member});
    return rights;
}

bool mayOpen(const TokenPtr& token, const WXNString& path, const char* className, const char* member)
{
    const std::vector<Right> rights = rightsAt(path, className, member);
    for (const Right& right : rights)
        if (!mayUse(token, right.className, right.member))
            return false;
    return !rights.empty();
}

bool sessionMayOpen(const WXNString& sessionToken, const WXNString& path, const char* className,
                    const char* member)
{
    if (sessionToken.isNull())
        return false;
    return mayOpen(CWebSessionManager::getInstance()->getSecurityToken(sessionToken), path, className, member);
}

namespace {

[[noreturn]] void refuse(const WXNString& what, const WXNString& account, const WXNString& who, const WXNString& why)
{
    // The names come from the request: written so that none can end the line.
    QumoSecurityHelper::log("QumoConfig",
                            what + " for account \"" + WXNHTTPUtil::forLog(account) + "\" refused to user \"" +
                                WXNHTTPUtil::forLog(who) + "\": " + WXNHTTPUtil::forLog(why),
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    // The caller's rights refuse it: CIM_ERR_ACCESS_DENIED.
    throw WexaBaseException("Security", "QUMO", "QumoConfig", WXNString("Refused: ") + why, 2);
}

WXNString callerName(const TokenPtr& caller)
{
    WXNString who;
    if (!caller.IsNull())
        caller->getAttributeByName(AuthenticationHelper::USER_NAME, who);
    return who;
}

}  // namespace

CallerRank::CallerRank(const TokenPtr& caller) : _caller(caller), _who(callerName(caller)) {}

bool CallerRank::holds(security::ISecurityManager& m, const WXNString& role) const
{
    if (!_read) {
        _read = true;
        try {
            WXNSmrPtr<WXNValSlist<WXNString> > own = roleNames(m, _who, _caller);
            for (size_t i = 0; !own.IsNull() && i < own->entries(); ++i)
                _roles.push_back(own->at(i));
        } catch (const WexaBaseException&) {
            // Roles that cannot be read hold nothing.
        }
    }
    return QumoSecurityHelper::getInstance()->anyRoleHoldsRightsOf(_roles, role);
}

WXNString CallerRank::whyNotChangeable(const WXNString& account) const
{
    WXNSmrPtr<security::ISecurityManager> m = manager();
    if (_who.isNull() || m.IsNull() || _who.equals(account) || managerLacks("getUserRoles"))
        return WXNString();
    WXNSmrPtr<security::IUserManager> users = m->getUserManager();
    WXNSmrPtr<WXNValSlist<WXNString> > roles;
    try {
        const ServerLookUp lookUp;
        if (!users.IsNull())
            roles = users->getUserRoles(account, *_caller);
    } catch (const WexaBaseException&) {
        // An account whose roles cannot be read is left to the manager.
    }
    for (size_t i = 0; !roles.IsNull() && i < roles->entries(); ++i)
        if (!holds(*m, roles->at(i)))
            return QumoSecurityHelper::holderRefusal(roles->at(i), account, _who);
    return WXNString();
}

bool CallerRank::mayGrant(const WXNString& role) const
{
    WXNSmrPtr<security::ISecurityManager> m = manager();
    return !_who.isNull() && !m.IsNull() && holds(*m, role);
}

WXNString whyNotChangeable(const TokenPtr& caller, const WXNString& account)
{
    return CallerRank(caller).whyNotChangeable(account);
}

void requireGrantable(const TokenPtr& caller, const WXNString& account, const WXNString& role)
{
    const WXNString who = callerName(caller);
    WXNString why;
    if (who.isNull() || manager().IsNull()) {
        why = "the caller's account is not known";
    } else if (who.equalsIgnoreCase(account)) {
        why = "an account cannot change its own role";
    } else if (!CallerRank(caller).mayGrant(role)) {
        why = QumoSecurityHelper::giverRefusal(role, who);
    }
    if (!why.isNull())
        refuse(WXNString("Role \"") + WXNHTTPUtil::forLog(role) + "\"", account, who, why);
}

void requireNewAccountName(const WXNString& name)
{
    const WXNString why = AccountName::formRefusal(name);
    if (why.isNull())
        return;
    QumoSecurityHelper::log("QumoConfig", "Account \"" + WXNHTTPUtil::forLog(name) + "\" not created: " + why,
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    throw WexaBaseException("Security", "QUMO", "QumoConfig",
                            WXNString::toUpperCase(why.left(1)) + why.right(0) + ".", -1);
}

bool mayGrant(const TokenPtr& caller, const WXNString& role)
{
    return CallerRank(caller).mayGrant(role);
}

bool managerLacks(const char* operation)
{
    // (plug-in, operation): what a loaded manager does not offer although
    // its interface names it.
    static const struct {
        const char* plugin;
        const char* operation;
    } Lacking[] = {{"LegacySecurityPlugin", "setPasswordAge"},
                   {"LegacySecurityPlugin", "getPasswordAge"},
                   {"LegacySecurityPlugin", "changePasswordWithoutToken"},
                   {"LegacySecurityPlugin", "setPasswordQuality"},
                   {"LegacySecurityPlugin", "getPasswordQuality"},
                   {"LegacySecurityPlugin", "resetPassword"},
                   {"LegacySecurityPlugin", "changeUserRole"},
                   {"LegacySecurityPlugin", "getUserRoles"},
                   {"LegacySecurityPlugin", "createUserRole"},
                   {"LegacySecurityPlugin", "registerCertificate"},
                   {"LegacySecurityPlugin", "unregisterCertificate"},
                   {"LegacySecurityPlugin", "importCertificate"},
                   {"LegacySecurityPlugin", "deleteCertificate"},
                   {"LegacySecurityPlugin", "markCertificateTrusted"},
                   {"LegacySecurityPlugin", "assignPurpose"},
                   {"LegacySecurityPlugin", "listCertificates"},
                   // Its LDAP manager hands everything to a provider that
                   // this system does not ship.
                   {"LegacySecurityPlugin", "ldapServers"},
                   // Its connection check asks the local filter only.
                   {"LegacySecurityPlugin", "clientIPFilter"}};
    WXNSmrPtr<security::ISecurityManager> m = manager();
    if (m.IsNull())
        return false;
    WXNString name;
    m->getPluginName(name);
    for (const auto& row : Lacking)
        if (name.equalsIgnoreCase(row.plugin) && WXNString(operation).equals(row.operation))
            return true;
    return false;
}

WXNString clientFilterUnapplied()
{
    if (!managerLacks("clientIPFilter"))
        return WXNString();
    return "The legacy security manager in use does not apply the client IP filter: the trusted clients and "
           "the filtering state set here are kept, but no client is refused by them. The toolkit security "
           "manager applies them (setting PluginName of the category Security: kesto_security).";
}

// ---- writing --------------------------------------------------------------

WXNString escape(const WXNString& value)
{
    return CIMUtil::xmlEncode(value);
}

WXNString askFirst(const char* question)
{
    return WXNString(" onsubmit=\"return confirm('") + question + "')\"";
}

namespace {

void writeHeadAs(WXNHTTPResponse& response, WXNGenericHTTPOStream& out, WXNGenericHTTPStreamBuf::StreamType type)
{
    response.setHeaderField("X-Frame-Options", "DENY", false);
    // Every page is HTML; a browser must not guess another type.
    const WXNString* length = response.getHeaderField("Content-Length");
    if (response.getContentType() == nullptr && !(length != nullptr && *length == "0"))
        response.setContentType("text/html; charset=utf-8");
    response.setHeaderField("X-Content-Type-Options", "nosniff", false);
    if (currentScope != nullptr && currentScope->cookiePending()) {
        HTTPSessionCookie cookie(SessionCookie, currentScope->cookieToken(), currentScope->secure());
        cookie.setPath("/");
        if (currentScope->cookieToken().isNull())
            cookie.setExpires("Thu, 01 Jan 1970 00:00:00 GMT");
        response.setHeaderField("Set-Cookie", cookie.toString(), false);
    }
    out.setStreamType(type);
    response.writeResponseTo(out);
    if (type != WXNGenericHTTPStreamBuf::NotEncoded)
        out.markStartOfContent();
    if (currentScope != nullptr)
        currentScope->markAnswered();
}

}  // namespace

void writeHead(WXNHTTPResponse& response, WXNGenericHTTPOStream& out)
{
    writeHeadAs(response, out, WXNGenericHTTPStreamBuf::NotEncoded);
}

void writeStreamedHead(WXNHTTPResponse& response, WXNGenericHTTPOStream& out, bool chunked)
{
    writeHeadAs(response, out, chunked ? WXNGenericHTTPStreamBuf::Chunked : WXNGenericHTTPStreamBuf::Full);
}

std::string titled(const std::string& page)
{
    std::string lower(page);
    for (char& c : lower)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    // An empty title is filled; else the title goes into the head when
    // there is one, or right after the html tag.
    const size_t open = lower.find("<title>");
    size_t text = open == std::string::npos ? open : lower.find_first_not_of(" \t\r\n", open + 7);
    const bool empty = text != std::string::npos && lower.compare(text, 8, "</title>") == 0;
    const size_t head = lower.find("<head>");
    const size_t html = lower.find("<html");
    if (!empty && lower.find("<title") != std::string::npos)
        return page;
    const size_t end = head != std::string::npos ? head + 5 : html == std::string::npos ? html : lower.find('>', html);
    if (!empty && end == std::string::npos)
        return page;
    // The site's name, by the path the page answers.
    WXNString path = currentScope != nullptr ? currentScope->request().getUri() : WXNString();
    path.toLower();
    const char* title = path.beginsWith("/qumodebug", 0)   ? "QUMO Support Pages"
                        : path.beginsWith("/qumoconfig", 0) || path.beginsWith("/qequmoconfig", 0) ||
                                  path.beginsWith("/management", 0)
                            ? "QUMO Administration"
                        : path.beginsWith("/qumosetup", 0) ? "QUMO Management Server Setup"
                                                           : "QUMO Management Server";
    if (empty)
        return page.substr(0, text) + title + page.substr(text);
    return page.substr(0, end + 1) + "<TITLE>" + title + "</TITLE>" + page.substr(end + 1);
}

void sendPage(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
              const char* reason, const WXNString& body, const char* contentType, bool closeConnection)
{
    const bool html = contentType == nullptr || std::string(contentType).compare(0, 9, "text/html") == 0;
    std::string text;
    if (html)
        text = titled(std::string(body.data(), body.length()));
    // A changing form's page is its outcome, reached by a redirect.
    if (html && std::string(status) == "200" && sentAsOutcome(out, text, closeConnection))
        return;
    const WXNString page = html ? WXNString(text.data(), text.size()) : body;
    WXNHTTPResponse response(request.getProtocol(), status, reason);
    response.setHeaderField("Cache-Control", "no-cache", false);
    if (contentType != nullptr)
        response.setContentType(contentType);
    response.setContentLength(page.length());
    if (closeConnection)
        response.setConnection("close", false);
    writeHead(response, out);
    writeBody(out, request, page);
}

void writeBody(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& body)
{
    if (request.getMethodEnum() != WXNHTTPRequest::HTTP_HEAD)
        out.write(body.data(), static_cast<std::streamsize>(body.length()));
    out.flush();
}

void sendEmpty(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
               const char* reason)
{
    WXNHTTPResponse response(request.getProtocol(), status, reason);
    response.setContentLength(0);
    response.setConnection("close", false);
    writeHead(response, out);
    out.flush();
}

void sendNotFound(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request)
{
    sendEmpty(out, request, "404", "File Not Found");
}

namespace {

// A page of a site that says what happened (html, already escaped) and
// leads back to the site's main page.
WXNString sitePage(const char* title, const WXNString& html, const char* back, const char* backText)
{
    WXNString page = WXNString("<!DOCTYPE html>\n<html><head><title>") + title + "</title></head><body>\n<h2>" +
                     title + "</h2>\n<p>" + html + "</p>\n";
    if (back != nullptr)
        page += WXNString("<p><a href=\"") + back + "\">" + backText + "</a></p>\n";
    return page + "</body></html>\n";
}

// Each site's main page, the way back from its refusals.
const struct SiteRow {
    const char* prefix;  // the first path segment, lower case
    const char* main;
    const char* back;
} SiteRows[] = {
    {"/qumoconfig", "/QumoConfig/Main", "Back to QUMO Config Page"},
    {"/qequmoconfig", "/QEQumoConfig/Main", "Back to QUMO Config Page"},
    {"/qumosetup", "/qumosetup", "Back to the Setup Page"},
    {"/qumodebug", "/QumoDebug", "Back to debug menu"},
};

// The first segment of the request's path, lower case.
std::string firstSegment(const WXNHTTPRequest& request)
{
    const WXNString& uri = request.getUri();
    std::string path(uri.data() != nullptr ? uri.data() : "", uri.length());
    const size_t end = path.find_first_of("/?", 1);
    path = path.substr(0, end);
    for (char& c : path)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return path;
}

void sendRefusalWith(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
                     const char* reason, const char* title, const WXNString& text, bool closeConnection,
                     const char* allow)
{
    const std::string segment = firstSegment(request);
    WXNString body;
    const char* type = "text/html; charset=utf-8";
    if (segment == "/management") {
        body = text + "\n";
        type = "text/plain; charset=utf-8";
    } else {
        const SiteRow* site = nullptr;
        for (const SiteRow& row : SiteRows)
            if (segment == row.prefix)
                site = &row;
        body = sitePage(title, escape(text), site != nullptr ? site->main : nullptr,
                        site != nullptr ? site->back : nullptr);
    }
    WXNHTTPResponse response(request.getProtocol(), status, reason);
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setContentType(type);
    response.setContentLength(body.length());
    if (closeConnection)
        response.setConnection("close", false);
    if (allow != nullptr)
        response.setAllow(allow, false);
    writeHead(response, out);
    writeBody(out, request, body);
}

}  // namespace

void sendNoSuchPage(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* site,
                    const WXNString& path, const char* back, const char* backText)
{
    sendPage(out, request, "404", "Not Found",
             sitePage("Page Not Found", WXNString(site) + " has no page \"" + escape(path) + "\".", back, backText));
}

void sendRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const char* status,
                 const char* reason, const char* title, const WXNString& text, bool closeConnection)
{
    sendRefusalWith(out, request, status, reason, title, text, closeConnection, nullptr);
}

void sendFieldRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& why)
{
    sendRefusal(out, request, "400", "Bad Request", "Bad Request",
                "Nothing was done: " + why + ". Send the request again without it.", false);
}

namespace {

// The last outcome of a changing form per session, kept for the page the
// form redirects to; the oldest go first beyond the bound.
struct Outcomes {
    struct Kept {
        std::string id;
        std::string html;
    };
    static constexpr size_t Bound = 4096;
    std::mutex lock;
    std::map<std::string, Kept> bySession;
    std::deque<std::string> order;
    uint64_t next = 0;
};

Outcomes& outcomes()
{
    static Outcomes* kept = new Outcomes();
    return *kept;
}

// A session's token changes with every request: its outcomes are kept by
// the account and credentials the session was opened with.
std::string outcomeKey(const WXNString& session)
{
    WXNString user;
    WXNString id;
    if (session.isNull() || !CWebSessionManager::getInstance()->getUsernameAndUniqueId(session, user, id))
        return std::string();
    return std::string(user.data(), user.length()) + '\n' + std::string(id.data(), id.length());
}

}  // namespace

void redirectWithOutcome(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& session,
                         const WXNString& page, const WXNString& html, bool closeConnection)
{
    Outcomes& o = outcomes();
    const std::string key = outcomeKey(session);
    std::string id;
    if (!key.empty()) {
        std::lock_guard<std::mutex> guard(o.lock);
        id = std::to_string(++o.next);
        if (o.bySession.find(key) == o.bySession.end()) {
            o.order.push_back(key);
            if (o.order.size() > Outcomes::Bound) {
                o.bySession.erase(o.order.front());
                o.order.pop_front();
            }
        }
        o.bySession[key] = Outcomes::Kept{id, std::string(html.data(), html.length())};
    }
    WXNHTTPResponse response(request.getProtocol(), "303", "See Other");
    // Without a session there is nothing to keep: the page itself, whose
    // next request leads to the login.
    const char* joint = page.contains('?') ? "&" : "?";
    response.setHeaderField("Location", id.empty() ? page : page + joint + "Outcome=" + id.c_str(), false);
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setContentLength(0);
    if (closeConnection && response.getProtocolEnum() == WXNHTTPOperation::HTTP_VERSION_1_1)
        response.setConnection("close", false);
    writeHead(response, out);
    out.flush();
}

void answerByRedirect(const WXNString& session, const WXNString& page)
{
    if (RequestScope* scope = RequestScope::current())
        scope->setOutcomePage(session, page);
}

bool sentAsOutcome(WXNGenericHTTPOStream& out, const std::string& page, bool closeConnection)
{
    RequestScope* scope = RequestScope::current();
    if (scope == nullptr || scope->outcomePage().isNull())
        return false;
    redirectWithOutcome(out, scope->request(), scope->outcomeSession(), scope->outcomePage(),
                        WXNString(page.data(), page.size()), closeConnection);
    return true;
}

WXNString queryValue(const WXNString& value)
{
    static const char Hex[] = "0123456789ABCDEF";
    std::string out;
    for (size_t i = 0; i < value.length(); ++i) {
        const unsigned char c = static_cast<unsigned char>(value.data()[i]);
        if (std::isalnum(c) || c == '-' || c == '_' || c == '.' || c == '~') {
            out += static_cast<char>(c);
        } else {
            out += '%';
            out += Hex[c >> 4];
            out += Hex[c & 15];
        }
    }
    return WXNString(out.c_str());
}

WXNString keptOutcome(const WXNString& session, const WXNString& url)
{
    const WXNString names[] = {"Outcome", WXNString()};
    WXNValSlist<WXNString> values;
    CIMOMWebPageTools::ParseParameters(url, names, values, true);
    const std::string key = outcomeKey(session);
    if (values.at(0).isNull() || key.empty())
        return WXNString("");
    Outcomes& o = outcomes();
    std::lock_guard<std::mutex> guard(o.lock);
    const auto kept = o.bySession.find(key);
    if (kept == o.bySession.end() || kept->second.id != values.at(0).data())
        return WXNString("");
    return WXNString(kept->second.html.c_str());
}

void sendSeeOther(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request, const WXNString& page)
{
    WXNHTTPResponse response(request.getProtocol(), "303", "See Other");
    response.setHeaderField("Location", page, false);
    response.setHeaderField("Cache-Control", "no-cache", false);
    response.setContentLength(0);
    writeHead(response, out);
    out.flush();
}

void sendPostOnly(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request)
{
    sendRefusalWith(out, request, "405", "Method Not Allowed", "Method Not Allowed",
                    "Nothing was done: the query of this address holds the field \"" +
                        querySecretField(request.getRawUri()) +
                        "\", and a password travels only in the body of a POST, never in an address, which logs "
                        "and browser histories keep. Send the fields as a form body by POST.",
                    true, "POST");
}

void sendCrossSiteRefusal(WXNGenericHTTPOStream& out, const WXNHTTPRequest& request)
{
    const WXNString* origin = request.getHeaderField("Origin");
    const WXNString* host = request.getHost();
    const WXNString from = origin != nullptr ? "another site (Origin " + *origin + ")"
                                             : WXNString("another site (Sec-Fetch-Site: cross-site)");
    const WXNString own = WXNString(requestIsSecure() ? "https://" : "http://") +
                          (host != nullptr && !host->isNull() ? *host : WXNString("this server"));
    sendRefusal(out, request, "403", "Forbidden", "Forbidden",
                "Nothing was done: the request was sent from " + from +
                    ", and another site's form may not act in the name of this server's user. Open the page at " +
                    own + " and send its form from there.",
                true);
}

void sendAccessDenied(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& url)
{
    const SetupSite* site = setupSite();
    WXNString language;
    bool translated = false;
    CIMOMI18N* table = nullptr;
    try {
        if (site != nullptr) {
            table = &site->stringTable();
            if (site->languageCount(*table) > 1) {
                const WXNString names[] = {"IPAddress", "HostName", "SubnetMask", "Gateway", "PeerIP",
                                           "Ports", "Username", "Password", "SecurityToken", "Language",
                                           "Continue", "MgmtPortSpeed", "MgmtPortSpeedDuplex", WXNString()};
                WXNValSlist<WXNString> values;
                CIMOMWebPageTools::ParseParameters(url, names, values, true);
                language = values.at(9);
                if (language.isNull()) {
                    sendLanguageSelection(out, request, url);
                    return;
                }
                translated = true;
            }
        }
    } catch (const std::exception&) {
        translated = false;
        WXNLog::log("qumo::CIMOMSetup::DisplaySetupPage", "Unknown exception occurred when setting language",
                    WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
    WXNString body;
    if (translated)
        body = WXNString("<HTML><TITLE>") + site->languageString(*table, language, "ENUM_LANG_ACCESS_DENIED") +
               "</TITLE><H2>" + site->languageString(*table, language, "ENUM_LANG_DEFAULTPAGE_ERORR") +
               "</H2><BODY><P>" + site->languageString(*table, language, "ENUM_LANG_DEFAULTPAGE_MESSAGE") +
               "</P></BODY></HTML>";
    else
        body = "<HTML><TITLE>Access Denied</TITLE><H2>QUMO Error. Access Denied.</H2><BODY>"
               "<P>Please check the typed URL.</P></BODY></HTML>";
    sendPage(out, request, "403", "Forbidden", body, "text/html", true);
}

void sendRoleRefusal(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString& sessionToken,
                     const char* logoutAction, const WXNString& menu)
{
    WXNString user;
    WXNString id;
    CIMOMWebPageTools::GetUsernameAndUniqueIdFromToken(sessionToken, user, id);
    const ServerLookUp lookUp;
    const WXNString body =
        WXNString("<!DOCTYPE html>\n<html><head><title>Access Denied</title></head><body>\n"
                  "<h2>Access Denied</h2>\n<p>The role of account \"") +
        escape(user) + "\" does not allow this page.</p>\n" +
        // Every role that may change its own password is told where.
        (sessionMayUse(sessionToken, AdminClass, "displayQumoChangePassword")
             ? "<p><a href=\"/QumoConfig/ChangePasswordPage\">Change the password of this account</a></p>\n"
             : "") +
        (menu.isNull() ? WXNString() : "<p><a href=\"" + escape(menu) + "\">Back to the menu of this account</a></p>\n") +
        "<form method=\"POST\" action=\"" + logoutAction + "\">" + antiForgeryField(sessionToken) +
        "<input type=\"submit\" value=\"Logout\"></form>\n</body></html>\n";
    sendPage(out, request, "403", "Forbidden", body);
}

void sendLanguageSelection(WXNGenericHTTPOStream& out, WXNHTTPRequest& request, const WXNString&)
{
    WXNString body(
        "<!DOCTYPE html PUBLIC \"-//W3C//DTD HTML 4.01 Transitional//EN\"><html><META http-equiv=\"Content-Type\" "
        "content=\"text/html; charset=utf-8\"><head></head><body>");
    body += WXNString("<form method=POST action=\"") + escape(request.getUri()) + "\">";
    body += "<div align=\"Center\">  LANGUAGE SELECTION </div>";
    body += "<hr width=\"100%\" size=\"2\"><br><br></div><DIV align=\"center\">&nbsp;</DIV><DIV "
            "align=\"center\">Language</DIV><DIV align=\"center\"><SELECT id=\"Select0\" name=\"Language\">";
    const SetupSite* site = setupSite();
    std::ostringstream help;
    if (site != nullptr) {
        CIMOMI18N& table = site->stringTable();
        const unsigned count = site->languageCount(table);
        for (unsigned i = 0; i < count; ++i)
            body += WXNString(i == 0 ? "<OPTION selected value=" : "<OPTION value=") +
                    WXNString::itoa(static_cast<long>(i), 10) + ">" + escape(site->languageName(table, i)) +
                    "</OPTION>";
        body += "</SELECT></DIV><br><br><div align=\"Center\"><input type=\"submit\" value=\"Submit\"><br></form>";
        site->helpLink(help, WXNString(""), table, true);
    } else {
        body += "</SELECT></DIV><br><br><div align=\"Center\"><input type=\"submit\" value=\"Submit\"><br></form>";
    }
    const std::string link = help.str();
    body += WXNString(link.c_str());
    body += "</body></html>";
    sendPage(out, request, "499", DeniedReason, body, nullptr);
}

bool restartedBySupervisor()
{
    const char* supervised = std::getenv("QUMO_SUPERVISED");
    return supervised != nullptr && *supervised != '\0';
}

void endServerAfterThisRequest(int code)
{
    CI_JoinableThread([code] { dv_si_server_shutdown(code); }).detach();
}

bool answered()
{
    return currentScope != nullptr && currentScope->answered();
}

WXNString versionText()
{
    return getVersionString(true);
}

// ---- the setup site --------------------------------------------------------

void registerSetupSite(const SetupSite& site)
{
    static SetupSite kept;
    kept = site;
    registeredSite.store(&kept);
}

const SetupSite* setupSite()
{
    return registeredSite.load();
}

}  // namespace webform
}  // namespace qumo
