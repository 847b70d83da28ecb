#include "QUMO_System.h"

#include "HostAddressForm.h"
#include "QUMO_HostedService.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {

namespace {
const unsigned short STATUS_OK = 2;
}

WXNSmrPtr<IWexaInstanceName> QUMO_System::createInstanceName(qumo::pf::Context*)
{
    qumo::pf::InstanceManager& manager = SPContext::GetInstance()->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "CreationClassName", ServerProfileStrings::SystemCreationClassName);
    SPBuilder::addStringKey(keys, "Name", SPBuilder::advertisedHost(manager));
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(manager));
}

WXNSmrPtr<qumo::pf::Instance> QUMO_System::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)
{
    QUMO_System* object = new QUMO_System(mgr);
    WXNSmrPtr<qumo::pf::Instance> result(object);
    result->update(context);
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "CreationClassName", object->_CreationClassName);
    SPBuilder::addStringKey(keys, "Name", object->_Name);
    SPBuilder::nameAndRegister(result, keys, mgr);
    return result;
}

void QUMO_System::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    WXNString host = SPBuilder::advertisedHost(getInstanceManager());
    WXNValSlist<WXNString> changed;
    ClassBinding::store(_Caption, ServerProfileStrings::SystemCaption, "Caption", changed);
    ClassBinding::store(_CreationClassName, ServerProfileStrings::SystemCreationClassName,
                        "CreationClassName", changed);
    ClassBinding::store(_Description, ServerProfileStrings::SystemDescription, "Description", changed);
    ClassBinding::store(_Name, host, "Name", changed);
    ClassBinding::store(_NameFormat, WXNString(HostAddressForm::isIPFormat(host) ? "IP" : "Other"),
                        "NameFormat", changed);
    ClassBinding::store(_PrimaryOwnerName, WXNString(""), "PrimaryOwnerName", changed);
    ClassBinding::store(_PrimaryOwnerContact, WXNString(""), "PrimaryOwnerContact", changed);
    ClassBinding::storeEqual(_Roles, ClassBinding::newList(), "Roles", changed);
    ClassBinding::store(_ElementName, ServerProfileStrings::SystemCaption, "ElementName", changed);
    ClassBinding::storeEqual(_OperationalStatus, SPBuilder::uint16List({STATUS_OK}), "OperationalStatus",
                             changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_System::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_System::_buildAssociators(qumo::pf::Context*)
{
}

WXNSmrPtr<qumo::pf::Instance> QUMO_System::createInstance(WXNSmrPtr<IWexaValue> objectManager)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
    WXNSmrPtr<qumo::pf::Instance> system = manager.getPFInstance(name, nullptr);
    if (!system.IsNull()) {
        system->updateInstance(context);
        return system;
    }
    system = create(context, manager);
    WXNSmrPtr<IWexaValue> systemRef = SPBuilder::referenceTo(name);
    QUMO_HostedService::create(systemRef, objectManager, manager, false, false, context);
    return system;
}

qumo::pf::InstanceList QUMO_System::createAllInstances(WXNSmrPtr<IWexaValue> objectManager)
{
    createInstance(objectManager);
    return qumo::pf::InstanceList(new WXNValSlist<WXNSmrPtr<qumo::pf::Instance> >());
}

}  // namespace srvprof
}  // namespace qumo
