// qumo::ws::security::WSSecurityParser: reads the Security header of a
// request while the SOAP parser runs: its prefix and namespace and its
// Timestamp, whose Created and Expires are taken from that Timestamp's own
// children only. Elements of other namespaces go to the next parser. One
// request, one thread.
#ifndef QUMO_WS_SECURITY_WSSECURITYPARSER_H
#define QUMO_WS_SECURITY_WSSECURITYPARSER_H

#include <stack>

#include "SOAPParser.h"
#include "WSSecurityContext.h"
#include "WSSecurityInfo.h"

namespace qumo {
namespace ws {
namespace security {

class WSSecurityParser : public SOAPParser {
public:
    enum Kind { OTHER = 0, SECURITY = 1, TIMESTAMP = 2, CREATED = 3, EXPIRES = 4 };

    struct TimeStamp {
        SOAPStringPtr id;
        SOAPStringPtr created;
        SOAPStringPtr expires;
    };

    WSSecurityParser();
    ~WSSecurityParser() override;

    void parseElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;
    void parseEndElement(WXNSmrPtr<SOAPElement>& element, WXNSmrPtr<SOAPMessage>& message) override;

    bool canHandleIt(const WXNSmrPtr<SOAPElement>& element, const WXNSmrPtr<SOAPMessage>& message) const;
    using SOAPParser::translateEvent;
    int translateEvent(const WXNSmrPtr<SOAPElement>& element) const;
    void pushTag(const WXNSmrPtr<SOAPElement>& element);
    int currentTag() const;
    void popTag();

private:
    // The request's context, and an info to record into when no Security
    // header has started.
    WXNSmrPtr<WSSecurityInfo> infoForStrayTimestamp();

    TimeStamp timestamp;
    std::stack<int> m_tagStack;
    WXNSmrPtr<WSSecurityContext> m_wsSecurityContext;
    WXNSmrPtr<WSSecurityInfo> m_wssecInfo;
    // The Timestamp now open (compared only) and the Security elements open.
    const SOAPElement* m_openTimestamp;
    int m_openSecurity;
};

}  // namespace security
}  // namespace ws
}  // namespace qumo

#endif
