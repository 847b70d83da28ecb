// Hand-filled half of CIM_Capabilities: the ElementName that every
// capabilities instance of the provider reports.
#include "CIM_Capabilities.h"

namespace qumo {
namespace isubp {

void CIM_Capabilities::construct() {}
void CIM_Capabilities::destruct() {}

void CIM_Capabilities::updatePropertyValues(qumo::pf::Context* context, WXNString& InstanceID, WXNString& ElementName)
{
    (void)context;
    // The generated refresh hands in the stored InstanceID: the key stays.
    (void)InstanceID;
    ElementName = "DMTF Indication Service Capabilities";
}

WXNObjectList CIM_Capabilities::associators(const WXNString&, const WXNString&, bool&, qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void CIM_Capabilities::destroy() {}
void CIM_Capabilities::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_Capabilities::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_Capabilities::_buildAssociators(qumo::pf::Context*) {}

WXNSmrPtr<IWexaInstanceName> CIM_Capabilities::createInstanceName(qumo::pf::Context*)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

}  // namespace isubp
}  // namespace qumo
