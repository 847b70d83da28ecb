#include "QUMO_Namespace.h"

#include "QUMO_NamespaceInManager.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {

namespace {
const unsigned short CLASS_TYPE_CIM = 2;
}

WXNSmrPtr<IWexaInstanceName> QUMO_Namespace::createInstanceName(qumo::pf::Context*)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNString host = SPBuilder::advertisedHost(manager);
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", ServerProfileStrings::SystemCreationClassName);
    SPBuilder::addStringKey(keys, "SystemName", host);
    SPBuilder::addStringKey(keys, "ObjectManagerCreationClassName", ServerProfileStrings::OM_CreationClassName);
    SPBuilder::addStringKey(keys, "ObjectManagerName", WXNString("VANTOR:") + host);
    SPBuilder::addStringKey(keys, "CreationClassName", ServerProfileStrings::NS_CreationClassName);
    SPBuilder::addStringKey(keys, "Name", context->getCurrentNamespace());
    return ClassBinding::instanceName(ClassName, keys, ClassBinding::interopPath(manager));
}

WXNSmrPtr<qumo::pf::Instance> QUMO_Namespace::create(qumo::pf::Context* context, qumo::pf::InstanceManager& mgr)
{
    QUMO_Namespace* object = new QUMO_Namespace(mgr);
    WXNSmrPtr<qumo::pf::Instance> result(object);
    result->update(context);
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", object->_SystemCreationClassName);
    SPBuilder::addStringKey(keys, "SystemName", object->_SystemName);
    SPBuilder::addStringKey(keys, "ObjectManagerCreationClassName", object->_ObjectManagerCreationClassName);
    SPBuilder::addStringKey(keys, "ObjectManagerName", object->_ObjectManagerName);
    SPBuilder::addStringKey(keys, "CreationClassName", object->_CreationClassName);
    SPBuilder::addStringKey(keys, "Name", object->_Name);
    SPBuilder::nameAndRegister(result, keys, mgr);
    return result;
}

void QUMO_Namespace::update(qumo::pf::Context* context)
{
    if (context == nullptr)
        return;
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));
    WXNString host = SPBuilder::advertisedHost(getInstanceManager());
    WXNValSlist<WXNString> changed;
    ClassBinding::store(_SystemName, host, "SystemName", changed);
    ClassBinding::store(_SystemCreationClassName, ServerProfileStrings::SystemCreationClassName,
                        "SystemCreationClassName", changed);
    ClassBinding::store(_ObjectManagerCreationClassName, ServerProfileStrings::OM_CreationClassName,
                        "ObjectManagerCreationClassName", changed);
    ClassBinding::store(_ObjectManagerName, WXNString("VANTOR:") + host, "ObjectManagerName", changed);
    ClassBinding::store(_CreationClassName, ServerProfileStrings::NS_CreationClassName, "CreationClassName",
                        changed);
    ClassBinding::store(_Name, SPContext::GetInstance()->getCurrentNamespace(), "Name", changed);
    ClassBinding::store(_ClassType, CLASS_TYPE_CIM, "ClassType", changed);
    ClassBinding::store(_DescriptionOfClassType, ServerProfileStrings::CIM_Description, "DescriptionOfClassType",
                        changed);
    SPBuilder::announce(*this, changed);
}

void QUMO_Namespace::updateInstance(qumo::pf::Context* context)
{
    update(context);
    _buildAssociators(context);
}

void QUMO_Namespace::_buildAssociators(qumo::pf::Context*)
{
}

qumo::pf::InstanceList QUMO_Namespace::createAllInstances(WXNSmrPtr<IWexaValue> objectManager)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    WXNValSlist<WXNString> namespaces = context->getNamespaceList();
    WXNValSlistIterator<WXNString> it(namespaces);
    while (it()) {
        WXNString nameSpace = it.key();
        context->setCurrentNamespace(nameSpace);
        WXNSmrPtr<IWexaInstanceName> name = createInstanceName(context);
        WXNSmrPtr<qumo::pf::Instance> existing = manager.getPFInstance(name, nullptr);
        if (!existing.IsNull()) {
            existing->updateInstance(context);
            continue;
        }
        create(context, manager);
        WXNSmrPtr<IWexaValue> manager1 = objectManager;
        WXNSmrPtr<IWexaValue> nameSpaceRef = SPBuilder::referenceTo(name);
        QUMO_NamespaceInManager::create(manager1, nameSpaceRef, manager, true, true, context);
    }
    return qumo::pf::InstanceList();
}

}  // namespace srvprof
}  // namespace qumo
