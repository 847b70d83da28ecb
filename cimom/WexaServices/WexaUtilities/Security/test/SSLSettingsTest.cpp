// The TLS protocol and cipher-suite settings: version names to methods,
// option lists and the cipher-suite clean-up with its log lines.
#include <gtest/gtest.h>

#include <list>
#include <string>
#include <vector>

#include "ILogDestination.h"
#include "SSLCipherSuite.h"
#include "SSLProtocol.h"
#include "WXNLog.h"

using qumo::security::SSLCipherSuite;
using qumo::security::SSLProtocol;

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.data(), s.length());
}

class Recorder : public qumo::log::ILogDestination {
public:
    void log(const char* source, Severity severity, uint32_t, const char* msg) override
    {
        lines.push_back(std::string(source) + "|" + std::to_string(severity) + "|" + msg);
    }
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
    std::vector<std::string> take()
    {
        std::vector<std::string> out;
        out.swap(lines);
        return out;
    }
    std::vector<std::string> lines;
};

class WxnSSLSettings : public ::testing::Test {
protected:
    void SetUp() override
    {
        recorder = new Recorder();
        WXNLog::Initialize(WXNLog::CIMOMLOG, recorder, "cimomlog.txt");
    }
    void TearDown() override { WXNLog::close(WXNLog::CIMOMLOG); }

    Recorder* recorder = nullptr;
};

typedef std::vector<std::string> Lines;

}  // namespace

TEST_F(WxnSSLSettings, VersionNamesGiveTheMethodOfTheSide)
{
    struct {
        const char* name;
        QUMO_SSL_SSL_METH server;
        bool valid;
    } cases[] = {
        {"SSLv23", SSL_METH_SSLV23_SERVER, true}, {"sslv3", SSL_METH_SSLV3_SERVER, true},
        {"TLSv1", SSL_METH_TLSV1_SERVER, true},   {"tlsV11", SSL_METH_TLSV11_SERVER, true},
        {"TLSV12", SSL_METH_TLSV12_SERVER, true}, {" TLSv12", SSL_METH_SSLV23_SERVER, false},
        {"TLSv13", SSL_METH_SSLV23_SERVER, false}, {"SSLv2", SSL_METH_SSLV23_SERVER, false},
        {"", SSL_METH_SSLV23_SERVER, false},
    };
    for (const auto& c : cases) {
        for (bool asClient : {false, true}) {
            QUMO_SSL_SSL_METH method = SSL_METH_TLSV1_CLIENT;
            SSLProtocol::getVersion(c.name, asClient, method);
            EXPECT_EQ(method, asClient ? c.server - 1 : c.server) << c.name << " " << asClient;
            const Lines expected =
                c.valid ? Lines{}
                        : Lines{std::string("QUMO|4|Invalid SSL protocol version: \"") + c.name +
                                "\". Using default SSL protocol: \"SSLv23\""};
            EXPECT_EQ(recorder->take(), expected) << c.name;
        }
    }
    EXPECT_EQ(str(SSLProtocol::SSL_DEFAULT_VERSION), "SSLv23");
}

TEST_F(WxnSSLSettings, OptionTextsAppendTheirOptions)
{
    typedef std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION> Options;
    struct {
        const char* text;
        Options expected;
        Lines log;
    } cases[] = {
        {"NO_SSLv3, no_tlsv1", {SSL_PROT_IMPL_SSL_OP_NO_SSLV3, SSL_PROT_IMPL_SSL_OP_NO_TLSV1}, {}},
        {"NO_TLSv11,\tNO_TLSv12\n", {SSL_PROT_IMPL_SSL_OP_NO_TLSV11, SSL_PROT_IMPL_SSL_OP_NO_TLSV12}, {}},
        {"NO_SSLv2,NO_TLSv1", {SSL_PROT_IMPL_SSL_OP_NO_TLSV1}, {"QUMO|4|Invalid SSL protocol option: \"NO_SSLv2\"."}},
        // The walk stops at an empty item; an item of blanks only is invalid.
        {"NO_SSLv3,,NO_TLSv1", {SSL_PROT_IMPL_SSL_OP_NO_SSLV3}, {}},
        {"  ,NO_TLSv1", {SSL_PROT_IMPL_SSL_OP_NO_TLSV1}, {"QUMO|4|Invalid SSL protocol option: \"\"."}},
        {"NO_TLSv1,NO_TLSv1", {SSL_PROT_IMPL_SSL_OP_NO_TLSV1, SSL_PROT_IMPL_SSL_OP_NO_TLSV1}, {}},
        {"", {}, {}},
        {"NO_SSLv3,NO_TLSv1,NO_TLSv11",
         {SSL_PROT_IMPL_SSL_OP_NO_SSLV3, SSL_PROT_IMPL_SSL_OP_NO_TLSV1, SSL_PROT_IMPL_SSL_OP_NO_TLSV11},
         {}},
    };
    for (const auto& c : cases) {
        Options options{SSL_PROT_IMPL_SSL_OP_ALL};  // the list is appended to, not cleared
        SSLProtocol::getOptions(c.text, options);
        Options expected{SSL_PROT_IMPL_SSL_OP_ALL};
        expected.insert(expected.end(), c.expected.begin(), c.expected.end());
        EXPECT_EQ(options, expected) << c.text;
        EXPECT_EQ(recorder->take(), c.log) << c.text;
    }
    // The default options leave TLS 1.2 and newer.
    Options defaults;
    SSLProtocol::getOptions(SSLProtocol::SSL_DEFAULT_OPTIONS, defaults);
    EXPECT_EQ(defaults, (Options{SSL_PROT_IMPL_SSL_OP_NO_SSLV3, SSL_PROT_IMPL_SSL_OP_NO_TLSV1,
                                 SSL_PROT_IMPL_SSL_OP_NO_TLSV11}));
}

