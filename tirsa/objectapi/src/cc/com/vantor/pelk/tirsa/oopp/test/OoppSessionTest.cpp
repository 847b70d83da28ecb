// The protocol session, the proxy session and the call context on their own:
// settings and their refusals, registration, the proxy registry, the rules
// for indication classes and transactions, the registration file, what a
// proxy does after its shutdown, and the provider ids that each thread's
// requests carry. A scripted peer on a loopback port (with the secret)
// takes the requests where one must be sent; the registration wait runs
// against the test host and stand-ins started by the controller.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <dlfcn.h>
#include <signal.h>
#include <sys/stat.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <memory>

#include <atomic>
#include <cstring>
#include <fstream>
#include <sstream>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "OoppHostHarness.h"
#include "OoppTestProvider.h"
#include "OoppTestSupport.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/bexl/type/ContainerContext.h"
#include "com/vantor/pelk/tirsa/api/CIM_AlertIndication.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/InstanceName.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/base/SessionManager.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationFactory.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
#include "com/vantor/pelk/tirsa/oopp/Instance.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSessionContext.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/TransactionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/test/OoppTestHook.h"
#include "com/vantor/pelk/tirsa/sys/ImageInfo.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace bl = com::vantor::pelk::bexl::log;
namespace oopp = com::vantor::pelk::tirsa::oopp;
namespace tcp = com::vantor::pelk::tirsa::oopp::ipc::tcp;
using com::vantor::pelk::bexl::io::Properties;
using oopptest::failure;

const std::string S = std::string(api::SessionConfig::TAG_SESSION_PREFIX) + ".";
const char* const NS = "http://www.vantor.com/qumo/tirsa/oopp-xml/1";

// The sessions keep "InstCache.db" in the working directory: one of the
// program's own.
class WorkDir : public ::testing::Environment {
public:
    void SetUp() override
    {
        char templ[] = "/tmp/ooppsessionXXXXXX";
        ASSERT_NE(nullptr, ::mkdtemp(templ));
        dir = templ;
        ASSERT_EQ(0, ::chdir(dir.c_str()));
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }
    std::string dir;
};

WorkDir* const workDir = static_cast<WorkDir*>(::testing::AddGlobalTestEnvironment(new WorkDir));
::testing::Environment* const xml = ::testing::AddGlobalTestEnvironment(new oopptest::XmlRuntime);

std::string prgDir()
{
    return workDir->dir;
}

// The registration file of the test provider under the name a proxy of
// instance `instance` and provider `provider` reads.
void registration(const std::string& instance, const std::string& provider)
{
    oopptest::writeFile(prgDir() + "/" + instance + "_" + provider + "_prg.xml",
                        oopptest::readFile(std::string(OOPP_TEST_DIR) + "/OoppTestProvider_prg.xml"));
}

// A server-side session of out-of-process provider `oop` for instance
// `instance`, standing for `provider`; the session is not started.
oopp::OOPPSessionRef serverSession(const std::string& instance, const std::string& provider,
                                   const std::string& oop)
{
    return oopp::OOPPSessionRef(
        new oopp::OOPPSession(instance, oopptest::outOfProcessSettings(instance, provider, oop, prgDir(), oop)));
}

oopp::SessionProxyRef proxyOn(const oopp::OOPPSessionRef& session, const std::string& instance,
                              const std::string& provider, const std::string& oop, bool transactions = false)
{
    registration(instance, provider);
    Properties settings = oopptest::outOfProcessSettings(instance, provider, oop, prgDir(), provider);
    if (transactions)
        settings.setProperty(instance + "/" + S + "oopp.transaction.enable", "true");
    oopp::SessionProxyRef proxy(new oopp::SessionProxy(instance, settings, session));
    proxy->start();
    return proxy;
}

// A peer that takes one request per connection, after the secret, and
// answers what the script says for its document ("" closes unanswered).
class ScriptedPeer {
public:
    explicit ScriptedPeer(std::function<std::string(const std::string&)> script)
        : script(std::move(script)),
          secret(tcp::ConnectionSecret::generate()),
          acceptor(tcp::TcpMechanism::makeAcceptor(tcp::TcpAddress("127.0.0.1", 0), secret))
    {
        acceptor.open();
        taker = std::thread([this] { loop(); });
    }
    ~ScriptedPeer()
    {
        stop = true;
        acceptor.close();
        taker.join();
    }

    int port() const { return acceptor.getAddress().getPort(); }
    std::vector<std::string> documents()
    {
        std::lock_guard<std::mutex> hold(lock);
        return docs;
    }
    // The documents once there are count of them, or when seconds have passed.
    std::vector<std::string> documents(std::size_t count, int seconds)
    {
        std::unique_lock<std::mutex> hold(lock);
        arrived.wait_for(hold, std::chrono::seconds(seconds), [&] { return docs.size() >= count; });
        return docs;
    }

    // Points the session's sending side here, as a registration does.
    void serve(const oopp::OOPPSessionRef& session)
    {
        session->getPeerEndpoint()->setSecret(secret);
        // Its controller never started a host: report one that runs.
        session->getPeerEndpoint()->setHostProbe(std::function<tcp::HostState()>());
        session->ooppRegistration(session->getProviderId(), std::to_string(port()));
    }

    // An empty last reply to the request of the document.
    static std::string emptyReply(const std::string& doc)
    {
        const std::size_t at = doc.find("<req id=\"");
        const std::string id = at == std::string::npos ? "0" : doc.substr(at + 9, doc.find('"', at + 9) - at - 9);
        return std::string("<oopp xmlns=\"") + NS + "\"><rsp id=\"1\" req=\"" + id + "\"/></oopp>";
    }

    const std::function<std::string(const std::string&)> script;
    const tcp::ConnectionSecretRef secret;

private:
    void loop()
    {
        while (!stop) {
            try {
                tcp::TcpStream s = acceptor.accept();
                if (!s.admitted())
                    continue;
                tcp::TcpMessageStream stream(s);
                std::string doc;
                if (!stream.recv(doc))
                    continue;
                {
                    std::lock_guard<std::mutex> hold(lock);
                    docs.push_back(doc);
                }
                arrived.notify_all();
                const std::string reply = script(doc);
                if (!reply.empty())
                    stream.send(reply);
                stream.getStream().close();
            } catch (...) {
            }
        }
    }

    tcp::TcpAcceptor acceptor;
    std::atomic<bool> stop{false};
    std::mutex lock;
    std::condition_variable arrived;
    std::vector<std::string> docs;
    std::thread taker;
};

// The what() of the object-layer exception or system error, or "ok".
std::string outcome(const std::function<void()>& body)
{
    try {
        body();
    } catch (const std::exception& e) {
        return e.what();
    }
    return "ok";
}

const std::string NULL_REFERENCE = "Attempt to dereference null reference.";

// The INFO, NOTICE, WARNING and ERROR lines of the text, in order.
std::vector<std::string> logged(const std::string& text)
{
    std::vector<std::string> out;
    std::istringstream in(text);
    std::string line;
    while (std::getline(in, line))
        for (const char* lead : {"INFO : ", "NOTICE : ", "WARNING : ", "ERROR : "})
            if (line.compare(0, std::strlen(lead), lead) == 0)
                out.push_back(line);
    return out;
}

