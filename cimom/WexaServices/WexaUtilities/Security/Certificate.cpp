#include "Certificate.h"

#include "SSLImplFactory.h"

namespace qumo {
namespace security {

Certificate::Certificate(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format)
    : cert(SSLImplFactory::createCertificate(buffer, format))
{
}

Certificate::Certificate(const WXNString& filename, const QUMO_CERT_FORMAT& format)
    : cert(SSLImplFactory::createCertificate(filename, format))
{
}

Certificate::~Certificate() {}

void Certificate::get(WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format) const
{
    cert->get(buffer, format);
}

void Certificate::get(const WXNString& filename, const QUMO_CERT_FORMAT& format) const
{
    cert->get(filename, format);
}

WXNString Certificate::getIssuerName() const
{
    return cert->getIssuerName();
}

WXNBuffer Certificate::getSerialNumber() const
{
    return cert->getSerialNumber();
}

}  // namespace security
}  // namespace qumo
