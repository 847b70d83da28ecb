// qumo::profile::IManager: the registry of registered profiles that the
// provider context hands out to providers. Shared by all request threads;
// implementations lock.
#ifndef QUMO_PROFILE_IMANAGER_H
#define QUMO_PROFILE_IMANAGER_H

#include "IProfile.h"
#include "ISubProfile.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace profile {

typedef WXNValSlist<WXNSmrPtr<IProfile> > ProfileList;

class IManager {
public:
    // A new empty profile, not registered.
    virtual WXNSmrPtr<IProfile> createProfileInstance() = 0;
    // Appends, duplicates and nulls included.
    virtual void addProfile(const WXNSmrPtr<IProfile>& profile) = 0;
    // The first profile with exactly this registered name, or null.
    virtual WXNSmrPtr<IProfile> getProfile(const WXNString& registeredName) = 0;
    // A new list of the registered profiles (the profiles are shared).
    virtual WXNSmrPtr<ProfileList> getProfileList() = 0;
    virtual ~IManager() {}

protected:
    IManager() {}
};

}  // namespace profile
}  // namespace qumo

#endif
