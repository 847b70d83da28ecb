#include "CommunicationMechanismNaming.h"

#include "IWexaProperty.h"
#include "SPBuilder.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"

namespace qumo {
namespace srvprof {

namespace {

WXNString creationClassOf(const WXNString& className)
{
    return className == ServerProfileStrings::XMLCM_CreationClassName
               ? ServerProfileStrings::XMLCM_CreationClassName
               : ServerProfileStrings::OtherCM_CreationClassName;
}

WXNString valueOf(qumo::pf::Instance& instance, const char* name)
{
    return instance.getPropertyByName(name, true)->getValue()->getAsString();
}

}  // namespace

WXNSmrPtr<IWexaInstanceName> CommunicationMechanismNaming::instanceName(const WXNString& className,
                                                                      const WXNString& url)
{
    SPContext* context = SPContext::GetInstance();
    qumo::pf::InstanceManager& manager = context->getInstanceManager();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", ServerProfileStrings::SystemCreationClassName);
    SPBuilder::addStringKey(keys, "CreationClassName", creationClassOf(className));
    SPBuilder::addStringKey(keys, "Name", url.isNull() ? context->getCurrentProtocol()->getProtocol() : url);
    SPBuilder::addStringKey(keys, "SystemName", SPBuilder::advertisedHost(manager));
    return ClassBinding::instanceName(className, keys, ClassBinding::interopPath(manager));
}

void CommunicationMechanismNaming::nameAndRegister(const WXNSmrPtr<qumo::pf::Instance>& instance,
                                                   const WXNString& url, qumo::pf::InstanceManager& manager)
{
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    SPBuilder::addStringKey(keys, "SystemCreationClassName", valueOf(*instance, "SystemCreationClassName"));
    SPBuilder::addStringKey(keys, "CreationClassName", valueOf(*instance, "CreationClassName"));
    SPBuilder::addStringKey(keys, "Name", url.isNull() ? valueOf(*instance, "Name") : url);
    SPBuilder::addStringKey(keys, "SystemName", valueOf(*instance, "SystemName"));
    SPBuilder::nameAndRegister(instance, keys, manager);
}

}  // namespace srvprof
}  // namespace qumo
