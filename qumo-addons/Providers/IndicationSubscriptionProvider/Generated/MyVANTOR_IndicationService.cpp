// Hand-filled half of VANTOR_IndicationService: the object path of the
// provider's one indication service, on the host the context names.
#include "VANTOR_IndicationService.h"

#include "CWexaNameSpacePath.h"
#include "ISubContext.h"

namespace qumo {
namespace isubp {

namespace {
const char UNIT[] =
    "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/"
    "MyVANTOR_IndicationService";

void addKey(ClassBinding::PropertyList& keys, const char* name, const WXNString& value)
{
    keys->append(ClassBinding::property(name, ClassBinding::stringValue(value), true));
}
}  // namespace

void VANTOR_IndicationService::construct() {}
void VANTOR_IndicationService::destruct() {}

void VANTOR_IndicationService::updatePropertyValues(qumo::pf::Context* context)
{
    (void)context;
}

WXNObjectList VANTOR_IndicationService::associators(const WXNString&, const WXNString&, bool&,
                                                    qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void VANTOR_IndicationService::destroy() {}
void VANTOR_IndicationService::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationService::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationService::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> VANTOR_IndicationService::createInstanceName(qumo::pf::Context* context)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        ClassBinding::fatalAssert("iContext != NULL", __LINE__, UNIT);
    const WXNString& systemName = iContext->GetSystemName();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    addKey(keys, "SystemCreationClassName", WXNString("QUMO_System"));
    addKey(keys, "SystemName", systemName);
    addKey(keys, "CreationClassName", ClassName);
    addKey(keys, "Name", WXNString("VANTOR:IndicationService"));
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(systemName, WXNString("interop")));
    return ClassBinding::instanceName(ClassName, keys, path);
}

}  // namespace isubp
}  // namespace qumo
