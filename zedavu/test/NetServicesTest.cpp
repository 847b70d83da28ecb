// The network layer's services used at class-library start: the key file
// check, protected strings, protocol settings, the authority descriptors and
// the NX error table.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Flow_U.h"
#include "CI_RedString_U.h"
#include "CI_ShutdownRegistry.h"
#include "CI_TimedQueue.h"
#include "NX_Errors.h"
#include "dv_si_error.h"
#include "zedavu_test_util.h"
#include "CI_FlowEncryptor_IF.h"
#include "CI_FlowTCP_U.h"

namespace {

std::string str(CI_String const& s)
{
    return std::string(s.data(), s.length());
}

// Texts logged through the exception log since the last call.
std::string loggedSinceLastCall()
{
    static unsigned int pos = 0;
    std::string all;
    CI_String item;
    unsigned int missed = 0;
    while (CI_Exception_::getExceptionLogItem(pos, item, missed))
        all += str(item);
    return all;
}

using zvtest::ScopedEnv;

class KeyFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/netservices.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        loggedSinceLastCall();
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + _dir + "'";
        (void)std::system(cmd.c_str());
    }
    std::string write(std::string const& name, std::string const& content)
    {
        std::string path = _dir + "/" + name;
        std::FILE* f = std::fopen(path.c_str(), "wb");
        EXPECT_NE(f, nullptr);
        std::fwrite(content.data(), 1, content.size(), f);
        std::fclose(f);
        chmod(path.c_str(), 0600);  // a key file only its owner may read
        return path;
    }
    std::string _dir;
};

// A key record: version, second version byte, then 68 more bytes.
std::string keyText(char const* versionDigits, size_t length = 140)
{
    std::string t(versionDigits);
    while (t.size() < length)
        t += "3a";
    return t.substr(0, length);
}

TEST_F(KeyFileTest, StartUpCheckResults)
{
    struct {
        char const* what;
        std::string content;
        dv_err_t result;
        char const* logged;  // a piece of the logged text, or null for nothing
    } const cases[] = {
        {"version 1", keyText("01"), 0, nullptr},
        {"version 0 without key", keyText("0000"), 0, nullptr},
        {"longer file read as its first 140 bytes", keyText("01", 200) + "\nrest", 0, nullptr},
        {"version 0A", keyText("0A"), 22, "EBLACKSTRING_NEWER_IMK"},
        {"139 bytes", keyText("01", 139), 22, "EBLACKSTRING_READ"},
        {"empty file", "", 22, "EBLACKSTRING_READ"},
        {"version 2", keyText("02"), 22, "EBLACKSTRING_NEWER_IMK"},
        {"version ff", keyText("ff"), 22, "EBLACKSTRING_NEWER_IMK"},
        {"not hexadecimal", keyText("g1"), 0, "EENCODING"},
    };
    int n = 0;
    for (auto const& c : cases) {
        std::string path = write("key" + std::to_string(n++), c.content);
        ScopedEnv keyfile("DV_KEYFILE", path.c_str());
        EXPECT_EQ(CI_BlackString_U::initialize_(), c.result) << c.what;
        std::string log = loggedSinceLastCall();
        if (c.logged == nullptr) {
            EXPECT_EQ(log, "") << c.what;
        } else {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
            if (c.result != 0) {
                EXPECT_NE(log.find(path), std::string::npos) << c.what << ": path not named";
            }
        }
    }
    EXPECT_EQ(loggedSinceLastCall().find("3a3a"), std::string::npos) << "key text in the log";
}

TEST_F(KeyFileTest, MissingFileLetsTheLibraryStart)
{
    std::string path = _dir + "/absent.dat";
    ScopedEnv keyfile("DV_KEYFILE", path.c_str());
    EXPECT_EQ(CI_BlackString_U::initialize_(), 0);
    EXPECT_NE(loggedSinceLastCall(), "");
}

