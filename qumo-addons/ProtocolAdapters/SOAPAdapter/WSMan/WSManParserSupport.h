// Small helpers shared by the four WS-Management header parsers.
#ifndef WSMAN_PARSER_SUPPORT_H
#define WSMAN_PARSER_SUPPORT_H

#include "MessageContext.h"
#include "SOAPParserBase.h"
#include "WSManUtil.h"

namespace wsman {

// Gives the message the parser's context when it has no WS-Management
// context yet, so the handlers always find one.
inline void attachContext(const SOAPParserBase& parser, const WXNSmrPtr<SOAPMessage>& message)
{
    if (WSManUtil::getMessageContext(message).IsNull() && !makeDynCast<MessageContext>(parser.getContext()).IsNull())
        message->setMessageContext(parser.getContext());
}

// The text of an element, null when it has none.
inline SOAPStringPtr textOf(const WXNSmrPtr<SOAPElement>& element)
{
    return element.IsNull() ? SOAPStringPtr() : element->getTextValue();
}

// The element's qualified name as text ("prefix:local" or "local").
inline SOAPString qualifiedName(const WXNSmrPtr<SOAPElement>& element)
{
    return *element->getQname()->getQualifiedName();
}

}  // namespace wsman

#endif
