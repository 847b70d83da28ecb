// ExecQuery over all classes: what it reads of the request, the statuses it
// reports, and its one optimized EnumerateResponse or fault.
#include <gtest/gtest.h>

#include <string>

#include "CWexaObject.h"
#include "ExecQueryOperation.h"
#include "HTTPTestStreams.h"
#include "IMultiResponse.h"
#include "OperationTestSupport.h"
#include "WSManTestSupport.h"

namespace {

const std::string ALL = "http://schemas.dmtf.org/wbem/wscim/1/*";
const std::string CQL = "http://schemas.dmtf.org/wbem/cql/1/dsp0202.pdf";
const std::string XPATH = "http://www.w3.org/TR/1999/REC-xpath-19991116";

// An Enumerate on the all-classes URI; filter is the whole Filter element
// or empty, mode the EnumerationMode text or empty.
WXNSmrPtr<SOAPMessage> enumerate(const std::string& filter, const std::string& mode, const std::string& ns = "",
                                 const std::string& more = "")
{
    optest::recordServerLog();
    std::string header = more + "<wsa:To>http://localhost/wsman</wsa:To><wsman:ResourceURI>" + ALL +
                         "</wsman:ResourceURI>"
                         "<wsa:ReplyTo><wsa:Address>http://www.w3.org/2005/08/addressing/anonymous</wsa:Address>"
                         "</wsa:ReplyTo><wsa:Action>http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate"
                         "</wsa:Action><wsa:MessageID>uuid:00000000-0000-0000-0000-000000000001</wsa:MessageID>";
    if (!ns.empty())
        header += "<wsman:SelectorSet><wsman:Selector Name=\"__cimnamespace\">" + ns +
                  "</wsman:Selector></wsman:SelectorSet>";
    std::string body = "<wsen:Enumerate>";
    if (!mode.empty())
        body += "<wsman:EnumerationMode>" + mode + "</wsman:EnumerationMode>";
    body += filter + "</wsen:Enumerate>";
    return wsmantest::parse(wsmantest::envelope(header, body)).message;
}

// The header parser refuses an empty Filter element; a Filter whose text
// is empty reaches the operation only this way.
void emptyFilter(const WXNSmrPtr<SOAPMessage>& message)
{
    WXNSmrPtr<WSManagementInfo> info = WSManUtil::getMessageContext(message)->getWsManInfo();
    info->setFragmentDialectExpression(SOAPStringPtr(new SOAPString("")));
}

std::string filter(const std::string& dialect, const std::string& text)
{
    return "<wsman:Filter Dialect=\"" + dialect + "\">" + text + "</wsman:Filter>";
}

std::string str(const WXNString& text) { return text.isNull() ? "" : std::string(text.data(), text.length()); }

WXNSmrPtr<IWexaObject> widget()
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > none(new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    return WXNSmrPtr<IWexaObject>(new CWexaObject(WXNString("root/x"), WXNString("CIM_Widget"), WXNString(""), none));
}

// Runs the reply writer over results handed to the operation's collection
// as the operation handler would.
std::string reply(ExecQueryOperation& operation, int objects)
{
    {
        WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > writer = operation.getResponse();
        for (int i = 0; i < objects; ++i)
            writer->add(widget(), false);
        writer->Close();
    }
    operation.allowComplete();
    wxnhttptest::MemoryOStream out;
    operation.writeResponse(out);
    out.flush();
    return out.text();
}

size_t count(const std::string& text, const std::string& part)
{
    size_t n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1))
        ++n;
    return n;
}

}  // namespace

TEST(WSManExecQuery, ReadsTheRequest)
{
    const struct {
        const char* name;
        std::string filter, mode, ns;
        int status;
        const char* context;
        const char* nameSpace;
        const char* query;
    } cases[] = {
        {"CQL, no mode", filter(CQL, "SELECT * FROM CIM_Widget"), "", "root/x", 0, "X_X_XXXX_", "root/x",
         "SELECT * FROM CIM_Widget"},
        {"XPath dialect taken as CQL", filter(XPATH, "SELECT Id FROM CIM_Widget WHERE Id &lt; 3"), "EnumerateEPR", "",
         0, "O_X_EPROnly_", "", "SELECT Id FROM CIM_Widget WHERE Id < 3"},
        {"objects and references", filter(CQL, "SELECT * FROM CIM_Widget"), "EnumerateObjectAndEPR", "", 0,
         "O_X_ObjAndEPR_", "", "SELECT * FROM CIM_Widget"},
        {"other mode", filter(CQL, "SELECT * FROM CIM_Widget"), "EnumerateObject", "", 0, "X_X_XXXX_", "",
         "SELECT * FROM CIM_Widget"},
        {"empty filter", "", "EnumerateEPR", "", 4, "O_X_EPROnly_", "", ""},
        {"no filter", "", "EnumerateEPR", "root/x", 1, "", "root/x", ""},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = enumerate(c.filter, c.mode, c.ns);
        if (c.status == 4)
            emptyFilter(message);
        ExecQueryOperation operation(nullptr, message, WXNSmrPtr<qumo::security::ISecurityToken>());
        EXPECT_EQ(c.status, operation.getErrorCode()) << c.name;
        EXPECT_EQ(c.status == 0, operation.isValid()) << c.name;
        EXPECT_EQ(c.context, str(operation.getEnumContextText())) << c.name;
        EXPECT_EQ(c.nameSpace, str(operation.getNameSpace())) << c.name;
        EXPECT_EQ(c.query, str(operation.getFilterQuery())) << c.name;
        if (c.status != 1) {
            EXPECT_EQ("DMTF:CQL", str(operation.getFilterQueryLanguage())) << c.name;
        }
    }
}

