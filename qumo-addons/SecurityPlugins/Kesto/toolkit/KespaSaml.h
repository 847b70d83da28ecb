// SAML 2.0 assertions of the token service: signed with the lockbox's key
// pair (RSA-SHA-256, enveloped XML signature, exclusive canonicalisation)
// and read back only when that signature holds. The reader refuses any
// document type declaration, so no entity is ever expanded.
#ifndef KESPA_SAML_H
#define KESPA_SAML_H

#include <ctime>
#include <string>
#include <vector>

#include "Kespa.h"

namespace KESPA {
namespace SAML {

struct Assertion {
    std::string account;
    std::string authorityName;
    std::string authorityType;
    std::vector<std::string> roles;
    // The account's generation (see TOKEN::IToken); empty when it has none.
    std::string generation;
    time_t issued = 0;
    time_t expires = 0;
};

// UnexpectedException when the signature cannot be made.
std::string signAssertion(const AUTHN::Identity& principal, const std::vector<std::string>& roles,
                          const std::string& generation, time_t issued, time_t expires, const std::string& keyPem,
                          const std::string& certificatePem);
// InvalidArgumentException for a text that is not an assertion signed
// under that certificate.
Assertion verifyAssertion(const std::string& text, const std::string& certificatePem);

}  // namespace SAML
}  // namespace KESPA

#endif
