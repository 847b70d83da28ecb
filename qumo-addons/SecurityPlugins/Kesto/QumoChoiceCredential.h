// QumoChoiceCredential: one credential answered by picking one of a list
// of choices, handed to the security plug-in. Its type is always CHOICE;
// the value holds the selection text and the index the chosen entry. The
// getters return copies, except the choice list. One thread at a time.
#ifndef QUMO_CHOICE_CREDENTIAL_H
#define QUMO_CHOICE_CREDENTIAL_H

#include <cstdint>
#include <string>
#include <vector>

#include "IChoiceCredential.h"
#include "WXNString.h"

class QumoChoiceCredential : public qumo::security::IChoiceCredential {
public:
    // The value stays empty and the index 0 until set.
    QumoChoiceCredential(const WXNString& name, const WXNString& prompt, const std::vector<std::string>& choices);
    ~QumoChoiceCredential() override;

    CredentialType_t getType() const override;
    void setValue(WXNString const& value) override;
    WXNString getName() const override;
    WXNString getValue() const override;
    WXNString getPromptText() const override;
    const std::vector<std::string>& getChoices() const override;
    uint32_t getChoiceIndex() const override;
    void setChoiceIndex(uint32_t index);

private:
    WXNString _name;
    WXNString _prompt;
    std::vector<std::string> _choices;
    WXNString _value;
    uint32_t _index;
};

#endif
