// The context half of TorvaneSSL: construction, protocol, ciphers, options,
// certificates, trusted CAs and peer verification.
#include "TorvaneSSL.h"

#include <arpa/inet.h>
#include <cctype>
#include <cstring>

#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509_vfy.h>
#include <openssl/x509v3.h>

#include "LegacyInterfaceGuard.h"
#include "QumoSecurityHelper.h"
#include "TorvaneCert.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TorvaneSSL";
const char* const SOURCE = "TorvaneSSL";

// TLS 1.2 suites with forward secrecy and authenticated encryption; TLS 1.3
// suites are all of that kind.
const char* const DEFAULT_CIPHERS = "ECDHE+AESGCM:ECDHE+CHACHA20:!aNULL:!eNULL";
// Appended to every configured list, so no null-cipher or anonymous suite
// is ever eligible whatever the list names indirectly.
const char* const NEVER = ":!aNULL:!eNULL";

// The base protocol set excludes only versions below TLS 1.2.
const uint64_t PROTOCOL_OPTIONS = SSL_OP_NO_SSLv3 | SSL_OP_NO_TLSv1 | SSL_OP_NO_TLSv1_1;
const uint64_t COMPATIBILITY_OPTIONS = SSL_OP_ALL;
const uint64_t SECURITY_OPTIONS = SSL_OP_CIPHER_SERVER_PREFERENCE;

const int DEFAULT_VERIFY_DEPTH = 5;

void freeX509(X509* cert)
{
    X509_free(cert);
}

// True when a list item (one not excluded with "!" or "-") names null
// ciphers or anonymous key exchange.
bool namesUnsafeSuite(const char* list)
{
    std::string item;
    for (const char* p = list;; ++p) {
        if (*p != '\0' && std::strchr(":, ", *p) == nullptr) {
            item += static_cast<char>(std::toupper(static_cast<unsigned char>(*p)));
            continue;
        }
        if (!item.empty() && item[0] != '!' && item[0] != '-') {
            const size_t start = item[0] == '+' ? 1 : 0;
            if (item.find("NULL") != std::string::npos || item.compare(start, 3, "ADH") == 0 ||
                item.compare(start, 5, "AECDH") == 0)
                return true;
        }
        item.clear();
        if (*p == '\0')
            return false;
    }
}

void logLine(const WXNString& message, WexaTraceLog::Severity severity,
             WexaTraceLog::Verbosity verbosity)
{
    torvane::log(SOURCE, message, severity, verbosity);
}

}  // namespace

