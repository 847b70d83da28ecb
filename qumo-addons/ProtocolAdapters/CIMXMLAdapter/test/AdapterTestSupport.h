// What the CIM-XML adapter's tests share: port information the test fills
// in, an operation handler context that records the handler calls and
// counts requests in and out, and one request run through the adapter over
// in-memory streams.
#ifndef CXA_ADAPTER_TEST_SUPPORT_H
#define CXA_ADAPTER_TEST_SUPPORT_H

#include <string>
#include <vector>

#include "CIMXMLAdapter.h"
#include "OperationTestSupport.h"
#include "PortInfo.h"
#include "QumoConfigManager.h"
#include "WXNHTTPException.h"
#include "WXNHTTPRequest.h"
#include "WXNHTTPResponse.h"

namespace cxatest {

class TestPortInfo : public qumo::PortInfo {
public:
    PortDataVectorPtr ports{new std::vector<qumo::PortData>()};
    StringListPtr ipV4;
    WXNString hostName = "qumo.example";
    WXNString interop = "interop";

    PortDataVectorPtr getPortData() override { return ports; }
    void setPortData(PortDataVectorPtr data) override { ports = data; }
    WXNString getInteropNamespace() override { return interop; }
    WXNString getHostName() override { return hostName; }
    void loadPortInfo() override {}
    StringListPtr getIpV4InterfaceList() override { return ipV4; }
};

// The server log (optest::recordServerLog) and a security log, registered
// on first use; the log table owns them.
inline void recordLogs()
{
    static optest::RecordingLog* const security = [] {
        optest::RecordingLog* created = new optest::RecordingLog();
        WXNLog::Initialize(WXNLog::SECURITYLOG, created, "securitylog.txt");
        return created;
    }();
    security->take();
    optest::recordServerLog();
}

class TestContext : public IWexaOperationHandlerContext {
public:
    // With withLogs the test's recording logs are registered first.
    explicit TestContext(bool withLogs = true)
    {
        if (withLogs)
            recordLogs();
    }

    optest::RecordingHandler handler;
    TestPortInfo ports;
    State state = STARTED;
    int registered = 0;
    int deregistered = 0;
    int logged = 0;

    State getCurrentState() override { return state; }
    void registerRequest() override { ++registered; }
    void deRegisterRequest() override { ++deregistered; }
    bool logRequest() override
    {
        ++logged;
        return true;
    }
    IWexaOperationHandler& getOperationHandler() override { return handler; }
    qumo::IQumoServer& getQumoServer() override
    {
        throw WexaBaseException("", "TestContext", "", "no server here", 1);
    }
    WXNString getLogDirectory() override { return "CommunicationLog/"; }
    // What the internal-request check answers, and what it was last asked.
    bool internal = false;
    std::string askedCredentials;
    std::string askedPeer = "(not asked)";
    bool isMatchForInternalOrSystemDigest(const WXNString* credentials,
                                          const WXNString& peerAddress) override
    {
        askedCredentials = credentials == nullptr ? std::string("(null)")
                                                  : std::string(credentials->data(),
                                                                credentials->length());
        askedPeer = std::string(peerAddress.isNull() ? "" : peerAddress.data(),
                                peerAddress.length());
        return internal;
    }
    const qumo::PortInfo& getPortInfo() override { return ports; }
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    WXNSmrPtr<IIndicationManager> getIndicationManager() override
    {
        return WXNSmrPtr<IIndicationManager>();
    }
};

// An input stream whose peer is another host.
class RemoteIStream : public wxnhttptest::MemoryIStream {
public:
    using MemoryIStream::MemoryIStream;
    bool isLoopback() const override { return false; }
};

inline std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// What one request did.
struct Outcome {
    std::string written;    // everything on the output stream
    std::string unread;     // what the adapter left of the input
    // "where|message|code" of a WXNHTTPException, "other type|where|..." of
    // any other server exception, else empty
    std::string thrown;
    bool persist = false;   // persistConnection afterwards
    int streamType = -1;    // the output stream's type afterwards
};

// Authentication off, so that the adapter's own rules are what is tested.
inline void disableAuthentication()
{
    recordLogs();
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              false);
}

