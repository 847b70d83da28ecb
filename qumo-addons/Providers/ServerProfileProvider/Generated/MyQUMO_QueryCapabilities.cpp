// Hand-filled half of QUMO_QueryCapabilities: the one query capabilities
// instance of the object manager, and its refresh.
#include "QUMO_QueryCapabilities.h"

#include "QUMO_ElementCapabilities.h"
#include "Reference.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNConversions.h"

namespace qumo {
namespace srvprof {

namespace {

WXNString queryInstanceID()
{
    return ServerProfileStrings::CIM_Description + ":" + ServerProfileStrings::QueryCaption;
}

}  // namespace

WXNSmrPtr<qumo::pf::Instance> QUMO_QueryCapabilities::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList QUMO_QueryCapabilities::createAllInstances()
{
    return qumo::pf::InstanceList();
}

void QUMO_QueryCapabilities::construct() {}
void QUMO_QueryCapabilities::destruct() {}
void QUMO_QueryCapabilities::_buildAssociators(qumo::pf::Context*) {}
void QUMO_QueryCapabilities::updatePropertyValues(qumo::pf::Context*) {}

void QUMO_QueryCapabilities::update(qumo::pf::Context* context)
{
    if (context == NULL) {
        ClassBinding::logNullContext("ServerProfileProvider", "update() called with NULL context argument");
        return;
    }
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    ClassBinding::ValueList features = ClassBinding::newList();
    features->append(WXNConversions::convertToWexaValue(static_cast<uint16_t>(32768)));

    WXNValSlist<WXNString> changed;
    ClassBinding::store(_ElementName, WXNString("Query Capabilities"), "ElementName", changed);
    ClassBinding::store(_InstanceID, queryInstanceID(), "InstanceID", changed);
    ClassBinding::store(_Caption, ServerProfileStrings::QueryCaption, "Caption", changed);
    ClassBinding::store(_Description, ServerProfileStrings::QueryDescription, "Description", changed);
    ClassBinding::storeEqual(_CQLFeatures, features, "CQLFeatures", changed);
    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());
}

WXNSmrPtr<IWexaInstanceName> QUMO_QueryCapabilities::createInstanceName(qumo::pf::Context*)
{
    qumo::pf::InstanceManager& mgr = SPContext::GetInstance()->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    keys->append(ClassBinding::property("InstanceID", ClassBinding::stringValue(queryInstanceID()), true));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(mgr));
}

qumo::pf::InstanceList QUMO_QueryCapabilities::createAllInstances(WXNSmrPtr<IWexaValue> objectManagerRef)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& mgr = context->getInstanceManager();
    WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
    WXNSmrPtr<IWexaValue> queryRef(new qumo::pf::Reference(name));
    WXNSmrPtr<IWexaObject> existing = mgr.getInstance(name);
    if (existing.IsNull()) {
        create(mgr, context);
        QUMO_ElementCapabilities::create(objectManagerRef, queryRef, mgr, false, false, context);
    } else {
        WXNSmrPtr<qumo::pf::Instance> instance;
        ForceCopySmrPtr(instance, existing);
        instance->updateInstance(context);
    }
    return qumo::pf::InstanceList();
}

}  // namespace srvprof
}  // namespace qumo
