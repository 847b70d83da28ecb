// Passwords through the real server and the test provider, with wbemcli:
// the password rules refuse a short password on creation and on change
// and the old password stays valid; a change ends the old password's
// cached sign-in at once; an administrator resets a password without the
// old one; and, with the server's clock moved on by faketime, a password
// older than its rules allow stops signing in until it is reset. The
// certificate calls reach the store through the same provider.
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <regex>
#include <sstream>

#include "KestoEndToEndSupport.h"
#include "KestoTestCertificate.h"
#include "QumoServerEnd.h"

namespace {

using namespace kestoe2e;
using kestotest::TestCertificate;

const char FakeTimeLibrary[] = "/usr/lib/x86_64-linux-gnu/faketime/libfaketime.so.1";

struct RunDir {
    wxn_test::ScratchDir scratch;
    std::string dir = scratch.path() + "/run";
    int port = servertest::freePort();
    std::string conf;

    explicit RunDir(const std::string& securitySettings = "")
    {
        int status = -1;
        conf = makeRun(dir, port, servertest::freePort(), &status);
        EXPECT_EQ(0, status) << conf;
        installTestProvider(dir);
        if (!securitySettings.empty())
            addSettings(conf + "/Security_settings.xml", securitySettings);
    }
    // The first start writes the administrator's password.
    std::string admin() const { return "admin:" + adminPassword(conf) + "@"; }
    std::string call(const std::string& who, const std::string& method)
    {
        return callAdmin(who, port, method);
    }
    // The answer when the call returns 0.
    std::string done(const std::string& method)
    {
        return "127.0.0.1:" + std::to_string(port) + "/root/kestotest:KTU_Admin.Id=\"users\" " + method + ": 0\n";
    }
    // A read of KTU_Admin as who; true when served.
    bool served(const std::string& who)
    {
        const std::string answer = wbemcli(who, port, "ei", "/root/kestotest:KTU_Admin");
        return answer == "127.0.0.1:" + std::to_string(port) + "/root/kestotest:KTU_Admin.Id=\"users\" Id=\"users\"\n";
    }
};

const std::string Challenged = "*\n* wbemcli: Http Exception: Invalid username/password.\n*\n";

std::string cimError(int code, const std::string& name, const std::string& description, const std::string& message)
{
    return "*\n* wbemcli: Cim: (" + std::to_string(code) + ") " + name + ": " + description + " (" + message + ")\n*\n";
}

// The server log's lines from offset on, each from its severity mark on.
std::vector<std::string> linesSince(const std::string& dir, size_t offset)
{
    static const std::regex stamped("^\\S+ \\S+ -?[0-9]+(-[A-Z]- .*)$");
    std::vector<std::string> lines;
    std::istringstream in(serverLog(dir).substr(offset));
    std::string text;
    std::smatch m;
    while (std::getline(in, text))
        if (std::regex_match(text, m, stamped))
            lines.push_back(m[1].str());
    return lines;
}

// The whole answer to a password the rules refuse (InvalidCredentials):
// the operation's text, then the toolkit's reason in words and what to do.
std::string policyRefusal(const std::string& prefix)
{
    return "*\n* wbemcli: Cim: (4) CIM_ERR_INVALID_PARAMETER: One or more parameter values passed to the method are "
           "not valid. (" + prefix + "the password is shorter than 12 characters: choose a password that the password "
           "quality rules allow.)\n*\n";
}

TEST(KestoPasswordEndToEnd, RulesChangesAndResets)
{
    RunDir run("  <QumoSetting Name=\"KestoAuthenticationCacheRefresh\" Type=\"uint32\" Value=\"300\"/>\n");
    std::unique_ptr<Server> server(new Server(run.conf, run.dir));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run.dir);

    EXPECT_EQ(run.done("CreateUser"), run.call(run.admin(), "CreateUser.Name=mona,Password=mona-pass-1,Role=monitor"));
    EXPECT_EQ(run.done("SetPasswordQuality"),
              run.call(run.admin(), "SetPasswordQuality.ExpireAfter=0,MinimumLength=12,MaximumLength=64,"
                                  "Special=false,AlphaNumeric=false,MixedCase=false,Count=0"));
    EXPECT_EQ("127.0.0.1:" + std::to_string(run.port) +
                  "/root/kestotest:KTU_Admin.Id=\"users\" GetPasswordQuality: 0 12 64 false false false 0\n",
              run.call(run.admin(), "GetPasswordQuality"));

