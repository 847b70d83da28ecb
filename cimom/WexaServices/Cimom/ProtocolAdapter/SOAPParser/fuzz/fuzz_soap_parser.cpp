// libFuzzer entry for the SOAP parse path: any bytes as a request body
// through the SAX driver, the SOAP 1.2 grammar and the adapter parsers that
// addParsers() adds (none yet). Refusals are answers; what must never happen
// is a crash, a leak, or a printed message or fault that is not XML again:
// every accepted message and every fault message is printed and parsed
// back, and a second round prints the same text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <sstream>
#include <stdexcept>
#include <string>

#include "SOAPException.h"
#include "SOAPParserMain.h"

namespace {

// The adapter parsers of the parse; later callers add theirs here.
void addParsers(SOAPParserMain&) {}

std::string print(const WXNSmrPtr<SOAPMessage>& message)
{
    std::ostringstream out;
    makeDynCast<SOAPElement>(message->getEnvelope())->printXML(out, message->getMessageSize());
    return out.str();
}

bool isXmlError(const std::string& text)
{
    return text.rfind("Fatal at input XML", 0) == 0 || text.rfind("Error at input XML", 0) == 0 ||
           text.rfind("Warning at input XML", 0) == 0;
}

// Parses text; gives the printed message, or the printed fault message (or
// the refusal's text) with refused set.
std::string parseAndPrint(const std::string& text, bool& refused, std::string& reason)
{
    refused = false;
    SOAPParserMain parser{WXNSmrPtr<MessageContextBase>()};
    addParsers(parser);
    try {
        parser.parse(text.data(), text.size());
        return print(parser.getSOAPMessage());
    } catch (const SOAPException& e) {
        refused = true;
        reason = e.getMsg();
        WXNSmrPtr<SOAPMessage> fault = e.getFaultMessage();
        return fault.IsNull() ? std::string() : print(fault);
    } catch (const std::runtime_error& e) {
        refused = true;
        reason = e.what();
        return std::string();
    }
}

// A text the library printed must parse without an XML error.
void checkPrintedIsXml(const std::string& printed)
{
    bool refused = false;
    std::string reason;
    const std::string again = parseAndPrint(printed, refused, reason);
    if (refused && isXmlError(reason))
        abort();
    if (refused)
        return;
    bool refusedTwice = false;
    const std::string third = parseAndPrint(again, refusedTwice, reason);
    if (refusedTwice || third != again)
        abort();
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    SOAPParserMain::initialize();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string body(reinterpret_cast<const char*>(data), size);
    bool refused = false;
    std::string reason;
    const std::string printed = parseAndPrint(body, refused, reason);
    if (!printed.empty())
        checkPrintedIsXml(printed);
    return 0;
}
