// The indication writer against the real program qumo with the CIM-XML
// adapter and its test provider: an addition indication over the
// association CX_WidgetGadget fetches both ends from the server with the
// default client (this machine's CIM port from the port configuration) and
// writes them whole; the export request validates against the DTD and a
// listener on a loop-back port receives it unchanged.
#include <gtest/gtest.h>

#include <string>

#include "CIMApi.h"
#include "CIMApiServerSupport.h"
#include "CimWriterTestUtil.h"
#include "FakeCimPeer.h"
#include "IndicationTestSupport.h"

namespace {

using namespace indtest;

std::string lastBody(const cimtest::FakeCimPeer& listener)
{
    const std::vector<std::string> requests = listener.requests();
    if (requests.empty())
        return "";
    const size_t start = requests.back().find("\n\n");
    return start == std::string::npos ? "" : requests.back().substr(start + 2);
}

TEST(IndicationExportEndToEnd, AdditionCarriesTheServersInstances)
{
    cimapitest::TestServer server;
    ASSERT_TRUE(server.started) << server.diagnostics();
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(server.port)));

    char created = 1;
    WXNSmrPtr<IWexaIndication> ind = indication(association(), IWexaIndication::IndicationAddition,
                                                &created, IWexaIndication::IndicationBoth,
                                                Names(), Names(), true);
    const std::string written = body(*ind, false);
    const std::string doc = document(written);
    EXPECT_DTD_VALID(doc);

    WXNSmrPtr<IWexaObject> read = readIndicationInstance(written);
    ASSERT_FALSE(read.IsNull()) << doc;
    WXNSmrPtr<IWexaObject> instance = embeddedObject(read, "Instance");
    WXNSmrPtr<IWexaObject> other = embeddedObject(read, "AssociatedInstance");
    ASSERT_FALSE(instance.IsNull()) << doc;
    ASSERT_FALSE(other.IsNull()) << doc;
    EXPECT_STREQ("CX_Widget", instance->getClassName().data());
    EXPECT_EQ("w1", propertyText(instance, "Id"));
    EXPECT_GT(instance->getNumberOfProperties(true), 1u) << "the whole instance, not its keys";
    EXPECT_STREQ("CX_Gadget", other->getClassName().data());
    EXPECT_EQ("g1", propertyText(other, "Id"));
    EXPECT_GT(other->getNumberOfProperties(true), 1u);
    EXPECT_EQ("true", propertyText(read, "ObjectCreated"));

    cimtest::FakeCimPeer listener;
    ASSERT_NE(0, listener.port());
    wxn_test::ScratchDir scratch;
    const std::string file = scratch.path() + "/export.xml";
    std::ofstream(file.c_str(), std::ios::binary) << doc;
    const std::string status = servertest::run(
        "curl -s --max-time 30 -o /dev/null -w '%{http_code}' "
        "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMExport: MethodRequest' "
        "-H 'CIMExportMethod: ExportIndication' --data-binary @" + servertest::quoted(file) +
        " http://127.0.0.1:" + listener.portText() + "/ 2>/dev/null");
    EXPECT_EQ("200", status);
    EXPECT_EQ(doc, lastBody(listener));
}

}  // namespace
