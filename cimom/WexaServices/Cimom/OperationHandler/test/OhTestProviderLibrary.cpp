// The provider library of the operation handler's tests. Each entry
// "getWexa" + name hands out the provider object the test process installed
// under that name (null when none: the provider then counts as not loaded),
// so real registration files and the provider manager's real loading lead
// to the test's provider doubles. The same library is the tests' security
// plug-in: its authenticator forwards every question to the authenticator
// the test installed, and refuses while none is.
#include <mutex>

#include "TestProviderLibrarySupport.h"

namespace {

std::mutex authenticatorLock;
qumo::security::IAuthenticator* installedAuthenticator = nullptr;

testplugin::InstalledProviders& providers()
{
    static testplugin::InstalledProviders table;
    return table;
}

qumo::security::IAuthenticator* authenticator()
{
    std::lock_guard<std::mutex> guard(authenticatorLock);
    return installedAuthenticator;
}

class ForwardingAuthenticator : public testplugin::RefusingAuthenticator {
public:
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
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ohtp_install_provider(const char* name,
                                                                  qumo::IProvider* provider)
{
    providers().install(name, provider);
}

__attribute__((visibility("default"))) void ohtp_install_authenticator(
    qumo::security::IAuthenticator* target)
{
    std::lock_guard<std::mutex> guard(authenticatorLock);
    installedAuthenticator = target;
}

__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new testplugin::TestSecurityManager<ForwardingAuthenticator>(
        "Handler Test Security Plugin");
}

TEST_PROVIDER_ENTRY(providers(), OhAlpha)
TEST_PROVIDER_ENTRY(providers(), OhBeta)
TEST_PROVIDER_ENTRY(providers(), OhGamma)
TEST_PROVIDER_ENTRY(providers(), OhDelta)
TEST_PROVIDER_ENTRY(providers(), OhAssoc)
TEST_PROVIDER_ENTRY(providers(), OhUnloaded)
TEST_PROVIDER_ENTRY(providers(), TirsaProviderOh)
}
