// qumo::security::KestoRank: the rule that holds every change of another
// account, and of what binds or maps it, to the caller's own rights: one
// of the caller's roles must hold every right (in the server's roles
// files) of each role the change gives, takes or binds. The managers ask
// it after their own right check; the texts it makes are the reasons of
// their refusals.
//
// Made for one call and dropped with it: it reads the caller's roles once,
// when built. Not shared between threads.
#ifndef QUMO_KESTO_KESTORANK_H
#define QUMO_KESTO_KESTORANK_H

#include <vector>

#include "ISecurityToken.h"
#include "WXNString.h"

namespace qumo {
namespace security {

class KestoSecurityManager;

class KestoRank {
public:
    // name: the caller's user name, for the reasons.
    KestoRank(const KestoSecurityManager& manager, const ISecurityToken& caller, const WXNString& name);

    // Whether one of the caller's roles holds every right of role.
    bool holds(const WXNString& role) const;
    // Empty when the caller holds every role of the holder; otherwise why
    // not, naming the first role it does not hold. The reasons go into log
    // lines: the names they quote are escaped (WXNHTTPUtil::forLog).
    WXNString whyNotHolder(const std::vector<WXNString>& roles, const WXNString& holder) const;
    // Empty when the caller holds role; otherwise why it may not give it.
    WXNString whyNotGiver(const WXNString& role) const;
    // Why the caller may not give the holder the roles given and take the
    // roles taken from it: the first role given that the caller does not
    // hold, then the first taken; both when both are there, the one asked
    // for first; empty when there is neither.
    WXNString whyNotChanger(const std::vector<WXNString>& given, const std::vector<WXNString>& taken,
                            const WXNString& holder) const;
    // The caller's user name.
    const WXNString& name() const { return _name; }

private:
    std::vector<WXNString> _roles;
    WXNString _name;
};

}  // namespace security
}  // namespace qumo

#endif
