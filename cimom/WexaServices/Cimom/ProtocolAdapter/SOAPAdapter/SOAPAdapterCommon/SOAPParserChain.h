// qumo::ws::SOAPParserChain: the parse of one request body through the SOAP
// grammar and the header parsers of every registered SOAP adapter, in the
// order they were added. Owns the SAX driver; belongs to one request.
#ifndef QUMO_WS_SOAPPARSERCHAIN_H
#define QUMO_WS_SOAPPARSERCHAIN_H

#include <string>

#include "MessageContextBase.h"
#include "SOAPMessage.h"
#include "SOAPParserBase.h"
#include "WXNSmrPtr.h"

class SOAPParserMain;

namespace qumo {
namespace ws {

class SOAPParserChain {
public:
    SOAPParserChain();
    virtual ~SOAPParserChain();

    // Gives the parser its context, then appends it to the chain under name.
    void addParser(const WXNSmrPtr<SOAPParserBase>& parser,
                   const WXNSmrPtr<MessageContextBase>& context, const std::string& name);
    // Parses the whole buffer; SOAPException and the driver's errors pass
    // through.
    void parse(const std::string& buffer);
    int getErrorCount() const;
    // Null when nothing was built.
    WXNSmrPtr<SOAPMessage> getSOAPMessage() const;

private:
    SOAPParserChain(const SOAPParserChain&) = delete;
    SOAPParserChain& operator=(const SOAPParserChain&) = delete;

    SOAPParserMain* m_parser;
};

}  // namespace ws
}  // namespace qumo

#endif
