#include "WSTrustParser.h"

#include <cstring>

#include "WSFaultSupport.h"
#include "WSTrustConstants.h"

namespace qumo {
namespace ws {
namespace trust {

const char* const WSTrustParser::PARSER_NAME = "wstrustparser";

WSTrustParser::WSTrustParser() {}

WSTrustParser::~WSTrustParser() {}

bool WSTrustParser::canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>&) const
{
    if (element.IsNull() || element->getQname().IsNull())
        return false;
    const SOAPStringPtr uri = element->getQname()->getUri();
    if (uri.IsNull())
        return false;
    for (int i = 0; i < WSTrustConstants::getUriCount(); ++i) {
        const char* entry = WSTrustConstants::WSTRUST_NAMESPACES_URI[i];
        if (uri->compare(0, std::strlen(entry), entry) == 0)
            return true;
    }
    return false;
}

int WSTrustParser::translateEvent(const WXNSmrPtr<SOAPElement>& element) const
{
    static const struct {
        const char* name;
        Kind kind;
    } kinds[] = {
        {"RequestSecurityToken", RST},
        {"RequestSecurityTokenResponse", RSTR},
        {"TokenType", TOKEN_TYPE},
        {"RequestType", REQUEST_TYPE},
        {"ValidateTarget", VALIDATE_TARGET},
        {"InteractiveChallengeResponse", INTERACTIVE_CHALLENGE_RESPONSE},
        {"ContextData", CONTEXT_DATA},
        {"ChoiceChallengeResponse", CHOICE_CHALLENGE_RESPONSE},
        {"ChoiceSelected", CHOICE_SELECTED},
        {"TextChallengeResponse", TEXT_CHALLENGE_RESPONSE},
    };
    const SOAPStringPtr name = element->getQname()->getLocalName();
    if (name.IsNull())
        return OTHER;
    for (const auto& k : kinds)
        if (*name == k.name)
            return k.kind;
    return OTHER;
}

SOAPStringPtr WSTrustParser::getRefId(const WXNSmrPtr<SOAPElement>& element) const
{
    return element->hasAttributeWithLocalName("RefId", false);
}

void WSTrustParser::pushTag(const WXNSmrPtr<SOAPElement>& element) { m_tagStack.push(translateEvent(element)); }

int WSTrustParser::currentTag() const { return m_tagStack.empty() ? OTHER : m_tagStack.top(); }

void WSTrustParser::popTag()
{
    if (!m_tagStack.empty())
        m_tagStack.pop();
}

void WSTrustParser::newInfo()
{
    m_wstrustInfo = WXNSmrPtr<WSTrustInfo>(new WSTrustInfo());
    m_wstrustContext = qumo::ws::convertContext<WSTrustContext>(getContext());
    if (!m_wstrustContext.IsNull())
        m_wstrustContext->setWSTrustInfo(m_wstrustInfo);
}

void WSTrustParser::setRequestName(const WXNSmrPtr<SOAPElement>& element)
{
    m_wstrustInfo->setRequestPrefix(element->getQname()->getPrefix());
    m_wstrustInfo->setRequestUri(element->getQname()->getUri());
}

void WSTrustParser::parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    if (!canHandleIt(element, message)) {
        WXNSmrPtr<SOAPParserBase> next = getNext();
        if (!next.IsNull())
            next->parseElement(element, message);
        return;
    }
    pushTag(element);
    switch (currentTag()) {
    case RST:
        newInfo();
        m_rst = WXNSmrPtr<RequestSecurityToken>(new RequestSecurityToken(element));
        m_rst->setContext(element->hasAttributeWithLocalName("Context", false));
        m_wstrustInfo->setRequestSecurityToken(m_rst);
        setRequestName(element);
        break;
    case RSTR:
        m_rstrContext = element->hasAttributeWithLocalName("Context", false);
        break;
    case INTERACTIVE_CHALLENGE_RESPONSE:
        newInfo();
        m_icr = WXNSmrPtr<InteractiveChallengeResponse>(new InteractiveChallengeResponse(element));
        m_icr->setContext(m_rstrContext);
        m_wstrustInfo->setInteractiveChallengeResponse(m_icr);
        setRequestName(element);
        break;
    case CHOICE_CHALLENGE_RESPONSE:
        m_choiceRefid = getRefId(element);
        break;
    default:
        break;
    }
}

void WSTrustParser::parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message)
{
    if (!canHandleIt(element, message)) {
        WXNSmrPtr<SOAPParserBase> next = getNext();
        if (!next.IsNull())
            next->parseEndElement(element, message);
        return;
    }
    const SOAPStringPtr text = element->getTextValue();
    switch (currentTag()) {
    case TOKEN_TYPE:
        if (!m_rst.IsNull())
            m_rst->setTokenType(text);
        break;
    case REQUEST_TYPE:
        if (!m_rst.IsNull())
            m_rst->setRequestType(text);
        break;
    case VALIDATE_TARGET:
        if (!m_rst.IsNull())
            m_rst->setValidateTarget(element);
        break;
    case CONTEXT_DATA:
        if (!m_icr.IsNull()) {
            m_icr->setContextDataRefId(getRefId(element));
            m_icr->setContextDataValue(text);
        }
        break;
    case CHOICE_SELECTED:
        if (!m_icr.IsNull()) {
            WXNSmrPtr<InteractiveChallengeResponse::ChoiceChallengeResponse> choice(
                new InteractiveChallengeResponse::ChoiceChallengeResponse(m_choiceRefid));
            choice->setChoiceSelected(getRefId(element));
            m_icr->addChallengeResponse(makeDynCast<InteractiveChallengeResponse::ChallengeResponse>(choice));
        }
        break;
    case TEXT_CHALLENGE_RESPONSE:
        if (!m_icr.IsNull())
            m_icr->addChallengeResponse(WXNSmrPtr<InteractiveChallengeResponse::ChallengeResponse>(
                new InteractiveChallengeResponse::TextChallengeResponse(getRefId(element), text)));
        break;
    default:
        break;
    }
    popTag();
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
