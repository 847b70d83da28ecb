#include "SSLImplFactory.h"

#include "SSLManager.h"

namespace qumo {
namespace security {

WXNSmrPtr<ICert> SSLImplFactory::createCertificate(const WXNSecureBuffer& buffer,
                                                   const QUMO_CERT_FORMAT& format)
{
    return WXNSmrPtr<ICert>(SSLManager::createCertificate(buffer, format));
}

WXNSmrPtr<ICert> SSLImplFactory::createCertificate(const WXNString& filename,
                                                   const QUMO_CERT_FORMAT& format)
{
    return WXNSmrPtr<ICert>(SSLManager::createCertificate(filename, format));
}

WXNSmrPtr<ICertificateStore> SSLImplFactory::getCertificateStore()
{
    return WXNSmrPtr<ICertificateStore>(SSLManager::createCertificateStore());
}

}  // namespace security
}  // namespace qumo
