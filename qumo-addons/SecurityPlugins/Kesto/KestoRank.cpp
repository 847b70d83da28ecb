#include "KestoRank.h"

#include "KestoAuthenticator.h"
#include "KestoSecurityManager.h"
#include "QumoSecurityHelper.h"
#include "WXNHTTPUtil.h"

namespace qumo {
namespace security {

namespace {

// The names may come from a request (a mapped name, an account): written
// so that none can end the log line the reason goes into.
WXNString named(const WXNString& text)
{
    return WXNHTTPUtil::forLog(text);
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
    return QumoSecurityHelper::getInstance()->anyRoleHoldsRightsOf(_roles, role);
}

WXNString KestoRank::whyNotHolder(const std::vector<WXNString>& roles, const WXNString& holder) const
{
    for (const WXNString& role : roles)
        if (!holds(role))
            return QumoSecurityHelper::holderRefusal(named(role), named(holder), named(_name));
    return WXNString();
}

WXNString KestoRank::whyNotGiver(const WXNString& role) const
{
    if (holds(role))
        return WXNString();
    return QumoSecurityHelper::giverRefusal(named(role), named(_name));
}

WXNString KestoRank::whyNotChanger(const std::vector<WXNString>& given, const std::vector<WXNString>& taken,
                                   const WXNString& holder) const
{
    WXNString gives;
    for (const WXNString& role : given)
        if (gives.isNull())
            gives = whyNotGiver(role);
    const WXNString takes = whyNotHolder(taken, holder);
    if (gives.isNull() || takes.isNull())
        return gives.isNull() ? takes : gives;
    return gives + ", and " + takes;
}

}  // namespace security
}  // namespace qumo
