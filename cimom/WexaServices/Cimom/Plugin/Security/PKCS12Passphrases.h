// qumo::security::PKCS12Passphrases: the three pass phrases of a PKCS#12
// package. A plain copyable value; one object belongs to one thread.
#ifndef QUMO_SECURITY_PKCS12PASSPHRASES_H
#define QUMO_SECURITY_PKCS12PASSPHRASES_H

#include "WXNString.h"

namespace qumo {
namespace security {

class PKCS12Passphrases {
public:
    // Three empty pass phrases.
    static const PKCS12Passphrases PKCS12PWD_EMPTY;

    PKCS12Passphrases();
    PKCS12Passphrases(WXNString const& macPWD, WXNString const& packagePWD, WXNString const& pkPWD);
    virtual ~PKCS12Passphrases();

    WXNString getMacEncryptionPassword() const;
    WXNString getPackageEncryptionPassword() const;
    WXNString getPrivateKeyEncryptionPassword() const;
    void setMacEncryptionPassword(WXNString const& password);
    void setPackageEncryptionPassword(WXNString const& password);
    void setPrivateKeyEncryptionPassword(WXNString const& password);

private:
    WXNString macEncryptionPassword;
    WXNString packageEncryptionPassword;
    WXNString privateKeyEncryptionPassword;
};

}  // namespace security
}  // namespace qumo

#endif
