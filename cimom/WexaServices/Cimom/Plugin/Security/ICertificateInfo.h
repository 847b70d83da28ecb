// qumo::security::ICertificateInfo: a description of a stored certificate.
#ifndef QUMO_SECURITY_ICERTIFICATEINFO_H
#define QUMO_SECURITY_ICERTIFICATEINFO_H

#include "WXNString.h"

namespace qumo {
namespace security {

class ICertificateInfo {
public:
    virtual ~ICertificateInfo() {}
    virtual WXNString getCertificateId() const = 0;
    virtual WXNString getSubjectName() const = 0;
    virtual WXNString getIssuerName() const = 0;
    virtual WXNString getSerialNumber() const = 0;
    virtual WXNString getNotBefore() const = 0;
    virtual WXNString getNotAfter() const = 0;
};

}  // namespace security
}  // namespace qumo

#endif
