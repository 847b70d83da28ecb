// CIMApi's legacy-indication observers: in process with this process's
// client indication manager, or over CIM-XML with an object manager that is
// to deliver indications to this process's loopback listener.
#include "CIMApi.h"
#include "CIMApiRoad.h"
#include "CIMUtil.h"
#include "CWexaActualParameter.h"
#include "CWexaInstanceName.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClientIndicationManager.h"
#include "IWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "IWexaProperty.h"
#include "IWexaSubscriptionFilter.h"
#include "QumoConfigManager.h"
#include "WXNNetUtil.h"

namespace {

WXNSmrPtr<IWexaInstanceName> classOnly(const WXNString& className)
{
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(className, WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
                              WXNSmrPtr<IWexaNameSpacePath>()));
}

void writeParameter(std::ostream& ostr, const char* name, const WXNSmrPtr<IWexaValue>& value)
{
    CWexaActualParameter parameter(name, value);
    CIMUtil::StreamParameter(ostr, parameter, true, true, false);
}

WXNSmrPtr<IWexaValue> text(const WXNString& value)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(value));
}

// One string element per filter name, in order.
WXNSmrPtr<IWexaValue> names(const WXNValSlist<WXNString>& list)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements(
        new WXNValSlist<WXNSmrPtr<IWexaValue> >);
    WXNValSlistIterator<WXNString> it(list);
    while (it())
        elements->append(text(it.key()));
    WXNSmrPtr<IWexaType> type(new CWexaType("string", true, false, true, false, false));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(elements, type));
}

}  // namespace

bool CIMApi::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->subscribe(WXNSmrPtr<IWexaInstanceName>(), subscriber,
                                                   indicationType, filter, false);
}

bool CIMApi::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->unsubscribe(WXNSmrPtr<IWexaInstanceName>(), subscriber,
                                                     indicationType, filter, false);
}

bool CIMApi::registerObserver(WXNSmrPtr<IWexaSubscriber> subscriber, const WXNString& className,
                              IWexaIndication::IndicationType indicationType,
                              WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->subscribe(classOnly(className), subscriber, indicationType,
                                                   filter, true);
}

bool CIMApi::deregisterObserver(WXNSmrPtr<IWexaSubscriber> subscriber, const WXNString& className,
                                IWexaIndication::IndicationType indicationType,
                                WXNSmrPtr<IWexaSubscriptionFilter> filter)
{
    return getClientIndicationManager()->unsubscribe(classOnly(className), subscriber,
                                                     indicationType, filter, true);
}

CIMApi::ObjectList CIMApi::registerNetworkObserver(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString& indicationTypeString,
    WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter, unsigned int sessionID, int timeout,
    const char* ipAddress, const char* portNumber, const char* digest, bool isClassBased)
{
    return _sendObserverRequest(true, instanceName, indicationTypeString, indicationFilter,
                                sessionID, ipAddress, portNumber, digest, timeout, isClassBased);
}

CIMApi::ObjectList CIMApi::deregisterNetworkObserver(
    WXNSmrPtr<IWexaInstanceName> instanceName, WXNString& indicationTypeString,
    WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter, unsigned int sessionID, int timeout,
    const char* ipAddress, const char* portNumber, const char* digest, bool isClassBased)
{
    return _sendObserverRequest(false, instanceName, indicationTypeString, indicationFilter,
                                sessionID, ipAddress, portNumber, digest, timeout, isClassBased);
}

CIMApi::ObjectList CIMApi::_sendObserverRequest(bool registerFlag,
                                                WXNSmrPtr<IWexaInstanceName> instanceName,
                                                WXNString& indicationTypeString,
                                                WXNSmrPtr<IWexaSubscriptionFilter> indicationFilter,
                                                unsigned int sessionID, const char* ipAddress,
                                                const char* portNumber, const char* digest,
                                                int timeout, bool isClassBased)
{
    bool isSecure = _isSecure;
    const WXNString nameSpace(DEFAULT_NAMESPACE);
    WXNString port(portNumber);
    if (port.isNull()) {
        // Registrations without a port go to this machine's TLS port.
        isSecure = true;
        port = WXNString::itoa(_findPortToUse(true), 10);
    }
    const WXNString address = cimapi::pick(ipAddress, _ipAddress);
    WXNString serverName = cimapi::serverUrl(address, port);

    WXNString credential = _digest;
    if (digest != nullptr && *digest != '\0') {
        credential = digest;
    } else if (cimapi::isLocalAddress(address)) {
        WXNString internal;
        if (QumoConfigManager::getInstance()->getString("Digests", "internalDigest", internal))
            credential = internal;
    }
    if (!credential.isNull()) {
        serverName += " ";
        serverName += credential;
    }

    const WXNString method(registerFlag ? "registerobserver" : "deregisterobserver");
    std::ostringstream ostr;
    CIMUtil::streamSimpleRequestHeader(ostr, method, true, nameSpace, true, true);

    const WXNString given(ipAddress);
    const WXNString listenerAddress = given.isNull() || given == "127.0.0.1"
                                          ? WXNString("127.0.0.1")
                                          : WXNNetUtil::getLocalHostIP(0, 0);
    const WXNString listenerPort =
        WXNString::itoa(getClientIndicationManager()->getIndicationServerPort(), 10);
    writeParameter(ostr, "CLASSNAME", text(instanceName->getClassname()));
    writeParameter(ostr, "IPADDRESS", text(listenerAddress));
    writeParameter(ostr, "PORTNUMBER", text(listenerPort));
    writeParameter(ostr, "CLIENTSESSIONID",
                   WXNSmrPtr<IWexaValue>(new CWexaValue(sessionID, CWexaType::uint32)));
    // The listener takes only exports that carry this session's secret.
    const WXNString secret = getClientIndicationManager()->getSessionSecret();
    if (!secret.isNull())
        writeParameter(ostr, "CLIENTSESSIONSECRET", text(secret));
    writeParameter(ostr, "INDICATIONTYPE", text(indicationTypeString));
    if (!indicationFilter.IsNull()) {
        WXNSmrPtr<WXNValSlist<WXNString> > filterNames = indicationFilter->getFilterList();
        if (!filterNames.IsNull())
            writeParameter(ostr, "INDICATIONFILTER", names(*filterNames));
    }
    if (!isClassBased) {
        ostr << "<IPARAMVALUE NAME=\"OBJECTNAME\">";
        CIMUtil::StreamInstanceName(ostr, *instanceName, address, port, false, false);
        ostr << "</IPARAMVALUE>";
    }
    CIMUtil::streamSimpleRequestTrailer(ostr, true, true);
    return _contactServerForIntrinsicRequest(serverName, method, ostr, timeout, address, nameSpace,
                                             isSecure);
}
