// The authority client: the specification, the line protocol's packets and
// messages, and credential requests and validation against a scripted test
// authority program started as a child.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <netinet/in.h>
#include <pty.h>
#include <sstream>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

#include "CI_Authority.h"
#include "CI_BlackString_U.h"
#include "CI_ClientAuth.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_RedString_U.h"
#include "CI_ServerAuth.h"
#include "CI_fmt.h"
#include "net/CI_AuthorityProtocol.h"
#include "zedavu_test_util.h"

namespace {

namespace Proto = CI_AuthorityProtocol;
using zvtest::str;

std::string logged()
{
    return zvtest::loggedText();
}

// ---------------------------------------------------------------------------
// The protocol alone

TEST(AuthorityProtocol, Specifications)
{
    struct Case {
        char const* spec;
        char const* identify;  // null: no IDENTIFY= part
        char const* authenticate;
    } const cases[] = {
        {"<STD>", "dv_authority", "dv_authority"},
        {"<NONE>", "dv_authnone", "dv_authnone"},
        {"myauth -v", "myauth -v", "myauth -v"},
        {"IDENTIFY=a 'x,y',AUTHENTICATE=b \"1,2\"", "a 'x,y'", "b \"1,2\""},
        {"IDENTIFY=a,AUTHENTICATE=", "a", ""},
        {"IDENTIFY=only", "only", nullptr},
        {"", "", ""},
        {"AUTHENTICATE=x,y", nullptr, "x"},
    };
    for (auto const& c : cases) {
        CI_String spec = Proto::expandSpecification(CI_String(c.spec));
        CI_String v;
        bool has = Proto::specificationPart(spec, "IDENTIFY=", v);
        EXPECT_EQ(has, c.identify != nullptr) << c.spec;
        if (has && c.identify != nullptr) {
            EXPECT_EQ(str(v), c.identify) << c.spec;
        }
        has = Proto::specificationPart(spec, "AUTHENTICATE=", v);
        EXPECT_EQ(has, c.authenticate != nullptr) << c.spec;
        if (has && c.authenticate != nullptr) {
            EXPECT_EQ(str(v), c.authenticate) << c.spec;
        }
    }
    CI_String program, args;
    Proto::splitCommand(CI_String("prog -a 'b c'"), program, args);
    EXPECT_EQ(str(program), "prog");
    EXPECT_EQ(str(args), " -a 'b c'");
    Proto::splitCommand(CI_String("'my prog' x"), program, args);
    EXPECT_EQ(str(program), "'my prog'");
    Proto::splitCommand(CI_String("alone"), program, args);
    EXPECT_EQ(str(program), "alone");
    EXPECT_TRUE(args.isNull());
}

TEST(AuthorityProtocol, PacketsOfLongMessages)
{
    std::string m512(511, 'a');
    m512 += '\n';
    std::vector<CI_String> p = Proto::packets(CI_String(m512.c_str()));
    ASSERT_EQ(p.size(), 1u);
    EXPECT_EQ(str(p[0]), m512);

    std::string m513(512, 'b');
    m513 += '\n';
    p = Proto::packets(CI_String(m513.c_str()));
    ASSERT_EQ(p.size(), 2u);
    EXPECT_EQ(str(p[0]), "+" + std::string(510, 'b') + "\n");
    EXPECT_EQ(str(p[1]), "-bb\n");

    std::string m1100(1099, 'c');
    m1100 += '\n';
    p = Proto::packets(CI_String(m1100.c_str()));
    ASSERT_EQ(p.size(), 3u);
    EXPECT_EQ(p[0].length(), 512u);
    EXPECT_EQ(p[1].length(), 512u);
    EXPECT_EQ(str(p[2]), "-" + std::string(79, 'c') + "\n");
}

// Feeds chunks to a reader as one read each; the messages it gives, "END",
// "TOO LONG".
std::vector<std::string> readAll(std::vector<std::string> const& chunks, size_t* fed = nullptr)
{
    Proto::Reader r;
    size_t next = 0, bytes = 0;
    std::vector<std::string> out;
    auto source = [&](char* b, size_t n) -> ssize_t {
        if (next == chunks.size())
            return 0;
        std::string& c = const_cast<std::string&>(chunks[next]);
        size_t k = c.size() < n ? c.size() : n;
        std::memcpy(b, c.data(), k);
        bytes += k;
        if (k == c.size())
            ++next;
        else
            c.erase(0, k);
        return static_cast<ssize_t>(k);
    };
    for (;;) {
        CI_String m;
        int err = 0;
        Proto::Reader::Result res = r.next(source, m, err);
        if (res == Proto::Reader::END) {
            out.push_back("END");
            break;
        }
        out.push_back(res == Proto::Reader::TOO_LONG ? "TOO LONG" : str(m));
    }
    if (fed != nullptr)
        *fed = bytes;
    return out;
}

TEST(AuthorityProtocol, ReaderPutsPacketsTogether)
{
    using V = std::vector<std::string>;
    std::string big(600, 'x');
    struct Case {
        char const* what;
        V chunks;
        V messages;
    } const cases[] = {
        {"one message", {"log\x03" "1\n"}, {"log\x03" "1\n", "END"}},
        {"split across reads", {"cre", "dentials\x03", "a\n"}, {"credentials\x03" "a\n", "END"}},
        {"two in one read", {"a\nb\nc"}, {"a\n", "b\n", "END"}},
        {"continuation packets", {"+abc\n", "+def\n-gh\n"}, {"abcdefgh\n", "END"}},
        {"packet split mid-way", {"+" + big.substr(0, 300), big.substr(300, 210) + "\n-z\n"},
         {big.substr(0, 510) + "z\n", "END"}},
        {"short packets dropped", {"+\n-\nok\n"}, {"ok\n", "END"}},
        {"zero byte ends a read", {std::string("ab\0cd\n", 6), "ef\n"}, {"abef\n", "END"}},
        {"end without newline", {"half"}, {"END"}},
    };
    for (auto const& c : cases)
        EXPECT_EQ(readAll(c.chunks), c.messages) << c.what;
}

TEST(AuthorityProtocol, OverlongMessagesAreRefusedWithBoundedMemory)
{
    // A line of 1 MiB without a newline: refused after a little more than
    // the limit, and its rest skipped once it ends.
    std::vector<std::string> chunks;
    for (int i = 0; i < 2048; ++i)
        chunks.push_back(std::string(512, 'y'));
    size_t fed = 0;
    std::vector<std::string> got = readAll(chunks, &fed);
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0], "TOO LONG");
    {
        // The refusal comes once a little more than the limit was read.
        Proto::Reader r;
        size_t bytes = 0;
        auto endless = [&](char* b, size_t n) -> ssize_t {
            std::memset(b, 'y', n);
            bytes += n;
            return static_cast<ssize_t>(n);
        };
        CI_String m;
        int err = 0;
        EXPECT_EQ(r.next(endless, m, err), Proto::Reader::TOO_LONG);
        EXPECT_LE(bytes, Proto::MAX_MESSAGE + Proto::PACKET);
    }
    chunks.clear();
    chunks.push_back(std::string(70000, 'y'));
    chunks.push_back("tail\nnext\n");
    got = readAll(chunks, &fed);
    EXPECT_EQ(got, (std::vector<std::string>{"TOO LONG", "next\n", "END"}));

    // Too many continuation packets: refused, and the rest of that message
    // never read as one.
    chunks.clear();
    for (int i = 0; i < 140; ++i)
        chunks.push_back("+" + std::string(510, 'c') + "\n");
    chunks.push_back("+" + std::string(510, 'c') + "\n-end\nafter\n");
    got = readAll(chunks);
    EXPECT_EQ(got, (std::vector<std::string>{"TOO LONG", "after\n", "END"}));
}

