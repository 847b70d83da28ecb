#include "TorvaneCertificate.h"

#include <cstring>
#include <string>

#include <openssl/asn1.h>
#include <openssl/err.h>
#include <openssl/objects.h>
#include <openssl/x509.h>

#include "LegacyInterfaceGuard.h"
#include "TorvaneCert.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"

namespace {

const char* const TYPE = "TorvaneCertificate";
const size_t NAME_TEXT_SIZE = 1024;

}  // namespace

TorvaneCertificate::TorvaneCertificate(const WXNString& filename, const QUMO_CERT_FORMAT& format)
    : cert_obj(nullptr), lib_ctx(nullptr)
{
    initialize();
    cert_obj = TorvaneCert().readCertificate(filename, format);
}

TorvaneCertificate::TorvaneCertificate(const WXNSecureBuffer& buffer,
                                       const QUMO_CERT_FORMAT& format)
    : cert_obj(nullptr), lib_ctx(nullptr)
{
    initialize();
    cert_obj = TorvaneCert().readCertificate(buffer, format);
}

TorvaneCertificate::~TorvaneCertificate()
{
    if (cert_obj != nullptr)
        X509_free(cert_obj);
    cert_obj = nullptr;
}

void TorvaneCertificate::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise("TlsBridge", "initialize", "Error loading TORVANE library context");
}

void TorvaneCertificate::get(WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format) const
{
    TorvaneCert().writeCertificate(cert_obj, buffer, format);
}

void TorvaneCertificate::get(const WXNString& filename, const QUMO_CERT_FORMAT& format) const
{
    TorvaneCert().writeCertificate(cert_obj, filename, format);
}

WXNString TorvaneCertificate::getIssuerName() const
{
    X509_NAME* issuer = X509_NAME_dup(X509_get_issuer_name(cert_obj));
    LegacyInterfaceGuard<X509_NAME> issuerGuard(issuer, X509_NAME_free);
    if (issuer == nullptr)
        torvane::raiseWithStatus(TYPE, "getIssuerName",
                                 "Error retrieving the issuer name from the certificate. Error code: ");
    char text[NAME_TEXT_SIZE];
    std::memset(text, 0, sizeof(text));
    if (X509_NAME_oneline(issuer, text, sizeof(text)) == nullptr)
        torvane::raiseWithStatus(TYPE, "getIssuerName",
                                 "Error setting the issuer name to the string. Error code: ");
    return WXNString(text);
}

WXNBuffer TorvaneCertificate::getSerialNumber() const
{
    WXNBuffer serial;
    if (!serialOf(cert_obj, serial))
        torvane::raiseWithStatus(TYPE, "getSerialNumber",
                                 "Error retrieving the serial number. Error code: ");
    return serial;
}

WXNString TorvaneCertificate::nameText(const X509_NAME* name)
{
    char text[NAME_TEXT_SIZE];
    std::memset(text, 0, sizeof(text));
    if (name == nullptr || X509_NAME_oneline(name, text, sizeof(text)) == nullptr)
        return WXNString();
    return WXNString(text);
}

X509_NAME* TorvaneCertificate::parseNameText(const WXNString& text)
{
    // "/key=value/key=value": every key a known attribute type.
    const char* p = text.buffer();
    if (p == nullptr || *p != '/')
        return nullptr;
    X509_NAME* name = X509_NAME_new();
    LegacyInterfaceGuard<X509_NAME> nameGuard(name, X509_NAME_free);
    while (name != nullptr && *p == '/') {
        const char* key = p + 1;
        const char* equals = std::strchr(key, '=');
        if (equals == nullptr || equals == key)
            return nullptr;
        const char* end = std::strchr(equals + 1, '/');
        if (end == nullptr)
            end = equals + std::strlen(equals);
        const std::string type(key, static_cast<size_t>(equals - key));
        const int nid = OBJ_txt2nid(type.c_str());
        const int valueLength = static_cast<int>(end - equals - 1);
        if (nid == NID_undef ||
            X509_NAME_add_entry_by_NID(name, nid, MBSTRING_UTF8,
                                       reinterpret_cast<const unsigned char*>(equals + 1),
                                       valueLength, -1, 0) != 1)
            return nullptr;
        p = end;
    }
    if (*p != '\0')
        return nullptr;
    return nameGuard.release();
}

bool TorvaneCertificate::serialOf(const X509* certificate, WXNBuffer& serial)
{
    const ASN1_INTEGER* number = X509_get0_serialNumber(certificate);
    if (number == nullptr) {
        ERR_raise(ERR_LIB_X509, ERR_R_PASSED_NULL_PARAMETER);
        return false;
    }
    serial.set(ASN1_STRING_get0_data(number), static_cast<uint32_t>(ASN1_STRING_length(number)));
    return true;
}