    // Ten characters are too few now, for a new user and for a change.
    EXPECT_EQ(policyRefusal("Create user failed: "),
              run.call(run.admin(), "CreateUser.Name=eve,Password=ten-chars1,Role=monitor"));
    EXPECT_EQ(Challenged, wbemcli("eve:ten-chars1@", run.port, "ei", "/root/kestotest:KTU_Admin"));
    const std::string mona = "mona:mona-pass-1@";
    ASSERT_TRUE(run.served(mona));
    EXPECT_EQ(policyRefusal("Change password failed: "),
              run.call(mona, "ChangePassword.Name=mona,Old=mona-pass-1,New=ten-chars1"));
    EXPECT_TRUE(run.served(mona));

    // Her own change needs no right, and the old password stops at once
    // although its sign-in was cached.
    EXPECT_EQ(run.done("ChangePassword"), run.call(mona, "ChangePassword.Name=mona,Old=mona-pass-1,New=mona-pass-12"));
    EXPECT_EQ(Challenged, wbemcli(mona, run.port, "ei", "/root/kestotest:KTU_Admin"));
    const std::string changed = "mona:mona-pass-12@";
    EXPECT_TRUE(run.served(changed));

    // An administrator's reset needs no old password; a monitor may not.
    EXPECT_EQ(run.done("ResetPassword"), run.call(run.admin(), "ResetPassword.Name=mona,New=mona-reset-123"));
    EXPECT_EQ(Challenged, wbemcli(changed, run.port, "ei", "/root/kestotest:KTU_Admin"));
    const std::string reset = "mona:mona-reset-123@";
    EXPECT_TRUE(run.served(reset));
    EXPECT_EQ(cimError(2, "CIM_ERR_ACCESS_DENIED", "Access to a CIM resource is not available to the client.",
                       "Reset password failed: Access Denied for user \"mona\" to perform this operation."),
              run.call(reset, "ResetPassword.Name=admin,New=admin-reset-123"));
    EXPECT_EQ(4, server->terminate()) << server->output();
}

TEST(KestoPasswordEndToEnd, AnExpiredPasswordSignsInNoMoreUntilReset)
{
    if (::access(FakeTimeLibrary, R_OK) != 0)
        GTEST_SKIP() << FakeTimeLibrary << " is absent (package libfaketime)";
    RunDir run;
    const std::string dora = "dora:dora-pass-1@";
    {
        Server server(run.conf, run.dir);
        ASSERT_TRUE(ready(server)) << server.output() << serverLog(run.dir);
        EXPECT_EQ(run.done("CreateUser"), run.call(run.admin(), "CreateUser.Name=dora,Password=dora-pass-1,Role=monitor"));
        EXPECT_EQ(run.done("SetPasswordQuality"),
                  run.call(run.admin(), "SetPasswordQuality.ExpireAfter=1,MinimumLength=8,MaximumLength=64,"
                                      "Special=false,AlphaNumeric=false,MixedCase=false,Count=0"));
        EXPECT_TRUE(run.served(dora));
        EXPECT_EQ(4, server.terminate()) << server.output();
    }
    // Two days on: dora's password is past its day; the administrator's
    // never expires.
    const std::string expired =
        "The KESTO credentials provided has expired. Please reset the expired password and try authenticating again.";
    // Preloaded ahead of a shared sanitizer runtime, whose check of the
    // order is switched off. ThreadSanitizer does not see the locking of
    // the preload's own clock and wait calls, so what it would report of
    // this server is its own misreading: its reports are off here.
    const char* asan = ::getenv("ASAN_OPTIONS");
    Server server(run.conf, run.dir,
                  {{"LD_PRELOAD", FakeTimeLibrary},
                   {"FAKETIME", "+2d"},
                   {"FAKETIME_DONT_FAKE_MONOTONIC", "1"},
                   {"ASAN_OPTIONS", std::string(asan != nullptr ? asan : "") + ":verify_asan_link_order=0"},
                   qumo_test::threadSanitizerOff("libfaketime", "the locking of its clock and wait calls "
                                                                "is out of the sanitizer's sight")});
    ASSERT_TRUE(ready(server)) << server.output() << serverLog(run.dir);
    // The server refuses the request (403) and logs the refusal.
    const std::string refused = "*\n* wbemcli: Http Exception: HTTP response code said error\n*\n";
    const std::string line =
        "-E- KestoCredentialsProvider:qumo-addons/SecurityPlugins/Kesto/KestoCredentialsProvider: " + expired;
    for (int attempt = 0; attempt < 2; ++attempt) {
        const size_t mark = serverLog(run.dir).size();
        EXPECT_EQ(refused, wbemcli(dora, run.port, "ei", "/root/kestotest:KTU_Admin"));
        const std::vector<std::string> lines = linesSince(run.dir, mark);
        EXPECT_EQ(1, std::count(lines.begin(), lines.end(), line)) << serverLog(run.dir).substr(mark);
    }
    EXPECT_EQ("127.0.0.1:" + std::to_string(run.port) + "/root/kestotest:KTU_Admin.Id=\"users\" GetPasswordAge: -1\n",
              run.call(run.admin(), "GetPasswordAge.Name=dora"));
    EXPECT_EQ(run.done("ResetPassword"), run.call(run.admin(), "ResetPassword.Name=dora,New=dora-pass-2"));
    const size_t mark = serverLog(run.dir).size();
    EXPECT_TRUE(run.served("dora:dora-pass-2@"));
    EXPECT_EQ(Challenged, wbemcli(dora, run.port, "ei", "/root/kestotest:KTU_Admin"));
    const std::vector<std::string> after = linesSince(run.dir, mark);
    EXPECT_EQ(0, std::count(after.begin(), after.end(), line)) << serverLog(run.dir).substr(mark);
    EXPECT_EQ(4, server.terminate()) << server.output();
}

