#include "LocalIPFiltering.h"

#include "IPFilterAddress.h"
#include "LocalIPFiltering_ElementHandler.h"
#include "QumoConfigManager.h"
#include "SecurityChangeLog.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WexaBaseException.h"

const char* const LocalIPFiltering::LOCAL_IPFILTER_DATABASE = "LocalIPFilterDatabase.xml";
const char* const LocalIPFiltering::LOG_LOCAL_IP_FILTERING = "LocalIPFiltering";
const char* const LocalIPFiltering::SETTINGS_LOCALIPFILTER_CATEGORY = "QUMO";
const char* const LocalIPFiltering::SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY =
    "EnableLocalIPFiltering";
const char* const LocalIPFiltering::SETTINGS_LOCALIPFILTER_DB_PERSISTENCE =
    "LocalIPFilteringPersistence";
const char* const LocalIPFiltering::XML_LOCALIPFILTER_CONFIGDATA_TAG = "LocalIPFilteringDatabase";
const char* const LocalIPFiltering::XML_LOCALIPFILTER_LOCALIPADDRESS_TAG = "ipaddress";

std::atomic<LocalIPFiltering*> LocalIPFiltering::instance(nullptr);

namespace {

const IPFilterDatabase::Texts DATABASE_TEXTS = {
    LocalIPFiltering::LOG_LOCAL_IP_FILTERING, "LocalIPFiltering",
    LocalIPFiltering::XML_LOCALIPFILTER_CONFIGDATA_TAG,
    "Error opening the Local IP database file for writing ..."};

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

}  // namespace

LocalIPFiltering* LocalIPFiltering::getInstance()
{
    return IPFilterDatabase::singleton(instance, [] { return new LocalIPFiltering(); });
}

LocalIPFiltering::LocalIPFiltering()
    : isLocalIPFilteringEnabled(false),
      isLocalIPFilteringPersistent(false),
      _database(DATABASE_TEXTS, LOCAL_IPFILTER_DATABASE)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr) {
        config->getBool(SETTINGS_LOCALIPFILTER_CATEGORY, SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY,
                        isLocalIPFilteringEnabled);
        config->getBool(SETTINGS_LOCALIPFILTER_CATEGORY, SETTINGS_LOCALIPFILTER_DB_PERSISTENCE,
                        isLocalIPFilteringPersistent);
    }
    // Without persistence there is no file, so no directory is needed.
    const bool located = !isLocalIPFilteringPersistent || _database.resolvePath();
    if (!located || !processDatabase()) {
        const WXNString file = located ? _database.path() : WXNString(LOCAL_IPFILTER_DATABASE);
        _database.log("Error reading the Local IP database file: " + file,
                      WexaTraceLog::WEXA_ERROR);
        throw WexaBaseException("Security", "QUMO", LOG_LOCAL_IP_FILTERING,
                                "Error construction LocalIPFiltering object. ", -1);
    }
}

LocalIPFiltering::~LocalIPFiltering() {}

bool LocalIPFiltering::processDatabase()
{
    WXNCriticalSectionGuard guard(_lock, true);
    _database.log("Reading the Local IP database file ...", WexaTraceLog::WEXA_INFORMATION);
    quarantineList.clear();
    if (!isLocalIPFilteringPersistent)
        return true;
    LocalIPFiltering_ElementHandler elements(&quarantineList);
    LocalIPFiltering_BodyHandler body(&elements);
    return _database.read(elements, body);
}

bool LocalIPFiltering::updateDatabase()
{
    WXNCriticalSectionGuard guard(_lock, true);
    _database.log("Updating the IP database file ...", WexaTraceLog::WEXA_INFORMATION);
    if (!isLocalIPFilteringPersistent)
        return true;
    return _database.write(quarantineList);
}

bool LocalIPFiltering::isIPV6(const WXNString& text)
{
    const int first = text.find(':');
    return first >= 0 && text.reverseFind(':') > first;
}

void LocalIPFiltering::separateIPandPort(const WXNString& endpoint, WXNString& address,
                                         WXNString& port)
{
    address = WXNString();
    port = WXNString();
    const int last = endpoint.reverseFind(':');
    if (isIPV6(endpoint)) {
        if (endpoint[static_cast<size_t>(last) - 1] == ']') {
            port = endpoint.right(static_cast<size_t>(last));
            address = endpoint.left(static_cast<size_t>(last) - 1);
            address.trim("[");
        } else {
            address = endpoint;
            address.trim("[");
            address.trim("]");
        }
        return;
    }
    if (last <= 0) {
        address = endpoint;
        return;
    }
    address = endpoint.left(static_cast<size_t>(last));
    port = endpoint.right(static_cast<size_t>(last));
}

WXNString LocalIPFiltering::normalizeIPV6(const WXNString& text)
{
    const int close = text.find(']');
    if (text.beginsWith("[") && close > 0) {
        WXNString address = text.subStr(0, close);
        if (!IPFilterAddress::normalize(address))
            return text;
        return "[" + address + text.substr(static_cast<size_t>(close));
    }
    WXNString address = text;
    IPFilterAddress::normalize(address);
    return address;
}

bool LocalIPFiltering::validateIPAddress(const WXNString& endpoint)
{
    if (endpoint.isNull())
        return false;
    WXNString address;
    WXNString port;
    separateIPandPort(endpoint, address, port);
    return IPFilterAddress::normalize(address);
}

