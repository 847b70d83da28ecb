#include "KestoRank.h"

#include "KestoAuthenticator.h"
#include "KestoSecurityManager.h"
#include "QumoSecurityHelper.h"

namespace qumo {
namespace security {

namespace {

WXNString quoted(const WXNString& text)
{
    return WXNString("\"") + text + "\"";
}

}  // namespace

KestoRank::KestoRank(const KestoSecurityManager& manager, const ISecurityToken& caller, const WXNString& name)
    : _name(name)
{
    WXNSmrPtr<KestoAuthenticator> authenticator;
    ForceCopySmrPtr(authenticator, manager.getAuthenticator());
    if (!authenticator.IsNull())
        _roles = authenticator->rolesOf(caller);
}

bool KestoRank::holds(const WXNString& role) const
{
    for (const WXNString& own : _roles)
        if (QumoSecurityHelper::getInstance()->roleHoldsRightsOf(own, role))
            return true;
    return false;
}

WXNString KestoRank::whyNotHolder(const std::vector<WXNString>& roles, const WXNString& holder) const
{
    for (const WXNString& role : roles)
        if (!holds(role))
            return WXNString("the role ") + quoted(role) + " of " + quoted(holder) +
                   " holds rights that the role of " + quoted(_name) + " does not hold";
    return WXNString();
}

WXNString KestoRank::whyNotGiver(const WXNString& role) const
{
    if (holds(role))
        return WXNString();
    return WXNString("the role ") + quoted(role) + " grants rights that the role of " + quoted(_name) +
           " does not hold";
}

}  // namespace security
}  // namespace qumo
