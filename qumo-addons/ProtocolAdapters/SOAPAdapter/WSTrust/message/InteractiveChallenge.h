// qumo::ws::trust::InteractiveChallenge: the base of the challenges the
// token service writes into a reply, named by their reference.
#ifndef QUMO_WS_TRUST_INTERACTIVECHALLENGE_H
#define QUMO_WS_TRUST_INTERACTIVECHALLENGE_H

#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "WXNString.h"

namespace qumo {
namespace ws {
namespace trust {

class InteractiveChallenge {
public:
    explicit InteractiveChallenge(const WXNString& refid);
    virtual ~InteractiveChallenge();
    virtual WXNString getRefId() const;

protected:
    // Binds "wst14" to the WS-Trust 1.4 namespace on the reply's envelope
    // and makes an element of that prefix and namespace.
    static WXNSmrPtr<SOAPElement> makeWst14Element(const WXNSmrPtr<SOAPMessage>& message, const char* localName);
    static void addAttribute(const WXNSmrPtr<SOAPElement>& element, const char* name, const WXNString& value);

    WXNString m_refid;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
