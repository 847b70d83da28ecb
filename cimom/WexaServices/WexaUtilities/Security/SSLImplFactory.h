// qumo::security::SSLImplFactory: the certificate and certificate-store
// factories of the TLS adapter plug-in with shared-pointer results.
// Class-wide operations only; callable from any thread. Failures are those
// of SSLManager.
#ifndef QUMO_SECURITY_SSLIMPLFACTORY_H
#define QUMO_SECURITY_SSLIMPLFACTORY_H

#include "ICert.h"
#include "ICertificateStore.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class SSLImplFactory {
public:
    static WXNSmrPtr<ICert> createCertificate(const WXNSecureBuffer& buffer,
                                              const QUMO_CERT_FORMAT& format);
    static WXNSmrPtr<ICert> createCertificate(const WXNString& filename,
                                              const QUMO_CERT_FORMAT& format);
    // A new handle on the plug-in's one store.
    static WXNSmrPtr<ICertificateStore> getCertificateStore();

private:
    SSLImplFactory() = delete;
};

}  // namespace security
}  // namespace qumo

#endif