// Logs each certificate of the peer's chain and why it failed; the
// library's own result stands.
extern "C" int verify_cb(int preverify_ok, X509_STORE_CTX* store)
{
    X509* cert = store != nullptr ? X509_STORE_CTX_get_current_cert(store) : nullptr;
    if (cert == nullptr)
        return 0;
    char subject[512];
    if (X509_NAME_oneline(X509_get_subject_name(cert), subject, sizeof(subject)) == nullptr) {
        logLine(torvane::withStatus("SSL Certificate Verfication: Error retrieving the certificate "
                                    "subject name. Error code: ",
                                    torvane::takeStatus()),
                WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
        return preverify_ok;
    }
    logLine(WXNString::sprintf("SSL Certificate Verfication: Subject Name: %s [Index %d]", subject,
                               X509_STORE_CTX_get_error_depth(store)),
            WexaTraceLog::WEXA_TRACE, WexaTraceLog::WEXA_DEBUG_HIGH);
    const int result = X509_STORE_CTX_get_error(store);
    if (result != X509_V_OK) {
        const char* reason = X509_verify_cert_error_string(result);
        if (reason == nullptr)
            logLine(torvane::withStatus("Error verifying failure reason. Error code: ",
                                        static_cast<unsigned long>(result)),
                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
        else
            logLine(WXNString::sprintf("SSL certificate verification failure: %s %s", reason,
                                       subject),
                    WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    }
    return preverify_ok;
}

TorvaneSSL::TorvaneSSL() : lib_ctx(nullptr), ssl_ctx(nullptr), ssl_obj(nullptr)
{
    initialize();
}

TorvaneSSL::~TorvaneSSL()
{
    if (ssl_ctx != nullptr)
        SSL_CTX_free(ssl_ctx);
    if (ssl_obj != nullptr)
        SSL_free(ssl_obj);
    ssl_ctx = nullptr;
    ssl_obj = nullptr;
}

void TorvaneSSL::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "initialize", "Error loading TORVANE library context");
}

void TorvaneSSL::requireContext(const char* who) const
{
    if (ssl_ctx == nullptr)
        torvane::raise(TYPE, who, "SSL context is NULL");
}

void TorvaneSSL::requireConnection(const char* who) const
{
    if (ssl_obj == nullptr)
        torvane::raise(TYPE, who, "SSL object is NULL");
}

void TorvaneSSL::initializeSSLCtx(QUMO_SSL_SSL_METH meth)
{
    const char* who = "initializeSSLCtx";
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, who, "TORVANE library context is NULL.");
    const int value = static_cast<int>(meth);
    if (value < 0 || value > 9)
        torvane::raise(TYPE, who, "Invalid SSL Method option");
    const bool client = value % 2 == 0;
    int maxVersion = 0;
    if (value >= SSL_METH_SSLV3_CLIENT && value <= SSL_METH_TLSV11_SERVER) {
        // SSL 3.0, TLS 1.0 and TLS 1.1 are no longer offered.
        logLine("The SSL protocol chosen is older than TLS 1.2 and is not offered; choose "
                "SSLv23 or TLSv12.",
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        torvane::raise(TYPE, who, "Error creating new SSL method");
    }
    if (value >= SSL_METH_TLSV12_CLIENT)
        maxVersion = TLS1_2_VERSION;
    const SSL_METHOD* method = client ? TLS_client_method() : TLS_server_method();
    if (method == nullptr)
        torvane::raise(TYPE, who, "Error creating new SSL method");
    SSL_CTX* ctx = SSL_CTX_new_ex(lib_ctx, nullptr, method);
    if (ctx == nullptr) {
        torvane::takeStatus();
        torvane::raise(TYPE, who, "Error creating new SSL context");
    }
    if (SSL_CTX_set_min_proto_version(ctx, TLS1_2_VERSION) != 1 ||
        SSL_CTX_set_max_proto_version(ctx, maxVersion) != 1 ||
        SSL_CTX_set_cipher_list(ctx, DEFAULT_CIPHERS) != 1) {
        SSL_CTX_free(ctx);
        torvane::takeStatus();
        torvane::raise(TYPE, who, "Error creating new SSL context");
    }
    if (ssl_ctx != nullptr)
        SSL_CTX_free(ssl_ctx);
    ssl_ctx = ctx;
    SSL_CTX_set_info_callback(ssl_ctx, ssl_state_info_cb);
}

void TorvaneSSL::setOptions(std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>& op)
{
    requireContext("setOptions");
    uint64_t protocol_options = PROTOCOL_OPTIONS;
    for (QUMO_SSL_PROTOCOL_IMPL_OPTION option : op) {
        switch (option) {
        case SSL_PROT_IMPL_SSL_OP_NO_SSLV3:
            protocol_options |= SSL_OP_NO_SSLv3;
            break;
        case SSL_PROT_IMPL_SSL_OP_NO_TLSV1:
            protocol_options |= SSL_OP_NO_TLSv1;
            break;
        case SSL_PROT_IMPL_SSL_OP_NO_TLSV11:
            protocol_options |= SSL_OP_NO_TLSv1_1;
            break;
        case SSL_PROT_IMPL_SSL_OP_NO_TLSV12:
            protocol_options |= SSL_OP_NO_TLSv1_2;
            break;
        default:
            break;
        }
    }
    SSL_CTX_set_options(ssl_ctx, protocol_options);
    SSL_CTX_set_options(ssl_ctx, COMPATIBILITY_OPTIONS);
    SSL_CTX_set_options(ssl_ctx, SECURITY_OPTIONS);
}

int TorvaneSSL::setCipherList(const char* str)
{
    requireContext("setCipherList");
    if (str == nullptr)
        torvane::raise(TYPE, "setCipherList", "Error setting cipher list");
    if (namesUnsafeSuite(str)) {
        logLine(WXNString("The cipher list names null-cipher or anonymous suites and is refused: ") +
                    str,
                WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        torvane::raise(TYPE, "setCipherList", "Error setting cipher list");
    }
    WXNString list(str);
    list += NEVER;
    const int result = SSL_CTX_set_cipher_list(ssl_ctx, list.buffer());
    if (result != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "setCipherList", "Error setting cipher list");
    }
    return result;
}

int TorvaneSSL::setSessionCacheMode(QUMO_SSL_SESSION_CACHE_MODE mode)
{
    requireContext("setSessionCacheMode");
    return static_cast<int>(SSL_CTX_set_session_cache_mode(ssl_ctx, static_cast<long>(mode)));
}

int TorvaneSSL::setQuietShutdown(int mode)
{
    requireContext("setQuietShutdown");
    SSL_CTX_set_quiet_shutdown(ssl_ctx, mode);
    return 0;
}

void TorvaneSSL::setVerifyMode(QUMO_SSL_VERIFICATION_MODE mode, WXNboolean isClient)
{
    requireContext("setVerifyMode");
    const int flags = static_cast<int>(mode) &
                      (SSL_VERIFY_PEER | SSL_VERIFY_FAIL_IF_NO_PEER_CERT | SSL_VERIFY_CLIENT_ONCE);
    SSL_CTX_set_verify(ssl_ctx, flags, isClient ? nullptr : verify_cb);
}

void TorvaneSSL::setVerifyDepth(int depth)
{
    requireContext("setVerifyDepth");
    SSL_CTX_set_verify_depth(ssl_ctx, depth);
}

void TorvaneSSL::loadCertificateForTls(const WXNString& certFileName,
                                       const WXNString& keyFileName)
{
    requireContext("loadCertificateForTls");
    TorvaneCert tool;
    X509* cert = tool.readCertificate(certFileName, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certGuard(cert, freeX509);
    if (SSL_CTX_use_certificate(ssl_ctx, cert) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "loadCertificateForTls", "Could not load ssl certificate");
    }
    EVP_PKEY* key = tool.readPrivateKey(keyFileName);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    if (SSL_CTX_use_PrivateKey(ssl_ctx, key) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "loadCertificateForTls",
                       "Could not load private key from private key file");
    }
}

