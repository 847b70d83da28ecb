// CIMApi's configuration: what each constructor targets, the search for
// this machine's CIM port in the port configuration, the transaction
// constructor and the default client. The target shows in the descriptor
// and TLS flag an operation hands to the exchange, which a derived client
// captures; no provider manager exists here, so every call takes the
// network road.
#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "../../net/test/socket_test_support.h"
#include "CIMApi.h"
#include "CIMApiTestServer.h"
#include "IWexaTransaction.h"
#include "PortData.h"
#include "PortInfo.h"
#include "TestContextHandler.h"
#include "WexaBaseException.h"
#include "WexaProviderAuthorization.h"
#include "WexaTransactionInfo.h"

namespace {

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

class FakePortInfo : public qumo::PortInfo {
public:
    // (port, isSecure) in configuration order.
    explicit FakePortInfo(const std::vector<std::pair<uint32_t, bool> >& entries)
        : _ports(new std::vector<qumo::PortData>())
    {
        int id = 0;
        for (const auto& e : entries) {
            WXNSmrPtr<qumo::PortData::PortSettings> settings(
                new qumo::PortData::PortSettings(e.second, false));
            _ports->push_back(qumo::PortData(WXNString::itoa(id++), e.first, settings,
                                             qumo::PortData::InterfaceList()));
        }
    }
    PortDataVectorPtr getPortData() override { return _ports; }
    void setPortData(PortDataVectorPtr portData) override { _ports = portData; }
    WXNString getInteropNamespace() override { return "interop"; }
    WXNString getHostName() override { return "localhost"; }
    void loadPortInfo() override {}
    StringListPtr getIpV4InterfaceList() override { return StringListPtr(); }

private:
    PortDataVectorPtr _ports;
};

void usePorts(const std::vector<std::pair<uint32_t, bool> >& entries)
{
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new FakePortInfo(entries)));
}

struct Captured {
    std::string serverName;
    bool isSecure = false;
};

// Records what an operation hands to the exchange instead of sending it.
class Capture : public CIMApi {
public:
    using CIMApi::CIMApi;

    Captured target()
    {
        enumerateInstances("root/cxtest", "CX_Widget", StringList(), DefaultTimeout, nullptr,
                           nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
        return _captured;
    }

protected:
    ObjectList _contactServerForIntrinsicRequest(WXNString serverName, WXNString,
                                                 std::ostringstream&, int, const WXNString&,
                                                 const WXNString&, bool isPortSecure) override
    {
        _captured.serverName = str(serverName);
        _captured.isSecure = isPortSecure;
        return ObjectList();
    }

private:
    Captured _captured;
};

class Transaction : public IWexaTransaction {
public:
    explicit Transaction(const WXNSmrPtr<WexaTransactionInfo>& info) : _info(info) {}
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }

private:
    WXNSmrPtr<WexaTransactionInfo> _info;
};

WXNSmrPtr<IWexaTransaction> transactionOf(const WXNSmrPtr<WexaProviderAuthorization>& auth)
{
    // Time-out -1: no watchdog timer.
    WXNSmrPtr<WexaTransactionInfo> info(
        new WexaTransactionInfo(auth, "CX_Widget", "Resize", -1, "", "", "", "", ""));
    return WXNSmrPtr<IWexaTransaction>(new Transaction(info));
}

}  // namespace

TEST(CIMApiConfig, EachConstructorTargetsItsAddressPortDigestAndTls)
{
    // The first non-TLS entry is this machine's CIM port.
    usePorts({{5989, true}, {5988, false}, {6988, false}});
    const WXNString ip("10.0.0.1");
    const WXNString port("6000");
    const WXNString empty;
    struct Case {
        const char* what;
        std::function<Capture*()> make;
        const char* serverName;
        bool isSecure;
    } cases[] = {
        {"default", [] { return new Capture(); }, "http://127.0.0.1:5988", false},
        {"address and port", [&] { return new Capture(ip, port); }, "http://10.0.0.1:6000",
         false},
        {"TLS flag", [&] { return new Capture(ip, port, true); }, "http://10.0.0.1:6000", true},
        {"digest given as a literal",
         [&] { return new Capture(ip, port, "D1GEST"); }, "http://10.0.0.1:6000 D1GEST", false},
        {"digest as WXNString",
         [&] { return new Capture(ip, port, WXNString("D1GEST")); },
         "http://10.0.0.1:6000 D1GEST", false},
        {"TLS flag and digest", [&] { return new Capture(ip, port, true, "D1GEST"); },
         "http://10.0.0.1:6000 D1GEST", true},
        {"digest, TLS and user", [&] { return new Capture(ip, port, "D1GEST", true, "carol"); },
         "http://10.0.0.1:6000 D1GEST", true},
        {"empty port: the local non-TLS port, TLS off",
         [&] { return new Capture(ip, empty, true); }, "http://10.0.0.1:5988", false},
        {"empty port with digest and TLS",
         [&] { return new Capture(ip, empty, true, "D1GEST"); }, "http://10.0.0.1:5988 D1GEST",
         false},
        {"empty port in the five-value form",
         [&] { return new Capture(ip, empty, "D1GEST", true, "carol"); },
         "http://10.0.0.1:5988 D1GEST", false},
    };
    for (const Case& c : cases) {
        std::unique_ptr<Capture> client(c.make());
        const Captured got = client->target();
        EXPECT_EQ(c.serverName, got.serverName) << c.what;
        EXPECT_EQ(c.isSecure, got.isSecure) << c.what;
    }
}

