#include "SOAPParserChain.h"

#include "SOAPParserMain.h"

namespace qumo {
namespace ws {

SOAPParserChain::SOAPParserChain() : m_parser(new SOAPParserMain(WXNSmrPtr<MessageContextBase>()))
{
}

SOAPParserChain::~SOAPParserChain() { delete m_parser; }

void SOAPParserChain::addParser(const WXNSmrPtr<SOAPParserBase>& parser,
                                const WXNSmrPtr<MessageContextBase>& context,
                                const std::string& name)
{
    parser->setContext(context);
    m_parser->addParser(parser, name.c_str());
}

void SOAPParserChain::parse(const std::string& buffer)
{
    m_parser->parse(buffer.data(), buffer.size());
}

int SOAPParserChain::getErrorCount() const { return m_parser->getErrorCount(); }

WXNSmrPtr<SOAPMessage> SOAPParserChain::getSOAPMessage() const
{
    return m_parser->getSOAPMessage();
}

}  // namespace ws
}  // namespace qumo
