// The management server's port pairs and the address check.
#include "CIMOMSetup.h"

#include "QumoConfigManager.h"
#include "QumoPortInfo.h"
#include "WXNLog.h"
#include "WexaTraceLog.h"

namespace qumo {

namespace {

const char* const PORT_CATEGORY = "NetworkPort";
const char* const PORT_SOURCE = "qumo::CIMOMSetup::_getCurrentNetworkPortSettings";

struct PortKey {
    const char* name;
    const char* logLine;
    const char* errorText;
};

// In the order they are read; the first that fails ends the reading.
const PortKey PORT_KEYS[] = {
    {"ActiveSecurePort", "Could not retrieve the current Active SecurePort ",
     "The Active Secure Port could not be retrieved from the Network Port settings."},
    {"ActiveNonSecurePort", "Could not retrieve the current Active Non SecurePort ",
     "The Active Non Secure Port could not be retrieved from the Network Port settings."},
    {"PortPair1SecurePort", "Could not retrieve the Secure Port for port pair 1 ",
     "The Secure Port for port pair 1 could not be retrieved from the Network Port settings."},
    {"PortPair1NonSecurePort", "Could not retrieve the Non Secure Port for port pair 1 ",
     "The Non Secure Port for port pair 1 could not be retrieved from the Network Port "
     "settings."},
    {"PortPair2SecurePort", "Could not retrieve the Secure Port for port pair 2 ",
     "The Secure Port for port pair 2 could not be retrieved from the Network Port settings."},
    {"PortPair2NonSecurePort", "Could not retrieve the Non Secure Port for port pair 2 ",
     "The Non Secure Port for port pair 2 could not be retrieved from the Network Port "
     "settings."},
};

void logError(const WXNString& text)
{
    WXNLog::log(PORT_SOURCE, text, WexaTraceLog::WEXA_ERROR, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                WXNLog::CIMOMLOG);
}

// One field of a dotted address: one or more digits, at most 255.
bool validField(const char* begin, const char* end)
{
    if (begin == end)
        return false;
    unsigned value = 0;
    for (const char* p = begin; p != end; ++p) {
        if (*p < '0' || *p > '9')
            return false;
        value = value * 10 + static_cast<unsigned>(*p - '0');
        if (value > 255)
            return false;
    }
    return true;
}

}  // namespace

WXNString CIMOMSetup::_getPortsInForce()
{
    QumoPortInfo listeners;
    PortInfo::PortDataVectorPtr ports = listeners.getPortData();
    uint32_t plain = 0;
    uint32_t secure = 0;
    for (size_t i = 0; !ports.IsNull() && i < ports->size(); ++i) {
        const PortData& port = (*ports)[i];
        uint32_t& kind = port.isSecure() ? secure : plain;
        if (kind == 0)
            kind = port.getPort();
    }
    if (plain == 0 && secure == 0)
        return WXNString();
    auto text = [](uint32_t port) { return port == 0 ? WXNString("-") : WXNString::i64toa(port, 10); };
    return text(plain) + "/" + text(secure);
}

WXNString CIMOMSetup::_securePortInForce()
{
    const WXNString inForce = _getPortsInForce();
    const int slash = inForce.find('/');
    if (slash >= 0 && inForce.substr(static_cast<size_t>(slash) + 1) != "-")
        return inForce.substr(static_cast<size_t>(slash) + 1);
    WXNString port;
    if (!QumoConfigManager::getInstance()->getString(PORT_CATEGORY, "ActiveSecurePort", port)) {
        logError("Could not retrieve the current Active SecurePort ");
        port = "443";
    }
    return port;
}

bool CIMOMSetup::_getCurrentNetworkPortSettings(WXNString& activePortPair,
                                                WXNString& inActivePortPair,
                                                WXNString& errorString)
{
    const size_t count = sizeof(PORT_KEYS) / sizeof(PORT_KEYS[0]);
    WXNString values[count];
    QumoConfigManager* config = QumoConfigManager::getInstance();
    for (size_t i = 0; i < count; ++i) {
        if (!config->getString(PORT_CATEGORY, PORT_KEYS[i].name, values[i])) {
            logError(PORT_KEYS[i].logLine);
            errorString = PORT_KEYS[i].errorText;
            return false;
        }
    }
    const WXNString& activeSecure = values[0];
    const WXNString& activeNonSecure = values[1];
    const WXNString pair1 = values[3] + "/" + values[2];
    const WXNString pair2 = values[5] + "/" + values[4];
    if (activeSecure.compareTo(values[2], 0) == 0 && activeNonSecure.compareTo(values[3], 0) == 0) {
        activePortPair = pair1;
        inActivePortPair = pair2;
        return true;
    }
    if (!(activeSecure.compareTo(values[4], 0) == 0 &&
          activeNonSecure.compareTo(values[5], 0) == 0))
        logError("The current network port values are incorrect - Secure: " + activeSecure +
                 " Non Secure: " + activeNonSecure);
    activePortPair = pair2;
    inActivePortPair = pair1;
    return true;
}

bool CIMOMSetup::_isValidIPAddress(WXNString ipaddress)
{
    if (ipaddress == "255.255.255.255")
        return false;
    const char* p = ipaddress.isNull() ? "" : ipaddress.buffer();
    const char* const end = p + ipaddress.length();
    for (int field = 0; field < 4; ++field) {
        const char* stop = p;
        while (stop != end && *stop != '.')
            ++stop;
        // The fourth field runs to the end: a further dot makes it invalid.
        if (field < 3 ? stop == end : stop != end)
            return false;
        if (!validField(p, stop))
            return false;
        p = stop == end ? end : stop + 1;
    }
    return true;
}

bool CIMOMSetup::_isValidHostName(WXNString hostname)
{
    return !hostname.contains(" ");
}

}  // namespace qumo
