// qumo::security::ICertificate: certificate data handed to a security
// plug-in, and SEC_PKI_DATA_TYPE, the kind of that data.
#ifndef QUMO_SECURITY_ICERTIFICATE_H
#define QUMO_SECURITY_ICERTIFICATE_H

#include "PKCS12Passphrases.h"
#include "WXNSecureBuffer.h"

namespace qumo {
namespace security {

enum SEC_PKI_DATA_TYPE {
    SEC_PKI_DATA_FORMAT_BINARY = 1,
    SEC_PKI_DATA_FORMAT_BASE64 = 2,
    SEC_PKI_DATA_FORMAT_BASE64PEM = 3,
    SEC_PKI_CONTAINER_TYPE_PKCS7 = 7,
    SEC_PKI_CONTAINER_TYPE_PKCS12 = 12
};

class ICertificate {
public:
    virtual ~ICertificate() {}
    virtual SEC_PKI_DATA_TYPE getPKIDataType() const = 0;
    // Wiped when the last holder releases it.
    virtual WXNSecureBuffer getPKIData() const = 0;
    // Meaningful for SEC_PKI_CONTAINER_TYPE_PKCS12 data.
    virtual PKCS12Passphrases getPKCS12PWD() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
