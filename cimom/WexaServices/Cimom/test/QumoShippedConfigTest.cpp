// The configuration shipped in config/, made into a run directory by
// scripts/make-run-config as scripts/run makes it, on free loop-back
// ports: qumo starts on it, writes the first password of "admin" once to
// an owner-only file in the settings directory (the log says where, never
// what), and serves the index page over HTTP and HTTPS to that account
// only, and the CIM-XML adapter answers with credentials.
#include <sys/stat.h>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::freePort;
using servertest::quoted;
using servertest::Reply;
using servertest::Server;
using servertest::serverLog;

TEST(QumoShippedConfig, ServesTheIndexPageToTheDefaultAdministrator)
{
    wxn_test::ScratchDir scratch;
    const std::string run = scratch.path() + "/run dir & more";
    const int httpPort = freePort();
    const int httpsPort = freePort();
    ASSERT_GT(httpPort, 0);
    ASSERT_GT(httpsPort, 0);
    ASSERT_NE(httpPort, httpsPort);
    const std::string source = servertest::buildDir() + "/source";
    int status = -1;
    std::string conf = servertest::run("bash " + quoted(source + "/scripts/make-run-config") + " " +
                                           quoted(run) + " " + std::to_string(httpPort) + " " +
                                           std::to_string(httpsPort) + " 2>&1",
                                       &status);
    ASSERT_EQ(0, status) << conf;
    ASSERT_FALSE(conf.empty());
    conf.pop_back();  // the line end
    ASSERT_EQ(run + "/config", conf);

    Server server(conf, run);
    ASSERT_TRUE(servertest::startedUp(server, run)) << server.output() << serverLog(run);

    const std::string passwordFile = conf + "/DefaultAdminPassword.txt";
    struct stat st;
    ASSERT_EQ(0, stat(passwordFile.c_str(), &st)) << serverLog(run);
    EXPECT_EQ(0600u, st.st_mode & 0777);
    std::string password = wxn_test::readFile(passwordFile);
    ASSERT_FALSE(password.empty());
    password.pop_back();
    ASSERT_GE(password.size(), 16u);
    const std::string logs = serverLog(run) + wxn_test::readFile(run + "/logs/securitylog.txt");
    EXPECT_TRUE(contains(logs, passwordFile)) << logs;
    EXPECT_FALSE(contains(logs, password));

    const std::string index = wxn_test::readFile(source + "/config/www/index.html");
    ASSERT_FALSE(index.empty());
    const std::string bases[] = {"http://127.0.0.1:" + std::to_string(httpPort),
                                 "https://127.0.0.1:" + std::to_string(httpsPort)};
    for (const std::string& base : bases) {
        Reply anonymous = servertest::curl(base + "/index.html");
        EXPECT_EQ(401, anonymous.status) << base;
        Reply admin = servertest::curl(base + "/index.html", "admin:" + password);
        EXPECT_EQ(200, admin.status) << base << "\n" << admin.headers << serverLog(run);
        EXPECT_EQ(index, admin.body) << base;
        EXPECT_TRUE(contains(admin.headers, "Content-Type: text/html")) << admin.headers;
    }
    // The CIM-XML adapter the configuration names answers real clients,
    // only with credentials; no namespace is served until providers are added.
    for (const std::string& scheme : {std::string("http"), std::string("https")}) {
        const int port = scheme == "http" ? httpPort : httpsPort;
        const std::string target = "127.0.0.1:" + std::to_string(port) + "/root/cimv2";
        const std::string noCheck = scheme == "https" ? " -noverify" : "";
        std::string answer = servertest::run(
            "timeout 30 wbemcli" + noCheck + " ecn " + quoted(scheme + "://" + target) + " 2>&1");
        EXPECT_TRUE(contains(answer, "Username/password required")) << scheme << ": " << answer;
        answer = servertest::run("timeout 30 wbemcli" + noCheck + " ecn " +
                                 quoted(scheme + "://admin:" + password + "@" + target) + " 2>&1");
        EXPECT_TRUE(contains(answer, "(3) CIM_ERR_INVALID_NAMESPACE")) << scheme << ": " << answer;
    }

    std::string handshake = servertest::tlsHandshake(httpsPort, run + "/certs/server.crt", &status);
    EXPECT_EQ(0, status) << handshake;
    EXPECT_TRUE(contains(handshake, "Verification: OK")) << handshake;

    EXPECT_EQ(4, server.terminate()) << server.output();
    // State stays in the run directory, never beside the shipped files.
    EXPECT_FALSE(contains(servertest::run("ls -A " + quoted(source + "/config")),
                          "DefaultAdminPassword.txt"));
}

}  // namespace
