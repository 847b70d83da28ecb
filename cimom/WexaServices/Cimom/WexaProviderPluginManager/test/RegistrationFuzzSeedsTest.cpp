// The provider-registration fuzz target's seeds as unit inputs: how many
// providers each registers, read by a provider manager that loads no
// library, and what its log says of the file.
#include <gtest/gtest.h>

#include <dirent.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "../fuzz/ProviderRegistration.h"
#include "PmTestSupport.h"

namespace {

std::string readAll(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(RegistrationFuzzSeeds, EachSeedRegistersWhatItHolds)
{
    pmtest::ServerLog log;
    const struct Case {
        const char* seed;
        std::size_t providers;
        const char* logged;  // a text of the log, or null
    } cases[] = {
        {"IndicationSubscriptionProvider_prg.xml", 1, nullptr},
        {"RepositoryProvider_prg.xml", 1, nullptr},
        {"ServerProfileProvider_prg.xml", 1, nullptr},
        {"SetupWebProvider_prg.xml", 1, nullptr},
        {"WsdlWebProvider_prg.xml", 1, nullptr},
        {"no_library.xml", 1, "The Provider NoLib could not be loaded: no dll path list was specified."},
        {"cut_short.xml", 0, "An error occured parsing the provider registration file '"},
    };
    std::vector<std::string> named;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seed);
        named.push_back(c.seed);
        const std::string bytes = readAll(std::string(REGISTRATION_SEEDS) + "/" + c.seed);
        ASSERT_FALSE(bytes.empty());
        EXPECT_EQ(c.providers, registrationfuzz::load(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
        if (c.logged != nullptr) {
            EXPECT_TRUE(log.has(c.logged)) << log.all();
        }
    }
    // Every seed of the folder is one of the cases.
    std::vector<std::string> present;
    if (DIR* d = ::opendir(REGISTRATION_SEEDS)) {
        while (dirent* e = ::readdir(d)) {
            if (e->d_name[0] != '.')
                present.push_back(e->d_name);
        }
        ::closedir(d);
    }
    std::sort(present.begin(), present.end());
    std::sort(named.begin(), named.end());
    EXPECT_EQ(named, present);
}

}  // namespace
