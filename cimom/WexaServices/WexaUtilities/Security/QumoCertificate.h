// QumoCertificate: certificate data (the bytes, their kind and the PKCS#12
// pass phrases) that the setup pages hand to the security manager plug-in.
// A plain value; one object belongs to one thread at a time.
#ifndef QUMOCERTIFICATE_H
#define QUMOCERTIFICATE_H

#include "ICertificate.h"

class QumoCertificate : public qumo::security::ICertificate {
public:
    // Binary kind, no data, three empty pass phrases.
    QumoCertificate();
    QumoCertificate(const WXNSecureBuffer& data, const qumo::security::SEC_PKI_DATA_TYPE& type,
                    const qumo::security::PKCS12Passphrases& passphrases);
    virtual ~QumoCertificate();

    virtual qumo::security::SEC_PKI_DATA_TYPE getPKIDataType() const;
    virtual WXNSecureBuffer getPKIData() const;
    virtual qumo::security::PKCS12Passphrases getPKCS12PWD() const;

    void setPKIData(const WXNSecureBuffer& data);
    void setPKIDataType(const qumo::security::SEC_PKI_DATA_TYPE& type);
    void setPKCS12PWD(const qumo::security::PKCS12Passphrases& passphrases);

private:
    qumo::security::SEC_PKI_DATA_TYPE pkiDataType;
    WXNSecureBuffer pkiData;
    qumo::security::PKCS12Passphrases pkcs12Passphrases;
};

#endif
