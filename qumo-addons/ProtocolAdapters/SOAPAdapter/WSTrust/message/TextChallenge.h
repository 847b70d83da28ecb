// qumo::ws::trust::TextChallenge: a prompt for a text, optionally hidden
// while typed and optionally limited in length.
#ifndef QUMO_WS_TRUST_TEXTCHALLENGE_H
#define QUMO_WS_TRUST_TEXTCHALLENGE_H

#include "InteractiveChallenge.h"

namespace qumo {
namespace ws {
namespace trust {

class TextChallenge : public InteractiveChallenge {
public:
    // No length limit.
    TextChallenge(const WXNString& refid, const WXNString& label, bool hidden);
    // maxLen -1: no limit.
    TextChallenge(const WXNString& refid, const WXNString& label, int maxLen, bool hidden);
    ~TextChallenge() override;

    // Appends a wst14:TextChallenge to parent.
    void addToElement(const WXNSmrPtr<SOAPMessage>& message, const WXNSmrPtr<SOAPElement>& parent) const;

private:
    WXNString m_label;
    int m_maxLen;
    bool m_hidden;
};

}  // namespace trust
}  // namespace ws
}  // namespace qumo

#endif
