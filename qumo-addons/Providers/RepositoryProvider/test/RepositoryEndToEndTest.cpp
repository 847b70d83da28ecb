// The real program qumo loading the repository plug-in from its
// registration: the one repository instance answers wbemcli and its methods
// run through InvokeMethod.
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::Server;
using servertest::serverLog;

const char REPOSITORY_PATH[] = "/root/vantor/qumo:QUMO_Repository.serviceID=\"QUMO Repository Provider\"";

class RepositoryServer {
public:
    explicit RepositoryServer(const std::string& dir) : _dir(dir)
    {
        port = servertest::freePort();
        const std::string conf = servertest::writeServerConfig(dir, port);
        const std::string lib = servertest::buildDir() + "/lib";
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", lib));
        cimomtest::writeSettings(conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", lib) +
                                     cimomtest::setting("PluginList", "string", "cimxml_adapter"));
        cimomtest::writeFile(
            dir + "/prg/RepositoryProvider_prg.xml",
            wxn_test::readFile(servertest::buildDir() +
                               "/source/qumo-addons/Providers/RepositoryProvider/registration/"
                               "RepositoryProvider_prg.xml"));
        _server.reset(new Server(conf, dir, {{"PELK_QUMO_DIR_BASE", dir}}));
        started = servertest::startedUp(*_server, dir);
    }
    ~RepositoryServer()
    {
        if (_server)
            _server->terminate();
    }

    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + serverLog(_dir);
    }
    std::string url() const { return "http://127.0.0.1:" + std::to_string(port); }

    // wbemcli's output (both streams); status into *status.
    std::string wbemcli(const std::vector<std::string>& args, int* status) const
    {
        std::vector<std::string> all = {"/usr/bin/wbemcli", "-nl"};
        all.insert(all.end(), args.begin(), args.end());
        const wxn_test::ChildResult r = wxn_test::runChild(all, _dir, {}, 60);
        *status = r.status;
        return r.out + r.err;
    }

    int port = 0;
    bool started = false;

private:
    std::string _dir;
    std::unique_ptr<Server> _server;
};

}  // namespace

TEST(RepositoryEndToEnd, TheRepositoryInstanceAnswersThroughTheServer)
{
    wxn_test::ScratchDir scratch;
    RepositoryServer server(scratch.path());
    ASSERT_TRUE(server.started) << server.diagnostics();
    const std::string repository = server.url() + REPOSITORY_PATH;

    struct Call {
        const char* what;
        std::vector<std::string> args;
        std::vector<std::string> expected;
    } calls[] = {
        {"ein", {"ein", server.url() + "/root/vantor/qumo:QUMO_Repository"},
         {"QUMO_Repository.serviceID=\"QUMO Repository Provider\""}},
        {"gi", {"gi", repository}, {"serviceID=\"QUMO Repository Provider\""}},
        {"revert", {"cm", repository, "dontUseThisRevert"}, {"dontUseThisRevert: 0"}},
        // wbemcli does not read the answer's reference array; its dump shows it.
        {"list", {"-dx", "cm", repository, "getInstances.namespaceName=\"root/vantor/qumo\",className=\"QUMO_Repository\""},
         {"<RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>0</VALUE>", "<PARAMVALUE NAME=\"results\""}},
        // The server's look-up error for a class it does not know.
        {"list unknown", {"-dx", "cm", repository, "getInstances.namespaceName=\"root/vantor/qumo\",className=\"QUMO_Nothing\""},
         {"<ERROR CODE="}},
    };
    for (const Call& c : calls) {
        int status = -1;
        const std::string out = server.wbemcli(c.args, &status);
        if (c.args[0] != "-dx") {
            EXPECT_EQ(0, status) << c.what << "\n" << out;
        }
        for (const std::string& e : c.expected)
            EXPECT_TRUE(contains(out, e)) << c.what << ": " << e << "\n" << out;
    }
}

