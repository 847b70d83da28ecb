#include "QumoStringCredential.h"

QumoStringCredential::QumoStringCredential(const WXNString& name, const WXNString& prompt)
    : _name(name), _prompt(prompt), _type(STRING)
{
}

QumoStringCredential::~QumoStringCredential() {}

qumo::security::ICredential::CredentialType_t QumoStringCredential::getType() const
{
    return _type;
}

void QumoStringCredential::setValue(WXNString const& value)
{
    _value = value;
}

WXNString QumoStringCredential::getName() const
{
    return _name;
}

WXNString QumoStringCredential::getValue() const
{
    return _value;
}

WXNString QumoStringCredential::getPromptText() const
{
    return _prompt;
}
