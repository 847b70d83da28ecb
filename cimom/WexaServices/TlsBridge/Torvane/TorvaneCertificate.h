// TorvaneCertificate: one X.509 certificate of the plug-in, read from a file
// or a buffer in DER or PEM and written out again in any of the tool's
// encodings. Owns its toolkit certificate; read-only after construction, so
// it may be read from several threads; one caller destroys it.
#ifndef TORVANE_CERTIFICATE_H
#define TORVANE_CERTIFICATE_H

#include "ICert.h"
#include "QumoCertFormat.h"

typedef struct ossl_lib_ctx_st OSSL_LIB_CTX;
typedef struct x509_st X509;
typedef struct X509_name_st X509_NAME;

class TorvaneCertificate : public ICert {
public:
    // Read failures reach the caller as the tool's WexaBaseException.
    TorvaneCertificate(const WXNString& filename, const QUMO_CERT_FORMAT& format);
    TorvaneCertificate(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format);
    virtual ~TorvaneCertificate();

    virtual void get(WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format) const;
    virtual void get(const WXNString& filename, const QUMO_CERT_FORMAT& format) const;
    // The issuer in the toolkit's one-line form ("/C=../CN=..").
    virtual WXNString getIssuerName() const;
    virtual WXNBuffer getSerialNumber() const;

    // The toolkit's one-line form of a name, and back (null when the text
    // is not of that form). Shared with the certificate store.
    static WXNString nameText(const X509_NAME* name);
    static X509_NAME* parseNameText(const WXNString& text);
    // The content bytes of the certificate's serial number.
    static bool serialOf(const X509* certificate, WXNBuffer& serial);

private:
    void initialize();

    X509* cert_obj;
    OSSL_LIB_CTX* lib_ctx;
};

#endif
