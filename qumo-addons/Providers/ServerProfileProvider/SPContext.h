// qumo::srvprof::SPContext: the server profile provider's one context. A
// pass stores the element it is describing (namespace, provider, profile,
// subprofile, protocol adapter and its listening URL) as the "current" one
// and the builders read it back; the context also keeps the provider's
// instance manager, the object manager's instance name, the SMI-S profile
// names by version and the indication subprofile.
//
// One instance per process, made on first use and never destroyed. No lock:
// the start-up pass ends before the polling thread starts, and afterwards
// only that thread runs passes, so one thread at a time uses it.
#ifndef QUMO_SRVPROF_SP_CONTEXT_H
#define QUMO_SRVPROF_SP_CONTEXT_H

#include "Context.h"
#include "IProfile.h"
#include "ISubProfile.h"
#include "IWexaInstanceName.h"
#include "IWexaProtocolAdapter.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"
#include "WexaProviderInfo.h"

namespace qumo {
namespace pf {
class InstanceManager;
}

namespace srvprof {

class SPContext : public qumo::pf::Context {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WexaProviderInfo> > > ProviderList;
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProtocolAdapter> > > ProtocolList;
    typedef WXNValMap<WXNString, WXNSmrPtr<IWexaInstanceName> > ProfileNameMap;

    // The single context; made on the first call.
    static SPContext* GetInstance();

    void setInstanceManager(qumo::pf::InstanceManager& instanceManager);
    // Set by start-up and by every poll before any builder runs.
    qumo::pf::InstanceManager& getInstanceManager();

    // Each registered provider's namespace once, in reverse order of first
    // occurrence.
    WXNValSlist<WXNString> getNamespaceList();
    WXNString getCurrentNamespace();
    void setCurrentNamespace(WXNString& nameSpace);

    // The provider manager's list as it stands; empty without a manager.
    ProviderList getAllProviders();
    WXNSmrPtr<WexaProviderInfo> getCurrentProvider();
    void setCurrentProvider(WXNSmrPtr<WexaProviderInfo> provider);

    WXNSmrPtr<qumo::profile::IProfile> getCurrentProfile();
    void setCurrentProfile(WXNSmrPtr<qumo::profile::IProfile> profile);
    WXNSmrPtr<qumo::profile::ISubProfile> getCurrentSubProfile();
    void setCurrentSubProfile(WXNSmrPtr<qumo::profile::ISubProfile> subProfile);

    // The front-end plug-in manager's adapters, in load order.
    ProtocolList getProtocolList();
    WXNSmrPtr<IWexaProtocolAdapter> getCurrentProtocol();
    void setCurrentProtocol(WXNSmrPtr<IWexaProtocolAdapter> protocol);
    // The listening URL of the current adapter being described.
    WXNString getCurrentProtocolName();
    void setCurrentProtocolName(WXNString protocolName);

    // The object manager's instance name, set once per pass.
    WXNSmrPtr<IWexaInstanceName> getCurrentSystem();
    void setCurrentSystem(WXNSmrPtr<IWexaInstanceName> system);

    // Replaces what was stored under the same version.
    void addSMISProfileInstanceName(WXNString version, WXNSmrPtr<IWexaInstanceName> instanceName);
    // Empty when no SMI-S profile of that version was recorded.
    WXNSmrPtr<IWexaInstanceName> findSMIS(WXNString version);

    void setIndicationInstance(const WXNSmrPtr<IWexaInstanceName>& instanceName, WXNString version);
    // Empty until set.
    WXNSmrPtr<IWexaInstanceName> getIndicationInstanceName();
    // "0.0.0" until set.
    WXNString getIndicationVersion();

    // The start-up pass: the object manager's tree, then the profile pass.
    // Logs and returns when a builder throws.
    void doInitialPoll();
    // Called by the poll thread around every pass.
    void StartPoll();
    void EndPoll();

protected:
    // Tests build their own contexts; the provider uses GetInstance.
    SPContext();

private:
    SPContext(const SPContext&) = delete;
    SPContext& operator=(const SPContext&) = delete;

    static SPContext* _theInstance;

    WXNString _currentNamespace;
    WXNSmrPtr<WexaProviderInfo> _currentProvider;
    WXNSmrPtr<qumo::profile::IProfile> _currentProfile;
    WXNSmrPtr<qumo::profile::ISubProfile> _currentSubProfile;
    WXNSmrPtr<IWexaProtocolAdapter> _currentProtocol;
    WXNString _currentProtocolName;
    WXNSmrPtr<IWexaInstanceName> _currentSystem;
    WXNSmrPtr<IWexaInstanceName> _indicationInstanceName;
    WXNString _indicationVersion;
    WXNSmrPtr<ProfileNameMap> _smisProfileMap;
    qumo::pf::InstanceManager* _instanceManager;
};

}  // namespace srvprof
}  // namespace qumo

#endif