bool contextFiled()
{
    return !!com::vantor::pelk::bexl::type::ContainerContext::current()->find(oopp::OOPPSessionContext::KEY);
}

// ---------------------------------------------------------------------------
// Settings.

TEST(OoppSessionSettings, RefusalsNameTheProviderAndTheWholeList)
{
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, std::string>> keys;
        std::string expected;  // "" when the session is made
    };
    const std::string i = "ins/" + S;
    const std::vector<Case> cases = {
        {"no candidate enabled", {{i + "providers", "w a b"}, {i + "oopp.providers", "w"}},
         "oopp w is not enabled for any provider: [ w a b ]"},
        {"enabled for another host",
         {{i + "providers", "w a"},
          {i + "provider.a.oopp.enable", "true"},
          {i + "provider.a.oopp.provider", "v"},
          {i + "oopp.providers", "w"}},
         "oopp w is not enabled for any provider: [ w a ]"},
        {"enabled with a word other than true",
         {{i + "providers", "w a"},
          {i + "provider.a.oopp.enable", "TRUE"},
          {i + "provider.a.oopp.provider", "w"},
          {i + "oopp.providers", "w"}},
         "oopp w is not enabled for any provider: [ w a ]"},
        {"missing from the host list",
         {{i + "providers", "w a"},
          {i + "provider.a.oopp.enable", "true"},
          {i + "provider.a.oopp.provider", "w"},
          {i + "oopp.providers", "x y z"}},
         "oopp w is not specified in the oopp provider list: [ x y z ]"},
        {"found second in the host list",
         {{i + "providers", "y a"},
          {i + "provider.a.oopp.enable", "true"},
          {i + "provider.a.oopp.provider", "y"},
          {i + "oopp.providers", "x y z"}},
         ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Properties settings;
        for (const auto& kv : c.keys)
            settings.setProperty(kv.first, kv.second);
        tirsatest::LogCapture log(bl::Severity_ERROR);
        oopp::OOPPSessionRef made;
        const std::string error = failure([&] { made = new oopp::OOPPSession("ins", settings); });
        if (c.expected.empty()) {
            EXPECT_EQ("no exception", error);
            ASSERT_TRUE(!!made);
            EXPECT_TRUE(made->isParent());
            EXPECT_EQ("y", made->getProviderId());
            EXPECT_EQ(std::vector<std::string>{"a"}, made->getProviders());
            EXPECT_EQ(std::vector<std::string>{}, log.lines("ERROR"));
            made->shutdown();
        } else {
            EXPECT_EQ("SoftwareException: " + c.expected, error);
            EXPECT_EQ(std::vector<std::string>{"ERROR : " + c.expected}, log.lines("ERROR"));
        }
    }
}

// Runs first in its program: no host secret is set before it.
TEST(OoppSessionSettings, AHostSessionNeedsTheStartSecretAndAValidPeerPort)
{
    Properties settings;
    const std::string i = "hst/" + S;
    settings.setProperty(i + "providers", "oopp_parent a");
    settings.setProperty(i + "oopp.process", "true");
    settings.setProperty(i + "oopp.process.parent_id", "1");
    ASSERT_TRUE(!tcp::ConnectionSecret::hostSecret());
    EXPECT_EQ("SoftwareException: missing start secret",
              failure([&] { oopp::OOPPSessionRef(new oopp::OOPPSession("hst", settings)); }));

    tcp::ConnectionSecret::setHostSecret(tcp::ConnectionSecret::generate());
    for (const char* port : {"", "0", "65536", "12a", "-1", " 80"}) {
        SCOPED_TRACE(port);
        settings.setProperty(i + "oopp.process.peer_port_id", port);
        oopp::OOPPSessionRef host(new oopp::OOPPSession("hst", settings));
        EXPECT_FALSE(host->isParent());
        EXPECT_EQ("oopp_parent", host->getProviderId());
        EXPECT_EQ((std::vector<std::string>{"oopp_parent", "a"}), host->getProviders());
        EXPECT_TRUE(!host->getController());
        EXPECT_EQ("SoftwareException: invalid peer port", failure([&] { host->start(); }));
        EXPECT_TRUE(!host->getRequestConnector());
        host->shutdown();
    }
}

// ---------------------------------------------------------------------------
// Registration.

TEST(OoppSessionRegistration, OnlyTheOwnProviderWithAValidPortIsTaken)
{
    const oopp::OOPPSessionRef session = serverSession("reg", "rp", "oopp_rp");
    // The server side registers nothing of its own.
    EXPECT_EQ("ok", outcome([&] { session->registerOopp("oopp_rp", "4000"); }));
    struct Case {
        std::string id;
        std::string port;
        bool registered;
        std::string peerPort;
        std::vector<std::string> lines;
    };
    const std::string accepting = "INFO : accepting connections for provider oopp_rp, on port: " + session->getPortId();
    const std::vector<Case> cases = {
        {"oopp_other", "4000", false, "", {}},
        {"oopp_rp", "abc", false, "", {"WARNING : ignored registration with invalid port: abc"}},
        {"oopp_rp", "65536", false, "", {"WARNING : ignored registration with invalid port: 65536"}},
        // (the log drops a line's trailing blank)
        {"oopp_rp", "", false, "", {"WARNING : ignored registration with invalid port:"}},
        {"oopp_rp", "\x1b[2J7", false, "", {"WARNING : ignored registration with invalid port: \\x1B[2J7"}},
        {"oopp_rp", "4000", true, "4000", {accepting, "INFO : sending requests for provider oopp_rp, to port: 4000"}},
        // A restarted host: the connector is replaced.
        {"oopp_rp", "4001", true, "4001", {accepting, "INFO : sending requests for provider oopp_rp, to port: 4001"}},
        {"oopp_other", "4002", true, "4001", {}},
    };
    oopp::req::RequestConnectorRef previous;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.id + " " + c.port);
        tirsatest::LogCapture log(bl::Severity_INFO);
        session->ooppRegistration(c.id, c.port);
        EXPECT_EQ(c.lines, logged(log.fresh()));
        EXPECT_EQ(c.registered, session->isRegistered());
        EXPECT_EQ(c.peerPort, session->getPeerPortId());
        const oopp::req::RequestConnectorRef now = session->getRequestConnector();
        EXPECT_EQ(c.registered, !!now);
        if (c.registered) {
            EXPECT_EQ(std::stoi(c.peerPort), session->getPeerEndpoint()->address().getPort());
        }
        // Each registration taken makes a new connector.
        EXPECT_EQ(!c.lines.empty() && c.registered, now.get() != previous.get());
        previous = now;
    }
    session->shutdown();
}


// ---------------------------------------------------------------------------
// The proxy registry.

