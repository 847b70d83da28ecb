#include "CIMXMLAdapter.h"

#include <vector>

#include "AdapterUtils.h"
#include "CIMXMLUtil.h"
#include "IWexaOperationHandlerContext.h"
#include "PortData.h"
#include "PortInfo.h"

namespace cimxmlpa {

namespace {

const char* const SOURCE = "cimxmlpa::CIMXMLAdapter";
const char* const URL_SOURCE = "cimxmlpa::CIMXMLAdapter::buildWexaURL";

const uint16_t FUNCTIONAL_PROFILES[] = {2, 3, 5, 6, 7, 9, 10, 11, 12};
const char* const FUNCTIONAL_PROFILE_DESCRIPTIONS[] = {
    "Basic Read",   "Basic Write", "Instance Manipulation", "Association Traversal",
    "Query Execution", "Indications", "Pulled Read", "Pulled Read Count",
    "Pulled Query Execution"};
static_assert(sizeof FUNCTIONAL_PROFILES / sizeof FUNCTIONAL_PROFILES[0] ==
                  sizeof FUNCTIONAL_PROFILE_DESCRIPTIONS / sizeof FUNCTIONAL_PROFILE_DESCRIPTIONS[0],
              "profile numbers and descriptions run in step");

// An interface entry of the port that names the address, in any case.
bool portListsAddress(const qumo::PortData& port, const WXNString& address)
{
    for (const auto& entry : port.getInterfaceList()) {
        if (!entry.IsNull() && entry->getInterfaceName().equalsIgnoreCase(address))
            return true;
    }
    return false;
}

}  // namespace

// The port information is loaded at start-up and only read afterwards; its
// readers are not marked const.
qumo::PortInfo& CIMXMLAdapter::portInfo() const
{
    return const_cast<qumo::PortInfo&>(context.getPortInfo());
}

const char* const CIMXMLAdapter::CIM_MAPPING_URI = "http://www.dmtf.org/cim/mapping/http/v1.0";

CIMXMLAdapter::CIMXMLAdapter(IWexaOperationHandlerContext& handlerContext)
    : context(handlerContext), indicationDeliveryService(handlerContext)
{
    CIMXMLUtil::initializeAdvertisedHostName(portInfo().getHostName());
    AdapterUtils::log(SOURCE,
                      "Adapter initialized: Name='" + getAdapterName() + "'; Protocol='" +
                          getProtocol() + "'",
                      WexaTraceLog::WEXA_INFORMATION);
}

CIMXMLAdapter::~CIMXMLAdapter() {}

void CIMXMLAdapter::processInput(WXNHTTPRequest&, WXNGenericHTTPIStream&, WXNGenericHTTPOStream&,
                                 SecurityToken, bool&, bool&)
{
}

WXNString CIMXMLAdapter::getProtocol() const
{
    return "cim-xml";
}

WXNString CIMXMLAdapter::getAdapterName() const
{
    return "cim-xml Adapter";
}

WXNString CIMXMLAdapter::getVersion() const
{
    return "1.0";
}

bool CIMXMLAdapter::getValidated() const
{
    return false;
}

uint16_t CIMXMLAdapter::getStatus() const
{
    return 1;
}

uint16_t CIMXMLAdapter::getCommunicationMechanism() const
{
    return 2;
}

WXNString CIMXMLAdapter::getCommunicationMechanismDescription() const
{
    return "CIM-XML";
}

bool CIMXMLAdapter::isManagementCommunicationMechanism() const
{
    return true;
}

IWexaProtocolAdapter::NumberList CIMXMLAdapter::getFunctionalProfilesSupported() const
{
    NumberList list(new WXNValSlist<uint16_t>());
    for (uint16_t profile : FUNCTIONAL_PROFILES)
        list->append(profile);
    return list;
}

IWexaProtocolAdapter::TextList CIMXMLAdapter::getFunctionalProfileDescriptions() const
{
    TextList list(new WXNValSlist<WXNString>());
    for (const char* text : FUNCTIONAL_PROFILE_DESCRIPTIONS)
        list->append(WXNString(text));
    return list;
}

IWexaProtocolAdapter::NumberList CIMXMLAdapter::getAuthenticationMechanismsSupported() const
{
    NumberList list(new WXNValSlist<uint16_t>());
    list->append(3);
    return list;
}

IWexaProtocolAdapter::TextList CIMXMLAdapter::getAuthenticationMechanismDescriptions() const
{
    TextList list(new WXNValSlist<WXNString>());
    list->append(WXNString("Basic"));
    return list;
}

uint16_t CIMXMLAdapter::getAdvertisedType() const
{
    return 3;
}

IWexaProtocolAdapter::URLList CIMXMLAdapter::getURL() const
{
    return buildWexaURL();
}

IWexaProtocolAdapter::URLList CIMXMLAdapter::buildWexaURL() const
{
    qumo::PortInfo& info = portInfo();
    const qumo::PortInfo::PortDataVectorPtr ports = info.getPortData();
    const qumo::PortInfo::StringListPtr ipV4 = info.getIpV4InterfaceList();
    URLList urls(new WXNValSlist<WXNSmrPtr<WexaURL> >());
    if (ports.IsNull())
        return urls;
    const bool useIpV4 = !ipV4.IsNull() && ipV4->entries() > 0;
    const WXNString hostName = info.getHostName();
    const WXNString interop = info.getInteropNamespace();
    for (size_t i = 0; i < ports->size(); ++i) {
        const qumo::PortData port = (*ports)[i];
        if (!port.isSLPAdvertised())
            continue;
        const WXNString portText = WXNString::ultoa(port.getPort(), 10);
        AdapterUtils::log(URL_SOURCE,
                          WXNString("PortInfo") + " Hostname-" + hostName + ", Port-" + portText +
                              ", visibility-" + (port.isSLPAdvertised() ? "1" : "0") +
                              ", isSecure-" + (port.isSecure() ? "1" : "0"),
                          WexaTraceLog::WEXA_TRACE);
        const WXNString scheme = port.isSecure() ? "https" : "http";
        const int number = static_cast<int>(port.getPort());
        if (!useIpV4) {
            urls->append(WXNSmrPtr<WexaURL>(new WexaURL(scheme, hostName, interop, number)));
            continue;
        }
        const bool anyInterface = port.getInterfaceList().empty();
        WXNValSlistIterator<WXNString> address(*ipV4);
        while (address()) {
            if (!anyInterface && !portListsAddress(port, address.key())) {
                AdapterUtils::log(URL_SOURCE,
                                  "NOT adding Interface-" + address.key() + " for Port-" +
                                      portText +
                                      ", because it is not listed on the <interfaces> array "
                                      "from Port_settings.xml",
                                  WexaTraceLog::WEXA_TRACE);
                continue;
            }
            urls->append(WXNSmrPtr<WexaURL>(new WexaURL(scheme, address.key(), interop, number)));
        }
    }
    return urls;
}

}  // namespace cimxmlpa
