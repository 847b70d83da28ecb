// Shared by the client's end-to-end tests: the real program qumo with the
// CIM-XML adapter and the adapter's test provider (namespace root/cxtest)
// on a free loopback port, without authentication; and a provider manager
// in the test process itself, over registration files, as the server
// builds one at start-up (after which loopback targets are served in
// process).
#ifndef CIMAPI_SERVER_SUPPORT_H
#define CIMAPI_SERVER_SUPPORT_H

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "ProviderRequest.h"
#include "QumoConfigManager.h"
#include "QumoServerTestSupport.h"
#include "TestContextHandler.h"
#include "WexaBaseException.h"
#include "WexaProviderPluginManager.h"

namespace cimapitest {

inline std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

inline std::string libDir()
{
    return servertest::buildDir() + "/lib";
}

// The registration of the adapter's test provider, as the adapter's tests
// use it.
inline std::string cxTestRegistration()
{
    return wxn_test::readFile(sourceDir() +
                              "/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/provider/"
                              "CxTestProvider_prg.xml");
}

class TestServer {
public:
    TestServer()
    {
        port = servertest::freePort();
        const std::string& dir = _scratch.path();
        const std::string conf = servertest::writeServerConfig(dir, port);
        cimomtest::writeSettings(conf, "PluginManager",
                                 cimomtest::setting("PrgDir", "string", dir + "/prg") +
                                     cimomtest::setting("PluginDir", "string", libDir()));
        cimomtest::writeSettings(conf, "FrontEndPluginManager",
                                 cimomtest::setting("PluginDir", "string", libDir()) +
                                     cimomtest::setting("PluginList", "string", "cimxml_adapter"));
        cimomtest::writeFile(dir + "/prg/CxTestProvider_prg.xml", cxTestRegistration());
        _server.reset(new servertest::Server(conf, dir));
        started = servertest::startedUp(*_server, dir);
    }
    ~TestServer()
    {
        if (_server)
            _server->terminate();
    }
    TestServer(const TestServer&) = delete;
    TestServer& operator=(const TestServer&) = delete;

    std::string diagnostics() const
    {
        return _server ? servertest::serverReport(*_server, {port}, {servertest::serverLogPath(_scratch.path())})
                       : std::string();
    }
    std::string portText() const { return std::to_string(port); }

    int port = 0;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::unique_ptr<servertest::Server> _server;
};

// Loads the providers of the registration files (file name, content) into
// a provider manager of this process, with the steerable test context
// handler; the manager lives as long as the process. Empty when it worked,
// else what failed.
inline std::string startInProcessProviders(
    const std::vector<std::pair<std::string, std::string> >& registrations)
{
    TestContextHandler::install();
    wxn_test::ScratchDir scratch;
    const std::string prg = scratch.path() + "/prg";
    mkdir(prg.c_str(), 0700);
    for (const auto& r : registrations)
        cimomtest::writeFile(prg + "/" + r.first, r.second);
    QumoConfigManager* config = QumoConfigManager::getInstance();
    config->setString("PluginManager", "PrgDir", prg.c_str());
    config->setString("PluginManager", "PluginDir", libDir().c_str());
    config->setString(QumoConfigManager::category_QUMO, "ProviderWorkAreaBase",
                      scratch.path().c_str());
    WexaProviderPluginManager* manager =
        new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>());
    try {
        manager->initialize();
    } catch (const WexaBaseException& e) {
        return "initialize: " + std::string(e.getMessage().isNull() ? "" : e.getMessage().data());
    }
    return ProviderRequest::isInitialized() ? std::string() : "no provider manager";
}

}  // namespace cimapitest

#endif
