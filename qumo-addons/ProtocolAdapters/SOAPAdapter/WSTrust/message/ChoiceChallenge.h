// qumo::ws::trust::ChoiceChallenge: a prompt with a list of choices. A
// choice added without a reference gets the challenge's reference, the
// marker "#Choice-" and its number, counted from 0.
#ifndef QUMO_WS_TRUST_CHOICECHALLENGE_H
#define QUMO_WS_TRUST_CHOICECHALLENGE_H

#include <vector>

#include "InteractiveChallenge.h"

namespace qumo {
namespace ws {
namespace trust {

class ChoiceChallenge : public InteractiveChallenge {
public:
    struct ChoiceItem {
        WXNString refid;
        WXNString label;
    };

    ChoiceChallenge(const WXNString& refid, const WXNString& label, bool exactlyOne);
    ~ChoiceChallenge() override;

    void addChoice(const WXNString& label, const WXNString& refid);
    static const char* getChoiceItemIdentifier();
    // Appends a wst14:ChoiceChallenge with its Choice children to parent.
    void addToElement(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& parent) const;

    const std::vector<ChoiceItem>& getChoices() const { return m_choices; }

private:
    std::vector<ChoiceItem> m_choices;
    WXNString m_label;
    bool m_exactlyOne;
    unsigned int m_choiceCounter;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
