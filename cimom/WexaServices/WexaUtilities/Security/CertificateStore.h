// qumo::security::CertificateStore: class-wide access to the TLS adapter
// plug-in's store of trusted certificate-authority certificates. Each call
// takes a new store handle from the plug-in and releases it afterwards; the
// plug-in keeps one store per process, locks it and saves it to
// SslSettings::caStoreFileName(). Callable from any thread; failures of
// the plug-in and its loader reach the caller unchanged.
#ifndef QUMO_SECURITY_CERTIFICATESTORE_H
#define QUMO_SECURITY_CERTIFICATESTORE_H

#include "ICert.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

namespace qumo {
namespace security {

class CertificateStore {
public:
    // Adds the certificate and saves the store; true on success.
    static WXNboolean add(const ICert& cert);
    // Removes the first certificate of that issuer and serial number and
    // saves the store; true when one was removed.
    static WXNboolean remove(const WXNString& issuerName, const WXNBuffer& serialNumber);
    // Every stored certificate; an empty list, never null, for an empty store.
    static WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > list();

private:
    CertificateStore();
    ~CertificateStore();
};

}  // namespace security
}  // namespace qumo

#endif
