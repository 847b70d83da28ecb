// Hand-filled half of VANTOR_ListenerDestinationCIMXML: IsSessionBased comes
// from the subscription context.
#include "VANTOR_ListenerDestinationCIMXML.h"

#include "ISubContext.h"

namespace qumo {
namespace isubp {

void VANTOR_ListenerDestinationCIMXML::construct() {}
void VANTOR_ListenerDestinationCIMXML::destruct() {}

void VANTOR_ListenerDestinationCIMXML::updatePropertyValues(qumo::pf::Context* context, bool& IsSessionBased)
{
    ISubContext* iContext = dynamic_cast<ISubContext*>(context);
    if (iContext != NULL)
        IsSessionBased = iContext->GetIsSessionBased();
}

WXNObjectList VANTOR_ListenerDestinationCIMXML::associators(const WXNString&, const WXNString&, bool&,
                                                            qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

void VANTOR_ListenerDestinationCIMXML::destroy() {}
void VANTOR_ListenerDestinationCIMXML::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_ListenerDestinationCIMXML::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void VANTOR_ListenerDestinationCIMXML::_buildAssociators(qumo::pf::Context*) {}

}  // namespace isubp
}  // namespace qumo
