// A provider library for the in-process request tests. Each entry
// "getWexa" + name hands out the provider object that the test installed
// under that name (null when none), so that real registration files and
// the real library loading lead to the test's provider doubles. The same
// library is the security plug-in of those tests: its authenticator
// records every authorization it is asked for and answers as the test set.
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "IAuthenticator.h"
#include "IContext.h"
#include "ISecurityToken.h"
#include "ISecurityManager.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
class IProvider;
}
class WexaProviderArgument;

namespace {

std::mutex registryLock;
bool allowAccess = false;
std::vector<std::string> authorizations;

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

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
typedef WXNSmrPtr<qumo::security::IContext> ContextPtr;

class RecordingAuthenticator : public qumo::security::IAuthenticator {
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
                   qumo::security::ISecurityToken const&) const override
    {
        std::lock_guard<std::mutex> guard(registryLock);
        authorizations.push_back(text(nameSpace) + "|" + text(resource) + "|" + text(type));
        return allowAccess;
    }
    bool authorize(WXNSmrPtr<IWexaInstanceName> const&, TokenPtr const&,
                   WXNSmrPtr<IWexaOperation> const&) const override
    {
        return false;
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
    SecurityManager() : _authenticator(new RecordingAuthenticator()) {}
    void getPluginName(WXNString& name) const override { name = "Request Test Security Plugin"; }
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const override
    {
        return _authenticator;
    }

private:
    WXNSmrPtr<qumo::security::IAuthenticator> _authenticator;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ppmrt_install_provider(const char* name,
                                                                   qumo::IProvider* provider)
{
    std::lock_guard<std::mutex> guard(registryLock);
    registry()[name] = provider;
}

__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new SecurityManager();
}

// What the authenticator answers from now on.
__attribute__((visibility("default"))) void ppmrt_allow_access(int allow)
{
    std::lock_guard<std::mutex> guard(registryLock);
    allowAccess = allow != 0;
}

// The authorizations asked since the last take, "namespace|resource|type"
// one per line; copies at most capacity bytes and returns the full length.
__attribute__((visibility("default"))) size_t ppmrt_take_authorizations(char* out,
                                                                        size_t capacity)
{
    std::lock_guard<std::mutex> guard(registryLock);
    std::string joined;
    for (const std::string& a : authorizations)
        joined += a + "\n";
    if (joined.size() <= capacity) {
        std::memcpy(out, joined.data(), joined.size());
        authorizations.clear();
    }
    return joined.size();
}

#define PPMRT_ENTRY(name)                                                                  \
    __attribute__((visibility("default"))) qumo::IProvider* getWexa##name(                 \
        WexaProviderArgument*)                                                             \
    {                                                                                      \
        return installed(#name);                                                           \
    }

PPMRT_ENTRY(First)
PPMRT_ENTRY(Second)
PPMRT_ENTRY(Assoc)
PPMRT_ENTRY(Broken)
PPMRT_ENTRY(PeerInstanceProvider)
PPMRT_ENTRY(SecurityProvider)
PPMRT_ENTRY(DirectoryProvider)
}
