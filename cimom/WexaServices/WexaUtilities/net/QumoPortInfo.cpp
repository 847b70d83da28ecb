#include "QumoPortInfo.h"

#include <cctype>
#include <cstdlib>

#include "CI_Exception.h"
#include "QumoConfigManager.h"
#include "SettingText.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WXNTokenizer.h"
#include "WexaBaseException.h"
#include "dv_si_net.h"

namespace qumo {

namespace {

const char* const PORT_CATEGORY = "Port";
const int PORT_SETTINGS = 10;
const size_t HOST_NAME_BUFFER = 64;
const int IPV4 = 2;

void logError(const WXNString& message)
{
    WXNLog::log("QUMO", message, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// Whether two entries bind one address: an entry naming no interface binds
// every address. The address named by both is returned, null when one of
// them binds all.
bool bindOneAddress(const PortData& a, const PortData& b, WXNString& address)
{
    address = WXNString();
    if (a.getInterfaceList().empty() || b.getInterfaceList().empty())
        return true;
    for (const WXNSmrPtr<PortData::Interface>& x : a.getInterfaceList())
        for (const WXNSmrPtr<PortData::Interface>& y : b.getInterfaceList())
            if (x->getInterfaceName().equalsIgnoreCase(y->getInterfaceName())) {
                address = x->getInterfaceName();
                return true;
            }
    return false;
}

WXNString listener(const PortData& p)
{
    return WXNString(p.isSecure() ? "the HTTPS listener (" : "the HTTP listener (") + p.getPortID() +
           ")";
}

}  // namespace

QumoPortInfo::QumoPortInfo() : _portDataVector(new std::vector<PortData>())
{
    loadPortInfo();
}

QumoPortInfo::QumoPortInfo(const WXNString& hostName, PortDataVectorPtr portDataVector)
    : _portDataVector(portDataVector), _hostName(hostName)
{
}

QumoPortInfo::~QumoPortInfo() {}

WXNString QumoPortInfo::getInteropNamespace()
{
    return "interop";
}

int QumoPortInfo::getNumPortDataLoaded() const
{
    return _portDataVector.IsNull() ? 0 : static_cast<int>(_portDataVector->size());
}

void QumoPortInfo::loadPortInfo()
{
    if (_portDataVector.IsNull())
        _portDataVector = new std::vector<PortData>();
    QumoConfigManager* config = QumoConfigManager::getInstance();
    const size_t first = _portDataVector->size();

    WXNString hostName;
    if (config->getString(PORT_CATEGORY, "HostName", hostName))
        _hostName = hostName;
    else
        _loadHostName();

    for (int i = 0; i < PORT_SETTINGS; ++i) {
        const WXNString name = WXNString("Port") + WXNString::itoa(i);
        const QumoConfigManager::ValueType type = config->getPropertyType(PORT_CATEGORY, name);
        switch (type) {
        case QumoConfigManager::STRING: {
            WXNString value;
            config->getString(PORT_CATEGORY, name, value);
            if (!populateLegacyFormatPortData(name, value))
                _noteInvalid(name, WXNString("the value \"") + value + "\" is not a port");
            break;
        }
        case QumoConfigManager::XML_NODE: {
            WXNSmrPtr<qumo::xml::INode> node;
            if (!config->getXMLNode(PORT_CATEGORY, name, node))
                break;
            try {
                _portDataVector->push_back(PortData(node));
            } catch (const WexaBaseException& e) {
                // Start-up ends on it and says so; nothing is skipped.
                _noteInvalid(name, e.getMessage());
            }
            break;
        }
        case QumoConfigManager::UNKNOWN:
            break;
        default:
            _noteInvalid(name, "a port is an XML element or a text, not a number or flag");
            break;
        }
    }
    _noteSharedPorts(first);
}

void QumoPortInfo::_noteSharedPorts(size_t first)
{
    // Two listeners on one port and address would fail at their bind, which
    // blames another program; the file says it plainly now.
    const std::vector<PortData>& ports = *_portDataVector;
    for (size_t i = first; i < ports.size(); ++i) {
        for (size_t j = 0; j < i; ++j) {
            WXNString address;
            if (ports[i].getPort() == 0 || ports[i].getPort() != ports[j].getPort() ||
                !bindOneAddress(ports[i], ports[j], address))
                continue;
            const WXNString on = address.isNull() ? WXNString() : " on " + address;
            _noteInvalid(ports[i].getPortID(),
                         "port " + WXNString::ultoa(ports[i].getPort()) + on + " is " +
                             ports[j].getPortID() + "'s too; " + listener(ports[j]) + " and " +
                             listener(ports[i]) + " cannot share one port: give each its own");
            break;
        }
    }
}

void QumoPortInfo::_noteInvalid(const WXNString& name, const WXNString& reason)
{
    WXNString file = QumoConfigManager::getInstance()->getSourceName(PORT_CATEGORY);
    if (file.isNull())
        file = "Port_settings.xml";
    _invalidEntries.push_back(WXNString("Invalid port setting ") + name + " in " + file + ": " +
                              reason);
}

void QumoPortInfo::_loadHostName()
{
    WXNString format;
    QumoConfigManager::getInstance()->getString(QumoConfigManager::category_QUMO, "HostNameFormat",
                                                format);
    m_localIpV4List = StringListPtr();

    StringListPtr local = WXNNetUtil::getLocalIPAddresses(IPV4);
    const bool haveLocal = !local.IsNull() && !local->isEmpty();
    const WXNString fallback = haveLocal ? local->at(0) : WXNString();

    if (format.equalsIgnoreCase("IP") && haveLocal) {
        _hostName = fallback;
        // A copy: the network utilities keep the original for the process.
        m_localIpV4List = new WXNValSlist<WXNString>(*local);
        return;
    }

    try {
        char name[HOST_NAME_BUFFER + 1] = {0};
        const dv_err_t rc = dv_si_gethostname(name, HOST_NAME_BUFFER);
        if (rc != 0) {
            logError("Error obtaining hostname obtained from system, Error code = " +
                     WXNString::itoa(static_cast<long>(rc)));
            _hostName = fallback;
        } else {
            _hostName = name;
        }
    } catch (const CI_Exception& e) {
        logError(WXNString("Error getting hostname : ") + e.asString().data());
    }
    if (_hostName.isNull())
        _hostName = fallback;
}

bool QumoPortInfo::populateLegacyFormatPortData(const WXNString& rPortName,
                                                const WXNString& portValue)
{
    WXNTokenizer fields(portValue);
    const WXNString port = fields(":");
    const WXNString secured = fields(":");
    const WXNString slp = fields(":");
    uint32_t number = 0;
    if (port.isNull() || !SettingText::parsePort(port, number))
        return false;

    if (_portDataVector.IsNull())
        _portDataVector = new std::vector<PortData>();
    WXNSmrPtr<PortData::PortSettings> settings(new PortData::PortSettings(
        secured.equalsIgnoreCase("secured"), slp.equalsIgnoreCase("yes_slp")));
    _portDataVector->push_back(PortData(rPortName, number, settings,
                                        PortData::InterfaceList()));
    return true;
}

}  // namespace qumo
