#include "KestoContext.h"

#include <string>

#include "IChoiceCredential.h"
#include "IStringCredential.h"
#include "KestoCredentialsProvider.h"
#include "KestoSecurityToken.h"
#include "KestoText.h"
#include "QumoSecurityHelper.h"
#include "SecurityException.h"

namespace qumo {
namespace security {

namespace {

const char kWhere[] = "qumo-addons/SecurityPlugins/Kesto/KestoContext";
const char kWho[] = "KestoContext";

[[noreturn]] void refuse(const WXNString& text)
{
    QumoSecurityHelper::log(kWho, text, WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW);
    throw InvalidArgumentException(kWhere, kWho, text);
}

}  // namespace

KestoContext::KestoContext(KestoSecurityManager* securityManager,
                           const KESPA::RT::SmartPointer<KESPA::AUTHN::IAuthenticationResponse>& response)
    : _resp(response), _securityManager(securityManager)
{
}

KestoContext::~KestoContext() {}

IContext::AuthenticationStatus KestoContext::getAuthenticationStatus() const
{
    switch (_resp->getAuthenticationStatus()) {
    case KESPA::AUTHN::KESPA_AUTH_Succeeded:
        return AUTH_SUCCESS;
    case KESPA::AUTHN::KESPA_AUTH_Failed:
        return AUTH_FAILED;
    default:
        return AUTH_CONT;
    }
}

WXNSmrPtr<ISecurityToken> KestoContext::getToken() const
{
    if (_resp->getAuthenticationStatus() != KESPA::AUTHN::KESPA_AUTH_Succeeded)
        return WXNSmrPtr<ISecurityToken>();
    return WXNSmrPtr<ISecurityToken>(new KestoSecurityToken(_securityManager, _resp->getToken()));
}

CredentialsVector KestoContext::getCredentials() const
{
    CredentialsVector out;
    const KESPA::AUTHN::IAuthenticationResponse& response = *_resp;
    KestoCredentialsProvider::cvtCredsKespa2Qumo(response.getCredentials(), out);
    return out;
}

void KestoContext::update(CredentialsVector const& credMap)
{
    for (const KESPA::AUTHN::Credential& credential : _resp->getCredentials()) {
        const std::string name = credential->retrieveCredentialName();
        CredentialsVector::const_iterator found = credMap.find(name);
        if (found == credMap.end() || found->second.IsNull())
            refuse(WXNString("The credential ") + toWXN(name) + " is missing");
        if (credential->instanceOf("Choice")) {
            const IChoiceCredential* choice = dynamic_cast<const IChoiceCredential*>(found->second.Get());
            if (choice == nullptr)
                refuse(WXNString("The credential ") + toWXN(name) + " is not a choice");
            if (choice->getChoiceIndex() >= credential->choiceCount())
                refuse(WXNString("The choice of the credential ") + toWXN(name) + " is not offered");
            credential->assignChoice(choice->getChoiceIndex());
        } else if (credential->instanceOf("String") || credential->instanceOf("Encrypted")) {
            const IStringCredential* text = dynamic_cast<const IStringCredential*>(found->second.Get());
            if (text == nullptr)
                refuse(WXNString("The credential ") + toWXN(name) + " is not a text");
            credential->assignValue(toStd(text->getValue()));
        } else {
            refuse(WXNString("The credential ") + toWXN(name) + " is of a kind that cannot be answered");
        }
    }
}

IContext::AuthenticationStatus KestoContext::cvtStatusKespa2Qumo(KESPA::AUTHN::KESPA_AuthenticationStatus status)
{
    switch (status) {
    case KESPA::AUTHN::KESPA_AUTH_Continued:
        return AUTH_CONT;
    case KESPA::AUTHN::KESPA_AUTH_Succeeded:
        return AUTH_SUCCESS;
    case KESPA::AUTHN::KESPA_AUTH_Failed:
        return AUTH_FAILED;
    }
    refuse(WXNString("Unknown authentication status ") + WXNString(std::to_string(static_cast<int>(status)).c_str()));
}

}  // namespace security
}  // namespace qumo
