// The real server on the shipped configuration made with
// QUMO_SECURITY_PLUGIN=kesto_security: the first start makes the lockbox,
// its pass phrase file and the stores (owner-only) and the administrator;
// wbemcli is served with the administrator's password and challenged with
// a wrong one; a restart opens the same lockbox; a run directory without
// the toolkit's directory setting does not start; the sign-in cache and the
// class authorization switch as the log and the answers show them.
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <memory>
#include <regex>
#include <vector>

#include "KestoEndToEndSupport.h"

namespace {

using namespace kestoe2e;
using servertest::contains;
using servertest::quoted;
using servertest::Server;
using servertest::serverLog;

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(KestoEndToEnd, FirstStartRestartAndAMissingDirectorySetting)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpPort = servertest::freePort();
    const int httpsPort = servertest::freePort();
    int status = -1;
    const std::string conf = makeRun(run, httpPort, httpsPort, &status);
    ASSERT_EQ(0, status) << conf;
    const std::string settings = wxn_test::readFile(conf + "/Security_settings.xml");
    ASSERT_TRUE(contains(settings, "Name=\"PluginName\" Type=\"string\" Value=\"kesto_security\"")) << settings;

    const std::string kesto = conf + "/kesto";
    std::string lockbox, key, password;
    {
        Server server(conf, run);
        ASSERT_TRUE(ready(server)) << server.output() << serverLog(run);
        for (const char* file : {"kespa.clb", "kespa.clb.key", "kespa-users.kst", "kespa-roles.kst",
                                 "kespa-config.kst", "kespa-certs.kst"})
            EXPECT_EQ(0600u, modeOf(kesto + "/" + file)) << file;
        EXPECT_EQ(0600u, modeOf(conf + "/DefaultAdminPassword.txt"));
        password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        ASSERT_FALSE(password.empty());
        password.pop_back();
        const std::string logs = serverLog(run);
        EXPECT_FALSE(contains(logs, password));
        EXPECT_TRUE(contains(logs, "Successfully initialized kesto lockbox")) << logs;

        EXPECT_TRUE(contains(wbemcli("admin:" + password + "@", httpPort, "ecn", "/root/vantor/qumo"),
                             "root/vantor/qumo:QUMO_Repository"));
        EXPECT_TRUE(contains(wbemcli("admin:wrong-password@", httpPort, "ecn", "/root/vantor/qumo"),
                             "Invalid username/password."));
        EXPECT_EQ(4, server.terminate()) << server.output();
        lockbox = wxn_test::readFile(kesto + "/kespa.clb");
        key = wxn_test::readFile(kesto + "/kespa.clb.key");
    }
    {
        Server server(conf, run);
        ASSERT_TRUE(ready(server)) << server.output() << serverLog(run);
        const std::string answer = wbemcli("admin:" + password + "@", httpPort, "ecn", "/root/vantor/qumo");
        EXPECT_TRUE(contains(answer, "root/vantor/qumo:QUMO_Repository")) << answer << serverLog(run);
        EXPECT_EQ(4, server.terminate()) << server.output();
        EXPECT_EQ(lockbox, wxn_test::readFile(kesto + "/kespa.clb"));
        EXPECT_EQ(key, wxn_test::readFile(kesto + "/kespa.clb.key"));
    }

    // Without the setting the security manager is not made.
    std::string edited = settings;
    const size_t at = edited.find("  <QumoSetting Name=\"KestoConfigDirectory\"");
    ASSERT_NE(std::string::npos, at);
    edited.erase(at, edited.find('\n', at) + 1 - at);
    servertest::writeFile(conf + "/Security_settings.xml", edited);
    Server server(conf, run);
    EXPECT_EQ(1, server.ended()) << server.output();
    EXPECT_TRUE(contains(server.output(), "-I- Could not initialize the security manager.")) << server.output();
    EXPECT_TRUE(contains(serverLog(run), "QUMO: KestoConfigDirectory setting not configured")) << serverLog(run);
}

