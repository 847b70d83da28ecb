#include "PKCS12Passphrases.h"

namespace qumo {
namespace security {

const PKCS12Passphrases PKCS12Passphrases::PKCS12PWD_EMPTY;

PKCS12Passphrases::PKCS12Passphrases() {}

PKCS12Passphrases::PKCS12Passphrases(WXNString const& macPWD, WXNString const& packagePWD,
                                     WXNString const& pkPWD)
    : macEncryptionPassword(macPWD), packageEncryptionPassword(packagePWD),
      privateKeyEncryptionPassword(pkPWD)
{
}

PKCS12Passphrases::~PKCS12Passphrases() {}

WXNString PKCS12Passphrases::getMacEncryptionPassword() const { return macEncryptionPassword; }

WXNString PKCS12Passphrases::getPackageEncryptionPassword() const { return packageEncryptionPassword; }

WXNString PKCS12Passphrases::getPrivateKeyEncryptionPassword() const
{
    return privateKeyEncryptionPassword;
}

void PKCS12Passphrases::setMacEncryptionPassword(WXNString const& password)
{
    macEncryptionPassword = password;
}

void PKCS12Passphrases::setPackageEncryptionPassword(WXNString const& password)
{
    packageEncryptionPassword = password;
}

void PKCS12Passphrases::setPrivateKeyEncryptionPassword(WXNString const& password)
{
    privateKeyEncryptionPassword = password;
}

}  // namespace security
}  // namespace qumo
