#include "WSTrustTestSecurity.h"

#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <mutex>

#include "IAuthenticator.h"
#include "IChoiceCredential.h"
#include "IContext.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "ISecurityTokenService.h"
#include "QumoChoiceCredential.h"
#include "QumoStringCredential.h"
#include "SecurityException.h"

using namespace qumo::security;

namespace wstrusttest {
namespace {

std::mutex g_lock;
StartMode g_mode = CHALLENGE;
std::string g_assertion = "<saml:Assertion xmlns:saml=\"urn:oasis:names:tc:SAML:2.0:assertion\" ID=\"a1\"/>";
std::string g_lastUpdate;

// In a server, the file named by WSTRUST_TEST_ASSERTION holds the
// assertion; in the unit tests, setAssertion sets it.
std::string assertion()
{
    if (const char* file = getenv("WSTRUST_TEST_ASSERTION")) {
        std::ifstream in(file);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    std::lock_guard<std::mutex> guard(g_lock);
    return g_assertion;
}

class TextToken : public ISecurityToken {
public:
    explicit TextToken(const std::string& text, const std::string& user = "") : _text(text), _user(user) {}
    bool getAttributeByName(WXNString const& name, WXNString& value) override
    {
        if (_user.empty() || name != WXNString("qumo::security::userName"))
            return false;
        value = WXNString(_user.c_str(), _user.size());
        return true;
    }
    WXNString toString() const override { return WXNString(_text.c_str(), _text.size()); }

private:
    std::string _text;
    std::string _user;
};

// The assertion without its prolog and the white space around it.
std::string stripProlog(std::string text)
{
    const size_t begin = text.find("<?");
    const size_t end = text.find("?>");
    if (begin != std::string::npos && end != std::string::npos && end > begin)
        text.erase(begin, end + 2 - begin);
    const size_t first = text.find_first_not_of(" \t\r\n");
    const size_t last = text.find_last_not_of(" \t\r\n");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

class TestContext : public IContext {
public:
    explicit TestContext(int status) : _status(status), _round(1)
    {
        _wanted["user"] = new QumoStringCredential("user", "User name");
        _wanted["password"] = new PasswordCredential("password", "Password");
    }
    AuthenticationStatus getAuthenticationStatus() const override
    {
        return static_cast<AuthenticationStatus>(_status);
    }
    WXNSmrPtr<ISecurityToken> getToken() const override
    {
        if (_status != AUTH_SUCCESS)
            return WXNSmrPtr<ISecurityToken>();
        return WXNSmrPtr<ISecurityToken>(new TextToken("alice"));
    }
    CredentialsVector getCredentials() const override { return _wanted; }
    void update(CredentialsVector const& credMap) override
    {
        std::string seen;
        for (const auto& entry : credMap) {
            seen += entry.first + "=" + std::string(entry.second->getValue().data() ? entry.second->getValue().data() : "");
            if (const IChoiceCredential* choice = dynamic_cast<const IChoiceCredential*>(entry.second.Get()))
                seen += "#" + std::to_string(choice->getChoiceIndex());
            seen += ";";
        }
        {
            std::lock_guard<std::mutex> guard(g_lock);
            g_lastUpdate = seen;
        }
        for (const auto& entry : _wanted)
            if (credMap.find(entry.first) == credMap.end())
                throw InvalidCredentialsException(__FILE__, "TestContext", "missing " + WXNString(entry.first.c_str()));
        _given = credMap;
    }
    AuthenticationStatus next()
    {
        if (_round == 1) {
            const bool ok = value("user") == "alice" && value("password") == "secret";
            if (!ok)
                return static_cast<AuthenticationStatus>(_status = AUTH_FAILED);
            _round = 2;
            _wanted.clear();
            _wanted["domain"] = new QumoChoiceCredential("domain", "Domain", {"local", "directory"});
            return AUTH_CONT;
        }
        const IChoiceCredential* choice = dynamic_cast<const IChoiceCredential*>(_given["domain"].Get());
        _status = choice != nullptr && choice->getChoiceIndex() == 1 ? AUTH_SUCCESS : AUTH_FAILED;
        return static_cast<AuthenticationStatus>(_status);
    }

private:
    class PasswordCredential : public QumoStringCredential {
    public:
        PasswordCredential(const char* name, const char* prompt) : QumoStringCredential(name, prompt) {}
        CredentialType_t getType() const override { return ENCRYPTED; }
    };
    std::string value(const char* name)
    {
        CredentialsVector::const_iterator it = _given.find(name);
        if (it == _given.end())
            return "";
        const WXNString v = it->second->getValue();
        return std::string(v.data() ? v.data() : "", v.length());
    }

    int _status;
    int _round;
    CredentialsVector _wanted;
    CredentialsVector _given;
};

class TestAuthenticator : public IAuthenticator {
public:
    // HTTP Basic: any user whose password is "pw".
    WXNSmrPtr<ISecurityToken> authenticate(WXNString const& user, WXNString const& password,
                                           WXNString const&) const override
    {
        if (password != WXNString("pw") || user.isNull())
            return WXNSmrPtr<ISecurityToken>();
        return WXNSmrPtr<ISecurityToken>(new TextToken("http", std::string(user.data(), user.length())));
    }
    WXNSmrPtr<ISecurityToken> authenticate_digest(WXNString const&, WXNString const&) const override
    {
        return WXNSmrPtr<ISecurityToken>();
    }
    WXNSmrPtr<ISecurityToken> authenticate_certificate(ICertificate const&) const override
    {
        return WXNSmrPtr<ISecurityToken>();
    }
    bool validateCertificate(ICertificate const&) const override { return false; }
    bool authorize(WXNString const&, WXNString const&, WXNString const&, ISecurityToken const&) const override
    {
        return true;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const&, WXNSmrPtr<ISecurityToken> const&,
                   WXNSmrPtr<IWexaOperation> const&) const override
    {
        return true;
    }
    bool authorizeClient(WXNString const&, WXNString const&, bool, bool) const override { return true; }
    WXNSmrPtr<IContext> startAuthentication(WXNString const&, CredentialsVector&) override
    {
        StartMode mode;
        {
            std::lock_guard<std::mutex> guard(g_lock);
            mode = g_mode;
        }
        switch (mode) {
        case SUCCEED_AT_ONCE:
            return WXNSmrPtr<IContext>(new TestContext(IContext::AUTH_SUCCESS));
        case FAIL_AT_ONCE:
            return WXNSmrPtr<IContext>(new TestContext(IContext::AUTH_FAILED));
        case NO_CONTEXT:
            return WXNSmrPtr<IContext>();
        case ODD_STATUS:
            return WXNSmrPtr<IContext>(new TestContext(7));
        case THROW_SECURITY:
            throw AccessDeniedException(__FILE__, "TestAuthenticator", "locked out");
        default:
            return WXNSmrPtr<IContext>(new TestContext(IContext::AUTH_CONT));
        }
    }
    IContext::AuthenticationStatus continueAuthentication(WXNSmrPtr<IContext>& ctx) override
    {
        return static_cast<TestContext&>(*ctx).next();
    }
    WXNSmrPtr<IContext> startGssAuthentication(IStringCredential const&) override { return WXNSmrPtr<IContext>(); }
    IContext::AuthenticationStatus continueGssAuthentication(WXNSmrPtr<IContext>&) override
    {
        return IContext::AUTH_FAILED;
    }
};

class TestTokenService : public ISecurityTokenService {
public:
    WXNSmrPtr<WXNValSlist<WXNString> > getRoles(ISecurityToken const&, ISecurityToken const&) const override
    {
        return WXNSmrPtr<WXNValSlist<WXNString> >();
    }
    WXNString getIdentityName(ISecurityToken const&, ISecurityToken const&) const override { return "alice"; }
    WXNString getAuthorityName(ISecurityToken const&, ISecurityToken const&) const override { return "tests"; }
    WXNSmrPtr<ISecurityToken> exchangeToken(ISecurityToken const& user) const override
    {
        if (user.toString() != WXNString("alice"))
            throw OperationFailedException(__FILE__, "TestTokenService", "not authenticated");
        return WXNSmrPtr<ISecurityToken>(new TextToken(assertion()));
    }
    time_t getCreationTime(ISecurityToken const&) const override { return 1700000000; }
    time_t getExpirationTime(ISecurityToken const&) const override { return 1700003600; }
    WXNSmrPtr<ISecurityToken> createToken(WXNString const& tokenStr) const override
    {
        if (tokenStr.isNull())
            return WXNSmrPtr<ISecurityToken>();
        return WXNSmrPtr<ISecurityToken>(new TextToken(std::string(tokenStr.data(), tokenStr.length())));
    }
    bool checkValidity(ISecurityToken const& token) const override
    {
        const WXNString text = token.toString();
        return stripProlog(std::string(text.data() ? text.data() : "", text.length())) == stripProlog(assertion());
    }
};

class TestSecurityManager : public ISecurityManager {
public:
    void getPluginName(WXNString& name) const override { name = "WS-Trust Test Security"; }
    WXNSmrPtr<IAuthenticator> getAuthenticator() const override { return _authenticator; }
    WXNSmrPtr<ISecurityTokenService> getSecurityTokenService() const override { return _service; }

private:
    WXNSmrPtr<IAuthenticator> _authenticator{new TestAuthenticator()};
    WXNSmrPtr<ISecurityTokenService> _service{new TestTokenService()};
};

}  // namespace

void setStartMode(StartMode mode)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_mode = mode;
}

void setAssertion(const std::string& assertion)
{
    std::lock_guard<std::mutex> guard(g_lock);
    g_assertion = assertion;
}

std::string lastUpdate()
{
    std::lock_guard<std::mutex> guard(g_lock);
    return g_lastUpdate;
}

}  // namespace wstrusttest

extern "C" __attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new wstrusttest::TestSecurityManager();
}