// Users made, re-roled and deleted through a provider that calls the user
// manager with the caller's token: their roles decide what they read and
// call, a deleted user's sign-in stops at once, and all of it survives a
// restart.
TEST(KestoEndToEnd, UsersAndRolesThroughAProvider)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpPort = servertest::freePort();
    int status = -1;
    const std::string conf = makeRun(run, httpPort, servertest::freePort(), &status);
    ASSERT_EQ(0, status) << conf;
    installTestProvider(run);

    std::unique_ptr<Server> server(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    const std::string admin = "admin:" + adminPassword(conf) + "@";
    const std::string mona = "mona:mona-password@";
    const std::string users = "/root/kestotest:KTU_Admin.Id=\"users\"";
    auto call = [&](const std::string& who, const std::string& method) {
        return servertest::run("timeout 30 wbemcli cm " +
                               quoted("http://" + who + "127.0.0.1:" + std::to_string(httpPort) + users) + " " +
                               quoted(method) + " 2>&1");
    };

    std::string answer = call(admin, "CreateUser.Name=mona,Password=mona-password,Role=monitor");
    EXPECT_TRUE(contains(answer, "KTU_Admin.Id=\"users\" CreateUser: 0\n")) << answer << serverLog(run);
    answer = wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Admin");
    EXPECT_TRUE(contains(answer, "Id=\"users\"")) << answer;
    answer = wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret");
    EXPECT_TRUE(contains(answer, "CIM_ERR_ACCESS_DENIED")) << answer;
    answer = call(mona, "CreateUser.Name=eve,Password=eve-password,Role=administrator");
    EXPECT_TRUE(contains(answer, "(2) CIM_ERR_ACCESS_DENIED")) << answer;
    EXPECT_TRUE(contains(answer, "Create user failed: Access Denied for user \"mona\" to perform this operation."))
        << answer;
    EXPECT_TRUE(contains(wbemcli("eve:eve-password@", httpPort, "ei", "/root/kestotest:KTU_Admin"),
                         "Invalid username/password."));

    answer = call(admin, "ChangeUserRole.Name=mona,Role=administrator");
    EXPECT_TRUE(contains(answer, "KTU_Admin.Id=\"users\" ChangeUserRole: 0\n")) << answer;
    EXPECT_TRUE(contains(wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret"), "Id=\"s\""));

    EXPECT_EQ(4, server->terminate()) << server->output();
    server.reset(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output();
    EXPECT_TRUE(contains(wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret"), "Id=\"s\""));
    answer = call(admin, "DeleteUser.Name=mona");
    EXPECT_TRUE(contains(answer, "KTU_Admin.Id=\"users\" DeleteUser: 0\n")) << answer;
    EXPECT_TRUE(contains(wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Admin"), "Invalid username/password."));
    EXPECT_TRUE(contains(call(admin, "DeleteUser.Name=admin"), "Delete user failed: "));
    EXPECT_EQ(4, server->terminate()) << server->output();
}

// With a cache period of 2 s: a sign-in is answered from the cache until
// the period has passed, a wrong password tried twice reaches the toolkit
// once (its "Sign-in failed" line), and the cache is emptied on the first
// sign-in after the period. With class authorization switched off a
// monitor reads a class granted to administrators only.
TEST(KestoEndToEnd, SignInCacheAndClassAuthorizationSwitch)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run";
    const int httpPort = servertest::freePort();
    int status = -1;
    const std::string conf = makeRun(run, httpPort, servertest::freePort(), &status);
    ASSERT_EQ(0, status) << conf;
    installTestProvider(run);
    // The cache lines are trace lines.
    logAtTrace(conf);
    addSettings(conf + "/Security_settings.xml",
                "  <QumoSetting Name=\"KestoAuthenticationCacheRefresh\" Type=\"uint32\" Value=\"2\"/>\n");

    std::unique_ptr<Server> server(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    const std::string password = adminPassword(conf);
    const std::string admin = "admin:" + password + "@";
    const std::string classes = "127.0.0.1:" + std::to_string(httpPort) + "/root/vantor/qumo:QUMO_Repository\n";
    const std::string challenged = "*\n* wbemcli: Http Exception: Invalid username/password.\n*\n";
    const std::vector<std::string> sources = {"KestoAuthenticator", "Kesto"};
    const std::string signIn = "-T- KestoAuthenticator: Authenticating user \"admin\" from host \"localhost\"...";
    const std::string expired = "-T- KestoAuthenticator: Security token cache expired. Clearing cache map.";
    const std::string cached = "-T- KestoAuthenticator: Returning cached security token";
    const std::string granted =
        "-T- KestoAuthenticator: Authorization for resource  root/vantor/qumo:QUMO_Repository succeeded.";
    const std::string refused = "-T- Kesto: Sign-in failed for user admin";
    const std::string failed = "-T- KestoAuthenticator: Authentication failed";
    const std::string succeeded = "-T- KestoAuthenticator: Authentication succeeded";

    // The period that began when the manager was made has passed.
    ::usleep(2200 * 1000);
    struct Case {
        const char* what;
        std::string credentials;
        std::string answer;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a wrong password after the period", "admin:wrong-password@", challenged,
         {expired, signIn, refused, failed}},
        {"the same wrong password again", "admin:wrong-password@", challenged, {cached}},
        {"the right password", admin, classes, {signIn, succeeded, granted}},
        {"the right password again", admin, classes, {cached, granted}},
    };
    for (const Case& c : cases) {
        const size_t mark = serverLog(run).size();
        EXPECT_EQ(c.answer, wbemcli(c.credentials, httpPort, "ecn", "/root/vantor/qumo")) << c.what;
        EXPECT_EQ(c.lines, logLines(run, mark, sources)) << c.what;
    }
    ::usleep(2200 * 1000);
    size_t mark = serverLog(run).size();
    EXPECT_EQ(classes, wbemcli(admin, httpPort, "ecn", "/root/vantor/qumo"));
    EXPECT_EQ((std::vector<std::string>{expired, signIn, succeeded, granted}), logLines(run, mark, sources));

    // A monitor is refused the administrators' class while classes are
    // authorized, and reads it once they are not.
    const std::string users = "/root/kestotest:KTU_Admin.Id=\"users\"";
    std::string answer = servertest::run("timeout 30 wbemcli cm " +
                                         quoted("http://" + admin + "127.0.0.1:" + std::to_string(httpPort) + users) +
                                         " 'CreateUser.Name=mona,Password=mona-password,Role=monitor' 2>&1");
    EXPECT_EQ("127.0.0.1:" + std::to_string(httpPort) + users + " CreateUser: 0\n", answer);
    const std::string mona = "mona:mona-password@";
    const std::string secret =
        "127.0.0.1:" + std::to_string(httpPort) + "/root/kestotest:KTU_Secret.Id=\"s\" Id=\"s\"\n";
    mark = serverLog(run).size();
    answer = wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret");
    EXPECT_EQ("*\n* wbemcli: Cim: (2) CIM_ERR_ACCESS_DENIED: Access to a CIM resource is not available to the "
              "client. (Access denied)\n*\n",
              answer);
    const std::vector<std::string> lines = logLines(run, mark, sources);
    EXPECT_EQ(1, std::count(lines.begin(), lines.end(),
                            "-T- KestoAuthenticator: Authorization for resource  root/kestotest:KTU_Secret failed."))
        << ::testing::PrintToString(lines);
    EXPECT_EQ(4, server->terminate()) << server->output();

    addSettings(conf + "/Security_settings.xml",
                "  <QumoSetting Name=\"ClassAuthorizationEnabled\" Type=\"boolean\" Value=\"false\"/>\n");
    server.reset(new Server(conf, run));
    ASSERT_TRUE(ready(*server)) << server->output() << serverLog(run);
    ::usleep(2200 * 1000);
    mark = serverLog(run).size();
    EXPECT_EQ(secret, wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret"));
    EXPECT_EQ(secret, wbemcli(mona, httpPort, "ei", "/root/kestotest:KTU_Secret"));
    // Granted without a look at the roles.
    EXPECT_EQ((std::vector<std::string>{
                  expired, "-T- KestoAuthenticator: Authenticating user \"mona\" from host \"localhost\"...",
                  succeeded, cached}),
              logLines(run, mark, sources));
    EXPECT_EQ(4, server->terminate()) << server->output();
}

}  // namespace
