// A provider library for the in-process request tests. Each entry
// "getWexa" + name hands out the provider object that the test installed
// under that name (null when none), so that real registration files and
// the real library loading lead to the test's provider doubles. The same
// library is the security plug-in of those tests: its authenticator
// records every authorization it is asked for and answers as the test set.
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "TestProviderLibrarySupport.h"

namespace {

std::mutex accessLock;
bool allowAccess = false;
std::vector<std::string> authorizations;

testplugin::InstalledProviders& providers()
{
    static testplugin::InstalledProviders table;
    return table;
}

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

class RecordingAuthenticator : public testplugin::RefusingAuthenticator {
public:
    bool authorize(WXNString const& nameSpace, WXNString const& resource, WXNString const& type,
                   qumo::security::ISecurityToken const&) const override
    {
        std::lock_guard<std::mutex> guard(accessLock);
        authorizations.push_back(text(nameSpace) + "|" + text(resource) + "|" + text(type));
        return allowAccess;
    }
    using testplugin::RefusingAuthenticator::authorize;
};

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void ppmrt_install_provider(const char* name,
                                                                   qumo::IProvider* provider)
{
    providers().install(name, provider);
}

__attribute__((visibility("default"))) qumo::IPlugin* getQumoSecurityManager(void)
{
    return new testplugin::TestSecurityManager<RecordingAuthenticator>(
        "Request Test Security Plugin");
}

// What the authenticator answers from now on.
__attribute__((visibility("default"))) void ppmrt_allow_access(int allow)
{
    std::lock_guard<std::mutex> guard(accessLock);
    allowAccess = allow != 0;
}

// The authorizations asked since the last take, "namespace|resource|type"
// one per line; copies at most capacity bytes and returns the full length.
__attribute__((visibility("default"))) size_t ppmrt_take_authorizations(char* out,
                                                                        size_t capacity)
{
    std::lock_guard<std::mutex> guard(accessLock);
    std::string joined;
    for (const std::string& a : authorizations)
        joined += a + "\n";
    if (joined.size() <= capacity) {
        std::memcpy(out, joined.data(), joined.size());
        authorizations.clear();
    }
    return joined.size();
}

TEST_PROVIDER_ENTRY(providers(), First)
TEST_PROVIDER_ENTRY(providers(), Second)
TEST_PROVIDER_ENTRY(providers(), Assoc)
TEST_PROVIDER_ENTRY(providers(), Broken)
TEST_PROVIDER_ENTRY(providers(), PeerInstanceProvider)
TEST_PROVIDER_ENTRY(providers(), SecurityProvider)
TEST_PROVIDER_ENTRY(providers(), DirectoryProvider)
}