TEST(AuthorityProtocol, FieldsAndCodes)
{
    std::vector<CI_String> f;
    EXPECT_TRUE(Proto::splitFields(CI_String("feature\x03" "a\x03yes\n"), f));
    ASSERT_EQ(f.size(), 3u);
    EXPECT_EQ(str(f[2]), "yes");
    EXPECT_TRUE(Proto::splitFields(CI_String("x\x03\x03y\ntrailing"), f));
    EXPECT_EQ(f.size(), 3u);  // "x", "", "y"; nothing after the last separator
    EXPECT_FALSE(Proto::splitFields(CI_String("no separator"), f));
    EXPECT_FALSE(Proto::splitFields(CI_String("1\x03" "2\x03" "3\x03" "4\x03" "5\x03" "6\x03" "7\x03" "8\x03" "9\n"), f));
    EXPECT_EQ(str(Proto::shown(f)), "1:2:3:4:5:6:7:8");
    EXPECT_TRUE(Proto::splitFields(CI_String("credentials\x03u\x03pw\x03" "0\x03" "0\n"), f));
    EXPECT_EQ(str(Proto::shown(f)), "credentials:u:********:0:0");

    struct Code {
        char const* text;
        dv_err_t code;
    } const codes[] = {
        {"BadLogin", AUTH_EBADLOGIN},     {"12", 12},
        {" -3x", -3},                     {"Nonsense", AUTH_INVALIDECODE},
        {"", AUTH_INVALIDECODE},          {"UserCancelled", AUTH_UCANCEL},
        {"CredentialsValid", AUTH_CREDVALID}, {"99999999999999999999", AUTH_INVALIDECODE},
    };
    for (auto const& c : codes)
        EXPECT_EQ(CI_Authority::getErrorCode(CI_String(c.text)), c.code) << c.text;
}

