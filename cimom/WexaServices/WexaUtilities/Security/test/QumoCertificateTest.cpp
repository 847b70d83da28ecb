// The certificate data handed to the security manager plug-in.
#include <gtest/gtest.h>

#include <string>

#include "QumoCertificate.h"

using qumo::security::PKCS12Passphrases;

namespace {

std::string text(const WXNSecureBuffer& b)
{
    return std::string(reinterpret_cast<const char*>(b.buffer()), b.size());
}

std::string passwords(const PKCS12Passphrases& p)
{
    return std::string(p.getMacEncryptionPassword().buffer()) + "|" +
           p.getPackageEncryptionPassword().buffer() + "|" +
           p.getPrivateKeyEncryptionPassword().buffer();
}

}  // namespace

TEST(QumoCertificate, DefaultsAndSetters)
{
    QumoCertificate empty;
    EXPECT_EQ(qumo::security::SEC_PKI_DATA_FORMAT_BINARY, empty.getPKIDataType());
    EXPECT_EQ(0u, empty.getPKIData().size());
    EXPECT_EQ("||", passwords(empty.getPKCS12PWD()));

    const PKCS12Passphrases three("mac", "package", "key");
    QumoCertificate bundle(WXNSecureBuffer("p12", 3), qumo::security::SEC_PKI_CONTAINER_TYPE_PKCS12,
                           three);
    const qumo::security::ICertificate& asInterface = bundle;
    EXPECT_EQ(qumo::security::SEC_PKI_CONTAINER_TYPE_PKCS12, asInterface.getPKIDataType());
    EXPECT_EQ("p12", text(asInterface.getPKIData()));
    EXPECT_EQ("mac|package|key", passwords(asInterface.getPKCS12PWD()));

    empty.setPKIData(WXNSecureBuffer("pem", 3));
    empty.setPKIDataType(qumo::security::SEC_PKI_DATA_FORMAT_BASE64PEM);
    empty.setPKCS12PWD(three);
    EXPECT_EQ("pem", text(empty.getPKIData()));
    EXPECT_EQ(qumo::security::SEC_PKI_DATA_FORMAT_BASE64PEM, empty.getPKIDataType());
    EXPECT_EQ("mac|package|key", passwords(empty.getPKCS12PWD()));
}