TEST_F(KeyFileTest, DefaultFileUnderTheSiteTree)
{
    ASSERT_EQ(mkdir((_dir + "/conf").c_str(), 0700), 0);
    write("conf/imk.dat", keyText("05"));
    ScopedEnv keyfile("DV_KEYFILE", "");  // empty counts as unset
    ScopedEnv site("DV_SITEMOD", _dir.c_str());
    EXPECT_EQ(CI_BlackString_U::initialize_(), 22);
    std::string log = loggedSinceLastCall();
    EXPECT_NE(log.find("conf/imk.dat"), std::string::npos) << log;

    write("conf/imk.dat", keyText("01"));
    EXPECT_EQ(CI_BlackString_U::initialize_(), 0);
}

TEST(ProtectedStrings, RedStringCopiesAndWipesSources)
{
    CI_String source("secret");
    CI_RedString_U red(source);
    EXPECT_EQ(str(red), "secret");
    EXPECT_EQ(red.length(), 6u);
    EXPECT_NE(red.data(), source.data());  // a copy of its own

    CI_RedString_U fromNone(CI_String::none);
    EXPECT_FALSE(fromNone.isNone());
    EXPECT_TRUE(fromNone.isNull());

    CI_RedString_U shared(red);
    EXPECT_EQ(shared.data(), red.data());
    {
        CI_String alias(red);
        red.clear();  // not the last reference: nothing to wipe
        EXPECT_EQ(str(alias), "secret");
        EXPECT_TRUE(red.isNull());
    }
    EXPECT_EQ(str(shared), "secret");

    char buffer[] = "pass";
    CI_RedString_U moved;
    moved.moveTo(buffer, 4);
    EXPECT_EQ(str(moved), "pass");
    EXPECT_EQ(std::memcmp(buffer, "\0\0\0\0", 4), 0);

    CI_String text("word");
    moved.moveTo(text);
    EXPECT_EQ(str(moved), "word");
    EXPECT_EQ(std::string(text.data(), 4), std::string(4, '\0'));

    moved += CI_String("s!");
    EXPECT_EQ(str(moved), "words!");
    moved = shared;
    EXPECT_EQ(str(moved), "secret");
    CI_RedString_U& self = moved;  // self-assignment keeps the secret
    moved = self;
    EXPECT_EQ(str(moved), "secret");
}

TEST(ProtectedStrings, BlackStringHoldsTheStoredBytes)
{
    CI_String stored("\x10\x00\xff", 3);
    CI_BlackString_U black(stored);
    EXPECT_EQ(black.length(), 3u);
    CI_String back = black.asString();
    EXPECT_EQ(str(back), std::string("\x10\x00\xff", 3));
    EXPECT_EQ(static_cast<unsigned char>(black[2]), 0xffu);
}