void TorvaneSSL::loadCertAndPKey(const WXNString& curCertFile, const WXNString& curKeyFile)
{
    if (ssl_ctx == nullptr)
        torvane::raise(TYPE, "loadCertAndPKey", "loadCertAndPKey(): SSL context is NULL.");
    if (SSL_CTX_use_certificate_file(ssl_ctx, curCertFile.buffer(), SSL_FILETYPE_PEM) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "loadCertAndPKey", "Error setting certificate file");
    }
    SSL_CTX_set_default_passwd_cb(ssl_ctx, password_cb);
    if (SSL_CTX_use_PrivateKey_file(ssl_ctx, curKeyFile.buffer(), SSL_FILETYPE_PEM) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "loadCertAndPKey", "Error setting private key file");
    }
    X509_STORE* store = SSL_CTX_get_cert_store(ssl_ctx);
    if (store == nullptr)
        torvane::raise(TYPE, "loadCertAndPKey", "Certificate store context is NULL");
    if (X509_STORE_load_file_ex(store, curCertFile.buffer(), lib_ctx, nullptr) != 1)
        torvane::raiseWithStatus(TYPE, "loadCertAndPKey", "Error loading trusted CAs. Error code ");
    SSL_CTX_set_verify_depth(ssl_ctx, DEFAULT_VERIFY_DEPTH);
}

