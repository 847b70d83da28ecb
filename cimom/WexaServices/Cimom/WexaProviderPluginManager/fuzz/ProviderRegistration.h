// One input of the provider-registration fuzz target, also run by the unit
// tests over its seeds: the bytes as a registration file (*_prg.xml) that
// a provider manager of its own reads, with no provider library directory,
// so that nothing named in it is ever loaded. Settings, made once: a work
// area of its own and the tests' context handler (testcontexthandler, which
// lets every provider be loaded), so that only beside the tests.
#ifndef PROVIDER_REGISTRATION_H
#define PROVIDER_REGISTRATION_H

#include <stdlib.h>

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <string>

#include "IWexaRepository.h"
#include "QumoConfigManager.h"
#include "WexaProviderPluginManager.h"

namespace registrationfuzz {

class Repository : public IWexaRepository {};

// The directory the file is written into; the work area lies in it.
inline const std::string& directory()
{
    static const std::string dir = [] {
        char pattern[] = "/tmp/fuzz_prg_XXXXXX";
        const char* made = mkdtemp(pattern);
        const std::string d = made != nullptr ? made : "/tmp";
        QumoConfigManager& settings = *QumoConfigManager::getInstance();
        settings.setString("QUMO", "ProviderWorkAreaBase", (d + "/work").c_str());
        settings.setString("QumoContextManager", "PluginName", "testcontexthandler");
        return d;
    }();
    return dir;
}

// The number of providers the file registered.
inline std::size_t load(const uint8_t* data, std::size_t size)
{
    const char* const name = "Fuzz_prg.xml";
    std::ofstream(directory() + "/" + name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>(new Repository())};
    manager.loadProvider(directory().c_str(), name);
    const WexaProviderPluginManager::ProviderList providers = manager.getAllProviders();
    return providers.IsNull() ? 0 : static_cast<std::size_t>(providers->entries());
}

}  // namespace registrationfuzz

#endif
