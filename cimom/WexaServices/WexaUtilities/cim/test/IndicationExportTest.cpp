// The indication writer against a peer on a loop-back port: an addition or
// an entered relationship fetches both ends of the association from the
// object manager (here the peer, found through the port configuration)
// with two GetInstance calls, index 0 first; the written export request
// validates against the DTD and reaches a listener that stores it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CIMApi.h"
#include "CimWriterTestUtil.h"
#include "FakeCimPeer.h"
#include "IndicationTestSupport.h"

namespace {

using namespace indtest;

bool has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

std::string bodyOf(const std::string& request)
{
    const size_t start = request.find("\n\n");
    return start == std::string::npos ? "" : request.substr(start + 2);
}

// Posts the document to the listener as an export request; the HTTP status.
int postExport(int port, const std::string& doc, const std::string& dir)
{
    const std::string file = dir + "/export.xml";
    std::ofstream(file.c_str(), std::ios::binary) << doc;
    const std::string command =
        "curl -s --max-time 30 -o /dev/null -w '%{http_code}' "
        "-H 'Content-Type: application/xml; charset=\"utf-8\"' -H 'CIMExport: MethodRequest' "
        "-H 'CIMExportMethod: ExportIndication' --data-binary @'" + file +
        "' http://127.0.0.1:" + std::to_string(port) + "/ 2>/dev/null";
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return 0;
    char buf[64];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0)
        out.append(buf, n);
    pclose(p);
    return atoi(out.c_str());
}

TEST(IndicationExport, FetchedEndsTravelToTheListener)
{
    cimtest::FakeCimPeer peer;
    ASSERT_NE(0, peer.port()) << "the peer did not start";
    CIMApi::setPortInfo(WXNSmrPtr<qumo::PortInfo>(new cimtest::PeerPortInfo(peer.port())));
    wxn_test::ScratchDir scratch;

    char created = 1;
    struct Case {
        int type;
        const char* className;
        bool createdFlag;
    } cases[] = {
        {IWexaIndication::IndicationAddition, "Wexa_AdditionIndication", true},
        {IWexaIndication::IndicationEnterRelationship, "Wexa_EnterRelationshipIndication", false},
    };
    size_t seen = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.className);
        WXNSmrPtr<IWexaIndication> ind = indication(association(), c.type, &created,
                                                    IWexaIndication::IndicationClass);
        const std::string written = body(*ind, false);
        const std::string doc = document(written);

        // Two loop-back GetInstance calls, the first reference first.
        std::vector<std::string> requests = peer.requests();
        ASSERT_EQ(seen + 2, requests.size());
        const char* ends[] = {"CX_Widget", "CX_Gadget"};
        for (int i = 0; i < 2; ++i) {
            const std::string fetch = requests[seen + i];
            EXPECT_EQ(0u, fetch.find("/cimom\n")) << fetch;
            EXPECT_TRUE(has(fetch, "IMETHODCALL NAME=\"getInstance\"")) << fetch;
            EXPECT_TRUE(has(fetch, std::string("<INSTANCENAME CLASSNAME=\"") + ends[i] + "\""))
                << fetch;
            EXPECT_TRUE(has(fetch, "<NAMESPACE NAME=\"root\"") &&
                        has(fetch, "<NAMESPACE NAME=\"cxtest\""))
                << "the reference's namespace: " << fetch;
        }

        EXPECT_TRUE(has(doc, std::string("<INSTANCE CLASSNAME=\"") + c.className + "\">"));
        EXPECT_DTD_VALID(doc);
        WXNSmrPtr<IWexaObject> read = readIndicationInstance(written);
        ASSERT_FALSE(read.IsNull());
        WXNSmrPtr<IWexaObject> instance = embeddedObject(read, "Instance");
        WXNSmrPtr<IWexaObject> other = embeddedObject(read, "AssociatedInstance");
        ASSERT_FALSE(instance.IsNull());
        ASSERT_FALSE(other.IsNull());
        EXPECT_STREQ("CX_Widget", instance->getClassName().data());
        EXPECT_STREQ("CX_Gadget", other->getClassName().data());
        EXPECT_EQ("yes", propertyText(instance, "Fetched")) << "the fetched instance, not the key";
        EXPECT_EQ("g1", propertyText(other, "Id"));
        EXPECT_EQ(c.createdFlag ? "true" : "<none>", propertyText(read, "ObjectCreated"));
        EXPECT_EQ("Class", propertyText(exportParameter(written, "IndicationContext"),
                                        "IndicationIntent"));

        seen += 2;
        ASSERT_EQ(200, postExport(peer.port(), doc, scratch.path()));
        requests = peer.requests();
        ASSERT_EQ(seen + 1, requests.size());
        EXPECT_EQ(doc, bodyOf(requests.back())) << "the listener got the request unchanged";
        seen = requests.size();
    }
}

}  // namespace
