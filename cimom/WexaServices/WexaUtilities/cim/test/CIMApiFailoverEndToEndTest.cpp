// The fail-over of a method call: this process serves CX_Widget with a
// provider that asks for fail-over on every method call; the real program
// qumo with the adapter's test provider stands in as the peer. With the
// test context handler (which, like the default one, names a peer without
// changing the target) the one attempt goes over CIM-XML to the same
// address and port, marked so that the peer does not pass it on; a failed
// attempt, or a call that may not fail over, becomes CWXNCIMFailoverException.
#include <gtest/gtest.h>

#include <stdexcept>

#include "CIMApiServerSupport.h"
#include "CIMApiTestSupport.h"
#include "CWXNCIMFailoverException.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMStatus.h"
#include "WxnObjectTestSupport.h"

namespace {

using cimapitest::ReadRequest;
using cimapitest::RecordingApi;

typedef CIMApi::ParameterList Parameters;

const char* const NS = "root/cxtest";
const char* const PROVIDER_MESSAGE = "This node hands the call to its peer";

const char* const REGISTRATION =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
    "<WexaProvider>\n"
    "  <Name Value=\"ApiFailoverProvider\"/>\n"
    "  <NAMESPACE Value=\"root/cxtest\"/>\n"
    "  <Vendor Value=\"Qumo tests\"/>\n"
    "  <PROTOCOLINTERFACE Value=\"CIM\"/>\n"
    "  <APIMAPPING Value=\"Native\"/>\n"
    "  <Type Value=\"Instance\"/>\n"
    "  <Location Value=\"cimapifailoverprovider\"/>\n"
    "  <ClassList>\n"
    "    <Class Name=\"CX_Widget\">\n"
    "      <Property Name=\"Id\" Type=\"string\"/>\n"
    "      <Method Name=\"Resize\" Type=\"uint32\"/>\n"
    "      <Method Name=\"Fail\" Type=\"uint32\"/>\n"
    "    </Class>\n"
    "  </ClassList>\n"
    "</WexaProvider>\n";

WXNSmrPtr<IWexaInstanceName> widget(const char* id)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(id))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName("CX_Widget", keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

Parameters oneParameter(const char* name, unsigned int value)
{
    Parameters in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    in->append(WXNSmrPtr<IWexaActualParameter>(new CWexaActualParameter(
        name, WXNSmrPtr<IWexaValue>(new CWexaValue(value, CWexaType::uint32)))));
    return in;
}

class CIMApiFailover : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        server = new cimapitest::TestServer();
        if (server->started)
            failure = cimapitest::startInProcessProviders(
                {{"ApiFailoverProvider_prg.xml", REGISTRATION}});
    }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        ASSERT_TRUE(server->started) << server->diagnostics();
        ASSERT_EQ("", failure);
        TestContextHandler::reset();
    }

    // Runs the method on w1 in process, through the client's own fail-over.
    WXNSmrPtr<IWexaValue> call(RecordingApi& api, const char* method, const Parameters& in,
                               Parameters& out, bool isFailOverToPeer)
    {
        return api.executeMethod(NS, widget("w1"), method, in, out, 30000, nullptr, nullptr,
                                 nullptr, isFailOverToPeer, WXNSmrPtr<IWexaTransaction>(), false,
                                 false, false, false);
    }

    static cimapitest::TestServer* server;
    static std::string failure;
    ServerLogCapture log;
};

cimapitest::TestServer* CIMApiFailover::server = nullptr;
std::string CIMApiFailover::failure;

