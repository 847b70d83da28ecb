// The real program qumo serving the benchmark provider to the end-to-end
// tests of large answers: its class readable by the administrator, with
// authentication on, an HTTP and an HTTPS port, the adapters a test names,
// and curl fetching one URL twice on one connection.
//
// Use: cxbenchtest::BenchServer server(setup); write what the clients need
// into server.dir(); then server.start() (from a thread pinned as the
// server should be, where that matters) and check server.started.
#ifndef CXA_TEST_CX_BENCH_SERVER_SUPPORT_H
#define CXA_TEST_CX_BENCH_SERVER_SUPPORT_H

#include <cstdio>
#include <memory>
#include <string>

#include "QumoServerTestSupport.h"

namespace cxbenchtest {

struct Setup {
    const char* password = "";
    // The built adapter plug-ins to load, as useBuiltPlugins takes them.
    const char* plugins = "cimxml_adapter";
    // Settings of the server beyond the ones every test server has.
    std::string moreQumoSettings;
    // Instances the provider makes; 0: its own default.
    unsigned instances = 0;
};

class BenchServer {
public:
    explicit BenchServer(const Setup& setup) : password(setup.password)
    {
        httpPort = servertest::freePort();
        httpsPort = servertest::freePort();
        servertest::Options options;
        options.httpsPort = httpsPort;
        options.authentication = true;
        options.adminPassword = setup.password;
        options.moreQumoSettings = setup.moreQumoSettings;
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, setup.plugins);
        cimomtest::writeFile(_conf + "/SecurityPlugin_Roles.xml",
                             "<Roles><Authorization nameSpace=\"root/cxbench\"><Object "
                             "Name=\"CX_BenchItem\"><Role Name=\"administrator\"/></Object>"
                             "</Authorization></Roles>");
        if (setup.instances != 0) {
            cimomtest::writeFile(_conf + "/CxBenchProvider_settings.xml",
                                 "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<QumoSettings>" +
                                     cimomtest::setting("InstanceCount", "uint32",
                                                        std::to_string(setup.instances)) +
                                     "</QumoSettings>\n");
        }
        cimomtest::writeFile(dir + "/prg/CxBenchProvider_prg.xml",
                             wxn_test::readFile(servertest::buildDir() +
                                                "/source/qumo-addons/ProtocolAdapters/CIMXMLAdapter/test/"
                                                "provider/CxBenchProvider_prg.xml"));
    }
    ~BenchServer()
    {
        if (_server)
            _server->terminate();
    }
    BenchServer(const BenchServer&) = delete;
    BenchServer& operator=(const BenchServer&) = delete;

    void start()
    {
        _server.reset(new servertest::Server(_conf, dir()));
        started = servertest::startedUp(*_server, dir());
    }
    std::string dir() const { return _scratch.path(); }
    std::string diagnostics() const
    {
        return _server ? servertest::serverReport(*_server, {httpPort, httpsPort}, {servertest::serverLogPath(dir())})
                       : std::string();
    }
    int stop() { return _server ? _server->terminate() : -1; }

    const std::string password;
    int httpPort = 0;
    int httpsPort = 0;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

// What curl got for two requests of one URL, one after the other in one
// curl process: per request "code connects" lines, the heads and the
// bodies.
struct Pair {
    int status = -1;
    std::string report;
    std::string heads;
    std::string first;
    std::string second;
};

// The two requests as the administrator, with curl's options (a request's
// headers and body, a protocol version) before the URLs.
inline Pair fetchTwice(const BenchServer& server, const std::string& url, const std::string& options)
{
    using servertest::quoted;
    const std::string dir = server.dir();
    const std::string heads = dir + "/heads";
    const std::string first = dir + "/first.body";
    const std::string second = dir + "/second.body";
    for (const std::string& file : {heads, first, second})
        std::remove(file.c_str());
    Pair got;
    got.report = servertest::run("timeout 300 curl -s -k --max-time 240 " + options + " -u " +
                                     quoted("admin:" + server.password) + " -D " + quoted(heads) +
                                     " -w '%{http_code} %{num_connects}\\n' -o " + quoted(first) + " " +
                                     quoted(url) + " -o " + quoted(second) + " " + quoted(url) + " 2>/dev/null",
                                 &got.status);
    got.heads = wxn_test::readFile(heads);
    got.first = wxn_test::readFile(first);
    got.second = wxn_test::readFile(second);
    return got;
}

}  // namespace cxbenchtest

#endif
