// qumo::security::Certificate: one certificate held by the TLS adapter
// plug-in, read from bytes or from a file. Every operation is forwarded to
// the plug-in's object, exceptions included.
//
// Read-only after construction, so it may be read from any thread.
#ifndef QUMO_SECURITY_CERTIFICATE_H
#define QUMO_SECURITY_CERTIFICATE_H

#include "ICert.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace security {

class Certificate : public ICert {
public:
    // Throw what the plug-in or its loader throws for data or a file that
    // cannot be read.
    Certificate(const WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format);
    Certificate(const WXNString& filename, const QUMO_CERT_FORMAT& format);
    virtual ~Certificate();

    virtual void get(WXNSecureBuffer& buffer, const QUMO_CERT_FORMAT& format) const;
    virtual void get(const WXNString& filename, const QUMO_CERT_FORMAT& format) const;
    virtual WXNString getIssuerName() const;
    virtual WXNBuffer getSerialNumber() const;

private:
    Certificate();

    WXNSmrPtr<ICert> cert;
};

}  // namespace security
}  // namespace qumo

#endif
