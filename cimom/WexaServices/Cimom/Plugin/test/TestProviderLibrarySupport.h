// What the test provider libraries share: an authenticator that refuses
// everything (test authenticators derive from it and answer the
// authorization questions their tests steer), the security plug-in object
// that hands out one of them, and a table of provider
// objects the test process installs by name, handed out by the library's
// "getWexa" + name entries (see TEST_PROVIDER_ENTRY).
//
// RefusingAuthenticator is stateless. InstalledProviders is thread-safe;
// it references the providers, the installing test owns them.
#ifndef TEST_PROVIDER_LIBRARY_SUPPORT_H
#define TEST_PROVIDER_LIBRARY_SUPPORT_H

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

namespace testplugin {

class RefusingAuthenticator : public qumo::security::IAuthenticator {
public:
    typedef WXNSmrPtr<qumo::security::ISecurityToken> TokenPtr;
    typedef WXNSmrPtr<qumo::security::IContext> ContextPtr;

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
    bool authorize(WXNString const&, WXNString const&, WXNString const&,
                   qumo::security::ISecurityToken const&) const override
    {
        return false;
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

// The library's security plug-in object under the given plug-in name; its
// authenticator is a new Authenticator.
template <class Authenticator>
class TestSecurityManager : public qumo::security::ISecurityManager {
public:
    explicit TestSecurityManager(const char* pluginName)
        : _pluginName(pluginName), _authenticator(new Authenticator())
    {
    }
    void getPluginName(WXNString& name) const override { name = _pluginName; }
    WXNSmrPtr<qumo::security::IAuthenticator> getAuthenticator() const override
    {
        return _authenticator;
    }

private:
    const char* const _pluginName;
    WXNSmrPtr<qumo::security::IAuthenticator> _authenticator;
};

class InstalledProviders {
public:
    void install(const char* name, qumo::IProvider* provider)
    {
        std::lock_guard<std::mutex> guard(_lock);
        _providers[name] = provider;
    }
    // Null when none is installed: the provider then counts as not loaded.
    qumo::IProvider* find(const char* name) const
    {
        std::lock_guard<std::mutex> guard(_lock);
        std::map<std::string, qumo::IProvider*>::const_iterator it = _providers.find(name);
        return it == _providers.end() ? nullptr : it->second;
    }

private:
    mutable std::mutex _lock;
    std::map<std::string, qumo::IProvider*> _providers;
};

}  // namespace testplugin

// The library entry "getWexa" + name, answering what table holds under name.
#define TEST_PROVIDER_ENTRY(table, name)                                                   \
    __attribute__((visibility("default"))) qumo::IProvider* getWexa##name(                 \
        WexaProviderArgument*)                                                             \
    {                                                                                      \
        return (table).find(#name);                                                        \
    }

#endif
