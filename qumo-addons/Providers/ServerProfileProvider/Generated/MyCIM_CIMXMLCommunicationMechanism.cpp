// Hand-filled half of CIM_CIMXMLCommunicationMechanism: the CIM-XML values
// of the adapter the provider's context is describing.
#include "CIM_CIMXMLCommunicationMechanism.h"

#include "IWexaProtocolAdapter.h"
#include "SPContext.h"

namespace qumo {
namespace srvprof {

WXNSmrPtr<qumo::pf::Instance> CIM_CIMXMLCommunicationMechanism::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList CIM_CIMXMLCommunicationMechanism::createAllInstances()
{
    return qumo::pf::InstanceList();
}

void CIM_CIMXMLCommunicationMechanism::construct() {}
void CIM_CIMXMLCommunicationMechanism::destruct() {}
void CIM_CIMXMLCommunicationMechanism::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_CIMXMLCommunicationMechanism::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_CIMXMLCommunicationMechanism::destroy() {}
void CIM_CIMXMLCommunicationMechanism::_buildAssociators(qumo::pf::Context*) {}

WXNObjectList CIM_CIMXMLCommunicationMechanism::associators(const WXNString&, const WXNString&, bool&,
                                                            qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

WXNSmrPtr<IWexaInstanceName> CIM_CIMXMLCommunicationMechanism::createInstanceName(qumo::pf::Context*)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

void CIM_CIMXMLCommunicationMechanism::updatePropertyValues(qumo::pf::Context* context,
                                                            unsigned short& CommunicationMechanism,
                                                            WXNString& Version,
                                                            unsigned short& CIMXMLProtocolVersion,
                                                            bool& CIMValidated)
{
    // Any other context has no adapter: the null access reports it.
    SPContext* spContext = dynamic_cast<SPContext*>(context);
    WXNSmrPtr<IWexaProtocolAdapter> adapter;
    if (spContext != NULL)
        adapter = spContext->getCurrentProtocol();

    CommunicationMechanism = adapter->getCommunicationMechanism();
    Version = adapter->getVersion();
    CIMXMLProtocolVersion = Version == "1.0" ? 1 : 0;
    CIMValidated = adapter->getValidated();

    WXNValSlist<WXNString> changed;
    ClassBinding::store(_CommunicationMechanism, CommunicationMechanism, "CommunicationMechanism", changed);
    ClassBinding::store(_Version, Version, "Version", changed);
    ClassBinding::store(_CIMXMLProtocolVersion, CIMXMLProtocolVersion, "CIMXMLProtocolVersion", changed);
    ClassBinding::store(_CIMValidated, CIMValidated, "CIMValidated", changed);
    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());
}

}  // namespace srvprof
}  // namespace qumo