bool LocalIPFiltering::isIPQuarantined(const WXNValSlist<WXNString>& entries, const WXNString& endpoint)
{
    if (entries.isEmpty())
        return false;
    WXNString address;
    WXNString port;
    separateIPandPort(endpoint, address, port);
    WXNValSlistIterator<WXNString> it(entries);
    while (it()) {
        WXNString entryAddress;
        WXNString entryPort;
        separateIPandPort(it.key(), entryAddress, entryPort);
        if (!WXNNetUtil::areHostsEqual(entryAddress, address, false))
            continue;
        if (entryPort.isNull() || entryPort.equalsIgnoreCase(port))
            return true;
    }
    return false;
}

bool LocalIPFiltering::quarantines(const WXNValSlist<WXNString>& entries, const WXNString& localEndpoint)
{
    // A listed text stays refused even when it is no address.
    if (isIPQuarantined(entries, localEndpoint))
        return true;
    if (!validateIPAddress(localEndpoint))
        return false;
    // The same IPv4 endpoint in the other family's form.
    WXNString address;
    WXNString port;
    separateIPandPort(localEndpoint, address, port);
    IPFilterAddress::normalize(address);
    WXNString other;
    if (WXNNetUtil::isIPv4(address)) {
        other = WXNNetUtil::mapIPv4ToIPv6(address, true);
        if (!port.isNull())
            other = "[" + other + "]:" + port;
    } else if (WXNNetUtil::isIPv4MappedToIPv6(address)) {
        other = WXNNetUtil::remapIPv6ToIPv4(address);
        if (!port.isNull())
            other += ":" + port;
    } else {
        return false;
    }
    return isIPQuarantined(entries, other);
}

bool LocalIPFiltering::addTo(WXNValSlist<WXNString>& entries, const WXNString& endpoint)
{
    if (!validateIPAddress(endpoint) || isIPQuarantined(entries, endpoint))
        return false;
    entries.append(isIPV6(endpoint) ? normalizeIPV6(endpoint) : endpoint);
    return true;
}

bool LocalIPFiltering::removeFrom(WXNValSlist<WXNString>& entries, const WXNString& endpoint, uint64_t& index,
                                  WXNString& entry, bool& valid)
{
    valid = validateIPAddress(endpoint);
    if (valid && IPFilterDatabase::removeEntry(entries, isIPV6(endpoint) ? normalizeIPV6(endpoint) : endpoint,
                                               index, entry))
        return true;
    // An entry written into the file by hand in another form is released
    // by the text the list shows for it.
    return IPFilterDatabase::removeEntry(entries, endpoint, index, entry);
}

bool LocalIPFiltering::shouldAcceptRequest(const WXNString& localEndpoint)
{
    WXNCriticalSectionGuard guard(_lock, true);
    if (!isLocalIPFilteringEnabled)
        return true;
    const bool refused = quarantines(quarantineList, localEndpoint);
    if (!validateIPAddress(localEndpoint))
        _database.log((refused ? "Invalid IP address, denying access to: " : "Invalid IP address, allowing access to: ") +
                          localEndpoint,
                      WexaTraceLog::WEXA_ERROR);
    return !refused;
}

bool LocalIPFiltering::isEnabledLocalIPFiltering()
{
    WXNCriticalSectionGuard guard(_lock, true);
    return isLocalIPFilteringEnabled;
}

bool LocalIPFiltering::isPersistentLocalIPFiltering()
{
    WXNCriticalSectionGuard guard(_lock, true);
    return isLocalIPFilteringPersistent;
}

bool LocalIPFiltering::enableLocalIPFiltering(bool value)
{
    WXNCriticalSectionGuard guard(_lock, true);
    if (isLocalIPFilteringEnabled == value) {
        _database.log(WXNString("Local IP Filtering value is already set to ") + boolText(value),
                      WexaTraceLog::WEXA_INFORMATION);
        return true;
    }
    if (!IPFilterDatabase::storeSwitch(
            LOG_LOCAL_IP_FILTERING, SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY, value,
            isLocalIPFilteringEnabled, "Error setting new Local IP filter value.",
            "Error saving new IP filter value in QUMO settings file."))
        return false;
    isLocalIPFilteringEnabled = value;
    return true;
}

void LocalIPFiltering::quarantine(const WXNString& endpoint)
{
    WXNCriticalSectionGuard guard(_lock, true);
    if (!validateIPAddress(endpoint))
        _database.raise("quarantine", "Invalid IP address: " + endpoint);
    if (!addTo(quarantineList, endpoint)) {
        _database.log("IP address is already contained in the quarantine list: " + endpoint,
                      WexaTraceLog::WEXA_INFORMATION);
        return;
    }
    if (!updateDatabase()) {
        quarantineList.removeLast();
        _database.raise("quarantine",
                        "Error adding IP address in the Local IP database file: " + endpoint);
    }
    SecurityChangeLog::record("Address " + SecurityChangeLog::quoted(endpoint) + " added to the local IP filter");
}

void LocalIPFiltering::releaseFromQuarantine(const WXNString& endpoint)
{
    WXNCriticalSectionGuard guard(_lock, true);
    uint64_t index = 0;
    WXNString entry;
    bool valid = false;
    if (!removeFrom(quarantineList, endpoint, index, entry, valid)) {
        if (!valid)
            _database.raise("releaseFromQuarantine", "Invalid IP address: " + endpoint);
        _database.log("No IP address entry in the quarantine list: " + endpoint,
                      WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (!updateDatabase()) {
        // Back where it stood, so that the list matches the file again.
        quarantineList.insertAt(index, entry);
        _database.raise("releaseFromQuarantine",
                        "Error deleting Local IP address in the IP database file: " + endpoint);
    }
    SecurityChangeLog::record("Address " + SecurityChangeLog::quoted(endpoint) + " removed from the local IP filter");
}

WXNSmrPtr<WXNValSlist<WXNString> > LocalIPFiltering::getQuarantinedIPList()
{
    WXNCriticalSectionGuard guard(_lock, true);
    return WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>(quarantineList));
}
