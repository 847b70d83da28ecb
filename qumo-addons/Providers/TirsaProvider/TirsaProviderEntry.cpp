// The plug-in's entry functions, looked up by the provider manager when it
// hands a native provider over.
#include <memory>
#include <mutex>
#include <vector>

#include "TirsaProvider.h"
#include "WexaProviderArgument.h"

namespace {

std::mutex providersMutex;
std::vector<std::unique_ptr<TirsaProvider>> providers;

}  // namespace

// Null for a missing argument, an empty instance identifier, no native
// provider, or any failure while building.
extern "C" __attribute__((visibility("default"))) qumo::IProvider* getWexaTirsaProvider(
    WexaProviderArgument* argument)
{
    try {
        if (argument == nullptr || argument->getString().isNull() ||
            argument->getProvider() == nullptr)
            return nullptr;
        WXNValSlist<WXNString> nameSpaces;
        argument->getNamespaces(nameSpaces);
        std::unique_ptr<TirsaProvider> provider(
            new TirsaProvider(argument->getString(), *argument->getProvider(), nameSpaces));
        std::lock_guard<std::mutex> lock(providersMutex);
        providers.push_back(std::move(provider));
        return providers.back().get();
    } catch (...) {
        return nullptr;
    }
}

extern "C" __attribute__((visibility("default"))) void deleteWexaTirsaProvider()
{
    std::lock_guard<std::mutex> lock(providersMutex);
    providers.clear();
}
