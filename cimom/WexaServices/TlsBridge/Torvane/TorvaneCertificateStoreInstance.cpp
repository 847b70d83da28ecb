#include "TorvaneCertificateStoreInstance.h"

#include <cstring>
#include <string>

#include <openssl/err.h>
#include <openssl/x509.h>

#include "FileIoUtil.h"
#include "LegacyInterfaceGuard.h"
#include "QumoSecurityHelper.h"
#include "SslSettings.h"
#include "TorvaneCert.h"
#include "TorvaneCertificate.h"
#include "TorvaneError.h"
#include "TorvaneInstance.h"
#include "UtilityException.h"

namespace {

void logError(const WXNString& message)
{
    QumoSecurityHelper::log("QUMO WebServer", message, WexaTraceLog::WEXA_ERROR,
                            WexaTraceLog::WEXA_DEBUG_LOW);
}

WXNString framed(const char* before, const WXNString& message, const char* after)
{
    WXNString text(before);
    text += message;
    text += after;
    return text;
}

WXNString storeFileName()
{
    return SslSettings().caStoreFileName();
}

}  // namespace

const char* const TorvaneCertificateStoreInstance::CERTIFICATE_HEADER =
    "-----BEGIN CERTIFICATE-----";
const char* const TorvaneCertificateStoreInstance::CERTIFICATE_FOOTER = "-----END CERTIFICATE-----";
TorvaneCertificateStoreInstance* TorvaneCertificateStoreInstance::instance = nullptr;
std::mutex TorvaneCertificateStoreInstance::once;

TorvaneCertificateStoreInstance* TorvaneCertificateStoreInstance::getInstance()
{
    // A mutex rather than a once-flag, so that a failed creation (no library
    // context yet) is retried by the next caller.
    std::lock_guard<std::mutex> guard(once);
    createInstance();
    return instance;
}

void TorvaneCertificateStoreInstance::createInstance()
{
    if (instance == nullptr)
        instance = new TorvaneCertificateStoreInstance();
}

TorvaneCertificateStoreInstance::TorvaneCertificateStoreInstance()
    : lib_ctx(nullptr), cert_list(new WXNValSlist<X509*>())
{
    initialize();
    loadFromFile();
}

TorvaneCertificateStoreInstance::~TorvaneCertificateStoreInstance()
{
    while (!cert_list->isEmpty())
        X509_free(cert_list->removeFirst());
}

void TorvaneCertificateStoreInstance::initialize()
{
    lib_ctx = TorvaneInstance::getInstance()->getTorvaneLibraryContext();
    if (lib_ctx == nullptr)
        torvane::raise("TlsBridge", "initialize", "Error loading TORVANE library context");
}

WXNboolean TorvaneCertificateStoreInstance::loadFromFile()
{
    try {
        const WXNSecureBuffer bytes = FileIoUtil().readSecureData(storeFileName());
        const std::string text(reinterpret_cast<const char*>(bytes.buffer()), bytes.size());
        const size_t footerLength = std::strlen(CERTIFICATE_FOOTER);
        size_t begin = text.find(CERTIFICATE_HEADER);
        size_t end = text.find(CERTIFICATE_FOOTER);
        while (begin != std::string::npos && end != std::string::npos) {
            if (end > begin) {
                const WXNSecureBuffer block(text.data() + begin,
                                            static_cast<uint32_t>(end + footerLength - begin));
                add(TorvaneCertificate(block, CERT_FORMAT_PEM), false);
            }
            begin = text.find(CERTIFICATE_HEADER, end + footerLength);
            end = text.find(CERTIFICATE_FOOTER, end + footerLength);
        }
        return true;
    } catch (const UtilityException& e) {
        logError(framed("Exception while loading certificate store: ", e.getMessage(), ""));
    } catch (const WexaBaseException& e) {
        logError(framed("Error loading certificate store (", e.getMessage(), ")."));
    } catch (...) {
        logError("Unknown error loading certificate store.");
    }
    return false;
}

