// qumo::srvprof::CommunicationMechanismNaming: the instance name of a
// communication mechanism, shared by the CIM-XML and the other mechanism
// classes: "QUMO_System", the creation class, the listening URL (the
// adapter's protocol when the URL is empty) and the advertised host.
#ifndef QUMO_SRVPROF_COMMUNICATION_MECHANISM_NAMING_H
#define QUMO_SRVPROF_COMMUNICATION_MECHANISM_NAMING_H

#include "ClassBinding.h"
#include "IWexaInstanceName.h"
#include "Instance.h"
#include "InstanceManager.h"
#include "WXNString.h"

namespace qumo {
namespace srvprof {

using bindings::ClassBinding;

class CommunicationMechanismNaming {
public:
    // From the context's current adapter and the URL.
    static WXNSmrPtr<IWexaInstanceName> instanceName(const WXNString& className, const WXNString& url);
    // Names a just-updated mechanism from its own values and registers it.
    static void nameAndRegister(const WXNSmrPtr<qumo::pf::Instance>& instance, const WXNString& url,
                                qumo::pf::InstanceManager& manager);
};

}  // namespace srvprof
}  // namespace qumo

#endif
