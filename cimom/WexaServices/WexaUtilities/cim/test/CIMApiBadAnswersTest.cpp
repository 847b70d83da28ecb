// The client's public operations against a loopback server that answers
// with canned bytes: an HTTP error, an answer cut off, one that is not
// CIM-XML, one without the CIM-XML marking and a connection closed without
// an answer each reach the caller as an error, never as an empty success;
// proper answers of the same kind of server are read, so the errors are
// the answers' own.
#include <gtest/gtest.h>

#include <string>

#include "CIMApi.h"
#include "CIMApiTestServer.h"
#include "CWXNCIMException.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaObject.h"
#include "WexaBaseException.h"

namespace {

using cimapitest::answer;
using cimapitest::CannedServer;
using cimapitest::responseDocument;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

std::string marked(const std::string& body)
{
    return "Content-Type: application/xml; charset=\"utf-8\"\r\nCIMOperation: MethodResponse\r\n"
           "Content-Length: " +
           std::to_string(body.size()) + "\r\n";
}

const std::string ENUMERATION =
    responseDocument("<IMETHODRESPONSE NAME=\"EnumerateInstances\"><IRETURNVALUE>" +
                     cimapitest::namedWidget("w1") + "</IRETURNVALUE></IMETHODRESPONSE>");

const std::string METHOD_ANSWER = responseDocument(
    "<METHODRESPONSE NAME=\"Resize\"><RETURNVALUE PARAMTYPE=\"uint32\"><VALUE>4</VALUE>"
    "</RETURNVALUE></METHODRESPONSE>");

WXNSmrPtr<IWexaInstanceName> widget()
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > keys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >);
    keys->append(WXNSmrPtr<IWexaProperty>(
        new CWexaProperty("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("w1"))), true)));
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName("CX_Widget", keys, WXNSmrPtr<IWexaNameSpacePath>()));
}

// What the call gave: "error <code>", "null", or the count of objects or
// the returned value.
std::string enumerate(const std::string& reply, std::string* request = nullptr)
{
    CannedServer server(reply);
    CIMApi api(WXNString("127.0.0.1"), WXNString(std::to_string(server.port()).c_str()));
    try {
        CIMApi::ObjectList list =
            api.enumerateInstances("root/cxtest", "CX_Widget", CIMApi::StringList(), 10000, nullptr,
                                   nullptr, nullptr, WXNSmrPtr<WexaTransactionInfo>());
        if (request != nullptr)
            *request = server.request();
        return list.IsNull() ? "null" : std::to_string(list->entries()) + " objects";
    } catch (const WexaBaseException& e) {
        return "error " + std::to_string(e.getCode());
    }
}

std::string invoke(const std::string& reply)
{
    CannedServer server(reply);
    CIMApi api(WXNString("127.0.0.1"), WXNString(std::to_string(server.port()).c_str()));
    try {
        CIMApi::ParameterList in(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
        CIMApi::ParameterList out(new WXNValSlist<WXNSmrPtr<IWexaActualParameter> >);
        WXNSmrPtr<IWexaValue> value = api.executeMethod(
            "root/cxtest", widget(), "Resize", in, out, 10000, nullptr, nullptr, nullptr, true,
            WXNSmrPtr<IWexaTransaction>(), false, false, false, false);
        return value.IsNull() ? "null" : "returned " + str(value->getAsString());
    } catch (const WexaBaseException& e) {
        return "error " + std::to_string(e.getCode());
    }
}

TEST(CIMApiBadAnswers, AreReportedAsErrors)
{
    const std::string cut = ENUMERATION.substr(0, ENUMERATION.size() / 2);
    struct Case {
        const char* name;
        std::string reply;
        std::string enumerated;  // what enumerateInstances gives; "": not asked
        std::string invoked;     // what executeMethod gives; "": not asked
    };
    const Case cases[] = {
        {"a proper answer", answer("200 OK", marked(ENUMERATION), ENUMERATION), "1 objects", ""},
        {"a proper method answer", answer("200 OK", marked(METHOD_ANSWER), METHOD_ANSWER), "",
         "returned 4"},
        {"HTTP error", answer("500 Internal Server Error", "Content-Length: 5\r\n", "oops\n"),
         "error 1", "error 1"},
        {"refused", answer("401 Unauthorized", "Content-Length: 0\r\n", ""), "error 2", "error 2"},
        {"not CIM-XML", answer("200 OK", marked("<html>hello</html>"), "<html>hello</html>"),
         "error 1", "error 1"},
        {"cut off",
         answer("200 OK",
                "CIMOperation: MethodResponse\r\nContent-Length: " +
                    std::to_string(ENUMERATION.size()) + "\r\n",
                cut),
         "error 1", "error 1"},
        {"not marked as a method response",
         answer("200 OK", "Content-Length: " + std::to_string(ENUMERATION.size()) + "\r\n",
                ENUMERATION),
         "error 1", "error 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.enumerated.empty()) {
            std::string request;
            EXPECT_EQ(c.enumerated, enumerate(c.reply, &request));
            if (c.enumerated == "1 objects") {
                EXPECT_EQ(0u, request.find("POST /cimom HTTP/1.")) << request;
            }
        }
        if (!c.invoked.empty()) {
            EXPECT_EQ(c.invoked, invoke(c.reply));
        }
    }

    // No answer at all: the connection closes after the request.
    EXPECT_EQ(0u, enumerate("").find("error ")) << "an empty answer is no success";
    EXPECT_EQ(0u, invoke("").find("error ")) << "an empty answer is no success";
}

}  // namespace
