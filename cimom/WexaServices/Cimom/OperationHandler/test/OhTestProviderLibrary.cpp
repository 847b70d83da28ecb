// The provider library of the operation handler's tests. Each entry
// "getWexa" + name hands out the provider object the test process installed
// under that name (null when none: the provider then counts as not loaded),
// so real registration files and the provider manager's real loading lead
// to the test's provider doubles. The same library is the tests' security
// plug-in: its authenticator forwards every question to the authenticator
// the test installed, and refuses while none is.
#include <map>
#include <mutex>
#include <string>

#include "IAuthenticator.h"
#include "IContext.h"
#include "ISecurityManager.h"
#include "ISecurityToken.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
class IProvider;
}
class WexaProviderArgument;

namespace {

std::mutex registryLock;
qumo::security::IAuthenticator* installedAuthenticator = nullptr;

std::map<std::string, qumo::IProvider*>& registry()
{
    static std::map<std::string, qumo::IProvider*> providers;
    return providers;
}

qumo::IProvider* installed(const char* name)
{
    std::lock_guard<std::mutex> guard(registryLock);
    std::map<std::string, qumo::IProvider*>::const_iterator it = registry().find(name);
    return it == registry().end() ? nullptr : it->second;
}

qumo::security::IAuthenticator* authenticator()
{
    std::lock_guard<std::mutex> guard(registryLock);
    return installedAuthenticator;
}

typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
typedef WXNSmrPtr<qumo::security::IContext> ContextPtr;

class ForwardingAuthenticator : public qumo::security::IAuthenticator {
public:
    TokenPtr authenticate(WXNString const&, WXNString const&, WXNString const&) const override
    {
        return TokenPtr();
    }
    TokenPtr authenticate_digest(WXNString const&, WXNString const&) const override
    {
        return TokenPtr();
    }
    TokenPtr authenticate_certificate(qumo::security::ICertificate const&) const override
    {
        return TokenPtr();
    }
    bool validateCertificate(qumo::security::ICertificate const&) const override { return false; }
    bool authorize(WXNString const& nameSpace, WXNString const& resource, WXNString const& type,
                   qumo::security::ISecurityToken const& token) const override
    {
        qumo::security::IAuthenticator* target = authenticator();
        return target != nullptr && target->authorize(nameSpace, resource, type, token);
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const& instanceName, TokenPtr const& token,
                   WXNSmrPtr<IWexaOperation> const& operation) const override
    {
        qumo::security::IAuthenticator* target = authenticator();
        return target != nullptr && target->authorize(instanceName, token, operation);
    }
    bool authorizeClient(WXNString const&, WXNString const&, bool, bool) const override
    {
        return false;
    }
    ContextPtr startAuthentication(WXNString const&, qumo::security::CredentialsVector&) override
    {
        return ContextPtr();
    }
    qumo::security::IContext::AuthenticationStatus continueAuthentication(ContextPtr&) override
    {
        return qumo::security::IContext::AUTH_FAILED;
    }
    ContextPtr startGssAuthentication(qumo::security::IStringCredential const&) override
    {
        return ContextPtr();
    }
    qumo::security::IContext::AuthenticationStatus continueGssAuthentication(ContextPtr&) override
    {
        return qumo::security::IContext::AUTH_FAILED;
    }
};

class SecurityManager : public qumo::security::ISecurityManager {
public:
    SecurityManager() : _authenticator(new ForwardingAuthenticator()) {}
    void getPluginName(WXNString& name) const override { name = "Handler Test Security Plugin"; }
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const override
    {
        return _authenticator;
    }

private:
    WXNSmrPtr<qumo::security::IAuthenticator> _authenticator;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ohtp_install_provider(const char* name,
                                                                  qumo::IProvider* provider)
{
    std::lock_guard<std::mutex> guard(registryLock);
    registry()[name] = provider;
}

__attribute__((visibility("default"))) void ohtp_install_authenticator(
    qumo::security::IAuthenticator* target)
{
    std::lock_guard<std::mutex> guard(registryLock);
    installedAuthenticator = target;
}

__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new SecurityManager();
}

#define OHTP_ENTRY(name)                                                                   \
    __attribute__((visibility("default"))) qumo::IProvider* getWexa##name(                 \
        WexaProviderArgument*)                                                             \
    {                                                                                      \
        return installed(#name);                                                           \
    }

OHTP_ENTRY(OhAlpha)
OHTP_ENTRY(OhBeta)
OHTP_ENTRY(OhGamma)
OHTP_ENTRY(OhDelta)
OHTP_ENTRY(OhAssoc)
OHTP_ENTRY(OhUnloaded)
OHTP_ENTRY(TirsaProviderOh)
}