void TorvaneSSL::useCertificateFile(const char* file, QUMO_SSL_CERT_FILETYPE type)
{
    requireContext("useCertificateFile");
    if (file == nullptr ||
        SSL_CTX_use_certificate_file(ssl_ctx, file, static_cast<int>(type)) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "useCertificateFile", "Error loading certificate file");
    }
}

void TorvaneSSL::usePrivateKeyFile(const char* file, QUMO_SSL_CERT_FILETYPE type)
{
    requireContext("usePrivateKeyFile");
    SSL_CTX_set_default_passwd_cb(ssl_ctx, password_cb);
    if (file == nullptr ||
        SSL_CTX_use_PrivateKey_file(ssl_ctx, file, static_cast<int>(type)) != 1) {
        torvane::takeStatus();
        torvane::raise(TYPE, "usePrivateKeyFile", "Error loading private key file");
    }
}

void TorvaneSSL::loadCA(const WXNString& caFileName)
{
    requireContext("loadCA");
    // A missing or unreadable file leaves the trusted store as it was.
    if (!caFileName.isNull())
        SSL_CTX_load_verify_file(ssl_ctx, caFileName.buffer());
    torvane::takeStatus();
    SSL_CTX_set_verify_depth(ssl_ctx, DEFAULT_VERIFY_DEPTH);
    if (caFileName.isNull())
        return;
    STACK_OF(X509_NAME)* names = SSL_load_client_CA_file_ex(caFileName.buffer(), lib_ctx, nullptr);
    if (names != nullptr)
        SSL_CTX_set_client_CA_list(ssl_ctx, names);
    torvane::takeStatus();
}

void TorvaneSSL::getVerifyResult()
{
    requireConnection("getVerifyResult");
    X509* peer = SSL_get1_peer_certificate(ssl_obj);
    if (peer != nullptr)
        X509_free(peer);
    const long result = SSL_get_verify_result(ssl_obj);
    if (result != X509_V_OK)
        torvane::raise(TYPE, "getVerifyResult",
                       WXNString("Verifying server certificate. Error code: ") +
                           WXNString::ltoa(result));
}

WXNSecureBuffer TorvaneSSL::getPeerCertificate(const QUMO_CERT_FORMAT& format)
{
    TorvaneCert tool;
    requireConnection("getPeerCertificate");
    WXNSecureBuffer result;
    X509* peer = SSL_get1_peer_certificate(ssl_obj);
    if (peer == nullptr)
        return result;
    LegacyInterfaceGuard<X509> peerGuard(peer, freeX509);
    tool.writeCertificate(peer, result, format);
    return result;
}

WXNSecureBuffer TorvaneSSL::getCertificate(const QUMO_CERT_FORMAT& format)
{
    TorvaneCert tool;
    requireConnection("getCertificate");
    WXNSecureBuffer result;
    X509* own = SSL_get_certificate(ssl_obj);  // lent by the connection
    if (own != nullptr)
        tool.writeCertificate(own, result, format);
    return result;
}

void TorvaneSSL::setExpectedHostName(const WXNString& hostName)
{
    requireConnection("setExpectedHostName");
    unsigned char address[16];
    const char* name = hostName.buffer();
    const bool literal = inet_pton(AF_INET, name, address) == 1 ||
                         inet_pton(AF_INET6, name, address) == 1;
    // An address is checked against the certificate's IP entries and is
    // never sent as a server name.
    const bool ok = !hostName.isNull() &&
                    (literal ? X509_VERIFY_PARAM_set1_ip_asc(SSL_get0_param(ssl_obj), name) == 1
                             : SSL_set1_host(ssl_obj, name) == 1 &&
                                   SSL_set_tlsext_host_name(ssl_obj, name) == 1);
    if (!ok) {
        torvane::takeStatus();
        torvane::raise(TYPE, "setExpectedHostName",
                       WXNString("Error setting the expected host name: ") + hostName);
    }
}
