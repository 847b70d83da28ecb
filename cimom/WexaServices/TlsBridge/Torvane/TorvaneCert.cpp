#include "TorvaneCert.h"

#include <cstring>

#include <openssl/bio.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/x509.h>

#include "LegacyInterfaceGuard.h"
#include "QumoSecurityHelper.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"

#if __has_include("Passphrase.h")
#include "Passphrase.h"
#define TORVANE_HAS_PASSPHRASE_STORE 1
#endif

namespace {

const char* const TYPE = "TorvaneCert";

void freeBio(BIO* bio)
{
    BIO_free_all(bio);
}

// The DER bytes of a Base64 text (line breaks allowed), or false.
bool decodeBase64(BIO* in, WXNSecureBuffer& der)
{
    BIO* b64 = BIO_new(BIO_f_base64());
    if (b64 == nullptr)
        return false;
    BIO_push(b64, in);
    unsigned char chunk[4096];
    int n;
    while ((n = BIO_read(b64, chunk, sizeof(chunk))) > 0)
        der.append(chunk, static_cast<uint32_t>(n));
    BIO_pop(b64);
    BIO_free(b64);
    OPENSSL_cleanse(chunk, sizeof(chunk));
    return !der.isEmpty();
}

}  // namespace

namespace {

#ifdef TORVANE_HAS_PASSPHRASE_STORE
WXNString currentPassphrase(bool& available)
{
    available = true;
    return Passphrase::GetPassphrase();
}
#else
WXNString currentPassphrase(bool& available)
{
    // Without the TLS layer's pass-phrase store no encrypted key opens.
    torvane::log("TorvaneCert",
                            "The private-key pass phrase store is not available: an encrypted "
                            "private key cannot be opened.",
                            WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    available = false;
    return WXNString();
}
#endif

}  // namespace

extern "C" int password_cb(char* buf, int num, int, void*)
{
    bool available = false;
    const WXNString passphrase = currentPassphrase(available);
    const size_t length = passphrase.length();
    // OpenSSL takes the returned length; 0 hands over no pass phrase.
    if (!available || buf == nullptr || num <= 0 || length + 1 > static_cast<size_t>(num))
        return 0;
    std::memcpy(buf, passphrase.buffer(), length + 1);
    return static_cast<int>(length);
}

TorvaneCert::TorvaneCert() : lib_ctx(TorvaneInstance::getInstance()->getTorvaneLibraryContext())
{
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "TorvaneCert", "Error loading TORVANE library context");
}

TorvaneCert::~TorvaneCert() {}

void TorvaneCert::checkFormat(const QUMO_CERT_FORMAT& format) const
{
    if (format != CERT_FORMAT_BINARY && format != CERT_FORMAT_PEM && format != CERT_FORMAT_BASE64)
        torvane::raise(TYPE, "getCertFormat", "Invalid format.");
}

X509* TorvaneCert::readCertificate(const WXNString& certFileName,
                                   const QUMO_CERT_FORMAT& format) const
{
    checkFormat(format);
    BIO* file = BIO_new_file(certFileName.buffer(), "rb");
    LegacyInterfaceGuard<BIO> fileGuard(file, freeBio);
    if (file == nullptr)
        torvane::raiseWithStatus(TYPE, "readCertificate",
                                 "Error retrieving the certificate from the file. Error code: ");
    X509* cert = X509_new_ex(lib_ctx, nullptr);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    bool ok = cert != nullptr;
    if (ok && format == CERT_FORMAT_PEM) {
        ok = PEM_read_bio_X509(file, &cert, nullptr, nullptr) != nullptr;
    } else if (ok && format == CERT_FORMAT_BINARY) {
        ok = d2i_X509_bio(file, &cert) != nullptr;
    } else if (ok) {
        WXNSecureBuffer der;
        ok = decodeBase64(file, der);
        const unsigned char* p = der.buffer();
        ok = ok && d2i_X509(&cert, &p, static_cast<long>(der.size())) != nullptr;
    }
    if (!ok)
        torvane::raiseWithStatus(TYPE, "readCertificate",
                                 "Error retrieving the certificate from the file. Error code: ");
    if (cert == nullptr)
        torvane::raise(TYPE, "readCertificate", "Unable to load the certificate. Error code: 0");
    return certGuard.release();
}

EVP_PKEY* TorvaneCert::readPrivateKey(const WXNString& pkFileName) const
{
    BIO* file = BIO_new_file(pkFileName.buffer(), "rb");
    LegacyInterfaceGuard<BIO> fileGuard(file, freeBio);
    if (file == nullptr)
        torvane::raiseWithStatus(TYPE, "readPrivateKey",
                                 "Error retrieving key from the file. Error code: ");
    EVP_PKEY* key = PEM_read_bio_PrivateKey_ex(file, nullptr, password_cb, nullptr, lib_ctx,
                                               nullptr);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    if (key == nullptr)
        torvane::raiseWithStatus(TYPE, "readPrivateKey",
                                 "Error retrieving key from the file. Error code: ");
    // Only RSA keys are read.
    if (!EVP_PKEY_is_a(key, "RSA"))
        torvane::raise(TYPE, "readPrivateKey", "SSL private key is missing or corrupt. Error code: 0");
    return keyGuard.release();
}

void TorvaneCert::writeCertificate(X509* certificate, WXNSecureBuffer& certData,
                                   const QUMO_CERT_FORMAT& format)
{
    checkFormat(format);
    if (format == CERT_FORMAT_BINARY) {
        const int length = i2d_X509(certificate, nullptr);
        if (length <= 0)
            torvane::raiseWithStatus(TYPE, "writeCertificate",
                                     "Error retrieving length for the certificate data. Error code: ");
        unsigned char* out = certData.writePrivateBuffer(static_cast<uint32_t>(length));
        if (i2d_X509(certificate, &out) != length)
            torvane::raiseWithStatus(TYPE, "writeCertificate",
                                     "Error writting certificate to a buffer. Error code: ");
        return;
    }
    BIO* memory = BIO_new(BIO_s_mem());
    LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
    if (memory == nullptr)
        torvane::raise(TYPE, "writeCertificate",
                       "Error allocating memory to write buffer. Error code: 0");
    bool ok;
    if (format == CERT_FORMAT_PEM) {
        ok = PEM_write_bio_X509(memory, certificate) == 1;
    } else {
        BIO* b64 = BIO_new(BIO_f_base64());
        ok = b64 != nullptr;
        if (ok) {
            BIO_push(b64, memory);
            ok = i2d_X509_bio(b64, certificate) == 1 && BIO_flush(b64) == 1;
            BIO_pop(b64);
            BIO_free(b64);
        }
    }
    if (!ok)
        torvane::raiseWithStatus(TYPE, "writeCertificate",
                                 "Error writting certificate to a buffer. Error code: ");
    char* bytes = nullptr;
    const long length = BIO_get_mem_data(memory, &bytes);
    if (length > 0)
        certData.append(bytes, static_cast<uint32_t>(length));
}
