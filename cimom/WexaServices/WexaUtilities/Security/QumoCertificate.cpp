#include "QumoCertificate.h"

using qumo::security::PKCS12Passphrases;
using qumo::security::SEC_PKI_DATA_TYPE;

QumoCertificate::QumoCertificate()
    : pkiDataType(qumo::security::SEC_PKI_DATA_FORMAT_BINARY),
      pkcs12Passphrases(PKCS12Passphrases::PKCS12PWD_EMPTY)
{
}

QumoCertificate::QumoCertificate(const WXNSecureBuffer& data, const SEC_PKI_DATA_TYPE& type,
                                 const PKCS12Passphrases& passphrases)
    : pkiDataType(type), pkiData(data), pkcs12Passphrases(passphrases)
{
}

QumoCertificate::~QumoCertificate() {}

SEC_PKI_DATA_TYPE QumoCertificate::getPKIDataType() const
{
    return pkiDataType;
}

WXNSecureBuffer QumoCertificate::getPKIData() const
{
    return pkiData;
}

PKCS12Passphrases QumoCertificate::getPKCS12PWD() const
{
    return pkcs12Passphrases;
}

void QumoCertificate::setPKIData(const WXNSecureBuffer& data)
{
    pkiData = data;
}

void QumoCertificate::setPKIDataType(const SEC_PKI_DATA_TYPE& type)
{
    pkiDataType = type;
}

void QumoCertificate::setPKCS12PWD(const PKCS12Passphrases& passphrases)
{
    pkcs12Passphrases = passphrases;
}
