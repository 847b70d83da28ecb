#include "SPBuilder.h"

#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IProviderContext.h"
#include "Provider.h"
#include "Reference.h"

namespace qumo {
namespace srvprof {

WXNString SPBuilder::advertisedHost(qumo::pf::InstanceManager& manager)
{
    return manager.getProvider()->getProviderContext()->getAdvertisedHostName();
}

WXNSmrPtr<IWexaValue> SPBuilder::referenceTo(const WXNSmrPtr<IWexaInstanceName>& name)
{
    return WXNSmrPtr<IWexaValue>(new qumo::pf::Reference(name));
}

void SPBuilder::addStringKey(ClassBinding::PropertyList& keys, const char* name, const WXNString& value)
{
    keys->append(ClassBinding::property(name, ClassBinding::stringValue(value), true));
}

void SPBuilder::addReferenceKey(ClassBinding::PropertyList& keys, const char* name,
                                const WXNSmrPtr<IWexaValue>& reference)
{
    WXNSmrPtr<IWexaValue> value(new CWexaValue(reference->getReference()));
    keys->append(ClassBinding::property(name, value, true));
}

void SPBuilder::nameAndRegister(const WXNSmrPtr<qumo::pf::Instance>& instance,
                                const ClassBinding::PropertyList& keys,
                                qumo::pf::InstanceManager& manager)
{
    instance->setInstanceName(
        ClassBinding::instanceName(instance->getClassName(), keys, ClassBinding::interopPath(manager)));
    manager.registerInstance(instance);
}

void SPBuilder::destroyAssociation(qumo::pf::Instance& association, const WXNString& role,
                                   const char* firstName, const char* secondName,
                                   const WXNString& className)
{
    qumo::pf::InstanceManager& manager = association.getInstanceManager();
    WXNSmrPtr<qumo::pf::Instance> self = association.getSmartThis();
    if (role.isNull()) {
        manager.disAssociate(association.getPropertyByName(firstName, true)->getValue(), self, className);
        manager.disAssociate(association.getPropertyByName(secondName, true)->getValue(), self, className);
    } else {
        manager.disAssociate(association.getPropertyByName(role, true)->getValue(), self, className);
    }
    manager.deregisterInstance(self);
}

void SPBuilder::announce(qumo::pf::Instance& instance, const WXNValSlist<WXNString>& changed)
{
    instance._fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());
}

ClassBinding::ValueList SPBuilder::uint16List(std::initializer_list<unsigned short> values)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    for (unsigned short v : values)
        list->append(ClassBinding::uint16Value(v));
    return list;
}

ClassBinding::ValueList SPBuilder::stringList(std::initializer_list<WXNString> values)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    for (const WXNString& v : values)
        list->append(ClassBinding::stringValue(v));
    return list;
}

}  // namespace srvprof
}  // namespace qumo
