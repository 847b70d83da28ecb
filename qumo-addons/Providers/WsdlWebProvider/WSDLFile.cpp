#include "WSDLFile.h"

#include <string>

#include "Serialize.h"
#include "WsdlConstants.h"

namespace wsdlweb {

const IntrinsicMethodInfo IntrinsicMethodsInfo[] = {
    {"Get", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Get", nullptr, "*", true},
    {"Delete", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Delete", nullptr, nullptr, true},
    {"Create", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Create", "*", "wst:ResourceCreated", true},
    {"Enumerate", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Enumerate", "wsen:Enumerate",
     "wsen:EnumerateResponse", true},
    {"Pull", "http://schemas.xmlsoap.org/ws/2004/09/enumeration/Pull", "wsen:Pull", "wsen:PullResponse",
     false},
    {"Put", "http://schemas.xmlsoap.org/ws/2004/09/transfer/Put", "*", nullptr, true},
    {nullptr, nullptr, nullptr, nullptr, false},
};

}  // namespace wsdlweb

namespace {

using wsdlweb::str;
using wsdlweb::wxn;

const char* const TAG_SOAP = "soap";
const char* const TAG_SOAP12_VALUE = wsdlweb::NS_SOAP12_BINDING;

struct Header {
    const char* name;
    const char* element;
};

const Header HEADERS[] = {
    {"Action", "wsa:Action"},       {"To", "wsa:To"},
    {"ResourceURI", "wsman:ResourceURI"}, {"MessageID", "wsa:MessageID"},
    {"ReplyTo", "wsa:ReplyTo"},     {"SelectorSet", "wsman:SelectorSet"},
};

// Names, actions and addresses go into double-quoted attribute values.
std::string escaped(const WXNString& s)
{
    return str(qumo::serial::Serialize::escapeAttribute(s));
}

std::string escapedText(const WXNString& s)
{
    return str(qumo::serial::Serialize::escapeElement(s));
}

std::string attribute(const char* name, const std::string& value)
{
    return std::string(" ") + name + "=\"" + value + "\"";
}

std::string soapHeaders(const char* indent, bool selectorSet)
{
    std::string text;
    for (const Header& h : HEADERS) {
        if (!selectorSet && std::string(h.name) == "SelectorSet")
            continue;
        text += std::string(indent) + "<" + TAG_SOAP + ":header" +
                attribute("message", std::string("class:") + h.name + "_HeaderMessage") +
                attribute("part", std::string(h.name) + "_Header") + attribute("use", "literal") + "/>\n";
    }
    return text;
}

// The body element of an intrinsic message ("*" is the class's own).
std::string intrinsicElement(const char* message, const char* name, const char* suffix)
{
    return std::string(message) == "*" ? std::string("class:") + name + suffix : std::string(message);
}

std::string intrinsicMessage(const char* name, const char* direction, const char* message,
                             const char* suffix)
{
    const std::string indent = "  \t";
    const std::string messageName = std::string(name) + "_" + direction + "Message";
    if (message == nullptr)
        return indent + "<wsdl:message" + attribute("name", messageName) + "/>\n";
    return indent + "<wsdl:message" + attribute("name", messageName) + ">\n" + indent + "  <wsdl:part" +
           attribute("name", "body") + attribute("element", intrinsicElement(message, name, suffix)) +
           " />\n" + indent + "</wsdl:message>\n";
}

}  // namespace

WSDLFile::WSDLFile(const WXNString& className, const WXNString& baseUrl, const WXNString& nameSpace,
                   const char* schema)
    : serviceName(className), url(baseUrl), cimNS(nameSpace)
{
    urlNS = url + nameSpace + "/";
    urlName = url + className + ".wsdl";
    eTypes = wxn("  <wsdl:types>\n" + std::string(schema != nullptr ? schema : "") +
                 "\n  </wsdl:types>\n\n");
    std::string messages = "\n";
    for (const wsdlweb::IntrinsicMethodInfo* row = wsdlweb::IntrinsicMethodsInfo; row->name != nullptr;
         ++row) {
        messages += std::string("\n  \t<!-- ") + row->name + " messages -->\n";
        messages += intrinsicMessage(row->name, "Input", row->inputMessage, "_INPUT");
        messages += intrinsicMessage(row->name, "Output", row->outputMessage, "_OUTPUT");
    }
    instrinsicsMessages = wxn(messages);
    std::string headers;
    for (const Header& h : HEADERS) {
        headers += std::string("  <wsdl:message") + attribute("name", std::string(h.name) + "_HeaderMessage") +
                   ">\n     <wsdl:part" + attribute("name", std::string(h.name) + "_Header") +
                   attribute("element", h.element) + "/>\n  </wsdl:message>\n";
    }
    eMessages = wxn(headers);
    ePortType = wxn("\n\n  <wsdl:portType" + attribute("name", escaped(className) + "_PortType") + ">\n");
}

void WSDLFile::addMessage(const WXNString& method, bool, const WXNString& documentation)
{
    const std::string m = escaped(method);
    std::string messages;
    for (const char* direction : {"Input", "Output"}) {
        const std::string suffix = std::string(direction) == "Input" ? "_INPUT" : "_OUTPUT";
        messages += "  <wsdl:message" + attribute("name", m + "_" + direction + "Message") +
                    ">\n    <wsdl:part" + attribute("name", "body") + attribute("element", "class:" + m + suffix) +
                    "/>\n  </wsdl:message>\n";
    }
    eMessages += wxn(messages + "\n");

    std::string port = "    <wsdl:operation" + attribute("name", m) + ">\n";
    if (!documentation.isNull())
        port += "      <wsdl:documentation>" + escapedText(documentation) + "</wsdl:documentation>\n";
    port += "      <wsdl:input" + attribute("name", m + "_InputMessage") +
            attribute("message", "class:" + m + "_InputMessage") + "/>\n";
    port += "      <wsdl:output" + attribute("name", m + "_OutputMessage") +
            attribute("message", "class:" + m + "_OutputMessage") + "/>\n";
    port += "    </wsdl:operation>\n\n";
    ePortType += wxn(port);

    const std::string action = escaped(WXNString(wsdlweb::METHOD_ACTION_BASE) + serviceName + "/" + method);
    std::string binding = "     <wsdl:operation" + attribute("name", m) + ">\n";
    binding += std::string("       <") + TAG_SOAP + ":operation" + attribute("soapAction", action) + "/>\n";
    binding += "       <wsdl:input>\n" + soapHeaders("          ", true);
    binding += std::string("          <") + TAG_SOAP + ":body" + attribute("parts", "body") +
               attribute("use", "literal") + "/>\n       </wsdl:input>\n";
    binding += std::string("       <wsdl:output>\n          <") + TAG_SOAP + ":body" + attribute("parts", "body") +
               attribute("use", "literal") + "/>\n       </wsdl:output>\n     </wsdl:operation>\n\n";
    eOperations += wxn(binding);
}

WXNString WSDLFile::getPortType() const
{
    std::string text = str(ePortType) + "\n";
    for (const wsdlweb::IntrinsicMethodInfo* row = wsdlweb::IntrinsicMethodsInfo; row->name != nullptr;
         ++row) {
        const std::string n = row->name;
        text += "    <wsdl:operation" + attribute("name", n) + ">\n";
        text += "      <wsdl:input " + attribute("name", n + "_InputMessage") +
                attribute("message", "class:" + n + "_InputMessage") + " />\n";
        text += "      <wsdl:output" + attribute("name", n + "_OutputMessage") +
                attribute("message", "class:" + n + "_OutputMessage") + " />\n";
        text += "    </wsdl:operation>\n";
    }
    text += "  </wsdl:portType>\n\n";
    return wxn(text);
}

WXNString WSDLFile::getBinding() const
{
    const std::string c = escaped(serviceName);
    std::string text = "  <wsdl:binding" + attribute("name", c + "_Binding") +
                       attribute("type", "class:" + c + "_PortType") + ">\n";
    text += std::string("    <") + TAG_SOAP + ":binding" + attribute("style", "document") +
            attribute("transport", wsdlweb::SOAP_HTTP_TRANSPORT) + "/>\n";
    text += str(eOperations) + "\n";
    for (const wsdlweb::IntrinsicMethodInfo* row = wsdlweb::IntrinsicMethodsInfo; row->name != nullptr;
         ++row) {
        text += "      <wsdl:operation" + attribute("name", row->name) + ">\n";
        text += "        <soap:operation" + attribute("soapAction", row->action) + "/>\n";
        text += "        <wsdl:input>\n" + soapHeaders("            ", row->includeSelectorSet);
        text += "            <soap:body" + attribute("use", "literal") + "/>\n        </wsdl:input>\n";
        text += "        <wsdl:output>\n            <soap:body" + attribute("use", "literal") +
                "/>\n        </wsdl:output>\n      </wsdl:operation>\n";
    }
    text += "\n  </wsdl:binding>\n\n";
    return wxn(text);
}

WXNString WSDLFile::getService() const
{
    const std::string c = escaped(serviceName);
    std::string text = "  <wsdl:service" + attribute("name", c + "_Service") + ">\n";
    text += "    <wsdl:documentation>" + escapedText(serviceDocumentation) + "</wsdl:documentation>\n";
    text += "    <wsdl:port" + attribute("name", c + "_Port") + attribute("binding", "class:" + c + "_Binding") + ">\n";
    text += std::string("      <") + TAG_SOAP + ":address" + attribute("location", escaped(url) + "wsman") + "/>\n";
    text += "    </wsdl:port>\n  </wsdl:service>\n\n";
    return wxn(text);
}

WXNString WSDLFile::toString(bool includeHeader) const
{
    const std::string c = escaped(serviceName);
    const std::string classNs = std::string(wsdlweb::NS_CLASS_BASE) + c;
    std::string text = includeHeader ? "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n" : "";
    text += "<wsdl:definitions\n";
    const std::pair<std::string, std::string> head[] = {
        {"name", c + "_WSDL"},
        {"targetNamespace", classNs},
        {"xmlns", wsdlweb::NS_WSDL},
        {"xmlns:wsdl", wsdlweb::NS_WSDL},
        {std::string("xmlns:") + TAG_SOAP, TAG_SOAP12_VALUE},
        {"xmlns:class", classNs},
        {"xmlns:xs", wsdlweb::NS_XS},
        {"xmlns:wsa", wsdlweb::NS_WSA},
        {"xmlns:wst", wsdlweb::NS_WST},
        {"xmlns:wsen", wsdlweb::NS_WSEN},
        {"xmlns:wsman", std::string(wsdlweb::NS_WSMAN_STEM) + ".xsd"},
        {"xmlns:cim", wsdlweb::NS_CIM_COMMON},
    };
    const size_t count = sizeof(head) / sizeof(head[0]);
    for (size_t i = 0; i < count; ++i)
        text += "  " + head[i].first + "=\"" + head[i].second + "\"" + (i + 1 == count ? ">\n" : "\n");
    text += str(eTypes) + str(eMessages) + str(instrinsicsMessages) + str(getPortType()) + str(getBinding()) +
            str(getService()) + "</wsdl:definitions>\n";
    return wxn(text);
}

void WSDLFile::setURL(const WXNString& text)
{
    url = text;
    urlName = url + serviceName + ".wsdl";
}

void WSDLFile::setServiceName(const WXNString& text)
{
    serviceName = text;
    urlName = url + serviceName + ".wsdl";
}
