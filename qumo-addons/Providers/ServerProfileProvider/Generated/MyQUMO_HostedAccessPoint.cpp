// Hand-filled half of QUMO_HostedAccessPoint: ties the system to each of its
// communication mechanisms once.
#include "QUMO_HostedAccessPoint.h"

#include "Reference.h"
#include "SPContext.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<qumo::pf::Instance> QUMO_HostedAccessPoint::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList QUMO_HostedAccessPoint::createAllInstances()
{
    return qumo::pf::InstanceList();
}

void QUMO_HostedAccessPoint::construct() {}
void QUMO_HostedAccessPoint::destruct() {}

void QUMO_HostedAccessPoint::setRefs(WXNSmrPtr<IWexaValue> firstRef, WXNSmrPtr<IWexaValue> secondRef)
{
    _Antecedent = firstRef;
    _Dependent = secondRef;
}

WXNSmrPtr<IWexaInstanceName> QUMO_HostedAccessPoint::createInstanceName(qumo::pf::InstanceManager& mgr,
                                                                       WXNSmrPtr<IWexaValue>& firstRef,
                                                                       WXNSmrPtr<IWexaValue>& secondRef)
{
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(ClassBinding::property("Antecedent", firstRef, true));
    keys->append(ClassBinding::property("Dependent", secondRef, true));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(mgr));
}

WXNSmrPtr<qumo::pf::Instance> QUMO_HostedAccessPoint::createInstance(WXNSmrPtr<qumo::pf::Instance> system,
                                                                     WXNSmrPtr<qumo::pf::Instance> mechanism)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& mgr = context->getInstanceManager();
    WXNSmrPtr<IWexaValue> systemRef(new qumo::pf::Reference(system->getInstanceName()));
    WXNSmrPtr<IWexaValue> mechanismRef(new qumo::pf::Reference(mechanism->getInstanceName()));
    WXNSmrPtr<IWexaInstanceName> name = createInstanceName(mgr, systemRef, mechanismRef);
    if (mgr.getInstance(name).IsNull())
        return create(systemRef, mechanismRef, mgr, false, false, context);
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList QUMO_HostedAccessPoint::createAllInstances(WXNSmrPtr<qumo::pf::Instance> system,
                                                                  qumo::pf::InstanceList mechanisms)
{
    qumo::pf::InstanceList created(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
    if (mechanisms.IsNull())
        return created;
    WXNValSlistIterator<WXNSmrPtr<qumo::pf::Instance> > it(*mechanisms);
    while (it()) {
        WXNSmrPtr<qumo::pf::Instance> association = createInstance(system, it.key());
        if (!association.IsNull())
            created->append(association);
    }
    return created;
}

}  // namespace srvprof
}  // namespace qumo
