// Small helpers shared by the four WS-Management header parsers.
#ifndef WSMAN_PARSER_SUPPORT_H
#define WSMAN_PARSER_SUPPORT_H

#include <cstdint>
#include <string>

#include "CIMValueText.h"
#include "MessageContext.h"
#include "SOAPDefinitions.h"
#include "SOAPException.h"
#include "SOAPParser.h"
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

// What a client is told of a request's refused option, the one reader's
// words: <what> '<name>' cannot take "<text>": it takes <takes>.
inline SOAPString refusedOption(const char* what, const char* name, const SOAPStringPtr& text, const char* takes)
{
    const SOAPString given = text.IsNull() ? SOAPString() : *text;
    const WXNString words = CIMValueText::refusal(what, WXNString(name), CIMValueText::quoted(given.data(), given.size()).data(),
                                                  WXNString(takes));
    return SOAPString(words.data(), words.length());
}

// A count in XML Schema's form of at least lowest (xs:positiveInteger and
// its kin have no upper bound): one larger than highest asks for no less
// than highest does, and highest is more than the server ever gives, so it
// reads as highest. False, value unspecified, for a text that is no whole
// number or one below lowest.
inline bool readCount(const SOAPStringPtr& text, uint64_t lowest, uint64_t highest, uint64_t& value)
{
    const SOAPString given = text.IsNull() ? SOAPString() : *text;
    const CIMValueText::Verdict verdict = CIMValueText::readWhole(given.data(), given.size(), lowest, highest, value);
    return verdict == CIMValueText::accepted || (verdict == CIMValueText::outOfRange && value == highest);
}

// What readCount takes, in a refusal's words: "a whole number of 1 or
// more", or with a unit "a whole number of octets, 8192 or more".
inline std::string countTaken(uint64_t lowest, const char* unit = nullptr)
{
    const std::string least = std::to_string(lowest) + " or more";
    return unit == nullptr ? "a whole number of " + least : std::string("a whole number of ") + unit + ", " + least;
}

// The element's qualified name as text ("prefix:local" or "local").
inline SOAPString qualifiedName(const WXNSmrPtr<SOAPElement>& element)
{
    return *element->getQname()->getQualifiedName();
}

// Whether element is the envelope's Header or lies inside it.
inline bool isInHeader(const WXNSmrPtr<SOAPElement>& element)
{
    const SOAPElement* block = element.Get();
    while (block != nullptr && block->getParent() != nullptr && block->getParent()->getParent() != nullptr)
        block = block->getParent();
    if (block == nullptr || block->getParent() == nullptr || block->getQname().IsNull())
        return false;
    const WXNSmrPtr<SOAPQName> envelope = block->getParent()->getQname();
    return block->getQname()->localNameRef() == "Header" && !envelope.IsNull() && !envelope->getUri().IsNull() &&
           SOAPDefinitions::equals(*envelope->getUri(), block->getQname()->getUri());
}

// Runs one event of a header parser. A fault raised inside the SOAP Header
// is held in the message context and the parse goes on as though the
// handler had finished, so that the fault can relate to a MessageID given
// after the faulty header; raiseHeldFault throws it when the header closes.
inline void dispatchHoldingHeaderFaults(SOAPParser& parser, const SOAPParser::StateTable& table,
                                        WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message,
                                        bool isBeginTag)
{
    const unsigned before = parser.getCurrentState();
    unsigned event = SOAPParser::NO_EVENT;
    try {
        event = parser.translateEvent(element, isBeginTag);
        parser.dispatch(event, element, message);
    } catch (const SOAPException& raised) {
        bool grammar = event != SOAPParser::NO_EVENT;
        unsigned resume = before;
        const auto rows = table.equal_range(before);
        for (auto row = rows.first; row != rows.second; ++row) {
            if (row->second.m_incommingEvent == event) {
                resume = row->second.m_targetState;
                grammar = false;
                break;
            }
        }
        // An element where the grammar has none is the schema's violation.
        const SOAPException fault =
            grammar ? WSManUtil::createCodeException(message, WSMAN_FAULT_SCHEMA_VALIDATION_ERROR, 3, raised.getMsg())
                    : raised;
        WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
        if (context.IsNull() || !isInHeader(element)) {
            WSManUtil::addFaultAddressing(message, fault.getFaultMessage());
            throw fault;
        }
        context->holdHeaderFault(fault);
        parser.setCurrentState(resume);
    }
}

// At the end of the envelope's Header, throws the fault held during its
// parse, completed with the addressing headers the whole header now gives.
inline void raiseHeldFault(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message)
{
    if (element.IsNull() || element->getParent() == nullptr || element->getParent()->getParent() != nullptr)
        return;
    WXNSmrPtr<MessageContext> context = WSManUtil::getMessageContext(message);
    if (context.IsNull() || !context->holdsHeaderFault() || !isInHeader(element))
        return;
    const WXNSmrPtr<SOAPException> fault = context->takeHeaderFault();
    WSManUtil::addFaultAddressing(message, fault->getFaultMessage());
    throw SOAPException(*fault);
}

}  // namespace wsman

#endif
