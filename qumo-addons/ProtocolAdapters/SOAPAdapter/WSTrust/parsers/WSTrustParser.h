// qumo::ws::trust::WSTrustParser: reads the WS-Trust part of a request
// while the SOAP parser runs: a RequestSecurityToken, or an interactive
// challenge response with its text and choice responses. It rejects
// nothing; the adapter judges what is missing. Elements of other
// namespaces go to the next parser. One request, one thread.
#ifndef QUMO_WS_TRUST_WSTRUSTPARSER_H
#define QUMO_WS_TRUST_WSTRUSTPARSER_H

#include <stack>

#include "SOAPParser.h"
#include "WSTrustContext.h"

namespace qumo {
namespace ws {
namespace trust {

class WSTrustParser : public SOAPParser {
public:
    static const char* const PARSER_NAME;  // "wstrustparser"

    enum Kind {
        OTHER = 0,
        RST = 1,
        RSTR = 2,
        TOKEN_TYPE = 3,
        REQUEST_TYPE = 4,
        VALIDATE_TARGET = 5,
        INTERACTIVE_CHALLENGE_RESPONSE = 6,
        CONTEXT_DATA = 7,
        CHOICE_CHALLENGE_RESPONSE = 8,
        CHOICE_SELECTED = 9,
        TEXT_CHALLENGE_RESPONSE = 10
    };

    WSTrustParser();
    ~WSTrustParser() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message) const;
    using SOAPParser::translateEvent;
    int translateEvent(const WXNSmrPtr<SOAPElement>& element) const;
    SOAPStringPtr getRefId(const WXNSmrPtr<SOAPElement>& element) const;
    void pushTag(const WXNSmrPtr<SOAPElement>& element);
    int currentTag() const;
    void popTag();

private:
    // A fresh info in the request's context, with element's prefix and
    // namespace as the request's.
    void newInfo();
    void setRequestName(const WXNSmrPtr<SOAPElement>& element);

    std::stack<int> m_tagStack;
    WXNSmrPtr<WSTrustContext> m_wstrustContext;
    WXNSmrPtr<WSTrustInfo> m_wstrustInfo;
    WXNSmrPtr<RequestSecurityToken> m_rst;
    WXNSmrPtr<InteractiveChallengeResponse> m_icr;
    SOAPStringPtr m_choiceRefid;
    SOAPStringPtr m_rstrContext;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
