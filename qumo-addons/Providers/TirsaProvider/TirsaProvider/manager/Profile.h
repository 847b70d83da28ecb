// Profile: copies the SMI-S profiles that the object layer describes as
// CIM_RegisteredProfile and CIM_RegisteredSubProfile instances into the
// server's profile manager, and takes the plug-in's version from the
// object layer's software identity. Lives for one start-up, on its thread.
#ifndef QUMO_PROVIDER_TIRSA_MANAGER_PROFILE_H
#define QUMO_PROVIDER_TIRSA_MANAGER_PROFILE_H

#include <string>

#include "IManager.h"
#include "IProviderContext.h"
#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
}

namespace qumo::provider::tirsa::manager {

class Container;

class Profile {
public:
    // providerName is the source of every log line and the provider name
    // given to each profile.
    Profile(Container& container, const std::string& providerName);
    Profile(const Profile&) = delete;
    Profile& operator=(const Profile&) = delete;

    // The first software identity's VersionString into n_pluginVersion.
    void getPluginVersion();
    // Every registered profile (but the server's own) into the manager,
    // with its conforming elements, sub-profiles and software identity.
    void populateProfiles();

    // Fills target from the instance; returns the instance ID it set.
    WXNString populateProfile(const com::vantor::pelk::tirsa::api::InstanceRef& instance,
                              const WXNSmrPtr<qumo::profile::IProfile>& target);
    // The property's value in server form, or one made from the default.
    WXNSmrPtr<IWexaValue> getValue(const com::vantor::pelk::tirsa::api::InstanceRef& instance,
                                   const char* property, const char* defaultText);
    // The class under the empty namespace or, failing that, under the
    // first of the session's namespaces that has it; null when none does.
    const com::vantor::pelk::tirsa::api::ClassDef* findClass(const char* name, bool warn);

private:
    void log(const std::string& text, int severity) const;

    Container& container;
    WXNSmrPtr<qumo::IProviderContext> n_indicationManager;
    WXNSmrPtr<qumo::profile::IManager> n_profileManager;
    WXNString n_providerName;
};

}  // namespace qumo::provider::tirsa::manager

#endif
