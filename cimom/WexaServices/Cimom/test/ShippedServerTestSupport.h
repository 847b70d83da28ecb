// The real program qumo on the configuration shipped in config/, made into
// a run directory by scripts/make-run-config as scripts/run makes it, on
// free loop-back ports, with the shipped providers and protocol adapters.
#ifndef SHIPPED_SERVER_TEST_SUPPORT_H
#define SHIPPED_SERVER_TEST_SUPPORT_H

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "QumoServerTestSupport.h"

namespace servertest
{

// The shipped configuration on free ports; the administrator's password is
// the first one the server wrote.
class ShippedServer
{
public:
    // adjust, when given, changes the settings directory before the start;
    // env is added to the server's environment.
    explicit ShippedServer(const std::function<void(const std::string& conf)>& adjust = nullptr,
                           const std::vector<std::pair<std::string, std::string>>& env = {})
    {
        httpPort = freePort();
        httpsPort = freePort();
        run = _scratch.path() + "/run";
        int status = -1;
        // The member run hides the function of that name.
        std::string conf =
            servertest::run("QUMO_BUILD_DIR=" + servertest::quoted(buildDir()) + " bash " +
                                servertest::quoted(buildDir() + "/source/scripts/make-run-config") +
                                " " + servertest::quoted(run) + " " + std::to_string(httpPort) +
                                " " + std::to_string(httpsPort) + " 2>&1",
                            &status);
        if (status != 0 || conf.empty()) {
            failure = conf;
            return;
        }
        conf.pop_back();
        if (adjust)
            adjust(conf);
        _server.reset(new Server(conf, run, env));
        started = startedUp(*_server, run);
        password = wxn_test::readFile(conf + "/DefaultAdminPassword.txt");
        if (!password.empty())
            password.pop_back();
    }
    ~ShippedServer()
    {
        if (_server)
            _server->terminate();
    }
    std::string diagnostics() const
    {
        return failure + (_server ? "\n" + serverReport(*_server, {httpPort, httpsPort}, {serverLogPath(run)})
                                  : std::string());
    }
    std::string origin(bool https) const
    {
        return std::string(https ? "https" : "http") +
               "://127.0.0.1:" + std::to_string(https ? httpsPort : httpPort);
    }
    int stop() { return _server ? _server->terminate() : -1; }
    // The server's process; only once the constructor found a run directory
    // (failure empty).
    Server& process() { return *_server; }
    // The administrator's Basic credentials, base64-encoded.
    std::string basicCredentials() const
    {
        return servertest::run("printf %s " + servertest::quoted("admin:" + password) +
                               " | base64 -w0");
    }

    int httpPort = 0;
    int httpsPort = 0;
    std::string run;
    std::string password;
    std::string failure;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::unique_ptr<Server> _server;
};

// A suite that shares one shipped server; every test needs it started.
class ShippedServerTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite() { server = new ShippedServer(); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->started) << server->diagnostics();
        ASSERT_FALSE(server->password.empty()) << server->diagnostics();
    }
    static inline ShippedServer* server = nullptr;
};

} // namespace servertest

#endif
