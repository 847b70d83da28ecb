// The real program qumo with the legacy indication manager switched on and
// the test's plug-in (a framework provider and an adapter that drives the
// manager it gets from the operation handler context): a subscriber gets
// the change, addition and removal indications of a disk as export requests
// that validate against the DSP0203 DTD; an observer registered through the
// CIM client is served through the loop-back listener, whose secret the
// exports must carry; a channel subscriber silent for 18000 s is dropped
// with its provider observers; the status page escapes markup.
#include <regex>
#include <string>
#include <vector>

#include "IndicationTestSupport.h"
#include "QumoServerTestSupport.h"

namespace {

using servertest::contains;
using servertest::quoted;

std::string sourceDir()
{
    return servertest::buildDir() + "/source";
}

std::string e2eDir()
{
    return sourceDir() + "/cimom/WexaServices/Cimom/CIMOM_Indications/test/e2e";
}

// The listener script of this test: its answer carries a return value.
struct Listener : indicationtest::Listener {
    Listener() : indicationtest::Listener(e2eDir() + "/listener.py", {}) {}
};

class LegacyServer {
public:
    LegacyServer()
    {
        httpPort = servertest::freePort();
        servertest::Options options;
        options.moreQumoSettings =
            cimomtest::setting("EnableLegacyIndicationManager", "boolean", "true");
        const std::string& dir = _scratch.path();
        _conf = servertest::writeServerConfig(dir, httpPort, options);
        servertest::useBuiltPlugins(_conf, dir, "legacye2e");
        cimomtest::writeFile(dir + "/prg/LegacyE2e_prg.xml",
                             wxn_test::readFile(e2eDir() + "/LegacyE2e_prg.xml"));
        _server.reset(new servertest::Server(_conf, dir));
        started = servertest::startedUp(*_server, dir);
    }
    ~LegacyServer()
    {
        if (_server)
            _server->terminate();
    }
    std::string diagnostics() const
    {
        return (_server ? _server->output() : std::string()) + servertest::serverLog(_scratch.path());
    }
    // One command of the test adapter; its answer.
    std::string command(const std::string& what)
    {
        return servertest::run("curl -s --max-time 60 " +
                               quoted("http://127.0.0.1:" + std::to_string(httpPort) +
                                      "/legacye2e/" + what) +
                               " 2>&1");
    }
    std::string dir() const { return _scratch.path(); }

    int httpPort = 0;
    bool started = false;

private:
    wxn_test::ScratchDir _scratch;
    std::string _conf;
    std::unique_ptr<servertest::Server> _server;
};

// The class of the exported indication instance.
std::string exportedClass(const std::string& body)
{
    std::smatch m;
    static const std::regex re("<INSTANCE CLASSNAME=\"([^\"]*)\"");
    return std::regex_search(body, m, re) ? m[1].str() : std::string();
}

TEST(LegacyEndToEnd, ASubscriberGetsChangesAdditionsAndRemovalsAsValidExports)
{
    LegacyServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    Listener listener;
    ASSERT_TRUE(listener.ready);

    ASSERT_EQ("ok", server.command("subscribe?host=127.0.0.1&port=" + std::to_string(listener.port)))
        << server.diagnostics();
    ASSERT_EQ("ok", server.command("change?size=42"));
    std::vector<std::string> got = listener.received(1);
    ASSERT_EQ(1u, got.size()) << server.diagnostics();
    ASSERT_EQ("ok", server.command("attach"));
    got = listener.received(2);
    ASSERT_EQ("ok", server.command("detach"));
    got = listener.received(3);
    ASSERT_EQ(3u, got.size()) << server.diagnostics();

    // Each export wraps the object: the disk for the change, the pool and
    // the disk for the link's addition and removal.
    const char* kinds[] = {"Wexa_ChangeIndication", "Wexa_AdditionIndication",
                           "Wexa_RemovalIndication"};
    for (size_t i = 0; i < got.size(); ++i) {
        EXPECT_EQ("", indicationtest::dtdVerdict(server.dir() + "/export.check", got[i]));
        EXPECT_TRUE(contains(got[i], "<EXPMETHODCALL NAME=\"ExportIndication\">")) << got[i];
        EXPECT_EQ(kinds[i], exportedClass(got[i])) << got[i];
        EXPECT_TRUE(contains(got[i], "CLASSNAME=&quot;E2E_Disk&quot;")) << got[i];
        EXPECT_EQ(i != 0, contains(got[i], "CLASSNAME=&quot;E2E_Pool&quot;")) << got[i];
    }
    EXPECT_TRUE(contains(got[0], "&lt;VALUE&gt;42&lt;/VALUE&gt;")) << got[0];
    EXPECT_TRUE(contains(got[0], "<PROPERTY.ARRAY NAME=\"ChangedItems\" TYPE=\"string\"><VALUE.ARRAY>"
                                 "<VALUE>Size</VALUE></VALUE.ARRAY>"))
        << got[0];
}

TEST(LegacyEndToEnd, TheClientsObserverIsServedThroughTheLoopBackListener)
{
    LegacyServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ("ok", server.command("client")) << server.diagnostics();
    ASSERT_EQ("ok", server.command("classchange"));
    // Without its secret the loop-back listener would refuse the export.
    EXPECT_TRUE(cimomtest::waitUntil([&] { return server.command("received") == "1"; }, 60))
        << server.diagnostics();
    ASSERT_EQ("ok", server.command("classchange"));
    EXPECT_TRUE(cimomtest::waitUntil([&] { return server.command("received") == "2"; }, 60));
    const std::string log = servertest::serverLog(server.dir());
    EXPECT_FALSE(contains(log, "CIMAPI exception while registering subscriber.")) << log;
}

TEST(LegacyEndToEnd, ASilentChannelSubscriberIsDroppedWithItsObservers)
{
    LegacyServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ("ok", server.command("age?port=6123")) << server.diagnostics();
    ASSERT_EQ("1 0", server.command("observers"));
    ASSERT_EQ("ok", server.command("check"));
    EXPECT_EQ("yes", server.command("known?host=127.0.0.1&port=6123&session=77"));
    ASSERT_EQ("ok", server.command("stale"));
    ASSERT_EQ("ok", server.command("check"));
    EXPECT_EQ("no", server.command("known?host=127.0.0.1&port=6123&session=77"));
    EXPECT_EQ("1 1", server.command("observers"));
}

TEST(LegacyEndToEnd, TheStatusPageEscapesMarkup)
{
    LegacyServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    ASSERT_EQ("ok", server.command("tricky")) << server.diagnostics();
    const std::string page = server.command("dump");
    EXPECT_TRUE(contains(page, "&lt;b&gt;&amp;&quot;x:5 (9) </TD>")) << page;
    EXPECT_TRUE(contains(page, "Id=&quot;&lt;i&gt;&amp;")) << page;
    for (const char* raw : {"<b>", "<i>", "&\""})
        EXPECT_FALSE(contains(page, raw)) << raw << "\n" << page;
    EXPECT_TRUE(contains(page, "Class E2E_DiskInPool")) << page;
}

}  // namespace