TEST(CIMApiConfig, FindsTheLocalPortInThePortConfiguration)
{
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, bool> > ports;
        const char* serverName;
    } cases[] = {
        {"first non-TLS entry in order", {{7000, false}, {5988, false}}, "http://127.0.0.1:7000"},
        {"TLS entries are passed over", {{5989, true}, {15988, false}}, "http://127.0.0.1:15988"},
        {"no non-TLS entry: port 0", {{5989, true}}, "http://127.0.0.1:0"},
        {"no entries: port 0", {}, "http://127.0.0.1:0"},
    };
    for (const Case& c : cases) {
        usePorts(c.ports);
        EXPECT_EQ(c.serverName, Capture().target().serverName) << c.what;
    }

    // A context handler that dictates no port leaves the search to the
    // port configuration.
    TestContextHandler::install();
    usePorts({{5989, true}, {5988, false}});
    EXPECT_EQ("http://127.0.0.1:5988", Capture().target().serverName) << "with a context handler";

    // Without a port configuration the search fails with the null-pointer
    // exception, also for an explicit target with an empty port.
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>());
    EXPECT_THROW(Capture(), WexaBaseException);
    EXPECT_THROW(Capture("10.0.0.1", ""), WexaBaseException);
    EXPECT_NO_THROW(Capture("10.0.0.1", "5988"));
}

TEST(CIMApiConfig, TransactionConstructorActsAsTheCaller)
{
    usePorts({{5988, false}});
    WXNSmrPtr<WexaProviderAuthorization> auth(
        new WexaProviderAuthorization("D1GEST", "dave", "secret"));
    Capture client(transactionOf(auth));
    const Captured got = client.target();
    EXPECT_EQ("http://127.0.0.1:5988 D1GEST", got.serverName);
    EXPECT_FALSE(got.isSecure);

    // A missing link of the chain fails the construction.
    EXPECT_THROW(Capture{WXNSmrPtr<IWexaTransaction>()}, WexaBaseException);
    EXPECT_THROW(Capture{WXNSmrPtr<IWexaTransaction>(
                     new Transaction(WXNSmrPtr<WexaTransactionInfo>()))},
                 WexaBaseException);
    EXPECT_THROW(Capture{transactionOf(WXNSmrPtr<WexaProviderAuthorization>())},
                 WexaBaseException);
}

TEST(CIMApiConfig, UserNameGoesIntoTheAuthorizationHeader)
{
    // Credentials travel to a loopback target in the clear.
    sockettest::logs();
    ::signal(SIGPIPE, SIG_IGN);
    const std::string body = cimapitest::responseDocument(
        "<IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE/></IMETHODRESPONSE>");
    cimapitest::CannedServer server(cimapitest::answer(
        "200 OK",
        "CIMOperation: MethodResponse\r\nContent-Length: " + std::to_string(body.size()) + "\r\n",
        body));
    CIMApi client("127.0.0.1", WXNString::itoa(server.port()), "D1GEST", false, "carol");
    CIMApi::ObjectList list = client.enumerateInstances(
        "root/cxtest", "CX_Widget", CIMApi::StringList(), CIMApi::DefaultTimeout, nullptr,
        nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
    EXPECT_FALSE(list.IsNull());
    EXPECT_NE(std::string::npos,
              server.request().find("Authorization: Digest response=\"D1GEST\",username=\"carol\""))
        << server.request();
}

TEST(CIMApiConfig, DefaultClientIsBuiltOnce)
{
    usePorts({{5988, false}});
    std::vector<CIMApi*> seen(8, nullptr);
    std::vector<std::thread> threads;
    for (size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = CIMApi::getInstance(); });
    for (std::thread& t : threads)
        t.join();
    ASSERT_NE(nullptr, seen[0]);
    for (CIMApi* p : seen)
        EXPECT_EQ(seen[0], p);
    EXPECT_EQ(30000, CIMApi::DefaultTimeout);
    EXPECT_EQ(30000, seen[0]->getDefaultTimeout());
    EXPECT_EQ("root/vantor/qumo", str(CIMApi::TargetNameSpace));
}