// ---------------------------------------------------------------------------
// Against the test authority

class TestAuthority : public CI_Authority {
public:
    TestAuthority() {}
    ~TestAuthority() noexcept(false) override
    {
        stop(identify());
        if (authenticate().pipe.pid != identify().pipe.pid)
            stop(authenticate());
    }

private:
    static void stop(OneAuth const& a)
    {
        if (a.pipe.fout != nullptr)
            std::fclose(a.pipe.fout);
        if (a.pipe.f != nullptr)
            std::fclose(a.pipe.f);
        if (a.pipe.pid > 0)
            waitpid(a.pipe.pid, nullptr, 0);
    }
};

// An authority of a test's own, given back (and its programs stopped) at the
// end of the scope.
struct Held {
    TestAuthority* p = new TestAuthority();
    Held() = default;
    Held(Held const&) = delete;
    Held& operator=(Held const&) = delete;
    ~Held() { p->detach(); }
};

// Runs of blanks read as one, as the log folds lines at them.
std::string squeeze(std::string const& s)
{
    std::string out;
    for (char c : s) {
        if (c == ' ' && !out.empty() && out.back() == ' ')
            continue;
        out += c;
    }
    return out;
}

class AuthorityTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/authority.XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        _dir = pattern;
        _site = _dir + "/site";
        for (std::string d : {_site, _site + "/bin", _site + "/bin/system"})
            ASSERT_EQ(mkdir(d.c_str(), 0700), 0);
        ASSERT_EQ(symlink(TEST_AUTHORITY_PROGRAM, (_site + "/bin/system/zv_auth").c_str()), 0);
        setenv("DV_SITEMOD", _site.c_str(), 1);
        setenv("DV_KEYFILE", (_dir + "/imk.dat").c_str(), 1);
        unsetenv("DV_OKLOGIN_LOGLEVEL");
        logged();
    }
    void TearDown() override
    {
        unsetenv("DV_AUTHORITY");
        unsetenv("DV_SITEMOD");
        unsetenv("DV_KEYFILE");
        std::string cmd = "rm -rf '" + _dir + "'";
        (void)std::system(cmd.c_str());
    }
    // A script for one program, and DV_AUTHORITY naming it for both parts.
    std::string program(std::string const& name, std::vector<std::string> const& lines)
    {
        std::ofstream s(_dir + "/" + name + ".script");
        for (auto const& l : lines)
            s << l << "\n";
        return "zv_auth " + _dir + "/" + name + ".script " + _dir + "/" + name + ".received";
    }
    void useBoth(std::string const& command) { setenv("DV_AUTHORITY", command.c_str(), 1); }
    std::string received(std::string const& name)
    {
        std::ifstream in(_dir + "/" + name + ".received");
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    CI_BlackString_U encrypted(char const* clear)
    {
        CI_CryptoPtr_U secure(CI_Authority::getSecureApplication());
        return CI_BlackString_U(CI_RedString_U(CI_String(clear)), secure);
    }
    std::string clear(CI_BlackString_U const& b)
    {
        CI_CryptoPtr_U secure(CI_Authority::getSecureApplication());
        return str(b.decrypt(secure));
    }
    // A validation of user and password from 10.1.2.3:4000.
    dv_err_t validate(CI_Authority& a, char const* user, CI_BlackString_U const& password,
                      CI_ServerAuth** keep = nullptr)
    {
        sockaddr_in sin = {};
        sin.sin_family = AF_INET;
        sin.sin_port = htons(4000);
        sin.sin_addr.s_addr = htonl(0x0A010203);
        auto* r = new CI_ServerAuth(CI_String("srv"), CI_String(user), password, CI_String("chost"),
                                    CI_String("cuser"), CI_String("77"), CI_String("cli"),
                                    reinterpret_cast<sockaddr*>(&sin));
        dv_err_t rc = a.Validate_Credentials(*r);
        if (keep != nullptr)
            *keep = r;
        else
            delete r;
        return rc;
    }

    std::string _dir, _site;
};

