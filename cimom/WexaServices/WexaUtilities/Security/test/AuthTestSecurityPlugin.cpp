// The security plug-in of the request-authentication tests
// (libtestauthsecurityplugin.so, entry getQumoSecurityManager).
//
// Accounts (user / password / role): admin / secret / administrator,
// viewer / look / monitor, ghost / boo (whose roles cannot be looked up:
// the user manager throws). Authenticating "broken" throws
// AccessDeniedException. Tokens carry the user under
// "qumo::security::userName".
//
// Negotiate: the client's token scripts each step: "more" continues with
// the server token "srv-more"; "ok:<user>" succeeds with "srv-done";
// "bare:<user>" succeeds without a server token; "throw" throws
// OperationFailedException; "null" (first step only) gives no context;
// anything else fails.
//
// Client admission follows the security manager plug-in: a PPP connection
// passes; a loop-back one passes while the quarantine filter is off;
// otherwise the trusted-client filter (while "EnableIPFiltering" is on) and
// the quarantine filter (while it is on) decide.
//
// The authenticator reads the client's host until atp_set_reads_host(0).
// It knows the generations of admin and viewer ("<user>-1"), so that they
// are given device tokens, and none of ghost's.
//
// atp_change_during_check(user): the next check of the user's right
// password changes the account while it runs (AccountSessions::ended), as
// a password change, role change or deletion landing then would.
//
// Every call is recorded as one line, read back through atp_take_calls.
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "AccountSessions.h"
#include "ClientAdmission.h"
#include "IAccountGeneration.h"
#include "IAuthenticatorHostUse.h"
#include "IContext.h"
#include "IPFiltering.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "IStringCredential.h"
#include "LocalIPFiltering.h"
#include "QumoConfigManager.h"
#include "SecurityException.h"

namespace {

using qumo::security::AccessDeniedException;
using qumo::security::CredentialsVector;
using qumo::security::IContext;
using qumo::security::ICredential;
using qumo::security::ISecurityToken;
using qumo::security::OperationFailedException;
using qumo::security::UserDoesntExistException;

typedef WXNSmrPtr<ISecurityToken> TokenPtr;

std::string str(const WXNString& s)
{
    return std::string(s.isNull() ? "" : s.data(), s.length());
}

std::mutex g_lock;
std::vector<std::string> g_calls;
std::atomic<bool> g_readsHost(true);
std::string g_changeDuringCheck;  // under g_lock

void record(const std::string& call)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_calls.push_back(call);
}

struct Account {
    const char* user;
    const char* password;
    const char* role;
};

const Account Accounts[] = {
    {"admin", "secret", "administrator"}, {"viewer", "look", "monitor"}, {"ghost", "boo", nullptr}};

const Account* findAccount(const std::string& user)
{
    for (const Account& a : Accounts)
        if (user == a.user)
            return &a;
    return nullptr;
}

class Token : public ISecurityToken {
public:
    explicit Token(const std::string& user) : _user(user) {}
    bool getAttributeByName(WXNString const& attribute, WXNString& value) override
    {
        if (str(attribute) != "qumo::security::userName")
            return false;
        value = _user.c_str();
        return true;
    }
    WXNString toString() const override { return WXNString(("atp:" + _user).c_str()); }

private:
    std::string _user;
};

class Credential : public qumo::security::IStringCredential {
public:
    Credential(const char* name, const std::string& value) : _name(name), _value(value.c_str()) {}
    CredentialType_t getType() const override { return STRING; }
    void setValue(WXNString const& value) override { _value = value; }
    WXNString getName() const override { return _name; }
    WXNString getValue() const override { return _value; }
    WXNString getPromptText() const override { return WXNString(); }

private:
    WXNString _name;
    WXNString _value;
};

class Context : public IContext {
public:
    AuthenticationStatus getAuthenticationStatus() const override { return _status; }
    WXNSmrPtr<ISecurityToken> getToken() const override
    {
        return _user.empty() ? TokenPtr() : TokenPtr(new Token(_user));
    }
    CredentialsVector getCredentials() const override
    {
        CredentialsVector out;
        if (!_serverToken.empty())
            out["GSSToken"] = WXNSmrPtr<ICredential>(new Credential("GSSToken", _serverToken));
        return out;
    }
    void update(CredentialsVector const& credentials) override
    {
        CredentialsVector::const_iterator it = credentials.find("GSSToken");
        _pending = it == credentials.end() || it->second.IsNull() ? "" : str(it->second->getValue());
        record("update " + _pending);
    }

