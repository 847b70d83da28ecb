// Test support of the WS-Management header parsers: the four parsers added
// to a parse as the adapter adds them, a test adapter registered with the
// SOAP adapter registry (the embedded endpoint references of reference
// selectors are parsed through it), a parse helper and readers of a fault.
#ifndef WSMAN_TEST_SUPPORT_H
#define WSMAN_TEST_SUPPORT_H

#include <sstream>
#include <stdexcept>

#include <gtest/gtest.h>
#include <string>

#include "Contexts.h"
#include "WSManTestAdapter.h"
#include "IIndicationManager.h"
#include "IWexaClass.h"
#include "IWexaOperationHandlerContext.h"
#include "MessageContext.h"
#include "SOAPAdapterManager.h"
#include "SOAPEnvelope.h"
#include "SOAPException.h"
#include "SOAPFault.h"
#include "SOAPParserChain.h"
#include "SOAPParserMain.h"
#include "SOAPProtocolAdapter.h"
#include "WSAddressingParser10.h"
#include "WSEnumeration2004Parser.h"
#include "WSManCim10Parser.h"
#include "WSManUtil.h"
#include "WSManagementParser10.h"

namespace wsmantest {

struct Parsed {
    WXNSmrPtr<SOAPMessage> message;
    WXNSmrPtr<MessageContext> context;
};

// Parses a request through the grammar and the four parsers; SOAPException
// passes.
inline Parsed parse(const std::string& xml)
{
    TestAdapter::install();
    WXNSmrPtr<qumo::ws::SOAPParserChain> chain(new qumo::ws::SOAPParserChain());
    WXNSmrPtr<qumo::ws::Contexts> contexts(new qumo::ws::Contexts());
    Parsed parsed;
    parsed.context = addWSManParsers(chain, contexts);
    chain->parse(xml);
    if (chain->getErrorCount() != 0)
        throw std::runtime_error("XML errors in the test document");
    parsed.message = chain->getSOAPMessage();
    return parsed;
}

// The SOAP 1.2 envelope of a test: namespaces s (SOAP 1.2), wsa (1.0),
// wsman (DSP0226), wsen, and the given header and body.
inline std::string envelope(const std::string& header, const std::string& body,
                            const std::string& extraNamespaces = std::string())
{
    return "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\""
           " xmlns:wsa=\"http://www.w3.org/2005/08/addressing\""
           " xmlns:wsman=\"http://schemas.dmtf.org/wbem/wsman/1/wsman.xsd\""
           " xmlns:wsen=\"http://schemas.xmlsoap.org/ws/2004/09/enumeration\"" +
           extraNamespaces + "><s:Header>" + header + "</s:Header><s:Body>" + body + "</s:Body></s:Envelope>";
}

inline std::string text(const SOAPStringPtr& value)
{
    return value.IsNull() ? std::string("<null>") : *value;
}

inline WXNSmrPtr<SOAPElement> child(const WXNSmrPtr<SOAPElement>& parent, const char* localName)
{
    return parent.IsNull() ? WXNSmrPtr<SOAPElement>() : parent->findChildByLocalName(localName);
}

inline std::string textOf(const WXNSmrPtr<SOAPElement>& element)
{
    return element.IsNull() ? std::string("<none>") : text(element->getTextValue());
}

// What a SOAP 1.2 fault says.
struct FaultView {
    std::string code;     // Code/Value
    std::string subcode;  // Code/Subcode/Value, "<none>" without one
    std::string reason;   // Reason/Text
    std::string detail;   // Detail/FaultDetail, "<none>" without one
    std::string printed;  // the whole fault message
};

inline FaultView view(const SOAPException& e)
{
    FaultView v;
    WXNSmrPtr<SOAPMessage> message = e.getFaultMessage();
    if (message.IsNull())
        return v;
    WXNSmrPtr<SOAPElement> fault = makeDynCast<SOAPElement>(message->getEnvelope()->getBody()->getFault());
    WXNSmrPtr<SOAPElement> code = child(fault, "Code");
    v.code = textOf(child(code, "Value"));
    v.subcode = textOf(child(child(code, "Subcode"), "Value"));
    v.reason = textOf(child(child(fault, "Reason"), "Text"));
    v.detail = textOf(child(child(fault, "Detail"), "FaultDetail"));
    std::ostringstream out;
    message->getEnvelope()->printXML(out, static_cast<size_t>(-1));
    v.printed = out.str();
    // Every prefix of a QName-valued text is declared in the fault message.
    for (const std::string& qname : {v.code, v.subcode}) {
        const std::string::size_type colon = qname.find(':');
        if (colon != std::string::npos && v.printed.find(" xmlns:" + qname.substr(0, colon) + "=\"") == std::string::npos)
            ADD_FAILURE() << "undeclared prefix of " << qname << " in " << v.printed;
    }
    return v;
}

// What FaultView::detail shows for an expected detail URI: a fault without
// one carries no FaultDetail at all.
inline std::string shownDetail(const std::string& uri)
{
    return uri.empty() ? std::string("<none>") : uri;
}

// The fault a request is answered with; an empty view (and a test failure)
// when it parses.
inline FaultView faultOf(const std::string& xml)
{
    try {
        parse(xml);
    } catch (const SOAPException& e) {
        return view(e);
    }
    ADD_FAILURE() << "no fault for " << xml;
    return FaultView();
}

inline std::string print(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    message->getEnvelope()->printXML(out, static_cast<size_t>(-1));
    return out.str();
}

}  // namespace wsmantest

#endif