std::string hex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string out;
    for (unsigned char c : bytes) {
        out += digits[c >> 4];
        out += digits[c & 15];
    }
    return out;
}

TEST(KestoPasswordEndToEnd, CertificatesThroughTheProvider)
{
    RunDir run;
    TestCertificate client(run.scratch.path(), "client");
    TestCertificate old(run.scratch.path(), "old", "2", true);
    ASSERT_TRUE(client.ok && old.ok);
    Server server(run.conf, run.dir);
    ASSERT_TRUE(ready(server)) << server.output() << serverLog(run.dir);
    const std::string prefix = "127.0.0.1:" + std::to_string(run.port) + "/root/kestotest:KTU_Admin.Id=\"users\" ";
    EXPECT_EQ(prefix + "ListCertificates: \n", run.call(run.admin(), "ListCertificates"));

    const std::string der = "Data=" + hex(client.der) + ",Type=1,Passphrase=";
    EXPECT_EQ(run.done("ImportCertificate"), run.call(run.admin(), "ImportCertificate." + der));
    const std::string listed = run.call(run.admin(), "ListCertificates");
    EXPECT_EQ(0u, listed.find(prefix + "ListCertificates: ")) << listed;
    EXPECT_EQ(1, std::count(listed.begin(), listed.end(), ';')) << listed;
    EXPECT_EQ(cimError(1, "CIM_ERR_FAILED", "A general error occurred that is not covered by a more specific error code.",
                       "Import certificate failed: Certificate already exists."),
              run.call(run.admin(), "ImportCertificate." + der));
    const std::string pkcs12 = "Data=" + hex(client.pkcs12) + ",Type=12,Passphrase=" + TestCertificate::Pkcs12Pass;
    EXPECT_EQ(run.done("ImportCertificate"), run.call(run.admin(), "ImportCertificate." + pkcs12));
    EXPECT_EQ(listed, run.call(run.admin(), "ListCertificates"));

    EXPECT_EQ(cimError(1, "CIM_ERR_FAILED", "A general error occurred that is not covered by a more specific error code.",
                       "Register certificate failed: the certificate has expired: register one that is valid now."),
              run.call(run.admin(), "RegisterCertificate.Data=" + hex(old.der) + ",Type=1,Passphrase=,Role=monitor"));
    EXPECT_EQ(listed, run.call(run.admin(), "ListCertificates"));
    EXPECT_EQ(run.done("RegisterCertificate"), run.call(run.admin(), "RegisterCertificate." + pkcs12 + ",Role=monitor"));

    // A monitor may not list them.
    EXPECT_EQ(run.done("CreateUser"), run.call(run.admin(), "CreateUser.Name=mona,Password=mona-pass-1,Role=monitor"));
    EXPECT_EQ(cimError(2, "CIM_ERR_ACCESS_DENIED", "Access to a CIM resource is not available to the client.",
                       "List certificates failed: Access Denied to perform this operation."),
              run.call("mona:mona-pass-1@", "ListCertificates"));

    EXPECT_EQ(run.done("UnregisterCertificate"), run.call(run.admin(), "UnregisterCertificate." + der));
    EXPECT_EQ(prefix + "ListCertificates: \n", run.call(run.admin(), "ListCertificates"));
    EXPECT_EQ(cimError(6, "CIM_ERR_NOT_FOUND", "The requested object cannot be found.",
                       "Unregister certificate failed: Certificate does not exist."),
              run.call(run.admin(), "UnregisterCertificate." + der));
    EXPECT_EQ(4, server.terminate()) << server.output();
}

}  // namespace
