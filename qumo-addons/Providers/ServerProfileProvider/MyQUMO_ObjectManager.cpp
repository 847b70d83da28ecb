#include "QUMO_ObjectManager.h"

#include "QUMO_CIMXMLCommunicationMechanism.h"
#include "QUMO_HostedAccessPoint.h"
#include "QUMO_Namespace.h"
#include "QUMO_QueryCapabilities.h"
#include "QUMO_System.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {

namespace {

const unsigned short STATUS_OK = 2;

WXNString objectManagerName(qumo::pf::InstanceManager& manager)
{
    return WXNString("VANTOR:") + SPBuilder::advertisedHost(manager);
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> QUMO_ObjectManager::createInstanceName(qumo::pf::Context*)
{
    qumo::pf::InstanceManager& manager = SPContext::GetInstance()->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", ServerProfileStrings::SystemCreationClassName);
    SPBuilder::addStringKey(keys, "SystemName", SPBuilder::advertisedHost(manager));
    SPBuilder::addStringKey(keys, "CreationClassName", ServerProfileStrings::OM_CreationClassName);
    SPBuilder::addStringKey(keys, "Name", objectManagerName(manager));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(manager));
}

WXNSmrPtr<qumo::pf::Instance> QUMO_ObjectManager::create(qumo::pf::Context* context,
                                                         qumo::pf::InstanceManager& mgr)
{
    QUMO_ObjectManager* object = new QUMO_ObjectManager(mgr);
    WXNSmrPtr<qumo::pf::Instance> result(object);
    result->update(context);
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", object->_SystemCreationClassName);
    SPBuilder::addStringKey(keys, "SystemName", object->_SystemName);
    SPBuilder::addStringKey(keys, "CreationClassName", object->_CreationClassName);
    SPBuilder::addStringKey(keys, "Name", object->_Name);
    SPBuilder::nameAndRegister(result, keys, mgr);
    return result;
}

void QUMO_ObjectManager::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    qumo::pf::InstanceManager& manager = getInstanceManager();
    WXNString host = SPBuilder::advertisedHost(manager);
    WXNValSlist<WXNString> changed;
    ClassBinding::store(_Name, objectManagerName(manager), "Name", changed);
    ClassBinding::store(_SystemCreationClassName, ServerProfileStrings::SystemCreationClassName,
                        "SystemCreationClassName", changed);
    ClassBinding::store(_SystemName, host, "SystemName", changed);
    ClassBinding::store(_CreationClassName, ServerProfileStrings::OM_CreationClassName,
                        "CreationClassName", changed);
    ClassBinding::store(_ElementName, ServerProfileStrings::CimomName, "ElementName", changed);
    ClassBinding::store(_Description, ServerProfileStrings::CimomDescription, "Description", changed);
    ClassBinding::storeEqual(_OperationalStatus, SPBuilder::uint16List({STATUS_OK}), "OperationalStatus",
                             changed);
    ClassBinding::store(_Started, true, "Started", changed);
    ClassBinding::store(_GatherStatisticalData, false, "GatherStatisticalData", changed);
    ClassBinding::store(_StartMode, WXNString("Automatic"), "StartMode", changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_ObjectManager::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_ObjectManager::_buildAssociators(qumo::pf::Context*)
{
}

qumo::pf::InstanceList QUMO_ObjectManager::createAllInstances()
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
    WXNSmrPtr<qumo::pf::Instance> existing = manager.getPFInstance(name, nullptr);
    if (existing.IsNull())
        create(context, manager);
    else
        existing->updateInstance(context);
    context->setCurrentSystem(name);

    WXNSmrPtr<IWexaValue> objectManager = SPBuilder::referenceTo(name);
    QUMO_Namespace::createAllInstances(objectManager);
    WXNSmrPtr<qumo::pf::Instance> system = QUMO_System::createInstance(objectManager);
    qumo::pf::InstanceList mechanisms = QUMO_CIMXMLCommunicationMechanism::createAllInstances(objectManager);
    QUMO_HostedAccessPoint::createAllInstances(system, mechanisms);
    QUMO_QueryCapabilities::createAllInstances(objectManager);
    return qumo::pf::InstanceList();
}

}  // namespace srvprof
}  // namespace qumo
