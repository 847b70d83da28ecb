// qumo::profile::IProfile: a registered SMI-S profile as providers record
// it for the profile-registration model. Getters return copies (lists are
// new lists holding the same elements); single-value setters of lists
// append, list setters replace, indexed setters insert. Implementations
// guard their fields with a reader/writer lock of their own.
#ifndef QUMO_PROFILE_IPROFILE_H
#define QUMO_PROFILE_IPROFILE_H

#include <cstddef>

#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "ProfileSoftwareIdentity.h"
#include "WXNScalarTypes.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace profile {

class ISubProfile;

typedef WXNValSlist<WXNuint16> UInt16List;
typedef WXNValSlist<WXNString> StringList;
typedef WXNValSlist<WXNSmrPtr<IWexaInstanceName> > InstanceNameList;
typedef WXNValSlist<WXNSmrPtr<ISubProfile> > SubProfileList;

class IProfile {
public:
    virtual void setCaption(const WXNString& caption) = 0;
    virtual WXNString getCaption() = 0;
    virtual void setDescription(const WXNString& description) = 0;
    virtual WXNString getDescription() = 0;
    virtual void setElementName(const WXNString& elementName) = 0;
    virtual WXNString getElementName() = 0;
    virtual void setInstanceID(const WXNString& instanceID) = 0;
    virtual WXNString getInstanceID() = 0;

    virtual void setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName) = 0;
    virtual void setInstanceName(const WXNSmrPtr<IWexaInstanceName>& instanceName, size_t index) = 0;
    virtual void setInstanceName(const WXNSmrPtr<InstanceNameList>& instanceNames) = 0;
    virtual WXNSmrPtr<IWexaInstanceName> getInstanceName(size_t index) = 0;
    virtual WXNSmrPtr<InstanceNameList> getInstanceNameList() = 0;

    virtual void setOtherRegisteredOrganization(const WXNString& organization) = 0;
    virtual WXNString getOtherRegisteredOrganization() = 0;
    virtual void setRegisteredName(const WXNString& registeredName) = 0;
    virtual WXNString getRegisteredName() = 0;
    virtual void setRegisteredOrganization(const WXNuint16& organization) = 0;
    virtual WXNuint16 getRegisteredOrganization() = 0;
    virtual void setRegisteredVersion(const WXNString& version) = 0;
    virtual WXNString getRegisteredVersion() = 0;

    virtual void setAdvertiseType(const WXNuint16& advertiseType) = 0;
    virtual void setAdvertiseType(const WXNSmrPtr<UInt16List>& advertiseTypes) = 0;
    virtual void setAdvertiseType(const WXNuint16& advertiseType, size_t index) = 0;
    virtual WXNuint16 getAdvertiseType(size_t index) = 0;
    virtual WXNSmrPtr<UInt16List> getAdvertiseTypeList() = 0;

    virtual void setAdvertiseTypeDescription(const WXNString& description) = 0;
    virtual void setAdvertiseTypeDescription(const WXNSmrPtr<StringList>& descriptions) = 0;
    virtual void setAdvertiseTypeDescription(const WXNString& description, size_t index) = 0;
    virtual WXNString getAdvertiseTypeDescription(size_t index) = 0;
    virtual WXNSmrPtr<StringList> getAdvertiseTypeDescriptionList() = 0;

    virtual void setProviderName(const WXNString& providerName) = 0;
    virtual WXNString getProviderName() = 0;

    virtual WXNSmrPtr<SubProfileList> getSubProfileList() = 0;
    virtual void addSubProfile(const WXNSmrPtr<ISubProfile>& subProfile) = 0;
    virtual WXNSmrPtr<ISubProfile> createSubProfileInstance() = 0;
    virtual WXNSmrPtr<ISubProfile> getSubProfile(const WXNString& registeredName) = 0;

    virtual WXNSmrPtr<StringList> getReferenceList() = 0;
    virtual void addReference(const WXNString& reference) = 0;

    virtual ~IProfile() {}

    // The identity is built from the instance's CIM_SoftwareIdentity
    // properties; a null instance clears it.
    virtual void addSoftwareIdentity(const WXNSmrPtr<IWexaObject>& instance) = 0;
    virtual WXNSmrPtr<ProfileSoftwareIdentity> getSoftwareIdentity() = 0;
    virtual void setProfileInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName) = 0;
    virtual WXNSmrPtr<IWexaInstanceName> getProfileInstance() = 0;

protected:
    IProfile() {}
};

}  // namespace profile
}  // namespace qumo

#endif