TEST_F(AuthorityTest, ProgramsFromTheSpecification)
{
    struct Case {
        char const* spec;  // null: unset
        dv_err_t code;
        std::string words;
    } const cases[] = {
        {nullptr, AUTH_NOACCESSPROG,
         "Unable to find authority program \"dv_authority\". Search path: \"" + _site +
             "\" \"bin/system\"."},
        {"<NONE>", AUTH_NOACCESSPROG, "\"dv_authnone\""},
        {"", AUTH_EAUTHSPEC, "Invalid authority specification \"IDENTIFY=,AUTHENTICATE=\" no \"Program name\"."},
        {"IDENTIFY=zv_auth a b", AUTH_EAUTHSPEC, "no \"AUTHENTICATE=\"."},
        {"/no/such/prog", AUTH_NOACCESSPROG,
         "Unable to find authority program \"/no/such/prog\". Search path: \"\" \"\"."},
    };
    for (auto const& c : cases) {
        if (c.spec == nullptr)
            unsetenv("DV_AUTHORITY");
        else
            setenv("DV_AUTHORITY", c.spec, 1);
        Held held;
        TestAuthority& a = *held.p;
        try {
            a.Initialize();
            ADD_FAILURE() << (c.spec ? c.spec : "unset") << ": started";
        } catch (CI_ExFatal const& e) {
            EXPECT_EQ(e.getCode(), c.code) << (c.spec ? c.spec : "unset");
            std::string text = str(e.asString(10000));
            for (char& ch : text)
                ch = ch == '\xa0' ? ' ' : ch;
            EXPECT_NE(text.find(c.words), std::string::npos) << text;
        }
        EXPECT_FALSE(a.isInitialized());
    }

    // One command line for both: one program, its path found in the site tree.
    useBoth(program("one", {"recv"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    EXPECT_TRUE(a.isInitialized());
    EXPECT_EQ(a.identify().pipe.pid, a.authenticate().pipe.pid);
    EXPECT_EQ(str(a.identify().progname),
              _site + "/bin/system/zv_auth  " + _dir + "/one.script " + _dir + "/one.received");
}

TEST_F(AuthorityTest, CredentialsFromTheIdentifyAuthority)
{
    std::string cmd = program("id", {
        "raw Starting the test authority\\n", "raw banner line two\\n",
        "recv", "send feature|sends_encrypted|no",
        "recv", "send log|BadLogin|x|$S|$A", "send unknown|thing",
        "send credentials|bob|s3cret|1f|0|0",
        "recv", "send credentials|carl|<E-1.0>00ff|0|1|0",
    });
    useBoth(cmd);
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    CI_ClientAuth req("lhost", "tgt", "alice", 1);
    ASSERT_EQ(a.Get_Credentials(req), 0);
    EXPECT_EQ(str(req.getMXuser()), "bob");
    EXPECT_EQ(clear(req.getMXpassword()), "s3cret");
    EXPECT_EQ(req.getCookie(), 0x1f);
    EXPECT_FALSE(req.isInteractive());
    std::string log = logged();
    std::string prog = squeeze(str(a.identify().progname));
    EXPECT_NE(log.find("Unsuccessful login to x: From Get_Credentials " + prog + " pid=?4?"),
              std::string::npos) << log;
    EXPECT_NE(log.find("Authority " + prog + " sent unknown message \"unknown:thing\""),
              std::string::npos) << log;
    EXPECT_EQ(log.find("banner"), std::string::npos);

    // The record sends its cookie back; without the feature, the marks
    // belong to the clear password.
    ASSERT_EQ(a.Get_Credentials(req), 0);
    EXPECT_EQ(str(req.getMXuser()), "carl");
    EXPECT_EQ(clear(req.getMXpassword()), "<E-1.0>00ff");
    EXPECT_TRUE(req.isInteractive());
    EXPECT_EQ(received("id"), "feature?|sends_encrypted\n"
                              "credentials?|lhost|tgt|alice|0|0|0\n"
                              "credentials?|lhost|tgt|alice|0|0|31\n");
}

TEST_F(AuthorityTest, CredentialRepliesRefusedOrAccepted)
{
    struct Case {
        char const* what;
        std::vector<std::string> replies;
        dv_err_t rc;
        char const* user;      // expected user, or null for unchanged
        std::string logged;    // a piece of the log
    } const cases[] = {
        {"five fields", {"send credentials|bob|pw|0|0"}, AUTH_ENOTAUTHENTICATED, nullptr,
         "received invalid message too few components \"credentials:bob:********:0:0\""},
        {"credentials valid", {"send credentials|bob|pw|0|0|CredentialsValid"}, 0, nullptr, ""},
        {"word", {"send credentials|bob|pw|0|0|BadTarget"}, AUTH_ENOTAUTHENTICATED, nullptr,
         "Invalid file format ?1?:?2? server"},
        {"no word", {"send credentials|bob|pw|0|0|Nonsense"}, AUTH_ENOTAUTHENTICATED, nullptr,
         "Unknown error message code \"Nonsense\" received from Get_Credentials authority"},
        {"nine fields", {"send credentials|1|2|3|4|5|6|7|8"}, AUTH_ENOTAUTHENTICATED, nullptr,
         "Received invalid message \"credentials:1:********:3:4:5:6:7\""},
        {"encrypted", {"send credentials|dan|<E-0.0>plain|0|0|0"}, 0, "dan", ""},
        {"short prompt", {"send prompt?|a|b", "recv", "send credentials|eve|pw|0|0|0"}, 0, "eve", ""},
        {"cancelled prompt", {"send prompt?|U:|bob|P:|", "recv", "send credentials|bob|pw|0|0|0"}, 0,
         "bob", ""},
    };
    for (auto const& c : cases) {
        std::vector<std::string> script = {"recv",
                                           std::string("send feature|sends_encrypted|") +
                                               (std::string(c.what) == "encrypted" ? "yes" : "no"),
                                           "recv"};
        script.insert(script.end(), c.replies.begin(), c.replies.end());
        std::string name = std::string("c") + std::to_string(&c - cases);
        useBoth(program(name, script));
        Held held;
        TestAuthority& a = *held.p;
        a.Initialize();
        CI_ClientAuth req("lhost", "tgt", "alice", 1);
        logged();
        EXPECT_EQ(a.Get_Credentials(req), c.rc) << c.what;
        if (c.user != nullptr) {
            EXPECT_EQ(str(req.getMXuser()), c.user) << c.what;
        } else {
            EXPECT_TRUE(req.getMXuser().isNull()) << c.what;
        }
        std::string log = logged();
        if (!c.logged.empty()) {
            EXPECT_NE(log.find(c.logged), std::string::npos) << c.what << ": " << log;
        }
        EXPECT_EQ(log.find("pw:"), std::string::npos) << c.what << ": password logged";
        if (std::string(c.what) == "encrypted") {
            EXPECT_EQ(clear(req.getMXpassword()), "plain");
        }
        if (std::string(c.what) == "short prompt") {
            EXPECT_NE(received(name).find("prompt|||89458692\n"), std::string::npos) << received(name);
        }
        if (std::string(c.what) == "cancelled prompt") {
            EXPECT_NE(received(name).find("prompt|bob||UserCancelled\n"), std::string::npos)
                << received(name);
        }
    }
}

TEST_F(AuthorityTest, EncryptedPasswordFromTheIdentifyAuthority)
{
    CI_BlackString_U stored = encrypted("from-authority");
    std::string hex = str(CI_fmt(stored, CI_FMT_HEXDUMP));
    useBoth(program("e", {"recv", "send feature|sends_encrypted|yes", "recv",
                          "send credentials|bob|<E-1.0>" + hex + "|0|0|0"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    CI_ClientAuth req("lhost", "tgt", "alice", 0);
    ASSERT_EQ(a.Get_Credentials(req), 0);
    EXPECT_EQ(clear(req.getMXpassword()), "from-authority");
}

TEST_F(AuthorityTest, ValidationOutcomes)
{
    struct Case {
        char const* what;
        char const* reply;
        dv_err_t rc;
        std::string words;
    } const cases[] = {
        {"ping", "authenticate|Ping|0", 0,
         "-N-ESUCCESS-Successful login to srv: From chost cli pid=77 User=cuser Ip=10.1.2.3:4000 login name=bob"},
        {"none", "authenticate|None|0", AUTH_ENOTAUTHENTICATED,
         "Unable to authenticate"},
        {"admin", "authenticate|Admin|0", AUTH_ENOTAUTHENTICATED,
         "Unsuccessful login to srv invalid privilege: From chost cli pid=77 IP=10.1.2.3:4000 Admin"},
        {"bad login", "authenticate|All|BadLogin", AUTH_ENOTAUTHENTICATED,
         "Unsuccessful login to srv: From chost cli pid=77 IP=10.1.2.3:4000"},
        {"credentials valid", "authenticate|All|CredentialsValid", AUTH_ENOTAUTHENTICATED, "Credentials Valid"},
        {"number", "authenticate|All|12", AUTH_ENOTAUTHENTICATED, "<SYS>-E-ENOMEM"},
        {"nonsense", "authenticate|All|Nonsense", AUTH_ENOTAUTHENTICATED,
         "Unknown error message code \"Nonsense\" received from Validate_Credentials authority"},
        {"two fields", "authenticate|All", AUTH_ENOTAUTHENTICATED,
         "Due to invalid message, unsuccessful login to srv"},
    };
    for (auto const& c : cases) {
        std::string name = std::string("v") + std::to_string(&c - cases);
        useBoth(program(name, {"recv", "send feature|validate_encrypted|no", "recv",
                               std::string("send ") + c.reply}));
        Held held;
        TestAuthority& a = *held.p;
        a.Initialize();
        logged();
        CI_ServerAuth* r = nullptr;
        EXPECT_EQ(validate(a, "bob", encrypted("pw1"), &r), c.rc) << c.what;
        std::string log = logged();
        EXPECT_NE(log.find(c.words), std::string::npos) << c.what << ": " << log;
        EXPECT_EQ(received(name), "feature?|validate_encrypted\nauthenticate?|srv|bob|pw1\n") << c.what;
        if (std::string(c.what) == "ping") {
            EXPECT_EQ(r->getStdCapability(), 3);
            EXPECT_TRUE(r->isStdCapability());
        }
        delete r;
    }
}

TEST_F(AuthorityTest, EncryptedValidationAndMarkers)
{
    useBoth(program("m", {"recv", "send feature|validate_encrypted|yes",
                          "recv", "send authenticate|All|0",
                          "recv", "send authenticate|All|0"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    CI_BlackString_U pw = encrypted("pw2");
    EXPECT_EQ(validate(a, "bob", pw), 0);
    EXPECT_EQ(validate(a, "root", encrypted("<SYS>")), 0);
    // A password the key does not open, and "<AUTO>" from a client, are
    // refused without asking the authority.
    EXPECT_EQ(validate(a, "bob", CI_BlackString_U(CI_String("0123456789abcdefXXXX"))),
              AUTH_ENOTAUTHENTICATED);
    EXPECT_EQ(validate(a, "<AUTO>", encrypted("<AUTO>")), AUTH_ENOTAUTHENTICATED);
    EXPECT_EQ(validate(a, "eve", encrypted("<AUTO>")), AUTH_ENOTAUTHENTICATED);
    EXPECT_EQ(received("m"), "feature?|validate_encrypted\nauthenticate?|srv|bob|" +
                                 str(CI_fmt(pw, CI_FMT_HEXDUMP)) + "\nauthenticate?|srv|root|<SYS>\n");

    // A client address that is not IPv4.
    sockaddr_in6 six = {};
    six.sin6_family = AF_INET6;
    CI_ServerAuth r(CI_String("t"), CI_String("u"), pw, CI_String(), CI_String(), CI_String(),
                    CI_String(), reinterpret_cast<sockaddr*>(&six));
    EXPECT_EQ(str(r.getClientIP()), "---.---.---.---");
    logged();
    EXPECT_EQ(a.Validate_Credentials(r), AUTH_ENOTAUTHENTICATED);  // the script has ended
    EXPECT_NE(logged().find("Due to stream failure, unsuccessful login to t: From unknown no description pid=--- IP=---.---.---.---"),
              std::string::npos);
}

TEST_F(AuthorityTest, AutomaticCredentials)
{
    useBoth(program("auto", {"recv", "send feature|sends_encrypted|no", "recv",
                             "send credentials|<AUTO>|<AUTO>|0|0|0",
                             "recv", "send feature|validate_encrypted|yes",
                             "recv", "send authenticate|All|0"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    CI_ClientAuth req("lhost", "tgt", "alice", 0);
    ASSERT_EQ(a.Get_Credentials(req), 0);
    EXPECT_EQ(str(req.getMXuser()), "<AUTO>");
    std::string token = clear(req.getMXpassword());
    EXPECT_NE(token, "<AUTO>");
    EXPECT_EQ(token.size(), 32u);  // a stored form under the automatic key
    EXPECT_EQ(validate(a, "<AUTO>", req.getMXpassword()), 0);
    EXPECT_EQ(received("auto"), "feature?|sends_encrypted\ncredentials?|lhost|tgt|alice|0|0|0\n"
                                "feature?|validate_encrypted\nauthenticate?|srv|<AUTO>|<AUTO>\n");
}

TEST_F(AuthorityTest, AuthorityFaults)
{
    struct Case {
        char const* what;
        std::vector<std::string> script;
        std::string words;
    } const cases[] = {
        {"killed mid-exchange", {"recv", "send feature|validate_encrypted|no", "recv", "die"},
         "Due to stream failure, unsuccessful login to srv"},
        {"output closed at start", {"raw noise before anything\\n", "closeout", "sleep 200"},
         "Due to stream failure, unsuccessful login to srv"},
        {"output closed mid-noise", {"raw half a banner", "closeout"},
         "Due to stream failure, unsuccessful login to srv"},
        {"1 MiB line", {"recv", "send feature|validate_encrypted|no", "recv", "big 1048576 x"},
         "Received invalid message \"(longer than 65536 bytes)\""},
    };
    for (auto const& c : cases) {
        std::string name = std::string("f") + std::to_string(&c - cases);
        useBoth(program(name, c.script));
        Held held;
        TestAuthority& a = *held.p;
        a.Initialize();
        logged();
        EXPECT_EQ(validate(a, "bob", encrypted("pw")), AUTH_ENOTAUTHENTICATED) << c.what;
        std::string log = logged();
        EXPECT_NE(log.find(c.words), std::string::npos) << c.what << ": " << log;
    }
}

TEST_F(AuthorityTest, LeftoversNeverBecomeAVerdict)
{
    // One program for both: what it sent after the credentials is dropped
    // before the validation asks.
    useBoth(program("left", {"recv", "send feature|sends_encrypted|no", "recv",
                             "raw credentials\\x03bob\\x03pw\\x030\\x030\\x030\\nauthenticate\\x03All\\x030\\n",
                             "recv", "send feature|validate_encrypted|no",
                             "recv", "send authenticate|None|0"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    CI_ClientAuth req("lhost", "tgt", "alice", 0);
    ASSERT_EQ(a.Get_Credentials(req), 0);
    usleep(100 * 1000);  // the leftover is in the pipe
    EXPECT_EQ(validate(a, "bob", req.getMXpassword()), AUTH_ENOTAUTHENTICATED);
    EXPECT_NE(received("left").find("authenticate?|srv|bob|pw\n"), std::string::npos);
}

TEST_F(AuthorityTest, PromptsAtATerminal)
{
    std::string cmd = program("tty", {"recv", "send feature|sends_encrypted|no", "recv",
                                      "send prompt?||||", "recv",
                                      "send credentials|alice|pw|1|1|0"});
    useBoth(cmd);
    int master = -1;
    pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        int rc = 1;
        try {
            Held held;
        TestAuthority& a = *held.p;
            a.Initialize();
            CI_ClientAuth req("lhost", "tgt", "alice", 1);
            rc = a.Get_Credentials(req) == 0 && req.getMXuser() == "alice" ? 0 : 1;
        } catch (...) {
            rc = 2;
        }
        _exit(rc);
    }
    std::string seen;
    auto waitFor = [&](std::string const& text) {
        char buf[256];
        while (seen.find(text) == std::string::npos) {
            ssize_t n = read(master, buf, sizeof buf);
            if (n <= 0)
                return false;
            seen.append(buf, static_cast<size_t>(n));
        }
        return true;
    };
    // The prompt turns echo off (and drops pending input) after it shows
    // its text: type only once the terminal is in that mode.
    auto waitForNoEcho = [&]() {
        for (int i = 0; i < 1000; ++i) {
            termios t;
            if (tcgetattr(master, &t) == 0 && (t.c_lflag & ECHO) == 0)
                return true;
            usleep(5000);
        }
        return false;
    };
    ASSERT_TRUE(waitFor("Server tgt User: ")) << seen;
    ASSERT_TRUE(waitForNoEcho());
    ASSERT_EQ(write(master, "alice\n", 6), 6);
    ASSERT_TRUE(waitFor("alice's Password: ")) << seen;
    ASSERT_TRUE(waitForNoEcho());
    ASSERT_EQ(write(master, "pw\n", 3), 3);
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    close(master);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << seen;
    EXPECT_EQ(seen.find("pw\r"), std::string::npos) << "password echoed";
    EXPECT_EQ(received("tty"), "feature?|sends_encrypted\ncredentials?|lhost|tgt|alice|1|0|0\n"
                               "prompt|alice|pw|0\n");
}

TEST(ServerAuth, CapabilityTable)
{
    struct Case {
        char const* capability;
        int priv;
        bool standard;
        bool logError;
    } const cases[] = {
        {"None", 0, true, true},    {"All", 1, true, false},   {"Monitor", 2, true, false},
        {"Ping", 3, true, false},   {"Admin", 0, false, true}, {"ping", 0, false, true},
    };
    CI_ServerAuth r(CI_String("t"), CI_String("u"), CI_BlackString_U(), CI_String(), CI_String(),
                    CI_String(), CI_String(), nullptr);
    EXPECT_EQ(str(r.getClientIP()), "---.---.---.---");
    EXPECT_FALSE(r.isStdCapability());
    EXPECT_TRUE(r.logAsError());
    for (auto const& c : cases) {
        r.setCapability(CI_String(c.capability));
        EXPECT_EQ(r.getStdCapability(), c.priv) << c.capability;
        EXPECT_EQ(r.isStdCapability() != 0, c.standard) << c.capability;
        EXPECT_EQ(r.logAsError() != 0, c.logError) << c.capability;
        EXPECT_EQ(str(r.getCapability()), c.capability);
    }
}

TEST_F(AuthorityTest, LongMessagesAndSuccessLoggedAsError)
{
    setenv("DV_OKLOGIN_LOGLEVEL", "true", 1);
    useBoth(program("long", {"recv", "send feature|validate_encrypted|no", "recv",
                             "send authenticate|Monitor|0"}));
    Held held;
    TestAuthority& a = *held.p;
    a.Initialize();
    EXPECT_TRUE(a.logsSuccessAsError());
    std::string user(1500, 'u');
    logged();
    EXPECT_EQ(validate(a, user.c_str(), encrypted("pw")), 0);
    EXPECT_NE(logged().find("AUTH-E-ESUCCESS-Successful login to srv"), std::string::npos);
    EXPECT_EQ(received("long"), "feature?|validate_encrypted\nauthenticate?|srv|" + user + "|pw\n");
}

}  // namespace
