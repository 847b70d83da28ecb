// Hand-filled half of CIM_ObjectManagerCommunicationMechanism: the refresh
// that describes the protocol adapter the provider's context is describing.
#include "CIM_ObjectManagerCommunicationMechanism.h"

#include "IProviderContext.h"
#include "IWexaProtocolAdapter.h"
#include "Provider.h"
#include "SPContext.h"
#include "ServerProfileStrings.h"
#include "WXNConversions.h"

namespace qumo {
namespace srvprof {

namespace {

ClassBinding::ValueList numbers(const IWexaProtocolAdapter::NumberList& source)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    if (!source.IsNull()) {
        WXNValSlistIterator<uint16_t> it(*source);
        while (it())
            list->append(WXNConversions::convertToWexaValue(static_cast<uint16_t>(it.key())));
    }
    return list;
}

ClassBinding::ValueList texts(const IWexaProtocolAdapter::TextList& source)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    if (!source.IsNull()) {
        WXNValSlistIterator<WXNString> it(*source);
        while (it())
            list->append(WXNConversions::convertToWexaValue(it.key()));
    }
    return list;
}

ClassBinding::ValueList single(const WXNSmrPtr<IWexaValue>& value)
{
    ClassBinding::ValueList list = ClassBinding::newList();
    list->append(value);
    return list;
}

}  // namespace

WXNSmrPtr<qumo::pf::Instance> CIM_ObjectManagerCommunicationMechanism::createInstance()
{
    return WXNSmrPtr<qumo::pf::Instance>();
}

qumo::pf::InstanceList CIM_ObjectManagerCommunicationMechanism::createAllInstances()
{
    return qumo::pf::InstanceList();
}

void CIM_ObjectManagerCommunicationMechanism::associate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_ObjectManagerCommunicationMechanism::disAssociate(const WXNString&, WXNSmrPtr<qumo::pf::Instance>) {}
void CIM_ObjectManagerCommunicationMechanism::destroy() {}
void CIM_ObjectManagerCommunicationMechanism::_buildAssociators(qumo::pf::Context*) {}

WXNObjectList CIM_ObjectManagerCommunicationMechanism::associators(const WXNString&, const WXNString&, bool&,
                                                                   qumo::pf::Context*)
{
    return WXNObjectList(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
}

WXNSmrPtr<IWexaInstanceName> CIM_ObjectManagerCommunicationMechanism::createInstanceName(qumo::pf::Context*)
{
    return WXNSmrPtr<IWexaInstanceName>();
}

void CIM_ObjectManagerCommunicationMechanism::updateInstance(qumo::pf::Context* context)
{
    update(context);
    CIM_ObjectManagerCommunicationMechanism::_buildAssociators(context);
}

WXNSmrPtr<qumo::pf::Instance> CIM_ObjectManagerCommunicationMechanism::create(qumo::pf::Context* context,
                                                                              qumo::pf::InstanceManager& mgr)
{
    WXNSmrPtr<qumo::pf::Instance> result(new CIM_ObjectManagerCommunicationMechanism(mgr));
    result->update(context);
    result->setInstanceName(ClassBinding::instanceName(result->getClassName(), ClassBinding::newKeys(),
                                                       WXNSmrPtr<IWexaNameSpacePath>()));
    mgr.registerInstance(result);
    return result;
}

void CIM_ObjectManagerCommunicationMechanism::update(qumo::pf::Context* context)
{
    if (context == NULL) {
        ClassBinding::logNullContext("ServerProfileProvider",
                                     "CIM_ObjectManagerCommunicationMechanism::update() called with NULL context argument");
        return;
    }
    setUpdateStamp(static_cast<time_t>(context->getCurrentTimeStamp()));

    // Any other context has no adapter: the null access below reports it.
    SPContext* spContext = dynamic_cast<SPContext*>(context);
    WXNSmrPtr<IWexaProtocolAdapter> adapter;
    WXNSmrPtr<IProviderContext> providerContext;
    if (spContext != NULL) {
        adapter = spContext->getCurrentProtocol();
        qumo::pf::Provider* provider = spContext->getInstanceManager().getProvider();
        if (provider != NULL)
            providerContext = provider->getProviderContext();
    }

    WXNString systemName = providerContext->getAdvertisedHostName();
    WXNString systemCreationClassName = ServerProfileStrings::SystemCreationClassName;
    WXNString elementName = adapter->getAdapterName();
    unsigned short mechanism = adapter->getCommunicationMechanism();
    WXNString mechanismDescription = adapter->getCommunicationMechanismDescription();
    WXNString name = spContext->getCurrentProtocolName();
    if (name.isNull())
        name = adapter->getProtocol();
    WXNString version = adapter->getVersion();
    ClassBinding::ValueList functionalProfiles = numbers(adapter->getFunctionalProfilesSupported());
    ClassBinding::ValueList functionalDescriptions = texts(adapter->getFunctionalProfileDescriptions());
    bool multipleOperations = true;
    ClassBinding::ValueList authentication = numbers(adapter->getAuthenticationMechanismsSupported());
    ClassBinding::ValueList authenticationDescriptions = texts(adapter->getAuthenticationMechanismDescriptions());
    ClassBinding::ValueList operationalStatus =
        single(WXNConversions::convertToWexaValue(static_cast<uint16_t>(2)));
    ClassBinding::ValueList statusDescriptions =
        single(WXNConversions::convertToWexaValue(ServerProfileStrings::StatusOK));
    WXNString url = providerContext->getListeningUrl();
    unsigned short advertise = url.beginsWith("slp:", 0) ? 3 : 2;
    ClassBinding::ValueList advertiseTypes = single(WXNConversions::convertToWexaValue(static_cast<uint16_t>(advertise)));

    WXNValSlist<WXNString> changed;
    ClassBinding::store(_SystemName, systemName, "SystemName", changed);
    ClassBinding::store(_SystemCreationClassName, systemCreationClassName, "SystemCreationClassName", changed);
    ClassBinding::store(_ElementName, elementName, "ElementName", changed);
    ClassBinding::store(_OtherCommunicationMechanismDescription, mechanismDescription,
                        "OtherCommunicationMechanismDescription", changed);
    ClassBinding::store(_Name, name, "Name", changed);
    ClassBinding::storeEqual(_FunctionalProfilesSupported, functionalProfiles, "FunctionalProfilesSupported", changed);
    ClassBinding::storeEqual(_FunctionalProfileDescriptions, functionalDescriptions, "FunctionalProfileDescriptions",
                             changed);
    ClassBinding::store(_MultipleOperationsSupported, multipleOperations, "MultipleOperationsSupported", changed);
    ClassBinding::storeEqual(_AuthenticationMechanismsSupported, authentication, "AuthenticationMechanismsSupported",
                             changed);
    ClassBinding::storeEqual(_AuthenticationMechanismDescriptions, authenticationDescriptions,
                             "AuthenticationMechanismDescriptions", changed);
    ClassBinding::storeEqual(_OperationalStatus, operationalStatus, "OperationalStatus", changed);
    ClassBinding::storeEqual(_StatusDescriptions, statusDescriptions, "StatusDescriptions", changed);
    ClassBinding::storeEqual(_AdvertiseTypes, advertiseTypes, "AdvertiseTypes", changed);
    ClassBinding::store(_CommunicationMechanism, mechanism, "CommunicationMechanism", changed);
    ClassBinding::store(_Version, version, "Version", changed);
    _fireIndications(IWexaIndication::IndicationChange, changed, WXNSmrPtr<IWexaObject>());
}

}  // namespace srvprof
}  // namespace qumo