TEST(ProtocolSettings, ParseAndNames)
{
    using F = CI_FlowEncryptor_IF;
    {
        ScopedEnv env("DV_TEST_PROTOCOL", " 1 , en=aes_cbc");
        F::KeyExchange kx = F::NULL_KEYEXCHANGE;
        F::Encryption en = F::NULL_ENCRYPTION;
        F::parse("DV_TEST_PROTOCOL", "CLEARTEXT", kx, en);
        EXPECT_EQ(kx, F::DH);
        EXPECT_EQ(en, F::AES_CBC_MD5 | F::AES_CBC);
    }
    {
        ScopedEnv env("DV_TEST_PROTOCOL", "FOO,CLEAR");
        loggedSinceLastCall();
        F::KeyExchange kx = F::SITE_SECRET;  // added to, never cleared
        F::Encryption en = F::NULL_ENCRYPTION;
        F::parse("DV_TEST_PROTOCOL", "CLEARTEXT", kx, en);
        EXPECT_EQ(kx, F::NO_KEY | F::SITE_SECRET);
        EXPECT_EQ(en, F::CLEARTEXT);
        std::string log = loggedSinceLastCall();
        EXPECT_NE(log.find("\"FOO\""), std::string::npos) << log;
        EXPECT_NE(log.find("DV_TEST_PROTOCOL"), std::string::npos) << log;
        EXPECT_NE(log.find("-W-"), std::string::npos) << log;
    }
    {
        ScopedEnv env("DV_TEST_PROTOCOL", nullptr);
        F::KeyExchange kx = F::NULL_KEYEXCHANGE;
        F::Encryption en = F::NULL_ENCRYPTION;
        F::parse("DV_TEST_PROTOCOL", "kx=dh_site_secret,EN=AES_CBC_MD5,,3", kx, en);
        EXPECT_EQ(kx, F::DH_SITE_SECRET);
        EXPECT_EQ(en, F::AES_CBC_MD5);
        F::parse(nullptr, "bogus", kx, en);
        EXPECT_NE(loggedSinceLastCall().find("{Internal}"), std::string::npos);
    }

    EXPECT_EQ(str(F::toString(F::KNOWN_KEYEXCHANGES)), "DH_SITE_SECRET|SITE_SECRET|DH|NO_KEY");
    EXPECT_EQ(str(F::toString(F::KNOWN_ENCRYPTIONS)), "AES_CBC_MD5|AES_CBC|CLEARTEXT");
    EXPECT_EQ(str(F::toString(F::NULL_ENCRYPTION)), "NONE");
    EXPECT_EQ(str(F::toString(static_cast<F::Encryption>(F::CLEARTEXT | 0x5u))), "CLEARTEXT|5");
}

TEST(FlowStartUp, ReadsSettingsAndRegistersTheTcpShutdown)
{
    using F = CI_FlowEncryptor_IF;
    ScopedEnv in("DV_INCOMING_PROTOCOL", "kx=dh,en=aes_cbc");
    ScopedEnv out("DV_OUTGOING_PROTOCOL", nullptr);
    ScopedEnv trace("DV_TRACE_CONNECTION_FLOWS", "0x3");
    F::inKeyExchanges = F::NULL_KEYEXCHANGE;
    F::inEncryptions = F::NULL_ENCRYPTION;
    F::outKeyExchanges = F::NULL_KEYEXCHANGE;
    F::outEncryptions = F::NULL_ENCRYPTION;

    ASSERT_EQ(CI_Flow_U::initialize_(), 0);
    EXPECT_EQ(F::inKeyExchanges, F::DH);
    EXPECT_EQ(F::inEncryptions, F::AES_CBC);
    EXPECT_EQ(F::outKeyExchanges, F::NO_KEY);
    EXPECT_EQ(F::outEncryptions, F::CLEARTEXT);
    EXPECT_EQ(trace_connection_flows, 3);

    // At shutdown the registered closure closes the keep-alive queue and
    // gives back the reference of its creation.
    CI_TimedQueue* q = new CI_TimedQueue(CI_String("Flow KeepAlives"));
    q->attach();
    CI_FlowTCP_U::CI_FlowTCPTimeoutQueue = q;
    CI_ShutdownRegistry::std()->shutdown();
    EXPECT_TRUE(q->isClosed());
    EXPECT_EQ(CI_FlowTCP_U::CI_FlowTCPTimeoutQueue, nullptr);
    q->detach();

    // A refused registration is logged and its error number returned.
    loggedSinceLastCall();
    EXPECT_EQ(CI_Flow_U::initialize_(), CI_EQUECLOSED);
    EXPECT_NE(loggedSinceLastCall().find("EQUECLOSED"), std::string::npos);
}

