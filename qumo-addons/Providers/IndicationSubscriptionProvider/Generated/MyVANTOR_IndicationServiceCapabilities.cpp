// Hand-filled half of VANTOR_IndicationServiceCapabilities: the object path
// of the provider's one capabilities, on the host the context names.
#include "VANTOR_IndicationServiceCapabilities.h"

#include "CWexaNameSpacePath.h"
#include "ISubContext.h"

namespace qumo {
namespace isubp {

namespace {
const char UNIT[] =
    "qumo-addons/Providers/IndicationSubscriptionProvider/Generated/"
    "MyVANTOR_IndicationServiceCapabilities";

void addKey(ClassBinding::PropertyList& keys, const char* name, const WXNString& value)
{
    keys->append(ClassBinding::property(name, ClassBinding::stringValue(value), true));
}
}  // namespace

void VANTOR_IndicationServiceCapabilities::construct() {}
void VANTOR_IndicationServiceCapabilities::destruct() {}

WXNObjectList VANTOR_IndicationServiceCapabilities::associators(const WXNString&, const WXNString&, bool&,
                                                                qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void VANTOR_IndicationServiceCapabilities::destroy() {}
void VANTOR_IndicationServiceCapabilities::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationServiceCapabilities::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_IndicationServiceCapabilities::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> VANTOR_IndicationServiceCapabilities::createInstanceName(qumo::pf::Context* context)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext == NULL)
        ClassBinding::fatalAssert("iContext != NULL", __LINE__, UNIT);
    const WXNString& systemName = iContext->GetSystemName();
    ClassBinding::PropertyList keys = ClassBinding::newKeys();
    addKey(keys, "InstanceID", WXNString("VANTOR:IndicationServiceCapabilities"));
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(systemName, WXNString("interop")));
    return ClassBinding::instanceName(ClassName, keys, path);
}

}  // namespace isubp
}  // namespace qumo
