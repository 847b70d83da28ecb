#include "CertificateStore.h"

#include "ICertificateStore.h"
#include "SSLImplFactory.h"

namespace qumo {
namespace security {

WXNboolean CertificateStore::add(const ICert& cert)
{
    return SSLImplFactory::getCertificateStore()->add(cert);
}

WXNboolean CertificateStore::remove(const WXNString& issuerName, const WXNBuffer& serialNumber)
{
    return SSLImplFactory::getCertificateStore()->remove(issuerName, serialNumber);
}

WXNSmrPtr<WXNValSlist<WXNSmrPtr<ICert> > > CertificateStore::list()
{
    return SSLImplFactory::getCertificateStore()->list();
}

}  // namespace security
}  // namespace qumo
