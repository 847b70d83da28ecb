#include "TorvaneCert.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <exception>

#include <openssl/bio.h>
#include <openssl/decoder.h>
#include <openssl/dsa.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/rsa.h>
#include <openssl/x509.h>

#include "LegacyInterfaceGuard.h"
#include "Passphrase.h"
#include "TorvaneCertIo.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"
#include "WexaBaseException.h"

using torvane::appendStream;
using torvane::freeBio;
using torvane::memoryStreamOf;
using torvane::queueUnsupported;
using torvane::readFile;
using torvane::replaceFile;

namespace {

const char* const TYPE = "TorvaneCert";
const char* const BOUNDS_TYPE = "TlsBridge";
const char* const OUT_OF_BOUND = "Trying to access value out of bound";
const char* const NO_READ_STREAM = "Error allocating memory to read buffer. Error code: 0";
const char* const NO_WRITE_STREAM = "Error allocating memory to write buffer. Error code: 0";
// The toolkit hands the callback a buffer of this size.
const size_t PASSPHRASE_LIMIT = PEM_BUFSIZE;

void freeDecoder(OSSL_DECODER_CTX* ctx)
{
    OSSL_DECODER_CTX_free(ctx);
}

void freeCipher(EVP_CIPHER* cipher)
{
    EVP_CIPHER_free(cipher);
}

// The server's pass phrase store. It is reached from the toolkit's
// callback, through which no exception may pass: a pass phrase that cannot
// be had is reported and none is handed over, so the key read or write
// fails with its own message.
WXNString storePassphrase(bool& available)
{
    try {
        WXNString passphrase = Passphrase::GetPassphrase();
        available = true;
        return passphrase;
    } catch (const WexaBaseException& e) {
        torvane::log(TYPE, "The private-key pass phrase is not available: " + e.getMessage(),
                     WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    } catch (const std::exception& e) {
        torvane::log(TYPE, WXNString("The private-key pass phrase is not available: ") + e.what(),
                     WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
    }
    available = false;
    return WXNString();
}

void storeNewPassphrase(const WXNString& passphrase)
{
    Passphrase::SetPassphrase(passphrase);
}

TorvaneCert::PassphraseSource passphraseSource = storePassphrase;
TorvaneCert::PassphraseSink passphraseSink = storeNewPassphrase;

// The DER bytes of a Base64 text (line breaks allowed), or false.
bool decodeBase64(const unsigned char* bytes, size_t n, WXNSecureBuffer& der)
{
    BIO* in = memoryStreamOf(bytes, n);
    BIO* b64 = BIO_new(BIO_f_base64());
    if (in == nullptr || b64 == nullptr) {
        BIO_free_all(in);
        BIO_free(b64);
        return false;
    }
    BIO_push(b64, in);
    LegacyInterfaceGuard<BIO> chainGuard(b64, freeBio);
    unsigned char chunk[4096];
    int got;
    while ((got = BIO_read(b64, chunk, sizeof(chunk))) > 0)
        der.append(chunk, static_cast<uint32_t>(got));
    OPENSSL_cleanse(chunk, sizeof(chunk));
    return !der.isEmpty();
}

}  // namespace

extern "C" int password_cb(char* buf, int num, int, void*)
{
    bool available = false;
    const WXNString passphrase = TorvaneCert::currentPassphrase(available);
    const size_t length = passphrase.length();
    // The toolkit takes the returned length; -1 hands over no pass phrase
    // rather than whatever the buffer held before.
    if (!available || buf == nullptr || num <= 0 || length + 1 > static_cast<size_t>(num))
        return -1;
    std::memcpy(buf, passphrase.buffer(), length + 1);
    return static_cast<int>(length);
}

// Elliptic-curve keys carry the crypto library's identifier; the two
// parameter kinds never occur in a certificate and keep identifiers of
// their own.
const int TorvaneCert::KeyType[SSL_PKEY_TYPE_LAST] = {-1, 28, 116, 1001, EVP_PKEY_EC, 1002, 6};
const int TorvaneCert::SignAlgorithm[SSL_CERT_SIGN_ALG_LAST] = {-1, 7, 8, 65, 113};

void TorvaneCert::setPassphraseSource(PassphraseSource source)
{
    passphraseSource = source != nullptr ? source : storePassphrase;
}

WXNString TorvaneCert::currentPassphrase(bool& available)
{
    available = false;
    return passphraseSource(available);
}

void TorvaneCert::setPassphraseSink(PassphraseSink sink)
{
    passphraseSink = sink != nullptr ? sink : storeNewPassphrase;
}

TorvaneCert::TorvaneCert() : lib_ctx(TorvaneInstance::getInstance()->getTorvaneLibraryContext())
{
    if (lib_ctx == nullptr)
        torvane::raise(TYPE, "TorvaneCert", "Error loading TORVANE library context");
}

TorvaneCert::~TorvaneCert() {}

int TorvaneCert::getKeyType(QUMO_SSL_PKEY_TYPE keyType)
{
    if (keyType < 0 || keyType >= SSL_PKEY_TYPE_LAST)
        torvane::raise(BOUNDS_TYPE, "getKeyType", OUT_OF_BOUND);
    return KeyType[keyType];
}

int TorvaneCert::getSigningAlgorithm(QUMO_SSL_CERT_SIGN_ALGORITHM signAlg)
{
    if (signAlg < 0 || signAlg >= SSL_CERT_SIGN_ALG_LAST)
        torvane::raise(BOUNDS_TYPE, "getSigningAlgorithm", OUT_OF_BOUND);
    return SignAlgorithm[signAlg];
}

QUMO_SSL_PKEY_TYPE TorvaneCert::keyTypeOf(int toolkitId)
{
    for (int i = SSL_PKEY_TYPE_DH; i < SSL_PKEY_TYPE_LAST; ++i)
        if (KeyType[i] == toolkitId)
            return static_cast<QUMO_SSL_PKEY_TYPE>(i);
    return SSL_PKEY_TYPE_UNKNOWN;
}

QUMO_SSL_CERT_SIGN_ALGORITHM TorvaneCert::signingAlgorithmOf(int toolkitId)
{
    for (int i = SSL_CERT_SIGN_ALG_MD2_RSA; i < SSL_CERT_SIGN_ALG_LAST; ++i)
        if (SignAlgorithm[i] == toolkitId)
            return static_cast<QUMO_SSL_CERT_SIGN_ALGORITHM>(i);
    return SSL_CERT_SIGN_ALG_UNKNOWN;
}

QUMO_CERT_FORMAT TorvaneCert::getCertFormat(QUMO_CERT_FORMAT format)
{
    if (format != CERT_FORMAT_BINARY && format != CERT_FORMAT_PEM && format != CERT_FORMAT_BASE64)
        torvane::raise(TYPE, "getCertFormat", "Invalid format.");
    return format;
}

void TorvaneCert::byteSwap(unsigned char* bytes, size_t n)
{
    for (size_t i = 0; n > 1 && i < n / 2; ++i) {
        const unsigned char first = bytes[i];
        bytes[i] = bytes[n - 1 - i];
        bytes[n - 1 - i] = first;
    }
}

// ---- certificates ---------------------------------------------------------

X509* TorvaneCert::decodeCertificate(const unsigned char* bytes, size_t n,
                                     QUMO_CERT_FORMAT format, const char* who,
                                     const char* message) const
{
    X509* cert = X509_new_ex(lib_ctx, nullptr);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    bool ok = cert != nullptr;
    if (ok && format == CERT_FORMAT_PEM) {
        BIO* memory = memoryStreamOf(bytes, n);
        LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
        if (memory == nullptr)
            torvane::raise(TYPE, who, NO_READ_STREAM);
        ok = PEM_read_bio_X509(memory, &cert, nullptr, nullptr) != nullptr;
    } else if (ok && format == CERT_FORMAT_BINARY) {
        const unsigned char* p = bytes;
        ok = n > 0 && d2i_X509(&cert, &p, static_cast<long>(n)) != nullptr;
    } else if (ok) {
        WXNSecureBuffer der;
        ok = decodeBase64(bytes, n, der);
        const unsigned char* p = der.buffer();
        ok = ok && d2i_X509(&cert, &p, static_cast<long>(der.size())) != nullptr;
    }
    if (!ok) {
        if (ERR_peek_last_error() == 0)
            queueUnsupported();
        torvane::raiseWithStatus(TYPE, who, message);
    }
    if (cert == nullptr)
        torvane::raise(TYPE, who, "Unable to load the certificate. Error code: 0");
    return certGuard.release();
}

namespace {

// The name of a certificate's form, for the words of a refusal.
const char* formName(QUMO_CERT_FORMAT format)
{
    switch (format) {
    case CERT_FORMAT_PEM: return "PEM";
    case CERT_FORMAT_BINARY: return "DER";
    default: return "Base64";
    }
}

}  // namespace

X509* TorvaneCert::readGivenCertificate(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                                        const WXNString& refusal) const
{
    try {
        return decodeCertificate(bytes, n, format, "readCertificate",
                                 "The certificate cannot be decoded. Error code: ");
    } catch (const WexaBaseException& e) {
        torvane::log(TYPE, refusal + " (" + e.getMessage() + ")", WexaTraceLog::WEXA_WARNING,
                     WexaTraceLog::WEXA_DEBUG_LOW);
        torvane::raise(TYPE, "readCertificate", refusal);
    }
}

X509* TorvaneCert::readCertificate(const WXNString& certFileName,
                                   const QUMO_CERT_FORMAT& format) const
{
    getCertFormat(format);
    WXNSecureBuffer bytes;
    if (!readFile(certFileName, bytes)) {
        ERR_clear_error();
        torvane::raise(TYPE, "readCertificate",
                       WXNString("the certificate file ") + certFileName + " cannot be read: check its name and that "
                       "the server may read it");
    }
    return readGivenCertificate(bytes.buffer(), bytes.size(), format,
                                WXNString("the file ") + certFileName + " holds no certificate in " +
                                    formName(format) + " form that can be read");
}

X509* TorvaneCert::readCertificate(const WXNSecureBuffer& certData,
                                   const QUMO_CERT_FORMAT& format) const
{
    getCertFormat(format);
    if (format == CERT_FORMAT_PEM)
        return readGivenCertificate(certData.buffer(), certData.size(), format,
                                    "the text holds no certificate in PEM form that can be read: give the whole "
                                    "block from \"-----BEGIN CERTIFICATE-----\" to \"-----END CERTIFICATE-----\" "
                                    "as it was issued");
    return readGivenCertificate(certData.buffer(), certData.size(), format,
                                WXNString("the data is not a certificate in ") + formName(format) + " form");
}

void TorvaneCert::writeCertificate(X509* certificate, const WXNString& certFileName,
                                   const QUMO_CERT_FORMAT& format)
{
    getCertFormat(format);
    WXNSecureBuffer encoded;
    try {
        writeCertificate(certificate, encoded, format);
    } catch (const WexaBaseException&) {
        torvane::raise(TYPE, "writeCertificate",
                       "Error writting certificate to a file. Error code: -1");
    }
    replaceFile(certFileName, encoded, "writeCertificate",
                "Error writting certificate to a file. Error code: ");
}

void TorvaneCert::writeCertificate(X509* certificate, WXNSecureBuffer& certData,
                                   const QUMO_CERT_FORMAT& format)
{
    getCertFormat(format);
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
        torvane::raise(TYPE, "writeCertificate", NO_WRITE_STREAM);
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
    appendStream(memory, certData);
}

// ---- certificate requests -------------------------------------------------

X509_REQ* TorvaneCert::decodeCSR(const unsigned char* bytes, size_t n, QUMO_CERT_FORMAT format,
                                 const char* who, const char* message) const
{
    X509_REQ* csr = X509_REQ_new_ex(lib_ctx, nullptr);
    LegacyInterfaceGuard<X509_REQ> csrGuard(csr, X509_REQ_free);
    if (csr == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error creating CSR context. Error code: ");
    bool ok;
    if (format == CERT_FORMAT_PEM) {
        BIO* memory = memoryStreamOf(bytes, n);
        LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
        if (memory == nullptr)
            torvane::raise(TYPE, who, NO_READ_STREAM);
        ok = PEM_read_bio_X509_REQ(memory, &csr, nullptr, nullptr) != nullptr;
    } else if (format == CERT_FORMAT_BINARY) {
        const unsigned char* p = bytes;
        ok = n > 0 && d2i_X509_REQ(&csr, &p, static_cast<long>(n)) != nullptr;
    } else {
        ok = false;  // requests have no Base64 form
    }
    if (!ok) {
        if (ERR_peek_last_error() == 0)
            queueUnsupported();
        torvane::raiseWithStatus(TYPE, who, message);
    }
    if (csr == nullptr)
        torvane::raise(TYPE, who, "Unable to load CSR. Error code: 0");
    return csrGuard.release();
}

X509_REQ* TorvaneCert::readCSR(const WXNString& csrFileName, const QUMO_CERT_FORMAT& format) const
{
    getCertFormat(format);
    const char* message = "Error creating CSR object from file. Error code: ";
    WXNSecureBuffer bytes;
    if (!readFile(csrFileName, bytes))
        torvane::raiseWithStatus(TYPE, "readCSR", message);
    return decodeCSR(bytes.buffer(), bytes.size(), format, "readCSR", message);
}

X509_REQ* TorvaneCert::readCSR(const WXNSecureBuffer& csrData, const QUMO_CERT_FORMAT& format) const
{
    getCertFormat(format);
    return decodeCSR(csrData.buffer(), csrData.size(), format, "readCSR",
                     "Error retrieving CSR from secure buffer. Error code: ");
}

void TorvaneCert::writeCSR(X509_REQ* csr, const WXNString& csrFileName,
                           const QUMO_CERT_FORMAT& format)
{
    getCertFormat(format);
    WXNSecureBuffer encoded;
    try {
        writeCSR(csr, encoded, format);
    } catch (const WexaBaseException&) {
        torvane::raise(TYPE, "writeCSR", "Error writting CSR to file. Error code: -1");
    }
    replaceFile(csrFileName, encoded, "writeCSR", "Error writting CSR to file. Error code: ");
}

void TorvaneCert::writeCSR(X509_REQ* csr, WXNSecureBuffer& csrData, const QUMO_CERT_FORMAT& format)
{
    getCertFormat(format);
    const char* message = "Error writting CSR to buffer. Error code: ";
    if (format == CERT_FORMAT_BINARY) {
        const int length = i2d_X509_REQ(csr, nullptr);
        if (length <= 0)
            torvane::raiseWithStatus(TYPE, "writeCSR",
                                     "Error retrieving length for the CSR data. Error code: ");
        unsigned char* out = csrData.writePrivateBuffer(static_cast<uint32_t>(length));
        if (i2d_X509_REQ(csr, &out) != length)
            torvane::raiseWithStatus(TYPE, "writeCSR", message);
        return;
    }
    BIO* memory = BIO_new(BIO_s_mem());
    LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
    if (memory == nullptr)
        torvane::raise(TYPE, "writeCSR", NO_WRITE_STREAM);
    if (format != CERT_FORMAT_PEM) {
        queueUnsupported();
        torvane::raiseWithStatus(TYPE, "writeCSR", message);
    }
    if (PEM_write_bio_X509_REQ(memory, csr) != 1)
        torvane::raiseWithStatus(TYPE, "writeCSR", message);
    appendStream(memory, csrData);
}

// ---- private keys ---------------------------------------------------------

EVP_PKEY* TorvaneCert::decodePrivateKey(const unsigned char* bytes, size_t n, const char* who,
                                        const char* message, const char* keyKind) const
{
    BIO* memory = memoryStreamOf(bytes, n);
    LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
    if (memory == nullptr)
        torvane::raise(TYPE, who, NO_READ_STREAM);
    EVP_PKEY* key = nullptr;
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    // Only keys of the one kind are read: the traditional form the writers
    // produce, and PKCS #8 as other tools write it.
    OSSL_DECODER_CTX* ctx = OSSL_DECODER_CTX_new_for_pkey(
        &key, "PEM", nullptr, keyKind, EVP_PKEY_KEYPAIR, lib_ctx, nullptr);
    LegacyInterfaceGuard<OSSL_DECODER_CTX> ctxGuard(ctx, freeDecoder);
    if (ctx == nullptr || OSSL_DECODER_CTX_get_num_decoders(ctx) == 0)
        torvane::raiseWithStatus(TYPE, who, "Error creating a new key context. Error code: ");
    if (OSSL_DECODER_CTX_set_pem_password_cb(ctx, password_cb, nullptr) != 1 ||
        OSSL_DECODER_from_bio(ctx, memory) != 1) {
        if (ERR_peek_last_error() == 0)
            queueUnsupported();
        torvane::raiseWithStatus(TYPE, who, message);
    }
    if (key == nullptr)
        torvane::raise(TYPE, who, "SSL private key is missing or corrupt. Error code: 0");
    return keyGuard.release();
}

EVP_PKEY* TorvaneCert::readPrivateKey(const WXNString& pkFileName) const
{
    const char* message = "Error retrieving key from the file. Error code: ";
    WXNSecureBuffer bytes;
    if (!readFile(pkFileName, bytes))
        torvane::raiseWithStatus(TYPE, "readPrivateKey", message);
    return decodePrivateKey(bytes.buffer(), bytes.size(), "readPrivateKey", message);
}

EVP_PKEY* TorvaneCert::readPrivateKey(const WXNSecureBuffer& pkData) const
{
    return decodePrivateKey(pkData.buffer(), pkData.size(), "readPrivateKey",
                            "Error retrieving key from buffer. Error code: ");
}

void TorvaneCert::encodePrivateKey(EVP_PKEY* privateKey, WXNSecureBuffer& out,
                                   const char* message)
{
    // The phrase comes the callback's way, but is handed over with the call
    // so that an empty pass phrase still encrypts the key.
    char phrase[PASSPHRASE_LIMIT];
    const int length = password_cb(phrase, sizeof(phrase), 1, nullptr);
    if (length < 0) {
        OPENSSL_cleanse(phrase, sizeof(phrase));
        queueUnsupported();
        torvane::raiseWithStatus(TYPE, "writePrivateKey", message);
    }
    const WXNString passphrase(phrase);
    OPENSSL_cleanse(phrase, sizeof(phrase));
    encodePrivateKey(privateKey, passphrase, out, message);
}

void TorvaneCert::encodePrivateKey(EVP_PKEY* privateKey, const WXNString& passphrase,
                                   WXNSecureBuffer& out, const char* message)
{
    BIO* memory = BIO_new(BIO_s_mem());
    LegacyInterfaceGuard<BIO> memoryGuard(memory, freeBio);
    if (memory == nullptr)
        torvane::raise(TYPE, "writePrivateKey", NO_WRITE_STREAM);
    EVP_CIPHER* cipher = EVP_CIPHER_fetch(lib_ctx, "DES-EDE3-CBC", nullptr);
    LegacyInterfaceGuard<EVP_CIPHER> cipherGuard(cipher, freeCipher);
    if (cipher == nullptr)
        torvane::raiseWithStatus(TYPE, "writePrivateKey", message);
    const char* phrase = passphrase.buffer() != nullptr ? passphrase.buffer() : "";
    const int written = PEM_write_bio_PrivateKey_traditional(
        memory, privateKey, cipher,
        reinterpret_cast<unsigned char*>(const_cast<char*>(phrase)),
        static_cast<int>(passphrase.length()), nullptr, nullptr);
    if (written != 1)
        torvane::raiseWithStatus(TYPE, "writePrivateKey", message);
    appendStream(memory, out);
}

void TorvaneCert::writePrivateKey(EVP_PKEY* privateKey, const WXNString& pkFileName)
{
    const char* message = "Error writting private key to a file. Error code: ";
    WXNSecureBuffer encoded;
    encodePrivateKey(privateKey, encoded, message);
    replaceFile(pkFileName, encoded, "writePrivateKey", message);
}

void TorvaneCert::writePrivateKey(EVP_PKEY* privateKey, WXNSecureBuffer& pkData)
{
    encodePrivateKey(privateKey, pkData, "Error writting private key to a buffer. Error code: ");
}

// ---- key generation -------------------------------------------------------

EVP_PKEY* TorvaneCert::generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits) const
{
    const char* who = "generateKeyPair";
    const char* contextMessage =
        "Error creating new asymmetric key context for private key generation. Error code: ";
    const int id = getKeyType(keyType);
    // Only RSA and DSA keys are generated.
    if (id != EVP_PKEY_RSA && id != EVP_PKEY_DSA) {
        queueUnsupported();
        torvane::raiseWithStatus(TYPE, who, contextMessage);
    }
    const bool rsa = id == EVP_PKEY_RSA;
    EVP_PKEY_CTX* ctx = EVP_PKEY_CTX_new_from_name(lib_ctx, rsa ? "RSA" : "DSA", nullptr);
    LegacyInterfaceGuard<EVP_PKEY_CTX> ctxGuard(ctx, EVP_PKEY_CTX_free);
    if (ctx == nullptr)
        torvane::raiseWithStatus(TYPE, who, contextMessage);
    EVP_PKEY* params = nullptr;
    LegacyInterfaceGuard<EVP_PKEY> paramsGuard(params, EVP_PKEY_free);
    EVP_PKEY_CTX* keyCtx = nullptr;
    LegacyInterfaceGuard<EVP_PKEY_CTX> keyCtxGuard(keyCtx, EVP_PKEY_CTX_free);
    if (!rsa) {
        if (EVP_PKEY_paramgen_init(ctx) != 1 ||
            EVP_PKEY_CTX_set_dsa_paramgen_bits(ctx, static_cast<int>(keySizeInBits)) != 1 ||
            EVP_PKEY_paramgen(ctx, &params) != 1)
            torvane::raiseWithStatus(TYPE, who, "Error generating the key. Error code: ");
        keyCtx = EVP_PKEY_CTX_new_from_pkey(lib_ctx, params, nullptr);
        if (keyCtx == nullptr)
            torvane::raiseWithStatus(TYPE, who, contextMessage);
    }
    EVP_PKEY_CTX* generator = rsa ? ctx : keyCtx;
    if (EVP_PKEY_keygen_init(generator) != 1 ||
        (rsa && EVP_PKEY_CTX_set_rsa_keygen_bits(generator, static_cast<int>(keySizeInBits)) != 1))
        torvane::raiseWithStatus(TYPE, who, "Error generating the key. Error code: ");
    EVP_PKEY* key = nullptr;
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    if (EVP_PKEY_keygen(generator, &key) != 1 || key == nullptr)
        torvane::raiseWithStatus(TYPE, who, "Error generating the key. Error code: ");
    return keyGuard.release();
}

void TorvaneCert::generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                                  WXNSecureBuffer& buffer)
{
    EVP_PKEY* key = generateKeyPair(keyType, keySizeInBits);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    writePrivateKey(key, buffer);
}

void TorvaneCert::generateKeyPair(QUMO_SSL_PKEY_TYPE keyType, unsigned int keySizeInBits,
                                  const WXNString& filename)
{
    EVP_PKEY* key = generateKeyPair(keyType, keySizeInBits);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    writePrivateKey(key, filename);
}

// ---- interface checks -----------------------------------------------------

WXNboolean TorvaneCert::doesCertificateExist(const WXNSecureBuffer& certData) const
{
    X509* cert = readCertificate(certData, CERT_FORMAT_PEM);
    X509_free(cert);
    return true;
}

WXNboolean TorvaneCert::doesPrivateKeyExist(const WXNSecureBuffer& pkData) const
{
    EVP_PKEY* key = readPrivateKey(pkData);
    EVP_PKEY_free(key);
    return true;
}

WXNboolean TorvaneCert::doesPublicKeyExist(const WXNSecureBuffer& certData) const
{
    X509* cert = readCertificate(certData, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    EVP_PKEY* publicKey = X509_get_pubkey(cert);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(publicKey, EVP_PKEY_free);
    ERR_clear_error();
    return publicKey != nullptr;
}

WXNboolean TorvaneCert::doesCertificateAndPrivateKeyMatch(const WXNSecureBuffer& certData,
                                                          const WXNSecureBuffer& pkData) const
{
    X509* cert = readCertificate(certData, CERT_FORMAT_PEM);
    LegacyInterfaceGuard<X509> certGuard(cert, X509_free);
    EVP_PKEY* key = readPrivateKey(pkData);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    const bool match = X509_check_private_key(cert, key) == 1;
    ERR_clear_error();
    return match;
}

// The key is written under the new pass phrase to a file beside the old
// one before the pass phrase is stored, and renamed into place only after:
// whichever step fails, the key file opens with the stored pass phrase.
void TorvaneCert::changePassphrase(const WXNString& privateKeyFileName,
                                   const WXNString& passphrase)
{
    const char* who = "changePassphrase";
    const char* message = "Error writting private key to a file. Error code: ";
    EVP_PKEY* key = readPrivateKey(privateKeyFileName);
    LegacyInterfaceGuard<EVP_PKEY> keyGuard(key, EVP_PKEY_free);
    WXNSecureBuffer encoded;
    encodePrivateKey(key, passphrase, encoded, message);

    const WXNString pending = privateKeyFileName + ".new";
    replaceFile(pending, encoded, "writePrivateKey", message);
    bool available = false;
    const WXNString previous = currentPassphrase(available);
    try {
        passphraseSink(passphrase);
    } catch (...) {
        std::remove(pending.buffer());
        throw;
    }
    if (std::rename(pending.buffer(), privateKeyFileName.buffer()) == 0)
        return;
    const int error = errno;
    std::remove(pending.buffer());
    // The old file still needs the old pass phrase: put it back.
    if (available) {
        try {
            passphraseSink(previous);
        } catch (const WexaBaseException&) {
            torvane::log(TYPE,
                         "The private key file could not be replaced and the previous pass "
                         "phrase could not be restored.",
                         WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_LOW);
        }
    }
    torvane::raise(TYPE, who, torvane::withStatus(message, static_cast<unsigned long>(error)));
}
