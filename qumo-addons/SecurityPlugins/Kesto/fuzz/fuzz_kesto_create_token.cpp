// libFuzzer entry for the token text a WS-Trust Validate request carries:
// every input goes to the toolkit's createToken (native and SAML 2.0
// forms) over a lockbox made once in a temporary directory. A token it
// accepts must be one the toolkit issued, so only the seeds' own texts may
// come back as tokens, of the account's generation.
#include <stdlib.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>

#include "Kespa.h"

namespace {

class Silent : public KESPA::LogProvider {
public:
    void log(const std::string&) override {}
};

KESPA::RT::SmartPointer<KESPA::TOKEN::ITokenService> g_tokens;
std::string g_generation;
std::string g_native;
std::string g_saml;

void setUp()
{
    static Silent silent;
    char dir[] = "/tmp/fuzzkestoXXXXXX";
    if (mkdtemp(dir) == nullptr)
        abort();
    if (kesto_initialize(dir, "fuzz-pass-phrase-of-the-fuzz-target", 1) != 0)
        abort();
    KESPA::RT::SmartPointer<KESPA::APP::IApplication> app = KESPA::getApplication(
        KESPA::createApplicationId(KESPA::createProductId("QUMO", "Fuzz", "1.0"), "Fuzz"));
    app->assignBootstrapPath(dir);
    app->setLogProvider(&silent);
    KESPA::RT::SmartPointer<KESPA::IServiceManager> services = app->getServiceManager();
    g_tokens = services->retrieveService("TokenService", KESPA::Attributes::Empty);
    KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users =
        services->retrieveService("UserManagement", KESPA::Attributes::Empty);
    KESPA::UAM::User user = users->createUser("fuzz", "fuzz-password");
    KESPA::TOKEN::Token native(new KESPA::TOKEN::IToken("KESPA_TOKEN_TYPE_NATIVE", user->getIdentity(),
                                                        1000, 4000000000, ""));
    g_generation = user->getGeneration();
    native->setGeneration(g_generation);
    KESPA::TOKEN::Token exchanged =
        g_tokens->exchangeToken(native, "KESPA_TOKEN_TYPE_NATIVE", KESPA::Attributes::Empty, KESPA::Attributes::Empty);
    g_native = exchanged->toString();
    g_saml = g_tokens
                 ->exchangeToken(native, "KESPA_TOKEN_TYPE_SAML_2_0", KESPA::Attributes::Empty,
                                 KESPA::Attributes::Empty)
                 ->toString();
    // The seeds for a corpus directory given in KESTO_FUZZ_SEEDS.
    if (const char* seeds = getenv("KESTO_FUZZ_SEEDS")) {
        for (const auto& seed : {std::make_pair("native", g_native), std::make_pair("saml", g_saml)}) {
            FILE* f = fopen((std::string(seeds) + "/" + seed.first).c_str(), "wb");
            if (f != nullptr) {
                fwrite(seed.second.data(), 1, seed.second.size(), f);
                fclose(f);
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    static bool ready = (setUp(), true);
    (void)ready;
    const std::string text(reinterpret_cast<const char*>(data), size);
    try {
        KESPA::TOKEN::Token token = g_tokens->createToken(text, KESPA::Attributes::Empty);
        // Accepted texts are signed or keyed by this toolkit: the principal
        // is the one it issued for.
        if (token->getPrincipal()->getAccountName() != "fuzz" || token->getGeneration() != g_generation)
            abort();
        g_tokens->checkValidity(token, KESPA::Attributes::Empty);
    } catch (const KESPA::EXCEPTIONS::KespaException&) {
        // Refused.
    }
    return 0;
}
