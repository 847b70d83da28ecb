// qumo::profile::Profile: the in-memory record of one registered profile,
// with its instance names, subprofiles, profile instance and software
// identity. Every field, the software-identity pointer included, is guarded
// by the profile's reader/writer lock; list failures are logged with the
// source "Profile::..." and thrown on. Subprofiles and instance names are
// shared, not copied.
#ifndef QUMO_PROFILE_PROFILE_H
#define QUMO_PROFILE_PROFILE_H

#include "BasicProfile.h"
#include "ISubProfile.h"
#include "ProfileSoftwareIdentity.h"

namespace qumo {
namespace profile {

class Profile : public BasicProfile<IProfile> {
public:
    Profile();
    ~Profile() override;

    void setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName) override;
    void setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName, size_t index) override;
    void setInstanceName(const WXNSmrPtr<InstanceNameList>& instanceNames) override;
    WXNSmrPtr<IWexaInstanceName> getInstanceName(size_t index) override;
    WXNSmrPtr<InstanceNameList> getInstanceNameList() override;

    WXNSmrPtr<SubProfileList> getSubProfileList() override;
    void addSubProfile(const WXNSmrPtr<ISubProfile>& subProfile) override;
    WXNSmrPtr<ISubProfile> createSubProfileInstance() override;
    WXNSmrPtr<ISubProfile> getSubProfile(const WXNString& registeredName) override;

    void addSoftwareIdentity(const WXNSmrPtr<IWexaObject>& instance) override;
    WXNSmrPtr<ProfileSoftwareIdentity> getSoftwareIdentity() override;
    void setProfileInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName) override;
    WXNSmrPtr<IWexaInstanceName> getProfileInstance() override;

private:
    Profile(const Profile&);
    Profile& operator=(const Profile&);

    InstanceNameList _instanceNameList;
    WXNSmrPtr<IWexaInstanceName> _profileInstanceName;
    WXNSmrPtr<ProfileSoftwareIdentity> _profileSoftwareIdentity;
    SubProfileList _subProfileList;
};

}  // namespace profile
}  // namespace qumo

#endif