TEST(OoppSessionRegistry, ProxiesByIdAndByClassAndRemovalTakesTheClassesAlong)
{
    const oopp::OOPPSessionRef session = serverSession("regy", "gp", "oopp_gp");
    const oopp::SessionProxyRef a = proxyOn(session, "ra", "gp", "oopp_gp");
    const oopp::SessionProxyRef b = proxyOn(session, "rb", "gp", "oopp_gp");
    const std::string disk = "root/oopptest:OT_Disk";
    const auto all = [&] {
        oopp::OOPPSession::SessionProxyVector got;
        session->getSessions(got);
        std::vector<std::string> ids;
        for (const oopp::SessionProxyRef& p : got)
            ids.push_back(p->getConfigSessionId());
        return ids;
    };
    EXPECT_TRUE(!session->getSession(disk));
    a->startup();
    EXPECT_EQ(a.get(), session->getSession(disk).get());
    EXPECT_EQ(a.get(), session->getSession("root/oopptest:OT_PoolDisk").get());
    EXPECT_TRUE(!session->getSession("root/oopptest:OT_Nothing"));
    EXPECT_TRUE(!session->getSession("OT_Disk"));
    b->startup();
    EXPECT_EQ(b.get(), session->getSession(disk).get());
    EXPECT_EQ((std::vector<std::string>{"ra:gp", "rb:gp"}), all());
    // a's classes go, though b registered them again meanwhile.
    session->removeSession(a);
    EXPECT_TRUE(!session->getSession(disk));
    EXPECT_EQ(std::vector<std::string>{"rb:gp"}, all());
    // Shut down: the registry lets its proxies go and each proxy its session.
    session->shutdown();
    EXPECT_EQ(std::vector<std::string>{}, all());
    a->shutdown();
    b->shutdown();
    EXPECT_TRUE(!a->getOOPPSession());
    EXPECT_TRUE(!b->getOOPPSession());
}

// ---------------------------------------------------------------------------
// Indication classes.

TEST(OoppSessionIndications, IndicationClassesAreNeverCalledAndEnumeratedWhole)
{
    ScriptedPeer peer(&ScriptedPeer::emptyReply);
    const oopp::OOPPSessionRef session = serverSession("indc", "ic", "oopp_ic");
    peer.serve(session);
    const oopp::SessionProxyRef proxy = proxyOn(session, "indc", "ic", "oopp_ic");
    const api::ind::DefFactoryRef defs = api::ind::getDefFactory(api::ConstSessionRef(session.get()));
    const api::ClassDef* disk = proxy->findClass("root/oopptest:OT_Disk");
    ASSERT_NE(nullptr, disk);
    struct Case {
        const char* name;
        const api::ClassDef* cls;
        bool indication;
    };
    const Case cases[] = {
        {"subscription", &defs->getCIM_IndicationSubscriptionClassDef(), true},
        {"filter", &defs->getCIM_IndicationFilterClassDef(), true},
        {"destination", &defs->getCIM_ListenerDestinationClassDef(), true},
        {"indication", &defs->getCIM_IndicationClassDef(), true},
        {"derived from an indication", &api::CIM_AlertIndication::classDef(), true},
        {"another class", disk, false},
    };
    const std::string populated = api::InstanceConstraints::getAssurePopulated().getName();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = peer.documents().size();
        api::ParameterSet params;
        api::Value ret;
        EXPECT_EQ("ok", outcome([&] { ret = proxy->invokeMethod(*c.cls, c.cls->getFqName() + ".Id=\"x\"", "Sleep", params); }));
        EXPECT_FALSE(ret.isAssigned());
        EXPECT_EQ(c.indication ? 0u : 1u, peer.documents().size() - before);

        class Nothing : public api::InstanceCollector {
        public:
            bool add(const api::InstanceRef&) override { return true; }
        } nothing;
        EXPECT_EQ("ok", outcome([&] { session->collectInstances(nothing, *c.cls, api::PropertySet::EMPTY); }));
        const std::vector<std::string> docs = peer.documents();
        ASSERT_FALSE(docs.empty());
        const std::string& sent = docs.back();
        EXPECT_NE(std::string::npos, sent.find("<gis ")) << sent;
        EXPECT_EQ(c.indication, sent.find(populated) != std::string::npos) << sent;
    }
    proxy->shutdown();
    session->shutdown();
}