TEST_F(WxnSSLSettings, CipherListsKeepKnownSuitesInTheirOrder)
{
    const std::string defaults = "ECDHE-ECDSA-AES256-GCM-SHA384:ECDHE-RSA-AES256-GCM-SHA384:"
                                 "ECDHE-ECDSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256";
    EXPECT_EQ(str(SSLCipherSuite::SSL_CIPHERSUITE_DEFAULT_LIST), defaults);
    struct {
        const char* text;
        std::string expected;
        Lines log;
    } cases[] = {
        {" aes256-sha : RC4-MD5 : FOO ", "aes256-sha:RC4-MD5", {"QUMO|4|Invalid SSL cipher suite: \"FOO\"."}},
        {"ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256",
         "ECDHE-RSA-AES128-GCM-SHA256:ECDHE-RSA-AES128-GCM-SHA256", {}},
        // Suites without encryption or peer authentication refuse the list.
        {"NULL-MD5:ECDHE-ECDSA-AES128-GCM-SHA256", defaults,
         {"QUMO|4|Refused SSL cipher suite without encryption or peer authentication: \"NULL-MD5\".",
          "QUMO|4|Using default cipher suite list."}},
        {"ECDHE-RSA-AES128-GCM-SHA256:ecdhe-rsa-null-sha", defaults,
         {"QUMO|4|Refused SSL cipher suite without encryption or peer authentication: \"ecdhe-rsa-null-sha\".",
          "QUMO|4|Using default cipher suite list."}},
        {"ADH-AES256-GCM-SHA384", defaults,
         {"QUMO|4|Refused SSL cipher suite without encryption or peer authentication: \"ADH-AES256-GCM-SHA384\".",
          "QUMO|4|Using default cipher suite list."}},
        {"AECDH-AES128-SHA:FOO", defaults,
         {"QUMO|4|Refused SSL cipher suite without encryption or peer authentication: \"AECDH-AES128-SHA\".",
          "QUMO|4|Invalid SSL cipher suite: \"FOO\".", "QUMO|4|Using default cipher suite list."}},
        // Part of a name is not a name.
        {"AES128", defaults,
         {"QUMO|4|Invalid SSL cipher suite: \"AES128\".", "QUMO|4|Using default cipher suite list."}},
        {"", defaults, {"QUMO|4|Using default cipher suite list."}},
        {":AES256-SHA", defaults, {"QUMO|4|Using default cipher suite list."}},
        {"AES256-SHA:  :AES128-SHA", "AES256-SHA:AES128-SHA", {"QUMO|4|Invalid SSL cipher suite: \"\"."}},
        {"AES256-SHA::AES128-SHA", "AES256-SHA", {}},
    };
    for (const auto& c : cases) {
        WXNString cs(c.text);
        SSLCipherSuite::validate(cs);
        EXPECT_EQ(str(cs), c.expected) << c.text;
        EXPECT_EQ(recorder->take(), c.log) << c.text;
    }
    // The default list passes its own check unchanged.
    WXNString cs = SSLCipherSuite::SSL_CIPHERSUITE_DEFAULT_LIST;
    SSLCipherSuite::validate(cs);
    EXPECT_EQ(str(cs), defaults);
    EXPECT_TRUE(recorder->take().empty());
}