WXNboolean TorvaneCertificateStoreInstance::saveToFile()
{
    try {
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > certificates = list();
        WXNSecureBuffer all;
        for (uint64_t i = 0; i < certificates->entries(); ++i) {
            WXNSecureBuffer pem;
            certificates->at(i)->get(pem, CERT_FORMAT_PEM);
            all.append(pem);
        }
        FileIoUtil().writeSecureData(storeFileName(), all);
        return true;
    } catch (const UtilityException& e) {
        logError(framed("Exception while saving the certificate store: ", e.getMessage(), ""));
    } catch (const WexaBaseException& e) {
        logError(framed("Error saving certificate store (", e.getMessage(), ")."));
    } catch (...) {
        logError("Unknown error saving certificate store.");
    }
    return false;
}

WXNboolean TorvaneCertificateStoreInstance::add(const ICert& cert, bool save)
{
    try {
        WXNSecureBuffer pem;
        cert.get(pem, CERT_FORMAT_PEM);
        X509* added = TorvaneCert().readCertificate(pem, CERT_FORMAT_PEM);
        LegacyInterfaceGuard<X509> addedGuard(added, X509_free);
        for (uint64_t i = 0; i < cert_list->entries(); ++i) {
            if (X509_cmp(cert_list->at(i), added) == 0) {
                logError("Certificate already exists in the certificate store.");
                return true;
            }
        }
        cert_list->append(added);
        addedGuard.release();
        if (!save || saveToFile())
            return true;
        logError("Error saving changes to the certificate store file.");
        remove(cert.getIssuerName(), cert.getSerialNumber(), false);
        return false;
    } catch (const WexaBaseException& e) {
        logError(framed("Error adding certificate to the certificate store (", e.getMessage(), ")."));
    } catch (...) {
        logError("Unknown error adding certificate to the certificate store.");
    }
    return false;
}

WXNboolean TorvaneCertificateStoreInstance::remove(const WXNString& issuerName,
                                                   const WXNBuffer& serialNumber, bool save)
{
    X509_NAME* wanted = TorvaneCertificate::parseNameText(issuerName);
    LegacyInterfaceGuard<X509_NAME> wantedGuard(wanted, X509_NAME_free);
    if (wanted == nullptr) {
        if (ERR_peek_last_error() == 0)
            ERR_raise(ERR_LIB_X509, X509_R_NAME_TOO_LONG);
        logError(torvane::withStatus("Error retrieving the issuer name from the string. Error code: ",
                                     torvane::takeStatus()));
        return false;
    }
    uint64_t position = 0;
    bool found = false;
    for (; !found && position < cert_list->entries(); ++position) {
        X509* stored = cert_list->at(position);
        X509_NAME* issuer = X509_NAME_dup(X509_get_issuer_name(stored));
        LegacyInterfaceGuard<X509_NAME> issuerGuard(issuer, X509_NAME_free);
        if (issuer == nullptr) {
            logError(torvane::withStatus(
                "Error retrieving the issuer name from the certificate. Error code: ",
                torvane::takeStatus()));
            return false;
        }
        if (X509_NAME_cmp(issuer, wanted) != 0)
            continue;
        WXNBuffer serial;
        if (!TorvaneCertificate::serialOf(stored, serial)) {
            logError(torvane::withStatus("Error retrieving the serial number. Error code: ",
                                         torvane::takeStatus()));
            return false;
        }
        found = serial == serialNumber;
        if (found)
            break;
    }
    if (!found) {
        logError("Certificate does not exist in the certificate store.");
        return false;
    }
    X509* removed = cert_list->removeAt(position);
    if (!save || saveToFile()) {
        X509_free(removed);
        return true;
    }
    logError("Error saving changes to the certificate store file.");
    cert_list->append(removed);
    return false;
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > TorvaneCertificateStoreInstance::list() const
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > result(new WXNValSlist<WXNSmrPtr<ICert> >());
    try {
        TorvaneCert tool;
        for (uint64_t i = 0; i < cert_list->entries(); ++i) {
            WXNSecureBuffer pem;
            tool.writeCertificate(cert_list->at(i), pem, CERT_FORMAT_PEM);
            result->append(WXNSmrPtr<ICert>(new TorvaneCertificate(pem, CERT_FORMAT_PEM)));
        }
    } catch (const WexaBaseException& e) {
        logError(framed("Error listing certificates in the certificate store (", e.getMessage(),
                        ")."));
    } catch (...) {
        logError("Unknown error listing certificate in the certificate store.");
    }
    return result;
}
