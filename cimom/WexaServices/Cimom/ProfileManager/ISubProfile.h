// qumo::profile::ISubProfile: a subprofile of a registered profile. It
// keeps the profile's operations, but those that do not apply to a
// subprofile (instance names, subprofiles, software identity, profile
// instance) are private here and do nothing or answer null.
#ifndef QUMO_PROFILE_ISUBPROFILE_H
#define QUMO_PROFILE_ISUBPROFILE_H

#include "IProfile.h"

namespace qumo {
namespace profile {

class ISubProfile : public IProfile {
public:
    ~ISubProfile() override {}

protected:
    ISubProfile() {}

private:
    void setInstanceName(const WXNSmrPtr<IWexaInstanceName>&) override {}
    void setInstanceName(const WXNSmrPtr<IWexaInstanceName>&, size_t) override {}
    void setInstanceName(const WXNSmrPtr<InstanceNameList>&) override {}
    WXNSmrPtr<IWexaInstanceName> getInstanceName(size_t) override { return WXNSmrPtr<IWexaInstanceName>(); }
    WXNSmrPtr<InstanceNameList> getInstanceNameList() override { return WXNSmrPtr<InstanceNameList>(); }
    WXNSmrPtr<SubProfileList> getSubProfileList() override { return WXNSmrPtr<SubProfileList>(); }
    void addSubProfile(const WXNSmrPtr<ISubProfile>&) override {}
    WXNSmrPtr<ISubProfile> createSubProfileInstance() override { return WXNSmrPtr<ISubProfile>(); }
    WXNSmrPtr<ISubProfile> getSubProfile(const WXNString&) override { return WXNSmrPtr<ISubProfile>(); }
    void addSoftwareIdentity(const WXNSmrPtr<IWexaObject>&) override {}
    WXNSmrPtr<ProfileSoftwareIdentity> getSoftwareIdentity() override
    {
        return WXNSmrPtr<ProfileSoftwareIdentity>();
    }
    void setProfileInstance(const WXNSmrPtr<IWexaInstanceName>&) override {}
    WXNSmrPtr<IWexaInstanceName> getProfileInstance() override { return WXNSmrPtr<IWexaInstanceName>(); }
};

}  // namespace profile
}  // namespace qumo

#endif