TEST_F(CIMApiFailover, ThePeerServesTheCallOnce)
{
    RecordingApi api("127.0.0.1", server->portText().c_str());
    api.passOn = true;
    Parameters out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    WXNSmrPtr<IWexaValue> result;
    try {
        result = call(api, "Resize", oneParameter("NewSize", 17), out, true);
    } catch (const WexaBaseException& e) {
        FAIL() << str(e.getMessage()) << "\n" << server->diagnostics();
    }
    ASSERT_FALSE(result.IsNull());
    // The peer's provider starts w1 at the size its data gives.
    const std::string former = str(result->getAsString());
    EXPECT_FALSE(former.empty());
    ASSERT_EQ(1u, out->entries());
    EXPECT_EQ("OldSize", str(out->at(0)->getName()));
    EXPECT_EQ(former, str(out->at(0)->getValue()->getAsString()));

    ASSERT_EQ(1u, api.exchanges.size()) << "exactly one attempt at the peer";
    const cimapitest::Exchange& attempt = api.exchanges[0];
    EXPECT_EQ("http://127.0.0.1:" + server->portText() + "  ", attempt.serverName);
    EXPECT_EQ(120000, attempt.timeout);
    ReadRequest read(attempt.request);
    ASSERT_FALSE(read.call.IsNull()) << attempt.request;
    EXPECT_FALSE(read.call->isFailOverToPeer()) << "the peer must not pass the call on";
    bool logged = false;
    for (const CapturedLine& line : log.lines)
        logged = logged || (line.source == "QUMO" &&
                            line.text.find("ResizeCaught Failover exception") != std::string::npos);
    EXPECT_TRUE(logged) << "the fail-over request is logged";

    // The peer really changed its widget: asking again returns the new size.
    Parameters again(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
    result = call(api, "Resize", oneParameter("NewSize", 3), again, true);
    ASSERT_FALSE(result.IsNull());
    EXPECT_EQ("17", str(result->getAsString()));
}

TEST_F(CIMApiFailover, FailuresCarryTheProvidersAndThePeersError)
{
    const int deadPort = servertest::freePort();
    struct Case {
        const char* name;
        const char* method;
        bool isFailOverToPeer;
        bool noContextUtilities;
        int port;                    // 0: the server's
        std::function<void()> fail;  // set: the exchange throws this instead
        bool attempted;
        int peerCode;             // when attempted; 0: a network failure's code, unchecked
        const char* peerMessage;  // when attempted: text it holds
    };
    const Case cases[] = {
        {"may not fail over", "Resize", false, false, 0, nullptr, false, 0, ""},
        {"no peer to ask", "Resize", true, true, 0, nullptr, false, 0, ""},
        {"the peer's provider fails", "Fail", true, false, 0, nullptr, true, 6,
         "Fail was called with status 6"},
        {"the peer cannot be reached", "Resize", true, false, deadPort, nullptr, true, 0, ""},
        {"the peer fails otherwise", "Resize", true, false, 0,
         [] { throw std::runtime_error("broken"); }, true, -1,
         "An unknown exception occurred contacting the peer."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TestContextHandler::setNoContextUtilities(c.noContextUtilities);
        const std::string port = c.port == 0 ? server->portText() : std::to_string(c.port);
        RecordingApi api("127.0.0.1", port.c_str());
        api.passOn = !c.fail;
        api.fail = c.fail;
        Parameters out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
        Parameters in =
            std::string(c.method) == "Fail" ? oneParameter("Code", 6) : oneParameter("NewSize", 1);
        try {
            call(api, c.method, in, out, c.isFailOverToPeer);
            ADD_FAILURE() << "the call must fail";
        } catch (const CWXNCIMFailoverException& e) {
            EXPECT_EQ(PROVIDER_MESSAGE, str(e.getMessage()));
            EXPECT_EQ(CIM_ERR_SERVER_IS_SHUTTING_DOWN, e.getCode());
            EXPECT_EQ(c.attempted, e.isPeerInfoValid());
            if (c.attempted) {
                EXPECT_NE(std::string::npos, str(e.getPeerMessage()).find(c.peerMessage))
                    << str(e.getPeerMessage());
                if (c.peerCode != 0)
                    EXPECT_EQ(c.peerCode, e.getPeerCode());
                else
                    EXPECT_FALSE(str(e.getPeerMessage()).empty());
            }
        }
        EXPECT_EQ(c.attempted ? 1u : 0u, api.exchanges.size());
    }
    TestContextHandler::setNoContextUtilities(false);
}

}  // namespace
