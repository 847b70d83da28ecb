// QumoStringCredential: one free-text credential handed to the security
// plug-in, such as a client's GSS token under the name "GSSToken". Its type
// is always STRING; the getters return copies.
//
// An object belongs to one thread at a time.
#ifndef QUMO_STRING_CREDENTIAL_H
#define QUMO_STRING_CREDENTIAL_H

#include "IStringCredential.h"
#include "WXNString.h"

class QumoStringCredential : public qumo::security::IStringCredential {
public:
    // The value stays empty until setValue.
    QumoStringCredential(const WXNString& name, const WXNString& prompt);
    ~QumoStringCredential() override;

    CredentialType_t getType() const override;
    void setValue(WXNString const& value) override;
    WXNString getName() const override;
    WXNString getValue() const override;
    WXNString getPromptText() const override;

private:
    WXNString _name;
    WXNString _prompt;
    CredentialType_t _type;
    WXNString _value;
};

#endif
