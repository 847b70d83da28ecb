#include "KespaCert.h"

#include <openssl/bio.h>
#include <openssl/bn.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/pkcs7.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <algorithm>
#include <memory>
#include <mutex>

#include "KespaInternal.h"

namespace KESPA {
namespace CERT {

namespace {

using INTERNAL::Context;

struct X509Free {
    void operator()(X509* x) const { X509_free(x); }
};
typedef std::unique_ptr<X509, X509Free> X509Ptr;

const size_t kMaximumData = 1024 * 1024;

std::string nameText(X509_NAME* name)
{
    BIO* out = BIO_new(BIO_s_mem());
    if (out == nullptr)
        return std::string();
    X509_NAME_print_ex(out, name, 0, XN_FLAG_RFC2253);
    char* text = nullptr;
    const long length = BIO_get_mem_data(out, &text);
    std::string result(text, static_cast<size_t>(length));
    BIO_free(out);
    return result;
}

std::string timeText(const ASN1_TIME* t)
{
    BIO* out = BIO_new(BIO_s_mem());
    if (out == nullptr)
        return std::string();
    ASN1_TIME_print(out, t);
    char* text = nullptr;
    const long length = BIO_get_mem_data(out, &text);
    std::string result(text, static_cast<size_t>(length));
    BIO_free(out);
    return result;
}

time_t timeOf(const ASN1_TIME* t)
{
    struct tm parts;
    if (ASN1_TIME_to_tm(t, &parts) != 1)
        return 0;
    return timegm(&parts);
}

std::string serialText(X509* cert)
{
    BIGNUM* number = ASN1_INTEGER_to_BN(X509_get0_serialNumber(cert), nullptr);
    if (number == nullptr)
        return std::string();
    char* hex = BN_bn2hex(number);
    std::string text = hex != nullptr ? hex : "";
    OPENSSL_free(hex);
    BN_free(number);
    return text;
}

std::string derOf(X509* cert)
{
    unsigned char* der = nullptr;
    const int length = i2d_X509(cert, &der);
    if (length <= 0)
        return std::string();
    std::string out(reinterpret_cast<char*>(der), static_cast<size_t>(length));
    OPENSSL_free(der);
    return out;
}

CertEntry entryOf(X509* cert)
{
    const std::string issuer = nameText(X509_get_issuer_name(cert));
    const std::string serial = serialText(cert);
    return new ICertEntry(derOf(cert), serial + "$" + issuer, nameText(X509_get_subject_name(cert)), issuer,
                          serial, timeText(X509_get0_notBefore(cert)), timeText(X509_get0_notAfter(cert)),
                          timeOf(X509_get0_notBefore(cert)), timeOf(X509_get0_notAfter(cert)));
}

X509Ptr fromDer(const std::string& der)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(der.data());
    X509* cert = d2i_X509(nullptr, &p, static_cast<long>(der.size()));
    if (cert != nullptr && p != reinterpret_cast<const unsigned char*>(der.data()) + der.size()) {
        X509_free(cert);
        cert = nullptr;
    }
    return X509Ptr(cert);
}

[[noreturn]] void badData(const char* what)
{
    KESPA_THROW(InvalidArgumentException, std::string("The data is not ") + what);
}

void readPem(const std::string& data, std::vector<X509Ptr>& out)
{
    BIO* in = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    if (in == nullptr)
        KESPA_THROW(UnexpectedException, "No memory for the certificate data");
    for (;;) {
        X509* cert = PEM_read_bio_X509(in, nullptr, nullptr, nullptr);
        if (cert == nullptr)
            break;
        out.push_back(X509Ptr(cert));
    }
    BIO_free(in);
}

void readPkcs7(const std::string& data, std::vector<X509Ptr>& out)
{
    BIO* in = BIO_new_mem_buf(data.data(), static_cast<int>(data.size()));
    if (in == nullptr)
        KESPA_THROW(UnexpectedException, "No memory for the certificate data");
    PKCS7* p7 = data.find("-----BEGIN") != std::string::npos ? PEM_read_bio_PKCS7(in, nullptr, nullptr, nullptr)
                                                             : d2i_PKCS7_bio(in, nullptr);
    BIO_free(in);
    if (p7 == nullptr)
        badData("PKCS#7");
    STACK_OF(X509)* certs = nullptr;
    if (OBJ_obj2nid(p7->type) == NID_pkcs7_signed && p7->d.sign != nullptr)
        certs = p7->d.sign->cert;
    else if (OBJ_obj2nid(p7->type) == NID_pkcs7_signedAndEnveloped && p7->d.signed_and_enveloped != nullptr)
        certs = p7->d.signed_and_enveloped->cert;
    for (int i = 0; certs != nullptr && i < sk_X509_num(certs); ++i) {
        X509* cert = sk_X509_value(certs, i);
        X509_up_ref(cert);
        out.push_back(X509Ptr(cert));
    }
    PKCS7_free(p7);
}

void readPkcs12(const std::string& data, const RT::SmartPointer<IPKCS12Passwords>& passwords,
                std::vector<X509Ptr>& out)
{
    const unsigned char* p = reinterpret_cast<const unsigned char*>(data.data());
    PKCS12* p12 = d2i_PKCS12(nullptr, &p, static_cast<long>(data.size()));
    if (p12 == nullptr)
        badData("PKCS#12");
    std::string password;
    if (passwords) {
        RT::SmartPointer<ByteArray> mac = passwords->getMacEncryptionPassword();
        if (mac)
            password = mac->toString();
    }
    EVP_PKEY* key = nullptr;
    X509* cert = nullptr;
    STACK_OF(X509)* ca = nullptr;
    const int parsed = PKCS12_parse(p12, password.c_str(), &key, &cert, &ca);
    PKCS12_free(p12);
    if (!password.empty())
        OPENSSL_cleanse(&password[0], password.size());
    EVP_PKEY_free(key);
    if (parsed != 1)
        KESPA_THROW(InvalidArgumentException, "The PKCS#12 data cannot be opened with the passwords given");
    if (cert != nullptr)
        out.push_back(X509Ptr(cert));
    for (int i = 0; ca != nullptr && i < sk_X509_num(ca); ++i) {
        X509* extra = sk_X509_value(ca, i);
        X509_up_ref(extra);
        out.push_back(X509Ptr(extra));
    }
    sk_X509_pop_free(ca, X509_free);
}

void readData(const std::string& data, int format, const RT::SmartPointer<IPKCS12Passwords>& passwords,
              std::vector<X509Ptr>& out)
{
    if (data.empty() || data.size() > kMaximumData)
        badData("certificate data of an acceptable size");
    switch (format) {
    case PKI_DATA_FORMAT_BASE64: {
        std::string clean, der;
        for (char c : data)
            if (c != '\r' && c != '\n' && c != ' ' && c != '\t')
                clean += c;
        if (!INTERNAL::base64Decode(clean, false, der))
            badData("Base64");
        X509Ptr cert = fromDer(der);
        if (!cert)
            badData("a Base64 certificate");
        out.push_back(std::move(cert));
        break;
    }
    case PKI_DATA_FORMAT_BASE64PEM:
        // Text without a certificate yields none.
        readPem(data, out);
        break;
    case PKI_CONTAINER_TYPE_PKCS7:
        readPkcs7(data, out);
        break;
    case PKI_CONTAINER_TYPE_PKCS12:
        readPkcs12(data, passwords, out);
        break;
    default: {
        X509Ptr cert = fromDer(data);
        if (!cert)
            badData("a DER certificate");
        out.push_back(std::move(cert));
        break;
    }
    }
}

class CertService : public ICertService {
public:
    std::string getServiceName() const override { return "CertificateManagement"; }