TEST(WSManExecQuery, ReportsOnlyTheQueryStatuses)
{
    const struct {
        int given, recorded;
    } cases[] = {{1, 1}, {2, 2}, {3, 3}, {4, 4}, {7, 7}, {14, 14}, {16, 16}, {15, 1}, {6, 1}, {5, 1}, {27, 1}};
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = enumerate(filter(CQL, "SELECT * FROM CIM_Widget"), "");
        ExecQueryOperation operation(nullptr, message, WXNSmrPtr<qumo::security::ISecurityToken>());
        operation.setErrorCode(c.given);
        EXPECT_EQ(c.recorded, operation.getErrorCode()) << c.given;
    }
}

TEST(WSManExecQuery, AnswersOneOptimizedEnumerateResponse)
{
    const struct {
        const char* mode;
        size_t instances, references;
    } cases[] = {{"", 3, 0}, {"EnumerateEPR", 0, 3}, {"EnumerateObjectAndEPR", 3, 3}};
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = enumerate(filter(CQL, "SELECT * FROM CIM_Widget"), c.mode);
        ExecQueryOperation operation(nullptr, message, WXNSmrPtr<qumo::security::ISecurityToken>());
        const std::string xml = reply(operation, 3);
        EXPECT_EQ(2u, count(xml, "EnumerateResponse>")) << c.mode << "\n" << xml;
        EXPECT_EQ(1u, count(xml, "EndOfSequence")) << c.mode << "\n" << xml;
        EXPECT_EQ(2u, count(xml, "Items>")) << c.mode << "\n" << xml;
        // The query's items are the fragments its select list makes.
        EXPECT_EQ(c.instances, count(xml, "<wsman:XmlFragment ")) << c.mode << "\n" << xml;
        EXPECT_EQ(c.references, count(xml, "ReferenceParameters>") / 2) << c.mode << "\n" << xml;
        EXPECT_EQ(0u, count(xml, "Fault")) << c.mode;
        // Nothing stays open: the context the reply hands back is empty.
        EXPECT_EQ(1u, count(xml, "EnumerationContext/>") + count(xml, "EnumerationContext></")) << c.mode << "\n"
                                                                                               << xml;
    }
}

// The query's answer has no context to pull the rest from: an answer that
// does not fit the request's MaxEnvelopeSize is the EncodingLimit fault,
// nothing of it written; one that fits is answered whole.
TEST(WSManExecQuery, AnAnswerLongerThanMaxEnvelopeSizeIsRefused)
{
    const std::string limit = "<wsman:MaxEnvelopeSize>8192</wsman:MaxEnvelopeSize>";
    for (int objects : {3, 200}) {
        WXNSmrPtr<SOAPMessage> message = enumerate(filter(CQL, "SELECT * FROM CIM_Widget"), "", "", limit);
        ExecQueryOperation operation(nullptr, message, WXNSmrPtr<qumo::security::ISecurityToken>());
        try {
            const std::string xml = reply(operation, objects);
            EXPECT_EQ(3, objects) << xml;
            EXPECT_EQ(3u, count(xml, "<wsman:XmlFragment ")) << xml;
            EXPECT_LE(xml.size(), 8192u + 64);
        } catch (const SOAPException& e) {
            EXPECT_EQ(200, objects);
            std::ostringstream xml;
            e.getFaultMessage()->getEnvelope()->printXML(xml, static_cast<size_t>(-1));
            EXPECT_NE(std::string::npos, xml.str().find("<s:Value>wsman:EncodingLimit</s:Value>")) << xml.str();
            EXPECT_NE(std::string::npos,
                      xml.str().find("The answer does not fit within the MaxEnvelopeSize of 8192 octets: it takes at "
                                     "least "))
                << xml.str();
        }
    }
}

TEST(WSManExecQuery, FaultsForARecordedStatusWriteNothing)
{
    const struct {
        const char* name;
        std::string filter;
        int providerStatus;
        const char* subcode;
    } cases[] = {
        {"empty query", "", 4, "InvalidParameter"},
        {"no filter", "", 0, "InternalError"},
        {"query feature not supported", filter(CQL, "SELECT * FROM CIM_Widget"), 15, "InternalError"},
        {"invalid query", filter(CQL, "SELECT * FROM CIM_Widget"), 16, "CannotProcessFilter"},
    };
    for (const auto& c : cases) {
        WXNSmrPtr<SOAPMessage> message = enumerate(c.filter, "");
        if (c.providerStatus == 4)
            emptyFilter(message);
        ExecQueryOperation operation(nullptr, message, WXNSmrPtr<qumo::security::ISecurityToken>());
        if (c.providerStatus != 0 && c.providerStatus != 4)
            operation.setErrorCode(c.providerStatus);
        wxnhttptest::MemoryOStream out;
        try {
            operation.writeResponse(out);
            ADD_FAILURE() << c.name << ": no fault";
        } catch (const SOAPException& e) {
            ASSERT_FALSE(e.getFaultMessage().IsNull()) << c.name;
            std::ostringstream xml;
            e.getFaultMessage()->getEnvelope()->printXML(xml, static_cast<size_t>(-1));
            EXPECT_NE(std::string::npos, xml.str().find(c.subcode)) << c.name << "\n" << xml.str();
        }
        EXPECT_EQ("", out.text()) << c.name;
    }
}