TEST(Authority, ServiceStartFromDescriptors)
{
    int toUs[2], fromUs[2];
    ASSERT_EQ(pipe(toUs), 0);
    ASSERT_EQ(pipe(fromUs), 0);
    ScopedEnv ok("DV_OKLOGIN_LOGLEVEL", "yes");
    // The authority's crypto contexts need a site master key.
    char keyDir[] = "/tmp/netservices.XXXXXX";
    ASSERT_NE(mkdtemp(keyDir), nullptr);
    std::string keyFile = std::string(keyDir) + "/imk.dat";
    ScopedEnv key("DV_KEYFILE", keyFile.c_str());

    try {
        CI_Authority::serviceStart(-1, -1, nullptr, -1, -1, nullptr);
        ADD_FAILURE() << "no descriptors accepted";
    } catch (CI_ExError const& e) {
        EXPECT_EQ(e.getCode(), EINVAL);
    }

    char label[] = "";
    EXPECT_EQ(CI_Authority::serviceStart(-1, -1, nullptr, toUs[0], fromUs[1], label), 0);
    CI_Authority* a = CI_Authority::std(-1, -1, nullptr, -1, -1, nullptr);  // already set up
    ASSERT_NE(a, nullptr);
    EXPECT_TRUE(a->isInitialized());
    EXPECT_TRUE(a->logsSuccessAsError());
    EXPECT_EQ(str(a->identify().progname), "dv_service/identify");
    EXPECT_EQ(str(a->authenticate().progname), "dv_service/authenticate");
    ASSERT_NE(a->identify().pipe.f, nullptr);
    ASSERT_NE(a->authenticate().pipe.fout, nullptr);
    EXPECT_EQ(fileno(a->identify().pipe.f), toUs[0]);
    EXPECT_EQ(fileno(a->authenticate().pipe.fout), fromUs[1]);

    // The streams reach the descriptors.
    std::fputs("hello\n", a->authenticate().pipe.fout);
    std::fflush(a->authenticate().pipe.fout);
    char buf[16] = {};
    ASSERT_EQ(read(fromUs[0], buf, 6), 6);
    EXPECT_STREQ(buf, "hello\n");
    ASSERT_EQ(write(toUs[1], "ok\n", 3), 3);
    char line[16] = {};
    ASSERT_NE(std::fgets(line, sizeof line, a->identify().pipe.f), nullptr);
    EXPECT_STREQ(line, "ok\n");

    char other[] = "other";
    EXPECT_EQ(CI_Authority::serviceStart(fromUs[0], toUs[1], other, -1, -1, nullptr), 0);
    EXPECT_EQ(str(a->identify().progname), "dv_service/identify");  // set up once only
    unlink(keyFile.c_str());
    rmdir(keyDir);
}

TEST(NetworkErrors, TableIsRegisteredOnce)
{
    EXPECT_EQ(_dv_NX_error_table_initializer_done, 1);
    EXPECT_EQ(NX_TTL, 235559);
    EXPECT_STREQ(dv_si_strerror(NX_TTL), "Error while getting/setting socket TTL");
    EXPECT_STREQ(dv_si_error_name(NX_EGENERIC), "NX_EGENERIC");
    EXPECT_STREQ(dv_si_error_name(NX_BADHEX), "NX_BADHEX");
    EXPECT_NE(std::string(dv_si_strerror(NX_BAD_ADDRESS_FAMILY)).find("supportedby the"), std::string::npos);
    EXPECT_NE(std::string(dv_si_strerror(NX_WRONG_ADDRESS_FAMILY)).find("addressfamily is"),
              std::string::npos);
    EXPECT_NE(std::string(dv_si_strerror(NX_WRONG_ADDRESS_FAMILY)).find("whichis inappropriate"),
              std::string::npos);
    EXPECT_NE(std::string(dv_si_strerror(NX_BADOPT)).find("knownto the"), std::string::npos);
    EXPECT_STREQ(dv_si_strerror(NX_BIND), "Unable to bind socket to '&1'");

    // A later registrar finds the flag set and leaves the table alone.
    NX_error_table_initializer again;
    (void)again;
    EXPECT_STREQ(dv_si_strerror(NX_TTL), "Error while getting/setting socket TTL");
    char name[DV_ERR_TABLE_NAME_LEN];
    EXPECT_STREQ(dv_si_error_table_name(NX_SELECT, name), "NX");
}

}  // namespace
