#include "Manager.h"

#include "Profile.h"
#include "ProfileLocking.h"

namespace qumo {
namespace profile {

Manager::Manager() : _profileList(new ProfileList()) {}

Manager::~Manager() {}

WXNSmrPtr<IProfile> Manager::createProfileInstance()
{
    return WXNSmrPtr<IProfile>(new Profile());
}

void Manager::addProfile(const WXNSmrPtr<IProfile>& profile)
{
    runLocked(_profileManagerLock, WXNLOCKTYPE_WRITER, "Manager::addProfile()", "Exception during profile addition ",
              [&]() { _profileList->append(profile); });
}

WXNSmrPtr<IProfile> Manager::getProfile(const WXNString& registeredName)
{
    return runLocked(_profileManagerLock, WXNLOCKTYPE_READER, "Manager::getProfile()",
                     "Exception during profile retrieval ", [&]() {
                         WXNValSlistIterator<WXNSmrPtr<IProfile> > it(*_profileList);
                         while (it()) {
                             if (it.key()->getRegisteredName() == registeredName)
                                 return it.key();
                         }
                         return WXNSmrPtr<IProfile>();
                     });
}

WXNSmrPtr<ProfileList> Manager::getProfileList()
{
    return runLocked(_profileManagerLock, WXNLOCKTYPE_READER, "Manager::getProfileList()",
                     "Exception during profile retrieval ",
                     [&]() { return WXNSmrPtr<ProfileList>(new ProfileList(*_profileList)); });
}

}  // namespace profile
}  // namespace qumo