    int validateBinCertChain(const ByteArrayVector& chain) override
    {
        std::vector<X509Ptr> certs;
        for (const RT::SmartPointer<ByteArray>& bytes : chain) {
            if (!bytes)
                return 0;
            X509Ptr cert = fromDer(bytes->toString());
            if (!cert)
                return 0;
            certs.push_back(std::move(cert));
        }
        if (certs.empty())
            return 0;
        return _verify(certs, ::time(nullptr)) == X509_V_OK ? 1 : 0;
    }

    RT::SmartPointer<IKeyUsage> createKeyUsage(int usage) override { return new IKeyUsage(usage); }

    Vector<CertEntry> toChain(const ByteArrayVector& data, int format) override
    {
        Vector<CertEntry> entries;
        for (const RT::SmartPointer<ByteArray>& bytes : data) {
            if (!bytes)
                badData("present");
            std::vector<X509Ptr> certs;
            readData(bytes->toString(), format, RT::SmartPointer<IPKCS12Passwords>(), certs);
            for (const X509Ptr& cert : certs)
                entries.push_back(entryOf(cert.get()));
        }
        return entries;
    }

    RT::SmartPointer<IValidationResult> validateCertChain(const Vector<CertEntry>& chain,
                                                          const RT::SmartPointer<IKeyUsage>&, time_t when) override
    {
        if (chain.empty())
            return new IValidationResult(VALIDATION_STATUS_INVALID_NO_TRUSTED_CERT);
        for (const CertEntry& entry : chain) {
            if (when >= entry->notAfterTime())
                return new IValidationResult(VALIDATION_STATUS_INVALID_EXPIRED);
            if (when < entry->notBeforeTime())
                return new IValidationResult(VALIDATION_STATUS_INVALID_NOT_YET_VALID);
        }
        std::vector<X509Ptr> certs;
        for (const CertEntry& entry : chain)
            certs.push_back(fromDer(entry->getEncoded()));
        const int verified = _verify(certs, when);
        if (verified == X509_V_OK)
            return new IValidationResult(VALIDATION_STATUS_VALID);
        if (verified == X509_V_ERR_CERT_SIGNATURE_FAILURE)
            return new IValidationResult(VALIDATION_STATUS_INVALID_SIGNATURE);
        return new IValidationResult(VALIDATION_STATUS_INVALID_NO_TRUSTED_CERT);
    }