    // One step of the exchange with the client's token.
    void step(const std::string& client)
    {
        _serverToken.clear();
        if (client == "throw")
            throw OperationFailedException("AuthTestSecurityPlugin.cpp", "Context::step",
                                           "GSS library failure");
        if (client == "more") {
            _status = AUTH_CONT;
            _serverToken = "srv-more";
        } else if (client.compare(0, 3, "ok:") == 0) {
            _status = AUTH_SUCCESS;
            _serverToken = "srv-done";
            _user = client.substr(3);
        } else if (client.compare(0, 5, "bare:") == 0) {
            _status = AUTH_SUCCESS;
            _user = client.substr(5);
        } else {
            _status = AUTH_FAILED;
        }
    }
    const std::string& pending() const { return _pending; }

private:
    AuthenticationStatus _status = AUTH_FAILED;
    std::string _serverToken;
    std::string _user;
    std::string _pending;
};

class Authenticator : public qumo::security::IAuthenticator,
                      public qumo::security::IAuthenticatorHostUse,
                      public qumo::security::IAccountGeneration {
public:
    bool readsUserHostID() const override { return g_readsHost.load(); }
    WXNString accountGeneration(const WXNString& user) const override
    {
        const Account* a = findAccount(str(user));
        return a == nullptr || a->role == nullptr ? WXNString() : WXNString((str(user) + "-1").c_str());
    }
    TokenPtr authenticate(WXNString const& user, WXNString const& password,
                          WXNString const& host) const override
    {
        record("authenticate " + str(user) + "|" + str(host));
        if (str(user) == "broken")
            throw AccessDeniedException("AuthTestSecurityPlugin.cpp", "Authenticator",
                                        "account store unavailable");
        const Account* a = findAccount(str(user));
        if (a == nullptr || str(password) != a->password)
            return TokenPtr();
        bool change = false;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            change = g_changeDuringCheck == a->user;
            if (change)
                g_changeDuringCheck.clear();
        }
        if (change)
            AccountSessions::ended(user);
        return TokenPtr(new Token(a->user));
    }
    TokenPtr authenticate_digest(WXNString const&, WXNString const&) const override
    {
        record("authenticate_digest");
        return TokenPtr(new Token("digest"));
    }
    TokenPtr authenticate_certificate(qumo::security::ICertificate const&) const override
    {
        return TokenPtr();
    }
    bool validateCertificate(qumo::security::ICertificate const&) const override { return false; }
    bool authorize(WXNString const&, WXNString const&, WXNString const&,
                   ISecurityToken const&) const override
    {
        return false;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const&, TokenPtr const&,
                   WXNSmrPtr<IWexaOperation> const&) const override
    {
        return false;
    }
    bool authorizeClient(WXNString const& peerIP, WXNString const& myIP, bool isPPP,
                         bool isLoopback) const override
    {
        record("authorizeClient " + str(peerIP) + "|" + str(myIP) + "|" + (isPPP ? "ppp" : "-") +
               "|" + (isLoopback ? "loopback" : "-"));
        // The toolkit manager's rule.
        return ClientAdmission::admits(ClientAdmission::decide(ClientAdmission::Rules{true, true},
                                                               ClientAdmission::InForce(),
                                                               ClientAdmission::Connection{peerIP, myIP, isPPP, isLoopback}));
    }
    WXNSmrPtr<IContext> startAuthentication(WXNString const&, CredentialsVector&) override
    {
        return WXNSmrPtr<IContext>();
    }
    IContext::AuthenticationStatus continueAuthentication(WXNSmrPtr<IContext>&) override
    {
        return IContext::AUTH_FAILED;
    }
    WXNSmrPtr<IContext> startGssAuthentication(qumo::security::IStringCredential const& credential) override
    {
        const std::string client = str(credential.getValue());
        record("startGss " + str(credential.getName()) + "=" + client);
        if (client == "null")
            return WXNSmrPtr<IContext>();
        Context* context = new Context();
        WXNSmrPtr<IContext> held(context);
        context->step(client);
        return held;
    }
    IContext::AuthenticationStatus continueGssAuthentication(WXNSmrPtr<IContext>& held) override
    {
        Context& context = static_cast<Context&>(*held);
        record("continueGss " + context.pending());
        context.step(context.pending());
        return context.getAuthenticationStatus();
    }
};

