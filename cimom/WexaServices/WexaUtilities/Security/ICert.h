// ICert: one X.509 certificate held by the TLS adapter plug-in. Made by
// "CreateCertificate" or "CreateCertificateFromFile" and listed by the
// certificate store; owned by the caller (normally through WXNSmrPtr) and
// deleted through this interface. Read-only after construction.
#ifndef ICERT_H
#define ICERT_H

#include "QumoCertFormat.h"
#include "WXNBasicBuffer.h"
#include "WXNString.h"

class ICert {
public:
    virtual ~ICert() {}

    // The certificate in the format, into the buffer / written to the file.
    // Throw WexaBaseException on failure.
    virtual void get(WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format) const = 0;
    virtual void get(const WXNString& filename, const QUMO_CERT_FORMAT& format) const = 0;
    virtual WXNString getIssuerName() const = 0;
    // Most significant byte first, as in the certificate.
    virtual WXNBuffer getSerialNumber() const = 0;

protected:
    ICert() {}
};

#endif
