#include "QumoChoiceCredential.h"

QumoChoiceCredential::QumoChoiceCredential(const WXNString& name, const WXNString& prompt,
                                           const std::vector<std::string>& choices)
    : _name(name), _prompt(prompt), _choices(choices), _index(0)
{
}

QumoChoiceCredential::~QumoChoiceCredential() {}

qumo::security::ICredential::CredentialType_t QumoChoiceCredential::getType() const { return CHOICE; }

void QumoChoiceCredential::setValue(WXNString const& value) { _value = value; }

WXNString QumoChoiceCredential::getName() const { return _name; }

WXNString QumoChoiceCredential::getValue() const { return _value; }

WXNString QumoChoiceCredential::getPromptText() const { return _prompt; }

const std::vector<std::string>& QumoChoiceCredential::getChoices() const { return _choices; }

uint32_t QumoChoiceCredential::getChoiceIndex() const { return _index; }

void QumoChoiceCredential::setChoiceIndex(uint32_t index) { _index = index; }
