// ICertificateStore: a handle on the TLS adapter plug-in's one process-wide
// store of trusted certificate-authority certificates. Made by
// "CreateCertificateStore"; owned by the caller and deleted through this
// interface. All handles share the store, which the plug-in locks.
#ifndef ICERTIFICATESTORE_H
#define ICERTIFICATESTORE_H

#include "ICert.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

class ICertificateStore {
public:
    virtual ~ICertificateStore() {}

    // Adds a copy of the certificate and saves the store file.
    virtual WXNboolean add(const ICert& cert) = 0;
    // Removes the certificate of that issuer and serial number.
    virtual WXNboolean remove(const WXNString& issuerName, const WXNBuffer& serialNumber) = 0;
    // The stored certificates in insertion order; never null.
    virtual WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > list() const = 0;

protected:
    ICertificateStore() {}

private:
    ICertificateStore(const ICertificateStore&) = delete;
    ICertificateStore& operator=(const ICertificateStore&) = delete;
};

#endif
