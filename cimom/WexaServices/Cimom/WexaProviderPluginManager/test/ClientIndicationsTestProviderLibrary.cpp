// A provider library for the client indication tests: its entries hand out
// the provider doubles the test process installed under the provider's
// full name ("TirsaProvider:One", "tirsaprovider:Two", "Plain"), so that
// real registration files and library loading lead to them.
#include "TestProviderLibrarySupport.h"
#include "WexaProviderArgument.h"

namespace {

testplugin::InstalledProviders& providers()
{
    static testplugin::InstalledProviders table;
    return table;
}

qumo::IProvider* byFullName(WexaProviderArgument* argument)
{
    if (argument == nullptr)
        return nullptr;
    const WXNString name = argument->getString();
    return providers().find(name.isNull() ? "" : name.data());
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void cit_install_provider(const char* name,
                                                                 qumo::IProvider* provider)
{
    providers().install(name, provider);
}

// Bridge providers are loaded through the entry named by the part of their
// name before the colon, with the full name in the argument.
__attribute__((visibility("default"))) qumo::IProvider* getWexaTirsaProvider(
    WexaProviderArgument* argument)
{
    return byFullName(argument);
}

__attribute__((visibility("default"))) qumo::IProvider* getWexatirsaprovider(
    WexaProviderArgument* argument)
{
    return byFullName(argument);
}

TEST_PROVIDER_ENTRY(providers(), Plain)
}
