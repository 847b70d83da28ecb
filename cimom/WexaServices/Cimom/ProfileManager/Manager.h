// qumo::profile::Manager: the profile registry the server creates at
// start-up and passes to the provider context. In memory only; guarded by
// its own reader/writer lock. A failure inside the lock is logged to the
// server log and thrown on.
#ifndef QUMO_PROFILE_MANAGER_H
#define QUMO_PROFILE_MANAGER_H

#include "IManager.h"
#include "WXNReaderWriterLock.h"

namespace qumo {
namespace profile {

class Manager : public IManager {
public:
    Manager();
    ~Manager() override;

    WXNSmrPtr<IProfile> createProfileInstance() override;
    void addProfile(const WXNSmrPtr<IProfile>& profile) override;
    WXNSmrPtr<IProfile> getProfile(const WXNString& registeredName) override;
    WXNSmrPtr<ProfileList> getProfileList() override;

private:
    Manager(const Manager&);
    Manager& operator=(const Manager&);

    WXNSmrPtr<ProfileList> _profileList;
    WXNReaderWriterLock _profileManagerLock;
};

}  // namespace profile
}  // namespace qumo

#endif
