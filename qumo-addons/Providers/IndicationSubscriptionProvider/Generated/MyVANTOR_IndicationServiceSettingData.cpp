// Hand-filled half of VANTOR_IndicationServiceSettingData: the object path of
// the provider's one setting data, on the host the context names.
#include "VANTOR_IndicationServiceSettingData.h"

#include "CWexaNameSpacePath.h"
#include "ISubContext.h"

namespace qumo {
namespace isubp {

namespace {
const char UNIT[] =
    "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/"
    "MyVANTOR_IndicationServiceSettingData";

void addKey(ClassBinding::PropertyList& keys, const char* name, const WXNString& value)
{
    keys->append(ClassBinding::property(name, ClassBinding::stringValue(value), true));
}
}  // namespace

void VANTOR_IndicationServiceSettingData::construct() {}
void VANTOR_IndicationServiceSettingData::destruct() {}

void VANTOR_IndicationServiceSettingData::updatePropertyValues(qumo::pf::Context* context)
{
    (void)context;
}

WXNObjectList VANTOR_IndicationServiceSettingData::associators(const WXNString&, const WXNString&, bool&,
                                                               qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void VANTOR_IndicationServiceSettingData::destroy() {}
void VANTOR_IndicationServiceSettingData::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationServiceSettingData::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationServiceSettingData::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> VANTOR_IndicationServiceSettingData::createInstanceName(qumo::pf::Context* context)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        ClassBinding::fatalAssert("iContext != NULL", __LINE__, UNIT);
    const WXNString& systemName = iContext->GetSystemName();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    addKey(keys, "InstanceID", WXNString("VANTOR:IndicationServiceSettingData"));
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(systemName, WXNString("interop")));
    return ClassBinding::instanceName(ClassName, keys, path);
}

}  // namespace isubp
}  // namespace qumo
