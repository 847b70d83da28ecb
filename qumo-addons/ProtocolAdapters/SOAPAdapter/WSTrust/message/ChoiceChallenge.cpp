#include "ChoiceChallenge.h"

namespace qumo {
namespace ws {
namespace trust {

ChoiceChallenge::ChoiceChallenge(const WXNString& refid, const WXNString& label, bool exactlyOne)
    : InteractiveChallenge(refid), m_label(label), m_exactlyOne(exactlyOne), m_choiceCounter(0)
{
}

ChoiceChallenge::~ChoiceChallenge() {}

const char* ChoiceChallenge::getChoiceItemIdentifier() { return "#Choice-"; }

void ChoiceChallenge::addChoice(const WXNString& label, const WXNString& refid)
{
    ChoiceItem item;
    if (refid.isNull()) {
        item.refid = getRefId() + getChoiceItemIdentifier() + WXNString::itoa(m_choiceCounter, 10);
        ++m_choiceCounter;
    } else {
        item.refid = refid;
    }
    item.label = label;
    m_choices.push_back(item);
}

void ChoiceChallenge::addToElement(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& parent) const
{
    WXNSmrPtr<SOAPElement> element = makeWst14Element(message, "ChoiceChallenge");
    addAttribute(element, "RefId", getRefId());
    addAttribute(element, "Label", m_label);
    addAttribute(element, "ExactlyOne", m_exactlyOne ? "true" : "false");
    parent->addChildElement(element);
    element->setParent(parent);
    for (const ChoiceItem& choice : m_choices) {
        WXNSmrPtr<SOAPElement> item = makeWst14Element(message, "Choice");
        addAttribute(item, "RefId", choice.refid);
        addAttribute(item, "Label", choice.label);
        element->addChildElement(item);
        item->setParent(element);
    }
}

}  // namespace trust
}  // namespace ws
}  // namespace qumo
