#include "WSTrustConstants.h"

namespace qumo {
namespace ws {
namespace trust {

#define WST13 "http://docs.oasis-open.org/ws-sx/ws-trust/200512"

const char* const WSTrustConstants::LOG_WHO = "WSTrust";
const char* const WSTrustConstants::DEFAULT_PREFIX = "wst";
const char* const WSTrustConstants::WST14_PREFIX = "wst14";
const char* const WSTrustConstants::RSTR_LOCALNAME = "RequestSecurityTokenResponse";
const char* const WSTrustConstants::CHOICE_CHALLENGE_LOCALNAME = "ChoiceChallenge";
const char* const WSTrustConstants::CHOICE_LOCALNAME = "Choice";
const char* const WSTrustConstants::INTERACTIVE_CHALLENGE_LOCALNAME = "InteractiveChallenge";
const char* const WSTrustConstants::ACTION_RSTR_ISSUE = WST13 "/RSTR/Issue";
const char* const WSTrustConstants::ACTION_RSTR_ISSUE_FINAL = WST13 "/RSTRC/IssueFinal";
const char* const WSTrustConstants::ACTION_RSTR_VALIDATE_FINAL = WST13 "/RSTR/ValidateFinal";
const char* const WSTrustConstants::STATUS_VALID = WST13 "/status/valid";
const char* const WSTrustConstants::STATUS_INVALID = WST13 "/status/invalid";
const char* const WSTrustConstants::WSU_PREFIX = "wsu";
const char* const WSTrustConstants::WSU_URI =
    "http://docs.oasis-open.org/wss/2004/01/oasis-200401-wss-wssecurity-utility-1.0.xsd";
const char* const WSTrustConstants::XSI_URI = "http://www.w3.org/2001/XMLSchema-instance";
const char* const WSTrustConstants::WSTRUST_NAMESPACES_URI[2] = {
    WST13,
    "http://docs.oasis-open.org/ws-sx/ws-trust/200802",
};
const char* const WSTrustConstants::WSTRUST_TOKEN_TYPES[3] = {
    "http://docs.oasis-open.org/wss/oasis-wss-saml-token-profile-1.1#SAMLV1.1",
    "http://docs.oasis-open.org/wss/oasis-wss-saml-token-profile-1.1#SAMLV2.0",
    "urn:oasis:names:tc:SAML:2.0:assertion",
};
const char* const WSTrustConstants::WSTRUST_REQUEST_TYPES[16] = {
    WST13 "/Issue",       WST13 "/RST/Issue",       WST13 "/RSTR/Issue",          WST13 "/RSTRC/IssueFinal",
    WST13 "/RST/Renew",   WST13 "/RSTR/Renew",      WST13 "/RSTR/RenewFinal",     WST13 "/Renew",
    WST13 "/RST/Cancel",  WST13 "/RSTR/Cancel",     WST13 "/RSTR/CancelFinal",    WST13 "/Cancel",
    WST13 "/RST/Validate", WST13 "/RSTR/Validate",  WST13 "/RSTR/ValidateFinal",  WST13 "/Validate",
};

#undef WST13

int WSTrustConstants::getUriCount() { return 2; }

int WSTrustConstants::getRequestTypesCount() { return 16; }

int WSTrustConstants::getTokenTypesCount() { return 3; }

const char* WSTrustConstants::getDefaultUri() { return WSTRUST_NAMESPACES_URI[0]; }

const char* WSTrustConstants::getWst14Uri() { return WSTRUST_NAMESPACES_URI[1]; }

const char* WSTrustConstants::getDefaultPrefix() { return DEFAULT_PREFIX; }

const char* WSTrustConstants::getWst14Prefix() { return WST14_PREFIX; }

}  // namespace trust
}  // namespace ws
}  // namespace qumo