// Reads the head from raw as the HTTP server does, answers with a "200 OK"
// response prepared as the connection worker prepares it, and runs the
// adapter on the rest of raw.
template <class IStream = wxnhttptest::MemoryIStream>
Outcome run(cimxmlpa::CIMXMLAdapter& adapter, const std::string& raw, bool persist = false)
{
    IStream in(raw);
    wxnhttptest::MemoryOStream out;
    WXNHTTPRequest request;
    request.readRequestFrom(in, true);
    WXNHTTPResponse response(request.getProtocol(), "200", "OK");
    Outcome outcome;
    bool imported = false;
    outcome.persist = persist;
    try {
        adapter.processInput(request, response, in, out,
                             IWexaProtocolAdapter::SecurityToken(), outcome.persist, imported);
    } catch (const WXNHTTPException& e) {
        outcome.thrown = text(e.getWhere()) + "|" + text(e.getMessage()) + "|" +
                         std::to_string(e.getCode());
    } catch (const WexaBaseException& e) {
        outcome.thrown = "other " + text(e.getType()) + "|" + text(e.getWhere()) + "|" +
                         text(e.getMessage()) + "|" + std::to_string(e.getCode());
    }
    out.flush();
    outcome.written = out.text();
    outcome.unread = in.rest();
    outcome.streamType = out.getStreamType();
    return outcome;
}

// A POST with the usual CIM-XML headers and the body; extra header lines
// (each ending in CR LF) go after them.
inline std::string post(const std::string& body, const std::string& extra = "",
                        const std::string& method = "GetInstance",
                        const std::string& protocol = "HTTP/1.1")
{
    std::string head = "POST /cimom " + protocol + "\r\nHost: localhost\r\n" +
                       "Content-Type: application/xml; charset=\"utf-8\"\r\n" +
                       "CIMOperation: MethodCall\r\n";
    if (!method.empty())
        head += "CIMMethod: " + method + "\r\nCIMObject: root%2Fcimv2\r\n";
    return head + "Content-Length: " + std::to_string(body.size()) + "\r\n" + extra + "\r\n" +
           body;
}

// A CIM-XML request message around the given SIMPLEREQ or MULTIREQ text.
inline std::string message(const std::string& inner, const std::string& cimVersion = "2.0",
                           const std::string& dtdVersion = "2.0", const std::string& id = "1001")
{
    return "<?xml version=\"1.0\" encoding=\"utf-8\" ?>\n<CIM CIMVERSION=\"" + cimVersion +
           "\" DTDVERSION=\"" + dtdVersion + "\"><MESSAGE ID=\"" + id +
           "\" PROTOCOLVERSION=\"1.0\">" + inner + "</MESSAGE></CIM>\n";
}

// One IMETHODCALL in root/cimv2 with the given parameter text.
inline std::string imethodcall(const std::string& name, const std::string& params = "")
{
    return "<IMETHODCALL NAME=\"" + name +
           "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"cimv2\"/>"
           "</LOCALNAMESPACEPATH>" +
           params + "</IMETHODCALL>";
}

inline std::string simplereq(const std::string& call)
{
    return "<SIMPLEREQ>" + call + "</SIMPLEREQ>";
}

// The InstanceName parameter of a GetInstance for Test_Thing.Id="a".
inline std::string instanceNameParam()
{
    return "<IPARAMVALUE NAME=\"InstanceName\"><INSTANCENAME CLASSNAME=\"Test_Thing\">"
           "<KEYBINDING NAME=\"Id\"><KEYVALUE VALUETYPE=\"string\">a</KEYVALUE></KEYBINDING>"
           "</INSTANCENAME></IPARAMVALUE>";
}

inline bool contains(const std::string& haystack, const std::string& needle)
{
    return haystack.find(needle) != std::string::npos;
}

}  // namespace cxatest

#endif