class UserManager : public qumo::security::IUserManager {
public:
    typedef ISecurityToken Tok;
    WXNSmrPtr<WXNValSlist<WXNString> > getUserRoles(WXNString const& user, Tok const&) const override
    {
        record("getUserRoles " + str(user));
        const Account* a = findAccount(str(user));
        if (a == nullptr || a->role == nullptr)
            throw UserDoesntExistException("AuthTestSecurityPlugin.cpp", "UserManager",
                                           ("no roles for " + str(user)).c_str());
        WXNSmrPtr<WXNValSlist<WXNString> > roles(new WXNValSlist<WXNString>());
        roles->append(WXNString(a->role));
        return roles;
    }
    void createUser(WXNString const&, WXNString const&, WXNString const&, Tok const&, int) override { no(); }
    void deleteUser(WXNString const&, Tok const&) override { no(); }
    void changePassword(WXNString const&, WXNString const&, WXNString const&, Tok const&) override { no(); }
    void setPasswordAge(WXNString const&, int, Tok const&) override { no(); }
    int getPasswordAge(WXNString const&, Tok const&) override { no(); }
    void changePassword(WXNString const&, WXNString const&, WXNString const&) override { no(); }
    void setPasswordQuality(int, int, int, bool, bool, bool, int, Tok const&) override { no(); }
    void setPasswordQuality(qumo::security::PasswordQuality const&, Tok const&) override { no(); }
    void getPasswordQuality(int&, int&, int&, bool&, bool&, bool&, int&, Tok const&) override { no(); }
    void getPasswordQuality(qumo::security::PasswordQuality&, Tok const&) override { no(); }
    void resetPassword(WXNString const&, WXNString const&, Tok const&) override { no(); }
    void changeUserRole(WXNString const&, WXNString const&, Tok const&) override { no(); }
    WXNSmrPtr<WXNValSlist<WXNString> > listUsers(Tok const&) const override { no(); }
    void createUserRole(WXNString const&, Tok const&) override { no(); }
    void registerCertificate(qumo::security::ICertificate const&, WXNString const&, Tok const&) override { no(); }
    void unregisterCertificate(qumo::security::ICertificate const&, Tok const&) override { no(); }
    void importCertificate(qumo::security::ICertificate const&, Tok const&) override { no(); }
    void deleteCertificate(WXNString const&, WXNString const&, Tok const&) override { no(); }
    void markCertificateTrusted(WXNString const&, WXNString const&, bool const&, Tok const&) override { no(); }
    void assignPurpose(WXNString const&, WXNString const&, WXNString const&, Tok const&) override { no(); }
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<qumo::security::ICertificateInfo> > > listCertificates(Tok const&) override
    {
        no();
    }

private:
    [[noreturn]] static void no()
    {
        throw OperationFailedException("AuthTestSecurityPlugin.cpp", "UserManager", "not offered");
    }
};

class SecurityManager : public qumo::security::ISecurityManager {
public:
    SecurityManager() : _authenticator(new Authenticator()), _users(new UserManager()) {}
    void getPluginName(WXNString& name) const override { name = "Authentication Test Plugin"; }
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const override { return _authenticator; }
    WXNSmrPtr<qumo::security::IUserManager> getUserManager() const override { return _users; }

private:
    WXNSmrPtr<qumo::security::IAuthenticator> _authenticator;
    WXNSmrPtr<qumo::security::IUserManager> _users;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new SecurityManager();
}

// The calls since the last take, one per line; copies at most capacity
// bytes and returns the full length.
__attribute__((visibility("default"))) size_t atp_take_calls(char* out, size_t capacity)
{
    std::lock_guard<std::mutex> guard(g_lock);
    std::string joined;
    for (const std::string& call : g_calls)
        joined += call + "\n";
    if (joined.size() <= capacity) {
        std::memcpy(out, joined.data(), joined.size());
        g_calls.clear();
    }
    return joined.size();
}

__attribute__((visibility("default"))) void atp_change_during_check(const char* user)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_changeDuringCheck = user;
}

__attribute__((visibility("default"))) void atp_set_reads_host(int reads)
{
    g_readsHost.store(reads != 0);
}

}  // extern "C"