    Vector<CertEntry> listCertEntries(const AttributeVector&) override
    {
        std::vector<std::string> ders;
        {
            std::lock_guard<std::mutex> guard(Context::instance().lock());
            _requireOpen();
            for (const INTERNAL::CertRecord& record : Context::instance().data().certs)
                ders.push_back(record.der);
        }
        Vector<CertEntry> entries;
        for (const std::string& der : ders) {
            X509Ptr cert = fromDer(der);
            if (cert)
                entries.push_back(entryOf(cert.get()));
        }
        return entries;
    }

    std::vector<std::string> listCertPurposeNames(const std::string& issuer, const std::string& serial) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        _requireOpen();
        for (const INTERNAL::CertRecord& record : Context::instance().data().certs)
            if (record.id == serial + "$" + issuer)
                return record.purposes;
        _notFound(issuer, serial);
    }

    void assignPurpose(const std::string& issuer, const std::string& serial, const std::string& purpose) override
    {
        _change(issuer, serial, [&purpose](INTERNAL::CertRecord& record) {
            if (std::find(record.purposes.begin(), record.purposes.end(), purpose) == record.purposes.end())
                record.purposes.push_back(purpose);
        });
    }

    void markCertTrusted(const std::string& issuer, const std::string& serial, bool trusted) override
    {
        _change(issuer, serial, [trusted](INTERNAL::CertRecord& record) { record.trusted = trusted; });
    }

    void deleteCertEntry(const std::string& issuer, const std::string& serial) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        _requireOpen();
        INTERNAL::StoreData changed = Context::instance().data();
        const std::string id = serial + "$" + issuer;
        auto at = std::find_if(changed.certs.begin(), changed.certs.end(),
                               [&id](const INTERNAL::CertRecord& r) { return r.id == id; });
        if (at == changed.certs.end())
            _notFound(issuer, serial);
        changed.certs.erase(at);
        Context::instance().commit(INTERNAL::CERTS, changed);
    }

    RT::SmartPointer<IPKCS12Passwords> createPKCS12Passwords() override { return new IPKCS12Passwords(); }

