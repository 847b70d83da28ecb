// qumo::security::ICredential: one value a multi-step authentication asks
// of the client, and CredentialsVector, the credentials of one step by name.
#ifndef QUMO_SECURITY_ICREDENTIAL_H
#define QUMO_SECURITY_ICREDENTIAL_H

#include <map>
#include <string>

#include "WXNSmrPtr.h"
#include "WXNString.h"

namespace qumo {
namespace security {

class ICredential {
public:
    enum CredentialType_t { CHOICE = 0, STRING = 1, ENCRYPTED = 2, GSS = 3 };

    virtual ~ICredential() {}
    virtual CredentialType_t getType() const = 0;
    virtual void setValue(WXNString const& value) = 0;
    virtual WXNString getName() const = 0;
    virtual WXNString getValue() const = 0;
    virtual WXNString getPromptText() const = 0;
};

typedef std::map<std::string, WXNSmrPtr<ICredential> > CredentialsVector;

}  // namespace security
}  // namespace qumo

#endif
