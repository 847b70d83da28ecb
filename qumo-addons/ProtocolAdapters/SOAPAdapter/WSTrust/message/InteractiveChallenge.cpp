#include "InteractiveChallenge.h"

#include "SOAPEnvelope.h"
#include "WSTrustConstants.h"

namespace qumo {
namespace ws {
namespace trust {

InteractiveChallenge::InteractiveChallenge(const WXNString& refid) : m_refid(refid) {}

InteractiveChallenge::~InteractiveChallenge() {}

WXNString InteractiveChallenge::getRefId() const { return m_refid; }

WXNSmrPtr<SOAPElement> InteractiveChallenge::makeWst14Element(const WXNSmrPtr<SOAPMessage>& message,
                                                              const char* localName)
{
    message->getEnvelope()->addNamespaceDeclaration(WSTrustConstants::getWst14Prefix(),
                                                    WSTrustConstants::getWst14Uri());
    return SOAPElement::makeElement(localName, WSTrustConstants::getWst14Prefix(), WSTrustConstants::getWst14Uri());
}

void InteractiveChallenge::addAttribute(const WXNSmrPtr<SOAPElement>& element, const char* name,
                                        const WXNString& value)
{
    element->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName(name)),
                          makeNEW<SOAPString>(SOAPString(value.data() ? value.data() : "", value.length())));
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