// A host that comes back (its registration again, on another port) is told
// again that indications are taken, by each proxy that told the one before
// it, so that what its sessions kept is raised with the server still up;
// a proxy that never told it stays silent, and the first registration
// tells nobody.
TEST(OoppSessionIndications, ARestartedHostIsToldAgainThatIndicationsAreTaken)
{
    const oopp::OOPPSessionRef session = serverSession("again", "pa", "oopp_again");
    std::unique_ptr<ScriptedPeer> first(new ScriptedPeer(&ScriptedPeer::emptyReply));
    first->serve(session);
    // Registered first, so that a wrong ask of it would come first.
    const oopp::SessionProxyRef silent = proxyOn(session, "again0", "p0", "oopp_again");
    const oopp::SessionProxyRef a = proxyOn(session, "again", "pa", "oopp_again");
    const oopp::SessionProxyRef b = proxyOn(session, "again", "pb", "oopp_again");
    for (const oopp::SessionProxyRef& p : {silent, a, b})
        p->startup();
    EXPECT_TRUE(first->documents().empty());
    a->resumeIndications();
    b->resumeIndications();
    const auto asked = [](const std::vector<std::string>& docs) {
        std::vector<std::string> out;
        for (const std::string& doc : docs) {
            const std::size_t tgt = doc.find(" tgt=\"");
            const std::size_t ri = doc.find("<ri");
            const bool resume =
                ri != std::string::npos && ri + 3 < doc.size() && std::string(" />").find(doc[ri + 3]) != std::string::npos;
            out.push_back((resume ? "ri " : "other ") +
                          (tgt == std::string::npos ? std::string() : doc.substr(tgt + 6, doc.find('"', tgt + 6) - tgt - 6)));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    EXPECT_EQ((std::vector<std::string>{"ri pa", "ri pb"}), asked(first->documents()));
    first.reset();

    ScriptedPeer second(&ScriptedPeer::emptyReply);
    second.serve(session);
    EXPECT_EQ((std::vector<std::string>{"ri pa", "ri pb"}), asked(second.documents(2, 30)));
    for (const oopp::SessionProxyRef& p : {silent, a, b})
        p->shutdown();
    session->shutdown();
}

// ---------------------------------------------------------------------------
// The call context and the requests' stamps.

TEST(OoppSessionContext, EmptyUntilAProxySetsItAndGoneAfterTheCall)
{
    std::thread([] {
        EXPECT_FALSE(contextFiled());
        const oopp::OOPPSessionContextRef context = oopp::OOPPSessionContext::instance();
        EXPECT_EQ("", context->getProviderId());
        EXPECT_TRUE(!context->getSessionProxy());
        EXPECT_TRUE(contextFiled());
        EXPECT_EQ(context.get(), oopp::OOPPSessionContext::instance().get());
        oopp::OOPPSessionContext::removeInstance();
        EXPECT_FALSE(contextFiled());
        oopp::OOPPSessionContext::removeInstance();
    }).join();

    // A call that fails (no sending side yet) leaves no context behind.
    const oopp::OOPPSessionRef session = serverSession("ctx", "cx", "oopp_cx");
    const oopp::SessionProxyRef proxy = proxyOn(session, "ctx", "cx", "oopp_cx");
    std::thread([&] {
        EXPECT_EQ(NULL_REFERENCE, outcome([&] { proxy->getInstance("root/oopptest:OT_Disk.Id=\"d1\"", api::PropertySet::EMPTY); }));
        EXPECT_FALSE(contextFiled());
    }).join();
    proxy->shutdown();
    session->shutdown();
}

TEST(OoppSessionContext, TwoThreadsOnTwoProxiesStampTheirOwnProviderIds)
{
    ScriptedPeer peer(&ScriptedPeer::emptyReply);
    const oopp::OOPPSessionRef session = serverSession("two", "pa", "oopp_two");
    peer.serve(session);
    const oopp::SessionProxyRef a = proxyOn(session, "two", "pa", "oopp_two");
    const oopp::SessionProxyRef b = proxyOn(session, "two", "pb", "oopp_two");
    const int calls = 20;
    const auto caller = [&](const oopp::SessionProxyRef& proxy, const std::string& tag) {
        return std::thread([&, proxy, tag] {
            // The peer answers nothing: only what was sent counts here.
            for (int i = 0; i < calls; ++i)
                EXPECT_EQ("ok", outcome([&] { proxy->deleteInstance(tag + std::to_string(i)); }));
        });
    };
    std::thread ta = caller(a, "from-a-");
    std::thread tb = caller(b, "from-b-");
    ta.join();
    tb.join();
    const std::vector<std::string> docs = peer.documents();
    ASSERT_EQ(static_cast<std::size_t>(2 * calls), docs.size());
    int fromA = 0;
    for (const std::string& doc : docs) {
        const bool isA = doc.find("from-a-") != std::string::npos;
        fromA += isA ? 1 : 0;
        EXPECT_NE(std::string::npos, doc.find(isA ? " tgt=\"pa\"" : " tgt=\"pb\"")) << doc;
    }
    EXPECT_EQ(calls, fromA);
    a->shutdown();
    b->shutdown();
    session->shutdown();
}

// A peer on plain sockets that reads the secret and one request, sends a
// reply that is not the last and resets the connection.
class ResettingPeer {
public:
    ResettingPeer() : secret(tcp::ConnectionSecret::generate())
    {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(listener, reinterpret_cast<sockaddr*>(&addr), sizeof addr);
        ::listen(listener, 4);
        socklen_t len = sizeof addr;
        ::getsockname(listener, reinterpret_cast<sockaddr*>(&addr), &len);
        portNumber = ntohs(addr.sin_port);
        taker = std::thread([this] {
            const int s = ::accept(listener, nullptr, nullptr);
            if (s < 0)
                return;
            ++accepted;
            std::string got;
            char buf[4096];
            // The secret and the document, each ended by 0x04.
            while (std::count(got.begin(), got.end(), '\x04') < 2) {
                const ssize_t n = ::recv(s, buf, sizeof buf, 0);
                if (n <= 0)
                    break;
                got.append(buf, static_cast<std::size_t>(n));
            }
            const std::string doc = got.substr(got.find('\x04') + 1);
            std::string reply = ScriptedPeer::emptyReply(doc);
            reply.replace(reply.find("/></oopp>"), 2, " last=\"false\"/>");
            reply += '\x04';
            ::send(s, reply.data(), reply.size(), MSG_NOSIGNAL);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
            const linger hard{1, 0};
            ::setsockopt(s, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            ::close(s);
        });
    }
    ~ResettingPeer()
    {
        ::shutdown(listener, SHUT_RDWR);
        taker.join();
        ::close(listener);
    }
    void serve(const oopp::OOPPSessionRef& session)
    {
        session->getPeerEndpoint()->setSecret(secret);
        session->getPeerEndpoint()->setHostProbe(std::function<tcp::HostState()>());
        session->ooppRegistration(session->getProviderId(), std::to_string(portNumber));
    }

    const tcp::ConnectionSecretRef secret;
    std::atomic<int> accepted{0};

private:
    int listener = -1;
    int portNumber = 0;
    std::thread taker;
};

std::string notLast(const std::string& doc)
{
    std::string reply = ScriptedPeer::emptyReply(doc);
    return reply.replace(reply.find("/></oopp>"), 2, " last=\"false\"/>");
}

TEST(OoppSessionRequests, ARequestWhosePeerGoesIsLoggedOnceAndNeverSentAgain)
{
    const std::string closed = "IpcException: connection closed before the last reply";
    struct Case {
        const char* name;
        std::function<std::string(const std::string&)> script;  // null: reset
    };
    const std::vector<Case> cases = {
        {"closed unanswered", [](const std::string&) { return std::string(); }},
        {"closed after a reply that is not the last", &notLast},
        {"reset after a reply that is not the last", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const oopp::OOPPSessionRef session = serverSession("fail", "fp", "oopp_fail");
        std::unique_ptr<ScriptedPeer> scripted;
        std::unique_ptr<ResettingPeer> resetting;
        if (c.script) {
            scripted.reset(new ScriptedPeer(c.script));
            scripted->serve(session);
        } else {
            resetting.reset(new ResettingPeer);
            resetting->serve(session);
        }
        const oopp::SessionProxyRef proxy = proxyOn(session, "fail", "fp", "oopp_fail");
        tirsatest::LogCapture log(bl::Severity_WARNING);
        const api::ClassDef& disk = *proxy->findClass("root/oopptest:OT_Disk");
        EXPECT_EQ(closed, failure([&] {
            api::Session::InstanceIteratorRef it = proxy->getInstances(disk, api::PropertySet::EMPTY);
            while (it->hasNext())
                it->next();
        }));
        EXPECT_EQ(std::vector<std::string>{"ERROR : failed running request GetInstances[fp]: " + closed},
                  logged(log.fresh()));
        // Once: the request is not sent again.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(1u, scripted ? scripted->documents().size() : static_cast<std::size_t>(resetting->accepted.load()));
        proxy->shutdown();
        session->shutdown();
    }
}

// ---------------------------------------------------------------------------
// The proxy on its own.

TEST(OoppProxy, RegistrationFilePathsAndWhatAMissingFileGives)
{
    const oopp::OOPPSessionRef session = serverSession("paths", "disk", "oopp_paths");
    struct Case {
        const char* name;
        std::string dir;
        const char* native;
        std::string expected;
    };
    const std::vector<Case> cases = {
        {"instance prefix", "/etc/prov", nullptr, "/etc/prov/paths_disk_prg.xml"},
        {"native provider", "/etc/prov", "true", "/etc/prov/disk_prg.xml"},
        {"native only for true", "/etc/prov", "yes", "/etc/prov/paths_disk_prg.xml"},
        {"no directory", "", nullptr, "/paths_disk_prg.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Properties settings = oopptest::outOfProcessSettings("paths", "disk", "oopp_paths", c.dir, "disk");
        if (c.native != nullptr)
            settings.setProperty("paths/" + S + "provider.disk.oopp.native.provider", c.native);
        const oopp::SessionProxyRef proxy(new oopp::SessionProxy("paths", settings, session));
        EXPECT_EQ(c.expected, proxy->getPrgFilePath());
        EXPECT_EQ("disk", proxy->getProviderId());
        // Nothing is read until the classes are needed; start fails then.
        try {
            proxy->start();
            ADD_FAILURE() << "start succeeded";
        } catch (const api::Exception& e) {
            EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
            EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
            EXPECT_EQ(0x8000, e.flags());
            EXPECT_EQ(0u, e.reason());
            EXPECT_EQ("could not open file: " + c.expected, e.detail());
        }
    }
    session->shutdown();
}

TEST(OoppProxy, TheRegistrationFileIsReadWholeWithItsLineEndsAndAgainWhileAbsent)
{
    const oopp::OOPPSessionRef session = serverSession("lines", "le", "oopp_lines");
    const std::string path = prgDir() + "/lines_le_prg.xml";
    ::unlink(path.c_str());
    const oopp::SessionProxyRef proxy(new oopp::SessionProxy(
        "lines", oopptest::outOfProcessSettings("lines", "le", "oopp_lines", prgDir(), "le"), session));
    oopp::SessionProxy::ClassDefVector classes;
    EXPECT_EQ("could not open file: " + path, failure([&] { proxy->getClassDefs(classes); }));
    EXPECT_TRUE(classes.empty());
    // A break between a tag's name and its first attribute: joined without
    // the line end the two would make one word.
    oopptest::writeFile(path,
                        "<?xml version=\"1.0\"?>\n<WexaProvider>\n<Namespace\nValue=\"root/lines\"/>\n"
                        "<Name Value=\"L\"/><ProtocolInterface Value=\"tirsa\"/><ApiMapping Value=\"oopp\"/>\n"
                        "<Vendor Value=\"V\"/><Location Value=\"none\"/>\n<ClassList>\n<Class\nName=\"LE_Thing\">\n"
                        "<Property\nName=\"Id\"\nType=\"string\"/>\n</Class>\n</ClassList>\n</WexaProvider>\n");
    EXPECT_EQ("no exception", failure([&] { proxy->getClassDefs(classes); }));
    std::vector<std::string> names;
    for (const api::ClassDef* cd : classes)
        names.push_back(cd->getFqName());
    EXPECT_EQ((std::vector<std::string>{api::Instance::classDef().getFqName(), ":LE_Thing"}), names);
    api::Session::StringVector namespaces;
    proxy->getNamespaces(namespaces);
    EXPECT_EQ(std::vector<std::string>{"root/lines"}, namespaces);
    // Loaded once: a changed file is not read again.
    oopptest::writeFile(path, "not a registration file");
    oopp::SessionProxy::ClassDefVector again;
    proxy->getClassDefs(again);
    EXPECT_EQ(classes, again);
    session->shutdown();
}

TEST(OoppProxy, AfterShutdownForwardedOperationsFailWhileLocalOnesAnswer)
{
    ScriptedPeer peer(&ScriptedPeer::emptyReply);
    const oopp::OOPPSessionRef session = serverSession("after", "af", "oopp_after");
    peer.serve(session);
    const oopp::SessionProxyRef proxy = proxyOn(session, "after", "af", "oopp_after");
    proxy->startup();
    const std::string d1 = "root/oopptest:OT_Disk.Id=\"d1\"";
    EXPECT_EQ("ok", outcome([&] { proxy->deleteInstance(d1); }));
    proxy->shutdown();
    EXPECT_TRUE(!proxy->getOOPPSession());
    EXPECT_TRUE(!session->getSession("root/oopptest:OT_Disk"));
    const std::size_t sent = peer.documents().size();
    const api::ClassDef& disk = *proxy->findClass("root/oopptest:OT_Disk");
    api::ParameterSet params;
    const std::vector<std::pair<const char*, std::function<void()>>> operations = {
        {"getInstance", [&] { proxy->getInstance(d1, api::PropertySet::EMPTY); }},
        {"findInstance", [&] { proxy->findInstance(d1, api::PropertySet::EMPTY); }},
        {"createInstance by name", [&] { proxy->createInstance(d1, api::PropertySet::EMPTY); }},
        {"createInstance", [&] { proxy->createInstance(disk, api::PropertySet::EMPTY, api::PropertySet::EMPTY); }},
        {"deleteInstance", [&] { proxy->deleteInstance(d1); }},
        {"setProperties", [&] { proxy->setProperties(d1, api::PropertySet::EMPTY); }},
        {"invokeMethod", [&] { proxy->invokeMethod(disk, d1, "Sleep", params); }},
        {"getInstances", [&] {
             api::Session::InstanceIteratorRef it = proxy->getInstances(disk, api::PropertySet::EMPTY);
             while (it->hasNext())
                 it->next();
         }},
    };
    for (const auto& op : operations) {
        SCOPED_TRACE(op.first);
        EXPECT_EQ(NULL_REFERENCE, outcome(op.second));
        EXPECT_FALSE(contextFiled());
    }
    EXPECT_EQ(sent, peer.documents().size());
    oopp::SessionProxy::ClassDefVector classes;
    proxy->getClassDefs(classes);
    // Each of the four classes after the object layer's root it derives from.
    EXPECT_EQ(8u, classes.size());
    EXPECT_EQ(&disk, proxy->findClass("OT_Disk", "root/oopptest"));
    session->shutdown();
}

TEST(OoppProxy, AssociationQueriesGoOutOnlyForSourcesOfTheProvidersNamespaces)
{
    ScriptedPeer peer(&ScriptedPeer::emptyReply);
    const oopp::OOPPSessionRef session = serverSession("assoc", "as", "oopp_assoc");
    peer.serve(session);
    const oopp::SessionProxyRef proxy = proxyOn(session, "assoc", "as", "oopp_assoc");
    const api::ClassDef& disk = *proxy->findClass("root/oopptest:OT_Disk");
    const api::ClassDef& poolDisk = *proxy->findClass("root/oopptest:OT_PoolDisk");
    const api::ClassDef& pool = *proxy->findClass("root/oopptest:OT_Pool");
    static const tirsatest::FixtureClass bare(":Bare", nullptr, {{"Id", api::Type::TYPE_STRING, true, false, nullptr}});
    static const tirsatest::FixtureClass unknownHere("root/oopptest:OT_Unknown", nullptr,
                                                     {{"Id", api::Type::TYPE_STRING, true, false, nullptr}});
    const api::SessionRef fixtures(new tirsatest::FixtureSession(
        {&tirsatest::classes::disk(), &bare.def(), &unknownHere.def()}, "fixture:assoc"));
    const auto sourceOf = [&](const api::ClassDef& cls, const std::vector<std::pair<std::string, api::Value>>& keys) {
        return api::ConstInstanceRef(tirsatest::makeInstance(*fixtures, cls, keys).get());
    };
    api::InstanceRef made(new oopp::Instance(api::SessionRef(proxy.get()), disk));
    {
        api::PropertySet keys;
        keys.add(api::Property(disk.getProperty("Id", false), api::Value("d1", api::Type::TYPE_STRING)));
        dynamic_cast<oopp::Instance&>(*made).setKeyProperties(keys);
    }
    struct Case {
        const char* name;
        api::ConstInstanceRef source;
        bool sent;
    };
    const std::vector<Case> cases = {
        {"the provider's namespace", api::ConstInstanceRef(made.get()), true},
        {"no namespace", sourceOf(bare.def(), {{"Id", api::Value("b1", api::Type::TYPE_STRING)}}), true},
        {"another namespace", sourceOf(tirsatest::classes::disk(), {{"Id", api::Value(7u, api::Type::TYPE_UINT32)},
                                                      {"System", api::Value("s", api::Type::TYPE_STRING)}}), false},
        {"a class the proxy does not know", sourceOf(unknownHere.def(), {{"Id", api::Value("u", api::Type::TYPE_STRING)}}), false},
        {"no instance", api::ConstInstanceRef(), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.sent, proxy->supported(c.source));
        if (!c.source)
            continue;
        std::size_t before = peer.documents().size();
        EXPECT_EQ("ok", outcome([&] {
            api::Session::InstanceIteratorRef it =
                proxy->getAssociators(c.source, poolDisk, pool, "Disk", "Pool", api::PropertySet::EMPTY);
            while (it->hasNext())
                it->next();
        }));
        EXPECT_EQ(c.sent ? 1u : 0u, peer.documents().size() - before);
        before = peer.documents().size();
        EXPECT_EQ("ok", outcome([&] {
            api::Session::InstanceIteratorRef it =
                proxy->getReferences(c.source, poolDisk, poolDisk, "Disk", api::PropertySet::EMPTY);
            while (it->hasNext())
                it->next();
        }));
        EXPECT_EQ(c.sent ? 1u : 0u, peer.documents().size() - before);
    }
    proxy->shutdown();
    session->shutdown();
}

TEST(OoppProxy, ACachedInstanceIsWrittenWhileItsClassStillExists)
{
    // A directory of its own for the cache file of this proxy.
    const std::string here = prgDir() + "/cache";
    ASSERT_EQ(0, ::mkdir(here.c_str(), 0700));
    ASSERT_EQ(0, ::chdir(here.c_str()));
    {
        const oopp::OOPPSessionRef session = serverSession("cache", "cp", "oopp_cache");
        oopp::SessionProxyRef proxy = proxyOn(session, "cache", "cp", "oopp_cache");
        const api::ClassDef& pool = *proxy->findClass("root/oopptest:OT_Pool");
        api::InstanceRef made(new oopp::Instance(api::SessionRef(proxy.get()), pool));
        api::PropertySet keys;
        keys.add(api::Property(pool.getProperty("Id", false), api::Value("kept", api::Type::TYPE_STRING)));
        dynamic_cast<oopp::Instance&>(*made).setKeyProperties(keys);
        dynamic_cast<oopp::Instance&>(*made).populated();
        // The instance holds one reference to its session.
        proxy->cacheInstance(made, true, 1);
        made.clear();
        proxy->shutdown();
        session->shutdown();
        proxy.clear();
    }
    // One record (the file's own encoding).
    EXPECT_EQ(0u, oopptest::readFile(here + "/InstCache.db").rfind("1 ", 0));
    ASSERT_EQ(0, ::chdir(prgDir().c_str()));
}

TEST(OoppProxy, TransactionsFollowTheFlagsAndTheThreadsCurrentOne)
{
    const oopp::OOPPSessionRef session = serverSession("trx", "tx", "oopp_trx");
    const oopp::SessionProxyRef off = proxyOn(session, "trx", "tx", "oopp_trx");
    const oopp::SessionProxyRef on = proxyOn(session, "trxon", "tx", "oopp_trx", true);
    typedef api::Transaction T;
    const auto arg = [](int flags) { return T::Argument(static_cast<T::Flag>(flags)); };
    std::thread([&] {
        for (int flags : {0, int(T::Flag_Create), int(T::Flag_NoContext), int(T::Flag_Get), T::Flag_Create | T::Flag_Get})
            EXPECT_TRUE(!off->getTransaction(arg(flags))) << flags;

        // Nothing current: Get answers null.
        EXPECT_TRUE(!on->getTransaction(arg(T::Flag_Get)));
        // Two calls without flags: the first is made current, the second is it.
        const T::TransactionRef first = on->getTransaction(arg(T::Flag_None));
        ASSERT_TRUE(!!first);
        EXPECT_EQ("OOPP::TransactionProxy", first->name());
        EXPECT_EQ(oopp::TransactionProxy::KEY, first->key());
        EXPECT_EQ(first.get(), on->getTransaction(arg(T::Flag_None)).get());
        EXPECT_EQ(first.get(), on->getTransaction(arg(T::Flag_Get)).get());
        // NoContext: a new one each time, never current.
        const T::TransactionRef loose1 = on->getTransaction(arg(T::Flag_NoContext));
        const T::TransactionRef loose2 = on->getTransaction(arg(T::Flag_NoContext | T::Flag_Get));
        ASSERT_TRUE(!!loose1 && !!loose2);
        EXPECT_NE(loose1.get(), loose2.get());
        EXPECT_NE(first.get(), loose1.get());
        EXPECT_EQ(first.get(), on->getTransaction(arg(T::Flag_Get)).get());
        const T::TransactionRef looseNew = on->getTransaction(arg(T::Flag_Create | T::Flag_NoContext));
        EXPECT_NE(first.get(), looseNew.get());
        EXPECT_EQ(first.get(), on->getTransaction(arg(T::Flag_Get)).get());
        // Create: a new one, made current.
        const T::TransactionRef created = on->getTransaction(arg(T::Flag_Create));
        EXPECT_NE(first.get(), created.get());
        EXPECT_EQ(created.get(), on->getTransaction(arg(T::Flag_Get)).get());
        // Begin and end have no effect beyond the states.
        EXPECT_TRUE(created->start());
        EXPECT_EQ(T::State_Started, created->getState());
        EXPECT_TRUE(created->end());
        EXPECT_EQ(T::State_Ended, created->getState());
    }).join();
    off->shutdown();
    on->shutdown();
    session->shutdown();
}

// ---------------------------------------------------------------------------
// Post start-up, shut-down and the registration wait, with real hosts.

TEST(OoppSessionLifeCycle, PostStartupLogsOncePerSessionOfTheProcess)
{
    if (!tcp::ConnectionSecret::hostSecret())
        tcp::ConnectionSecret::setHostSecret(tcp::ConnectionSecret::generate());
    Properties settings;
    const std::string i = "life/" + S;
    settings.setProperty(i + "providers", "oopp_parent lp");
    settings.setProperty(i + "oopp.process", "true");
    settings.setProperty(i + "oopp.process.peer_port_id", "1");
    const oopp::OOPPSessionRef host(new oopp::OOPPSession("life", settings));
    host->start();
    ASSERT_TRUE(!!host->getIndicationDrain());
    const auto startupLines = [&] {
        tirsatest::LogCapture log(bl::Severity_TRACE);
        host->startup();
        std::vector<std::string> out;
        for (const std::string& line : log.select(log.fresh(), "TRACE : post startup"))
            out.push_back(line);
        return out;  // (the log drops a line's trailing blank)
    };
    EXPECT_EQ(std::vector<std::string>{"TRACE : post startup called"}, startupLines());
    api::SessionRef one = api::Session::getSession("lone:lp", oopptest::providerSettings("lone", "lp", prgDir(), 0));
    api::SessionRef two = api::Session::getSession("ltwo:lq", oopptest::providerSettings("ltwo", "lq", prgDir(), 0));
    EXPECT_EQ((std::vector<std::string>{"TRACE : post startup called", "TRACE : post startup completed",
                                        "TRACE : post startup completed"}),
              startupLines());
    tirsatest::LogCapture log(bl::Severity_INFO);
    host->shutdown();
    EXPECT_EQ(std::vector<std::string>{"INFO : shutting down: life:oopp_parent ..."},
              log.select(log.fresh(), "INFO : shutting down"));
    // Once only. The other sessions' hosts may still log their own lines
    // meanwhile ("completed waiting for client connection").
    host->shutdown();
    EXPECT_EQ(std::vector<std::string>{}, log.select(log.fresh(), "INFO : shutting down"));
    one.clear();
    two.clear();
}

// The system call a thread of this process is in (its number), -1 when
// it cannot be read.
long currentSyscall(long tid)
{
    std::ifstream calls("/proc/self/task/" + std::to_string(tid) + "/syscall");
    long number = -1;
    return calls >> number ? number : -1;
}

// A wait for the peer's stop request: false when its time passes unasked.
// Threads waiting for it (for a day) sleep on a condition in the kernel,
// never in timed sleeps that look again; every one returns true once the
// request comes, and any later wait at once. A request that woke nobody
// would hold the test until ctest gives up on it.
TEST(OoppSessionLifeCycle, AStopRequestEndsEveryWaitForIt)
{
    const oopp::OOPPSessionRef session = serverSession("stopwait", "sw", "oopp_stopwait");
    EXPECT_FALSE(session->waitShutdownRequest(0));
    EXPECT_FALSE(session->waitShutdownRequest(30));
    const unsigned day = 24u * 3600u * 1000u;
    std::vector<int> answers(3, -1);
    std::vector<std::atomic<long>> tids(answers.size());
    std::vector<std::thread> waiters;
    for (std::size_t i = 0; i < answers.size(); ++i)
        waiters.emplace_back([&session, &answers, &tids, i] {
            tids[i].store(::syscall(SYS_gettid));
            answers[i] = session->waitShutdownRequest(day) ? 1 : 0;
        });
    // Each waiter seen blocked on a futex (a sleeping one shows
    // nanosleep, and never this).
    std::vector<long> seen(tids.size(), -1);
    for (int round = 0; round < 1000; ++round) {
        bool all = true;
        for (std::size_t i = 0; i < tids.size(); ++i) {
            if (seen[i] != SYS_futex)
                seen[i] = tids[i].load() != 0 ? currentSyscall(tids[i].load()) : -1;
            all = all && seen[i] == SYS_futex;
        }
        if (all)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_EQ(std::vector<long>(tids.size(), SYS_futex), seen);
    session->shutdownRequested();
    for (std::thread& t : waiters)
        t.join();
    EXPECT_EQ(std::vector<int>({1, 1, 1}), answers);
    EXPECT_TRUE(session->waitShutdownRequest(0));
    EXPECT_TRUE(session->waitShutdownRequest(day));
}

TEST(OoppSessionLifeCycle, AHostThatNeverRegistersFailsTheStartAndIsStopped)
{
    oopptest::Host host("neverreg");
    tirsatest::LogCapture log(bl::Severity_ERROR);
    EXPECT_EQ("SoftwareException: startup failure: oopp did not register back",
              failure([&] { host.start("register=false\n", "", 40); }));
    ASSERT_TRUE(!!host.session);
    EXPECT_EQ(std::vector<std::string>{"ERROR : oopp did not register back" + host.session->getPortId()},
              log.lines("ERROR : oopp did not"));
    EXPECT_FALSE(host.session->isRegistered());
    EXPECT_EQ(0, host.session->getController()->getPid());
    EXPECT_TRUE(host.session->getController()->isShutdown());
}

TEST(OoppSessionLifeCycle, AHostThatEndsAtOnceEndsTheWaitAtOnce)
{
    oopptest::Host host("endsatonce");
    // Polls of 1 s: all 30 would take 30 s; a host seen down ends the
    // wait after at most one.
    const auto started = std::chrono::steady_clock::now();
    tirsatest::LogCapture log(bl::Severity_ERROR);
    EXPECT_EQ("SoftwareException: startup failure: oopp did not register back",
              failure([&] { host.start("", "/bin/false", 4); }));
    const long ms = static_cast<long>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started).count());
    EXPECT_LT(ms, 15000);
    EXPECT_EQ(std::vector<std::string>{"ERROR : oopp did not register back" + host.session->getPortId()},
              log.lines("ERROR : oopp did not"));
}

// ---------------------------------------------------------------------------
// Through the object layer's registry, as the server opens a provider.

// Settings of instance `instance` serving `provider` out of process in the
// host of "oopp_" + provider, whose knobs file names the provider.
Properties registrySettings(const std::string& instance, const std::string& provider, const std::string& knobs)
{
    const std::string oop = "oopp_" + provider;
    const std::string dir = prgDir() + "/" + instance;
    ::mkdir(dir.c_str(), 0700);
    oopptest::writeFile(dir + "/" + instance + "_" + provider + "_prg.xml",
                        oopptest::readFile(std::string(OOPP_TEST_DIR) + "/OoppTestProvider_prg.xml"));
    oopptest::writeFile(dir + "/host.properties",
                        "provider=" + provider + "\nvolumes=0\nlog=" + dir + "/host.log\n" + knobs);
    Properties p;
    const std::string i = instance + "/" + S;
    p.setProperty(i + "providers", provider);
    p.setProperty(i + "provider." + provider + ".oopp.enable", "true");
    p.setProperty(i + "provider." + provider + ".oopp.provider", oop);
    p.setProperty(i + "oopp.providers", oop);
    p.setProperty(i + "oopp.config.prg_dir", dir);
    p.setProperty(i + "oopp.config.path", dir + "/host.properties");
    return p;
}

// Whether a process runs with the text in its command line.
bool runningWith(const std::string& text)
{
    FILE* p = ::popen("cat /proc/[0-9]*/cmdline 2>/dev/null | tr '\\0' ' '", "r");
    std::string all;
    char buf[4096];
    for (std::size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;)
        all.append(buf, n);
    ::pclose(p);
    return all.find(text) != std::string::npos;
}

TEST(OoppSessionRegistry, TheObjectLayerOpensTheProxyWithItsHostAndShutsBothDown)
{
    oopp::testhook::setTimeDivisor(40);
    oopp::testhook::setHostProgram(oopptest::siblingProgram("oopp_test_host"));
    oopp::provider::OOPPControllerImpl::setWorkArea(prgDir() + "/work");

    // A host that never registers: no proxy, no host left.
    const Properties never = registrySettings("rgn", "rgq", "register=false\n");
    EXPECT_EQ("SoftwareException: startup failure: oopp did not register back",
              failure([&] { api::Session::getSession("rgn:rgq", never); }));
    EXPECT_TRUE(!api::MetaSession::getMetaSession().findSession("rgn:rgq", api::MetaSession::Filter::SessionId,
                                                                 api::MetaSession::Flag::None));
    EXPECT_FALSE(runningWith(prgDir() + "/rgn/host.properties"));

    Properties settings = registrySettings("rgi", "rgp", "");
    // A second provider of the same host, opened after the start-up tasks.
    settings.setProperty("rgi/" + S + "providers", "rgp rgl");
    settings.setProperty("rgi/" + S + "provider.rgl.oopp.enable", "true");
    settings.setProperty("rgi/" + S + "provider.rgl.oopp.provider", "oopp_rgp");
    oopptest::writeFile(prgDir() + "/rgi/rgi_rgl_prg.xml",
                        oopptest::readFile(std::string(OOPP_TEST_DIR) + "/OoppTestProvider_prg.xml"));
    api::SessionRef opened = api::Session::getSession("rgi:rgp", settings);
    oopp::SessionProxyRef proxy(dynamic_cast<oopp::SessionProxy*>(opened.get()));
    ASSERT_TRUE(!!proxy);
    EXPECT_EQ("rgi:rgp", proxy->getConfigSessionId());
    EXPECT_EQ(prgDir() + "/rgi/rgi_rgp_prg.xml", proxy->getPrgFilePath());
    const oopp::OOPPSessionRef session = proxy->getOOPPSession();
    ASSERT_TRUE(!!session);
    EXPECT_EQ("rgi:oopp_rgp", session->getConfigSessionId());
    EXPECT_TRUE(session->isRegistered());
    const pid_t host = session->getController()->getPid();
    EXPECT_GT(host, 0);
    // Hidden: no lookup finds the protocol session.
    EXPECT_TRUE(!api::MetaSession::getMetaSession().findSession("rgi:oopp_rgp", api::MetaSession::Filter::SessionId,
                                                                 api::MetaSession::Flag::None));

    // Before the start-up tasks the registry of the protocol session is
    // empty; after them it serves the proxy's classes.
    EXPECT_TRUE(!session->getSession("root/oopptest:OT_Disk"));
    api::MetaSession::Startup::runAll();
    EXPECT_EQ(proxy.get(), session->getSession("root/oopptest:OT_Disk").get());
    const api::InstanceRef d1 = proxy->getInstance(
        api::InstanceName::encode("root/oopptest:OT_Disk", {{"Id", "d1"}}, opened), api::PropertySet::EMPTY);
    ASSERT_TRUE(!!d1);
    EXPECT_EQ("d1", d1->getProperty("Id").getValue().toString());
    EXPECT_EQ(proxy.get(), d1->getSession().get());

    // Opened after the start-up tasks ran: it enters the registry at its
    // start, on the same protocol session.
    api::SessionRef lateOpened = api::Session::getSession("rgi:rgl", settings);
    oopp::SessionProxyRef late(dynamic_cast<oopp::SessionProxy*>(lateOpened.get()));
    ASSERT_TRUE(!!late);
    EXPECT_EQ(session.get(), late->getOOPPSession().get());
    EXPECT_EQ(late.get(), session->getSession("root/oopptest:OT_Disk").get());
    lateOpened.clear();

    // The shut-down tasks break the cycle from both sides and stop the host.
    opened.clear();
    api::Session::releaseSessions(true);
    EXPECT_TRUE(!proxy->getOOPPSession());
    EXPECT_TRUE(!late->getOOPPSession());
    EXPECT_TRUE(!session->getSession("root/oopptest:OT_Disk"));
    EXPECT_EQ(0, session->getController()->getPid());
    EXPECT_NE(0, ::kill(host, 0));
    EXPECT_EQ(NULL_REFERENCE, outcome([&] { proxy->getInstance("x", api::PropertySet::EMPTY); }));
}

// ---------------------------------------------------------------------------
// The library's exported entries.

TEST(OoppLibrary, ExportsBothManagersAndItsOwnImageInformation)
{
    void* lib = ::dlopen("libVantorTirsa4Oopp.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, lib) << ::dlerror();
    typedef const BexlImageInfo_t* (*Info)();
    const Info info = reinterpret_cast<Info>(::dlsym(lib, "get_tirsa_image_info"));
    ASSERT_NE(nullptr, info);
    const BexlImageInfo_t* record = info();
    ASSERT_NE(nullptr, record);
    EXPECT_EQ(record, info());
    EXPECT_EQ(1, record->schema_ver);
    std::map<std::string, std::string> attributes;
    for (uint16_t i = 0; i < record->attr_count; ++i)
        attributes[record->attributes[i].name] = record->attributes[i].value;
    EXPECT_EQ("VantorTirsa4Oopp", attributes["InternalName"]);
    EXPECT_EQ("libVantorTirsa4Oopp.so", attributes["OriginalFilename"]);
    typedef api::base::SessionManager* (*Factory)();
    for (const char* entry :
         {"com_vantor_pelk_tirsa_oopp_SessionProxyManager", "com_vantor_pelk_tirsa_oopp_OOPPSessionManager"}) {
        SCOPED_TRACE(entry);
        const Factory factory = reinterpret_cast<Factory>(::dlsym(lib, entry));
        ASSERT_NE(nullptr, factory);
        const com::vantor::pelk::bexl::mem::RcoRef<api::base::SessionManager> made(factory());
        EXPECT_TRUE(!!made);
    }
    ::dlclose(lib);
}

// The shipped library holds none of the tests' knobs, and its own seam
// keeps every wait as long as asked and names no other host program, while
// this test program's seam (its definitions bind the library's calls here)
// shortens them.
TEST(OoppLibrary, ShipsNoTestKnobAndItsSeamChangesNothing)
{
    void* lib = ::dlopen("libVantorTirsa4Oopp.so", RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(nullptr, lib) << ::dlerror();
    for (const char* knob : {"_ZN3com6vantor4pelk5tirsa4oopp8testhook14setTimeDivisorEj",
                             "_ZN3com6vantor4pelk5tirsa4oopp8testhook14setReadTimeoutEj",
                             "_ZN3com6vantor4pelk5tirsa4oopp8testhook14setHostProgramERKNSt7__cxx1112basic_"
                             "stringIcSt11char_traitsIcESaIcEEE",
                             "_ZN3com6vantor4pelk5tirsa4oopp3req15RequestReceiver21setReadTimeoutForTestEj"}) {
        EXPECT_EQ(nullptr, ::dlsym(lib, knob)) << knob;
    }
    typedef std::int64_t (*Wait)(std::int64_t);
    typedef std::string (*Program)();
    const Wait shippedWait = reinterpret_cast<Wait>(::dlsym(lib, "_ZN3com6vantor4pelk5tirsa4oopp4seam6waitMsEl"));
    const Program shippedProgram =
        reinterpret_cast<Program>(::dlsym(lib, "_ZN3com6vantor4pelk5tirsa4oopp4seam11hostProgramB5cxx11Ev"));
    const Wait shippedRead =
        reinterpret_cast<Wait>(::dlsym(lib, "_ZN3com6vantor4pelk5tirsa4oopp4seam13readTimeoutMsEl"));
    ASSERT_NE(nullptr, shippedWait);
    ASSERT_NE(nullptr, shippedProgram);
    ASSERT_NE(nullptr, shippedRead);
    oopp::testhook::setTimeDivisor(10);
    oopp::testhook::setReadTimeout(1000);
    oopp::testhook::setHostProgram("/bin/false");
    EXPECT_EQ((std::vector<std::int64_t>{5000, 1, 0, 0}),
              (std::vector<std::int64_t>{shippedWait(5000), shippedWait(1), shippedWait(0), shippedWait(-3)}));
    EXPECT_EQ("", shippedProgram());
    EXPECT_EQ(30000, shippedRead(30000));
    EXPECT_EQ((std::vector<std::int64_t>{500, 1, 0}),
              (std::vector<std::int64_t>{oopp::seam::waitMs(5000), oopp::seam::waitMs(1), oopp::seam::waitMs(0)}));
    EXPECT_EQ("/bin/false", oopp::seam::hostProgram());
    EXPECT_EQ(1000, oopp::seam::readTimeoutMs(30000));
    oopp::testhook::setTimeDivisor(1);
    oopp::testhook::setReadTimeout(0);
    oopp::testhook::setHostProgram("");
    ::dlclose(lib);
}

}  // namespace
