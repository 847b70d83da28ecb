#include "TorvaneInstance.h"

#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/provider.h>

#include "QumoSecurityHelper.h"
#include "TorvaneError.h"

namespace {

const char* const SOURCE = "TorvaneInstance";

void info(const WXNString& message)
{
    torvane::log(SOURCE, message, WexaTraceLog::WEXA_INFORMATION,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

void error(const WXNString& message)
{
    torvane::log(SOURCE, message, WexaTraceLog::WEXA_ERROR,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

// Whether ctx has the provider name loaded; a lookup, not a load.
bool hasProvider(OSSL_LIB_CTX* ctx, const char* name)
{
    return ctx != nullptr && OSSL_PROVIDER_available(ctx, name) == 1;
}

}  // namespace

std::atomic<TorvaneInstance*> TorvaneInstance::instance{nullptr};
std::mutex TorvaneInstance::createLock;
OSSL_LIB_CTX* TorvaneInstance::lib_ctx = nullptr;
bool TorvaneInstance::fips140 = true;

TorvaneInstance* TorvaneInstance::getInstance()
{
    TorvaneInstance* current = instance.load(std::memory_order_acquire);
    if (current != nullptr)
        return current;
    std::lock_guard<std::mutex> guard(createLock);
    createInstance();
    return instance.load(std::memory_order_relaxed);
}

void TorvaneInstance::createInstance()
{
    if (instance.load(std::memory_order_relaxed) == nullptr)
        instance.store(new TorvaneInstance(), std::memory_order_release);
}

OSSL_LIB_CTX* TorvaneInstance::getTorvaneLibraryContext()
{
    return lib_ctx;
}

void TorvaneInstance::setFIPS140Mode(bool fips)
{
    if (instance == nullptr)
        fips140 = fips;
}

bool TorvaneInstance::getFIPSMode()
{
    if (instance == nullptr || !hasProvider(lib_ctx, "fips"))
        return false;
    return EVP_default_properties_is_fips_enabled(lib_ctx) == 1;
}

TorvaneInstance::TorvaneInstance()
{
    info("Initializing TORVANE library ...");
    createLibraryContext();
    // OpenSSL 3 serialises its shared state itself: there is no lock table
    // and no thread-id callback to register.
    logLibraryInformation();
    // Null-cipher and anonymous suites are never made eligible: each
    // context's own cipher list decides, and refuses them.
}

TorvaneInstance::~TorvaneInstance()
{
    if (lib_ctx != nullptr)
        OSSL_LIB_CTX_free(lib_ctx);
    lib_ctx = nullptr;
}

void TorvaneInstance::createLibraryContext()
{
    OSSL_LIB_CTX* ctx = OSSL_LIB_CTX_new();
    const char* failure = fips140 ? "Error creating TORVANE FIPS140 library context. (Error code: "
                                  : "Error creating TORVANE non-FIPS140 library context. (Error code: ";
    bool ok = ctx != nullptr;
    if (fips140) {
        // FIPS 140 mode: only the validated module's algorithms are fetched.
        ok = ok && OSSL_PROVIDER_load(ctx, "fips") != nullptr &&
             OSSL_PROVIDER_load(ctx, "base") != nullptr &&
             EVP_default_properties_enable_fips(ctx, 1) == 1;
    } else {
        ok = ok && OSSL_PROVIDER_load(ctx, "default") != nullptr;
    }
    if (!ok) {
        WXNString message = torvane::withStatus(failure, torvane::takeStatus());
        message += ")";
        if (fips140 && ctx != nullptr && !hasProvider(ctx, "fips"))
            error(message + " The FIPS 140 provider \"fips\" is not installed.");
        else
            error(message);
        if (ctx != nullptr)
            OSSL_LIB_CTX_free(ctx);
        torvane::raise("TlsBridge", "TorvaneInstance", message);
    }
    if (!fips140) {
        // DES, RC2 and RC4 live in the legacy provider; without it those
        // ciphers fail when they are created, the rest works.
        if (OSSL_PROVIDER_load(ctx, "legacy") == nullptr) {
            torvane::takeStatus();
            error("TORVANE legacy algorithms (DES, RC2, RC4) are not available.");
        }
    }
    lib_ctx = ctx;
    info(fips140 ? "TORVANE FIPS140 library context successfully created."
                 : "TORVANE non-FIPS140 library context successfully created.");
}

void TorvaneInstance::logLibraryInformation()
{
    const char* fipsSupport =
        hasProvider(lib_ctx, "fips") ? "fips provider loaded" : "fips provider not loaded";
    const struct {
        const char* format;
        const char* text;  // null: not logged
    } lines[] = {
        {"TORVANE LIBRARY BUILD DATE: %s", OpenSSL_version(OPENSSL_BUILT_ON)},
        {"TORVANE FIPS140 SUPPORT: %s", fipsSupport},
        {"TORVANE COMPILE FLAGS: %s", OpenSSL_version(OPENSSL_CFLAGS)},
        {"TORVANE BUILD ID: %s", OpenSSL_version(OPENSSL_FULL_VERSION_STRING)},
        {"TORVANE PLATFORM: %s", OpenSSL_version(OPENSSL_PLATFORM)},
        {"TORVANE VERSION: %s", OpenSSL_version(OPENSSL_VERSION)},
    };
    for (const auto& line : lines)
        if (line.text != nullptr)
            info(WXNString::sprintf(line.format, line.text));
    logFIPSInformation();
}

void TorvaneInstance::logFIPSInformation()
{
    if (!hasProvider(lib_ctx, "fips"))
        return;
    OSSL_PROVIDER* fips = OSSL_PROVIDER_load(lib_ctx, "fips");
    const char* version = nullptr;
    OSSL_PARAM request[] = {
        OSSL_PARAM_construct_utf8_ptr("version", const_cast<char**>(&version), 0),
        OSSL_PARAM_construct_end()};
    if (fips != nullptr && OSSL_PROVIDER_get_params(fips, request) == 1 && version != nullptr)
        info(WXNString::sprintf("FIPS140 VERSION: %s", version));
    else
        info(WXNString::sprintf(
            "FIPS140 VERSION: Error retrieving FIPS140 version (return code=%d).",
            static_cast<int>(torvane::takeStatus())));
    // OpenSSL has no numbered modes or roles: a context that fetches only
    // FIPS algorithms is the FIPS 140 mode for TLS, its caller a user.
    info(WXNString::sprintf("FIPS140 MODE: %s", EVP_default_properties_is_fips_enabled(lib_ctx)
                                                    ? "FIPS140_SSL_MODE"
                                                    : "FIPS140_NON_FIPS_MODE"));
    info("FIPS140 ROLE: FIPS140_USER_ROLE");
    if (fips != nullptr)
        OSSL_PROVIDER_unload(fips);
}