    RT::SmartPointer<IImportInfo> importPKIData(const std::string& data, int format,
                                                const RT::SmartPointer<IPKCS12Passwords>& passwords,
                                                const AttributeVector&) override
    {
        std::vector<X509Ptr> certs;
        readData(data, format, passwords, certs);
        Vector<CertEntry> entries;
        for (const X509Ptr& cert : certs)
            entries.push_back(entryOf(cert.get()));
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        _requireOpen();
        INTERNAL::StoreData changed = Context::instance().data();
        for (const CertEntry& entry : entries) {
            const bool held = std::any_of(changed.certs.begin(), changed.certs.end(),
                                          [&entry](const INTERNAL::CertRecord& r) {
                                              return r.id == entry->getCertificateId();
                                          });
            if (held)
                continue;
            INTERNAL::CertRecord record;
            record.id = entry->getCertificateId();
            record.der = entry->getEncoded();
            changed.certs.push_back(record);
        }
        Context::instance().commit(INTERNAL::CERTS, changed);
        Vector<PKIEntry> imported;
        for (const CertEntry& entry : entries)
            imported.push_back(new IPKIEntry(entry));
        return new IImportInfo(imported);
    }

private:
    static void _requireOpen()
    {
        if (!Context::instance().isOpen())
            KESPA_THROW(IOException, "The lockbox is not open");
    }

    [[noreturn]] static void _notFound(const std::string& issuer, const std::string& serial)
    {
        throw EXCEPTIONS::ObjectNotFoundException("", serial + "$" + issuer, "Certificate", -1, nullptr,
                                                  "The store holds no such certificate", __FILE__, __LINE__,
                                                  __func__);
    }

    template <class F>
    void _change(const std::string& issuer, const std::string& serial, F change)
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        _requireOpen();
        INTERNAL::StoreData changed = Context::instance().data();
        const std::string id = serial + "$" + issuer;
        for (INTERNAL::CertRecord& record : changed.certs)
            if (record.id == id) {
                change(record);
                Context::instance().commit(INTERNAL::CERTS, changed);
                return;
            }
        _notFound(issuer, serial);
    }

    // X509_V_OK when the first certificate verifies against the trusted
    // entries at that time; a trusted entry is an anchor of its own.
    int _verify(const std::vector<X509Ptr>& certs, time_t when)
    {
        if (certs.empty() || !certs.front())
            return X509_V_ERR_UNSPECIFIED;
        std::vector<std::string> trusted;
        {
            std::lock_guard<std::mutex> guard(Context::instance().lock());
            _requireOpen();
            for (const INTERNAL::CertRecord& record : Context::instance().data().certs)
                if (record.trusted)
                    trusted.push_back(record.der);
        }
        X509_STORE* store = X509_STORE_new();
        STACK_OF(X509)* untrusted = sk_X509_new_null();
        X509_STORE_CTX* ctx = X509_STORE_CTX_new();
        int result = X509_V_ERR_UNSPECIFIED;
        if (store != nullptr && untrusted != nullptr && ctx != nullptr) {
            for (const std::string& der : trusted) {
                X509Ptr anchor = fromDer(der);
                if (anchor)
                    X509_STORE_add_cert(store, anchor.get());
            }
            for (size_t i = 1; i < certs.size(); ++i)
                if (certs[i])
                    sk_X509_push(untrusted, certs[i].get());
            if (X509_STORE_CTX_init(ctx, store, certs.front().get(), untrusted) == 1) {
                X509_STORE_CTX_set_flags(ctx, X509_V_FLAG_PARTIAL_CHAIN);
                X509_STORE_CTX_set_time(ctx, 0, when);
                result = X509_verify_cert(ctx) == 1 ? X509_V_OK : X509_STORE_CTX_get_error(ctx);
            }
        }
        X509_STORE_CTX_free(ctx);
        sk_X509_free(untrusted);
        X509_STORE_free(store);
        return result;
    }
};

}  // namespace

RT::SmartPointer<SVC::IService> createCertificateService()
{
    return new CertService();
}

}  // namespace CERT
}  // namespace KESPA
