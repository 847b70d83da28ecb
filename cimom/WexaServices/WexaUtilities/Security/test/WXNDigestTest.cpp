// The digest facade over the TLS adapter plug-in: its fixed text form (the
// hexadecimal of 16 digest bytes, a zero byte and zero filler, and its
// Base64), digests of CIM objects, and a facade without a digest object.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "IWexaObject.h"
#include "SecurityTestLog.h"
#include "WXNDigest.h"

namespace {

class TextValue : public IWexaValue {
public:
    explicit TextValue(const char* text) : _text(text) {}
    WXNString toString() const override { return _text; }

private:
    WXNString _text;
};

class Property : public IWexaProperty {
public:
    Property(const char* name, const char* value)
        : _name(name), _value(value ? new TextValue(value) : nullptr)
    {
    }
    const WXNString& getName() const override { return _name; }
    const WXNSmrPtr<IWexaValue> getValue() const override { return _value; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaValue> _value;
};

class Object : public IWexaObject {
public:
    explicit Object(std::vector<WXNSmrPtr<IWexaProperty> > properties) : _properties(properties) {}
    size_t getNumberOfProperties(bool) const override { return _properties.size(); }
    WXNSmrPtr<IWexaProperty> getPropertyAt(size_t i, bool) override { return _properties.at(i); }

private:
    std::vector<WXNSmrPtr<IWexaProperty> > _properties;
};

class WxnDigest : public ::testing::Test {
protected:
    void SetUp() override { sectest::recordServerAndSecurityLogs(server, security); }
    void TearDown() override
    {
        WXNLog::close(WXNLog::CIMOMLOG);
        WXNLog::close(WXNLog::SECURITYLOG);
    }
    // The digest facade's own lines, without the adapter's start report.
    std::vector<std::string> digestLines()
    {
        std::vector<std::string> mine;
        for (const std::string& l : server->take())
            if (l.rfind("WXNDigest|", 0) == 0)
                mine.push_back(l);
        return mine;
    }

    sectest::RecordingLog* server = nullptr;    // owned by the log
    sectest::RecordingLog* security = nullptr;  // owned by the log
};

}  // namespace

TEST_F(WxnDigest, TextIsHexOfSixteenBytesThenZeroFiller)
{
    struct Case {
        QUMO_SSL_DIGEST_ALGORITHM algorithm;
        uint32_t length;
        const char* hex;  // the first 16 bytes of the digest of "abc"
    } cases[] = {
        {SSL_DIG_ALG_MD5, 16, "900150983cd24fb0d6963f7d28e17f72"},
        {SSL_DIG_ALG_SHA1, 20, "a9993e364706816aba3e25717850c26c"},
        {SSL_DIG_ALG_SHA256, 32, "ba7816bf8f01cfea414140de5dae2223"},
        {SSL_DIG_ALG_SHA512, 64, "ddaf35a193617abacc417349ae204131"},
    };
    for (const Case& c : cases) {
        WXNDigest digest(c.algorithm);
        EXPECT_EQ(digest.getAlgorithm(), c.algorithm);
        EXPECT_EQ(digest.getDigestLength(), c.length) << c.hex;
        EXPECT_TRUE(digest.toWXNSecureBuffer().IsNull());
        digest.createDigest(WXNString("abc"));
        WXNSmrPtr<WXNSecureBuffer> text = digest.toWXNSecureBuffer();
        ASSERT_EQ(text->size(), 2 * c.length + 3) << c.hex;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(text->buffer()), 32), c.hex);
        for (uint32_t i = 32; i < text->size(); ++i)
            EXPECT_EQ(text->buffer()[i], 0) << c.hex << " byte " << i;
        // Base64 of 2L + 3 bytes.
        EXPECT_EQ(digest.toString().length(), (2 * c.length + 3 + 2) / 3 * 4) << c.hex;
    }
    // MD5: 35 bytes, 48 Base64 characters ending in one "="; the same
    // bytes give the same text.
    WXNDigest first(SSL_DIG_ALG_MD5);
    first.createDigest(WXNSecureBuffer("abc", 3));
    WXNDigest second(SSL_DIG_ALG_MD5);
    second.createDigest(WXNString("abc"));
    const std::string text(first.toString().data());
    ASSERT_EQ(text.size(), 48u);
    EXPECT_EQ(text[47], '=');
    EXPECT_NE(text[46], '=');
    EXPECT_EQ(text, std::string(second.toString().data()));
    EXPECT_TRUE(digestLines().empty());
}

TEST_F(WxnDigest, WithoutADigestObjectItLogsAndStaysEmpty)
{
    WXNDigest digest(SSL_DIG_ALG_LAST);
    std::vector<std::string> lines = digestLines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("WXNDigest|1|Error creating digest object (", 0), 0u) << lines[0];
    digest.createDigest(WXNString("abc"));
    EXPECT_TRUE(digest.toWXNSecureBuffer()->isEmpty());
    EXPECT_EQ(digest.toString().length(), 0u);
    EXPECT_EQ(digestLines(), std::vector<std::string>{"WXNDigest|1|Digest object is NULL"});
}

TEST_F(WxnDigest, ObjectsDigestTheirValuesNotTheirNames)
{
    // "ab" + "c": the text of the set values, in order, nothing between.
    Object object({WXNSmrPtr<IWexaProperty>(new Property("Name", "ab")),
                   WXNSmrPtr<IWexaProperty>(new Property("Unset", nullptr)),
                   WXNSmrPtr<IWexaProperty>(new Property("Other", "c"))});
    Object renamed({WXNSmrPtr<IWexaProperty>(new Property("X", "a")),
                    WXNSmrPtr<IWexaProperty>(new Property("Y", "bc"))});
    WXNDigest first(SSL_DIG_ALG_MD5);
    first.createDigest(object);
    WXNDigest second(SSL_DIG_ALG_MD5);
    second.createDigest(renamed);
    EXPECT_EQ(std::string("900150983cd24fb0d6963f7d28e17f72"),
              std::string(reinterpret_cast<const char*>(first.toWXNSecureBuffer()->buffer()), 32));
    EXPECT_EQ(std::string(first.toString().data()), std::string(second.toString().data()));

    // No values: the digest of the empty text.
    Object empty({WXNSmrPtr<IWexaProperty>(new Property("Unset", nullptr))});
    WXNDigest none(SSL_DIG_ALG_MD5);
    none.createDigest(empty);
    EXPECT_EQ(std::string("d41d8cd98f00b204e9800998ecf8427e"),
              std::string(reinterpret_cast<const char*>(none.toWXNSecureBuffer()->buffer()), 32));
    EXPECT_TRUE(digestLines().empty());
}
