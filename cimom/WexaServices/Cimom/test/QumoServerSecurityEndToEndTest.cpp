// The real program qumo with authentication on and an HTTPS port: a
// request without credentials or with a wrong password gets 401, an
// account made through the legacy security manager's user manager is let
// in over HTTP and over HTTPS, and the HTTPS port shows a certificate the
// server generated on its first start, with which openssl completes the
// handshake.
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ConfigDirectoryLoader.h"
#include "ISecurityManager.h"
#include "QumoConfigManager.h"
#include "QumoSecurityHelper.h"
#include "QumoSecurityManager.h"
#include "QumoServerTestSupport.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "wxn_test_util.h"

namespace {

using servertest::contains;
using servertest::freePort;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

const char AdminPassword[] = "Adm1n-e2e-pass";
const char OperatorPassword[] = "0perator:with colon";

// In a child process, as the server will find them: the settings of conf
// loaded, the configured security plug-in loaded, "admin" logged in and
// the account made through the user manager. Exit status 0 when it was
// made; the reason on its output otherwise.
int createAccount(const std::string& conf, const std::string& dir, const char* user,
                  const char* password, const char* role)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (freopen((dir + "/account_out.txt").c_str(), "w", stdout) == nullptr ||
            freopen((dir + "/account_err.txt").c_str(), "w", stderr) == nullptr)
            _exit(127);
        int code = 1;
        const char* stage = "settings";
        try {
            setenv("PELK_QUMO_DIR_CONFIG", conf.c_str(), 1);
            ConfigDirectoryLoader loader(QumoConfigManager::getInstance(), conf.c_str(),
                                         "*_settings.xml");
            if (!loader.load(true))
                throw std::runtime_error("settings not loaded");
            // Its own log beside the server's.
            const std::string logDir = dir + "/account-logs";
            mkdir(logDir.c_str(), 0700);
            for (uint32_t id : {WXNLog::CIMOMLOG, WXNLog::SECURITYLOG})
                WXNLog::Initialize(
                    id, logDir.c_str(), id == WXNLog::CIMOMLOG ? "cimomlog.txt" : "securitylog.txt",
                    "ENABLED", "TRACE_FILE", "WEXA_TRACE", "WEXA_DEBUG_HIGH", 3864000, 3);
            stage = "roles";
            QumoSecurityHelper::getInstance()->initializeResourceAuthorizationLists();
            stage = "security manager";
            WXNSmrPtr<qumo::security::ISecurityManager> manager =
                qumo::security::QumoSecurityManager::getSecurityManager();
            if (manager.IsNull())
                throw std::runtime_error("no security manager");
            stage = "administrator's login";
            WXNSmrPtr<qumo::security::ISecurityToken> admin =
                manager->getAuthenticator()->authenticate("admin", AdminPassword, "");
            if (admin.IsNull())
                throw std::runtime_error("admin not let in");
            stage = "account";
            manager->getUserManager()->createUser(user, password, role, *admin, 0);
            code = 0;
        } catch (const WexaBaseException& e) {
            const std::string text = wxntest::str(e.getWho()) + ": " + wxntest::str(e.getMessage());
            fprintf(stderr, "%s: %s\n", stage, text.c_str());
        } catch (const std::exception& e) {
            fprintf(stderr, "%s: %s\n", stage, e.what());
        }
        fflush(stdout);
        fflush(stderr);
        _exit(code);
    }
    int st = 0;
    bool ended = cimomtest::waitUntil([&] { return waitpid(pid, &st, WNOHANG) == pid; }, 120);
    if (!ended) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        return -1;
    }
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(QumoServerSecurityEndToEnd, CredentialsOverHttpAndHttpsWithAGeneratedCertificate)
{
    wxn_test::ScratchDir scratch;
    const std::string& dir = scratch.path();
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    ASSERT_NE(httpPort, httpsPort);
    servertest::Options options;
    options.httpsPort = httpsPort;
    options.authentication = true;
    options.adminPassword = AdminPassword;
    const std::string conf = servertest::writeServerConfig(dir, httpPort, options);

    ASSERT_EQ(0, createAccount(conf, dir, "operator", OperatorPassword, "monitor"))
        << wxn_test::readFile(dir + "/account_out.txt")
        << wxn_test::readFile(dir + "/account_err.txt");
    const std::string certFile = dir + "/certs/server.crt";
    struct stat st;
    ASSERT_NE(0, stat(certFile.c_str(), &st)) << "no certificate before the server's first start";

    Server server(conf, dir);
    ASSERT_TRUE(servertest::startedUp(server, dir)) << server.output() << serverLog(dir);

    // The first handshake makes the certificate; openssl then verifies the
    // server against it.
    int status = -1;
    std::string handshake = servertest::tlsHandshake(httpsPort, "", &status);
    EXPECT_TRUE(contains(handshake, "CONNECTION ESTABLISHED")) << handshake << serverLog(dir);
    ASSERT_EQ(0, stat(certFile.c_str(), &st)) << serverLog(dir);
    EXPECT_EQ(0600u, st.st_mode & 0777);
    handshake = servertest::tlsHandshake(httpsPort, certFile, &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Verification: OK")) << handshake;
    EXPECT_TRUE(contains(handshake, "Protocol version: TLSv1.")) << handshake;

    const std::string operatorLogin = std::string("operator:") + OperatorPassword;
    struct Case {
        const char* name;
        std::string credentials;
        int status;
    } cases[] = {
        {"no credentials", "", 401},
        {"wrong password", "operator:wrong", 401},
        {"unknown user", "nobody:" + std::string(OperatorPassword), 401},
        {"password of another account", std::string("operator:") + AdminPassword, 401},
        {"account made through the user manager", operatorLogin, 200},
        {"default administrator", std::string("admin:") + AdminPassword, 200},
    };
    const std::string bases[] = {"http://127.0.0.1:" + std::to_string(httpPort),
                                 "https://127.0.0.1:" + std::to_string(httpsPort)};
    for (const std::string& base : bases) {
        for (const Case& c : cases) {
            Reply r = servertest::curl(base + "/hello.txt", c.credentials);
            EXPECT_EQ(c.status, r.status) << base << ": " << c.name << "\n" << r.headers;
            if (c.status == 401) {
                EXPECT_TRUE(contains(r.headers, "WWW-Authenticate: Basic realm="))
                    << base << ": " << c.name;
                EXPECT_EQ("", r.body) << base << ": " << c.name;
            } else {
                EXPECT_EQ("hello from qumo\n", r.body) << base << ": " << c.name;
            }
        }
    }

    // Passwords never reach the logs.
    const std::string logs = serverLog(dir) + wxn_test::readFile(dir + "/logs/securitylog.txt");
    EXPECT_FALSE(contains(logs, OperatorPassword));
    EXPECT_FALSE(contains(logs, AdminPassword));
    EXPECT_EQ(4, server.terminate()) << server.output();
}

}  // namespace
