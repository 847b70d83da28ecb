// The certificate description: its defaults, its serial numbers (most
// significant byte first) and its shared subjects.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "CertificateInfo.h"
#include "WexaBaseException.h"

namespace {

WXNBuffer bytesOf(const std::vector<unsigned char>& v)
{
    return WXNBuffer(v.data(), static_cast<uint32_t>(v.size()));
}

std::string hex(const WXNBuffer& b)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (uint32_t i = 0; i < b.size(); ++i) {
        out += digits[b.buffer()[i] >> 4];
        out += digits[b.buffer()[i] & 15];
    }
    return out;
}

}  // namespace

TEST(CertificateInfo, DefaultsSerialsAndSharedSubjects)
{
    const time_t before = time(nullptr);
    CertificateInfo info;
    const time_t after = time(nullptr);
    EXPECT_GE(info.getNotBefore(), before);
    EXPECT_LE(info.getNotBefore(), after);
    EXPECT_EQ(info.getNotBefore() + 157680000, info.getNotAfter());
    EXPECT_EQ(1u, info.getVersion());
    EXPECT_EQ(2048u, info.getKeySize());
    EXPECT_EQ(SSL_PKEY_TYPE_RSA, info.getKeyType());
    EXPECT_EQ(SSL_CERT_SIGN_ALG_SHA1_RSA, info.getSigningAlgorithm());
    WXNBuffer serial;
    info.getSerialNumber(serial);
    EXPECT_EQ("00", hex(serial));
    ASSERT_FALSE(info.getIssuerName().IsNull());
    EXPECT_NE(info.getIssuerName().Get(), info.getSubjectName().Get());

    // Numbers are stored as exactly four bytes.
    for (WXNuint32 value : {0u, 258u, 0xdeadbeefu}) {
        info.setSerialNumber(value);
        info.getSerialNumber(serial);
        EXPECT_EQ(4u, serial.size()) << value;
        EXPECT_EQ(value, info.getSerialNumber()) << value;
    }
    info.setSerialNumber(258u);
    info.getSerialNumber(serial);
    EXPECT_EQ("00000102", hex(serial));

    const struct {
        std::vector<unsigned char> stored;
        const char* bytes;
        WXNuint32 value;
    } buffers[] = {
        {{}, "00", 0},
        {{5}, "05", 5},
        {{1, 2}, "0102", 258},
        {{1, 0, 0}, "010000", 65536},
        {{0xff, 0xff, 0xff, 0xff}, "ffffffff", 0xffffffffu},
    };
    for (const auto& b : buffers) {
        info.setSerialNumber(bytesOf(b.stored));
        info.getSerialNumber(serial);
        EXPECT_EQ(b.bytes, hex(serial)) << b.bytes;
        EXPECT_EQ(b.value, info.getSerialNumber()) << b.bytes;
    }

    // Five bytes read back as bytes, not as a number.
    info.setSerialNumber(bytesOf({1, 2, 3, 4, 5}));
    try {
        info.getSerialNumber();
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("TorvaneCert", std::string(e.getType().buffer()));
        EXPECT_EQ("getSerialNumber", std::string(e.getWho().buffer()));
        EXPECT_EQ("Error getting the serial number (WXNuint32 is not enough to store the value).",
                  std::string(e.getMessage().buffer()));
        EXPECT_EQ(-1, e.getCode());
    }
    info.getSerialNumber(serial);
    EXPECT_EQ("0102030405", hex(serial));

    // The subjects are shared, not copied.
    WXNSmrPtr<X509Subject> name(new X509Subject("n", "", "", "", "", "", ""));
    info.setIssuerName(name);
    info.setSubjectName(name);
    EXPECT_EQ(name.Get(), info.getIssuerName().Get());
    EXPECT_EQ(name.Get(), info.getSubjectName().Get());
}
