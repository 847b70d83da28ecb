#include "QUMO_ReferencedProfile.h"

#include "IManager.h"
#include "IProviderContext.h"
#include "Provider.h"
#include "QUMO_RegisteredProfile.h"
#include "QUMO_RegisteredSubProfile.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNLog.h"

namespace qumo {
namespace srvprof {

namespace {

void logError(const WXNString& text)
{
    try {
        WXNLog::log(ServerProfileStrings::ServerProfileProvider, text, WexaTraceLog::WEXA_ERROR,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

// "server+1.2.0" to "server+1.5.0" stand for the Server profile of the
// referencing profile's own version.
WXNString targetIdOf(const WXNString& entry, const WXNString& referencingVersion)
{
    static const char* const serverAliases[] = {"server+1.2.0", "server+1.3.0", "server+1.4.0", "server+1.5.0"};
    for (const char* alias : serverAliases) {
        if (entry.equalsIgnoreCase(WXNString(alias)))
            return ServerProfileStrings::CompanyCopyrightName + ":" + ServerProfileStrings::ProfileName + ":" +
                   referencingVersion;
    }
    return entry;
}

}  // namespace


WXNSmrPtr<qumo::pf::Instance> QUMO_ReferencedProfile::create(WXNSmrPtr<IWexaValue>& firstRef,
                                                         WXNSmrPtr<IWexaValue>& secondRef,
                                                         qumo::pf::InstanceManager& mgr,
                                                         bool resolveFirstRef, bool resolveSecondRef,
                                                         qumo::pf::Context* context)
{
    return SPBuilder::createAssociation<QUMO_ReferencedProfile>(firstRef, secondRef, mgr, resolveFirstRef,
                                                            resolveSecondRef, context, "Antecedent",
                                                            "Dependent");
}

void QUMO_ReferencedProfile::destroy(const WXNString& associatedRole)
{
    SPBuilder::destroyAssociation(*this, associatedRole, "Antecedent", "Dependent", ClassName);
}

qumo::pf::InstanceList QUMO_ReferencedProfile::createAllInstances()
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    qumo::pf::InstanceList result(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
    WXNSmrPtr<qumo::profile::ProfileList> profiles =
        manager.getProvider()->getProviderContext()->getProfileManager()->getProfileList();
    if (profiles.IsNull())
        return result;
    WXNValSlistIterator<WXNSmrPtr<qumo::profile::IProfile> > it(*profiles);
    while (it()) {
        WXNSmrPtr<qumo::profile::IProfile> profile = it.key();
        WXNSmrPtr<qumo::profile::StringList> references = profile->getReferenceList();
        if (references.IsNull() || references->isEmpty())
            continue;
        WXNSmrPtr<IWexaInstanceName> name = QUMO_RegisteredProfile::createInstanceName(profile->getInstanceID());
        if (manager.getPFInstance(name, nullptr).IsNull()) {
            logError(WXNString("Could not find profile instance: ") + profile->getInstanceID() +
                     " for profile: " + profile->getRegisteredName());
            continue;
        }
        WXNValSlistIterator<WXNString> ri(*references);
        while (ri()) {
            WXNString target = targetIdOf(ri.key(), profile->getRegisteredVersion());
            WXNSmrPtr<IWexaInstanceName> found = QUMO_RegisteredProfile::createInstanceName(target);
            if (manager.getPFInstance(found, nullptr).IsNull()) {
                found = QUMO_RegisteredSubProfile::createInstanceName(target);
                if (manager.getPFInstance(found, nullptr).IsNull()) {
                    logError(WXNString("Could not find matching reference: ") + ri.key() + " for profile: " +
                             profile->getRegisteredName());
                    continue;
                }
            }
            WXNSmrPtr<IWexaValue> antecedent = SPBuilder::referenceTo(name);
            WXNSmrPtr<IWexaValue> dependent = SPBuilder::referenceTo(found);
            create(antecedent, dependent, manager, false, false, context);
        }
    }
    return result;
}

}  // namespace srvprof
}  // namespace qumo
