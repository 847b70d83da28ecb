#include "TextChallenge.h"

namespace qumo {
namespace ws {
namespace trust {

TextChallenge::TextChallenge(const WXNString& refid, const WXNString& label, bool hidden)
    : InteractiveChallenge(refid), m_label(label), m_maxLen(-1), m_hidden(hidden)
{
}

TextChallenge::TextChallenge(const WXNString& refid, const WXNString& label, int maxLen, bool hidden)
    : InteractiveChallenge(refid), m_label(label), m_maxLen(maxLen), m_hidden(hidden)
{
}

TextChallenge::~TextChallenge() {}

void TextChallenge::addToElement(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& parent) const
{
    WXNSmrPtr<SOAPElement> element = makeWst14Element(message, "TextChallenge");
    addAttribute(element, "RefId", getRefId());
    addAttribute(element, "Label", m_label);
    if (m_maxLen >= 0)
        addAttribute(element, "MaxLen", WXNString::itoa(m_maxLen, 10));
    if (m_hidden)
        addAttribute(element, "HideText", "true");
    parent->addChildElement(element);
    element->setParent(parent);
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
