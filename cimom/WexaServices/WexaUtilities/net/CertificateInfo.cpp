#include "CertificateInfo.h"

#include "SslSettings.h"
#include "WexaBaseException.h"

namespace {

const unsigned char ZERO = 0;

}  // namespace

CertificateInfo::CertificateInfo()
    : version(1),
      serialNumber(&ZERO, 1),
      signingAlgorithm(SSL_CERT_SIGN_ALG_SHA1_RSA),
      notBefore(time(nullptr)),
      notAfter(notBefore + SslSettings::MaximumCertificateLifetimeInSeconds),
      issuerCommonName(new X509Subject()),
      subjectCommonName(new X509Subject()),
      keySize(static_cast<int32_t>(SslSettings::DefaultRSAKeySize)),
      keyType(SSL_PKEY_TYPE_RSA)
{
}

void CertificateInfo::setSerialNumber(const WXNuint32& serial)
{
    const unsigned char bytes[sizeof(WXNuint32)] = {
        static_cast<unsigned char>(serial >> 24), static_cast<unsigned char>(serial >> 16),
        static_cast<unsigned char>(serial >> 8), static_cast<unsigned char>(serial)};
    serialNumber = WXNBuffer(bytes, sizeof(bytes));
}

void CertificateInfo::setSerialNumber(const WXNBuffer& serial)
{
    serialNumber = serial.isEmpty() ? WXNBuffer(&ZERO, 1) : serial;
}

WXNuint32 CertificateInfo::getSerialNumber() const
{
    if (serialNumber.size() > sizeof(WXNuint32))
        throw WexaBaseException(
            "TorvaneCert", "QUMO", "getSerialNumber",
            "Error getting the serial number (WXNuint32 is not enough to store the value).", -1);
    WXNuint32 value = 0;
    for (uint32_t i = 0; i < serialNumber.size(); ++i)
        value = (value << 8) | serialNumber.buffer()[i];
    return value;
}
