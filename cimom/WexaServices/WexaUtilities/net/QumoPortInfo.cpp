#include "QumoPortInfo.h"

#include <cctype>
#include <cstdlib>

#include "CI_Exception.h"
#include "QumoConfigManager.h"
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

    WXNString hostName;
    if (config->getString(PORT_CATEGORY, "HostName", hostName))
        _hostName = hostName;
    else
        _loadHostName();

    for (int i = 0; i < PORT_SETTINGS; ++i) {
        const WXNString name = WXNString("Port") + WXNString::itoa(i);
        switch (config->getPropertyType(PORT_CATEGORY, name)) {
        case QumoConfigManager::STRING: {
            WXNString value;
            config->getString(PORT_CATEGORY, name, value);
            populateLegacyFormatPortData(name, value);
            break;
        }
        case QumoConfigManager::XML_NODE: {
            WXNSmrPtr<qumo::xml::INode> node;
            if (!config->getXMLNode(PORT_CATEGORY, name, node))
                break;
            try {
                _portDataVector->push_back(PortData(node));
            } catch (const WexaBaseException& e) {
                WXNLog::log("QUMO",
                            "Exception occurred while parsing port data information:" +
                                e.getMessage() + ". Skipping this port data entry.",
                            WexaTraceLog::WEXA_WARNING, WexaTraceLog::WEXA_DEBUG_LOW, 0,
                            WXNLog::CIMOMLOG);
            }
            break;
        }
        default:
            break;
        }
    }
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
    if (port.isNull() || !std::isdigit(static_cast<unsigned char>(port[0])))
        return false;
    const unsigned long number = std::strtoul(port.data(), nullptr, 10);
    if (number == 0)
        return false;

    if (_portDataVector.IsNull())
        _portDataVector = new std::vector<PortData>();
    WXNSmrPtr<PortData::PortSettings> settings(new PortData::PortSettings(
        secured.equalsIgnoreCase("secured"), slp.equalsIgnoreCase("yes_slp")));
    _portDataVector->push_back(PortData(rPortName, static_cast<uint32_t>(number), settings,
                                        PortData::InterfaceList()));
    return true;
}

}  // namespace qumo
