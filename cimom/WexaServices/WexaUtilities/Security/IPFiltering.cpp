#include "IPFiltering.h"

#include "IPFilterAddress.h"
#include "IPFiltering_ElementHandler.h"
#include "QumoConfigManager.h"
#include "SecurityChangeLog.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNNetUtil.h"
#include "WexaBaseException.h"

const char* const IPFiltering::IPFILTER_DATABASE = "IPFilterDatabase.xml";
const char* const IPFiltering::LOG_IP_FILTERING = "IPFiltering";
const char* const IPFiltering::SETTINGS_IPFILTER_CATEGORY = "QUMO";
const char* const IPFiltering::SETTINGS_IPFILTER_ENABLE_PROPERTY = "EnableIPFiltering";
const char* const IPFiltering::XML_IPFILTER_CONFIGDATA_TAG = "IPFilteringDatabase";
const char* const IPFiltering::XML_IPFILTER_IPADDRESS_TAG = "ipaddress";

std::atomic<IPFiltering*> IPFiltering::instance(nullptr);

namespace {

const IPFilterDatabase::Texts DATABASE_TEXTS = {
    IPFiltering::LOG_IP_FILTERING, "IPFiltering", IPFiltering::XML_IPFILTER_CONFIGDATA_TAG,
    "Error opening the IP database file for writing ..."};

const char* boolText(bool value)
{
    return value ? "true" : "false";
}

}  // namespace

IPFiltering* IPFiltering::getInstance()
{
    return IPFilterDatabase::singleton(instance, [] { return new IPFiltering(); });
}

IPFiltering::IPFiltering()
    : isIPFilteringEnabled(false), _database(DATABASE_TEXTS, IPFILTER_DATABASE)
{
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getBool(SETTINGS_IPFILTER_CATEGORY, SETTINGS_IPFILTER_ENABLE_PROPERTY,
                        isIPFilteringEnabled);
    const bool located = _database.resolvePath();
    if (!located || !processDatabase()) {
        const WXNString file = located ? _database.path() : WXNString(IPFILTER_DATABASE);
        _database.log("Error reading the IP database file: " + file, WexaTraceLog::WEXA_ERROR);
        throw WexaBaseException("Security", "QUMO", LOG_IP_FILTERING,
                                "Error construction IPFiltering object. ", -1);
    }
}

IPFiltering::~IPFiltering() {}

bool IPFiltering::processDatabase()
{
    WXNCriticalSectionGuard guard(_lock, true);
    _database.log("Reading the IP database file ...", WexaTraceLog::WEXA_INFORMATION);
    trustedClients.clear();
    IPFiltering_ElementHandler elements(&trustedClients);
    IPFiltering_BodyHandler body(&elements);
    return _database.read(elements, body);
}

bool IPFiltering::updateDatabase()
{
    WXNCriticalSectionGuard guard(_lock, true);
    _database.log("Updating the IP database file ...", WexaTraceLog::WEXA_INFORMATION);
    return _database.write(trustedClients);
}

bool IPFiltering::validateIPAddress(WXNString& address)
{
    return IPFilterAddress::normalize(address);
}

bool IPFiltering::_isListed(const WXNValSlist<WXNString>& entries, const WXNString& text)
{
    return !text.isNull() && entries.contains(text);
}

bool IPFiltering::_isListedInOtherFamily(const WXNValSlist<WXNString>& entries, const WXNString& normalized)
{
    WXNString v4;
    if (WXNNetUtil::isIPv4(normalized))
        v4 = normalized;
    else if (WXNNetUtil::isIPv4MappedToIPv6(normalized))
        v4 = WXNNetUtil::remapIPv6ToIPv4(normalized);
    if (v4.isNull())
        return false;
    // The long mapped form is the one a database may hold by hand; the
    // normalised one is what addTrustedClient stores for a mapped address.
    const WXNString longMapped = WXNNetUtil::mapIPv4ToIPv6(v4, true);
    WXNString shortMapped = longMapped;
    const bool mappedValid = validateIPAddress(shortMapped);
    return (v4 != normalized && _isListed(entries, v4)) || _isListed(entries, longMapped) ||
           (mappedValid && shortMapped != normalized && _isListed(entries, shortMapped));
}

bool IPFiltering::listsClient(const WXNValSlist<WXNString>& entries, const WXNString& address)
{
    WXNString normalized = address;
    if (!validateIPAddress(normalized))
        return false;
    return _isListed(entries, normalized) || _isListedInOtherFamily(entries, normalized);
}

bool IPFiltering::addTo(WXNValSlist<WXNString>& entries, const WXNString& address)
{
    WXNString normalized = address;
    if (!validateIPAddress(normalized) || _isListed(entries, normalized))
        return false;
    entries.append(normalized);
    return true;
}

bool IPFiltering::removeFrom(WXNValSlist<WXNString>& entries, const WXNString& address, uint64_t& index,
                             WXNString& removed, bool& valid)
{
    WXNString normalized = address;
    valid = validateIPAddress(normalized);
    if (valid && IPFilterDatabase::removeEntry(entries, normalized, index, removed))
        return true;
    // An entry written into the file by hand in another form is removed by
    // the text the list shows for it.
    return IPFilterDatabase::removeEntry(entries, address, index, removed);
}

bool IPFiltering::canClientAccess(const WXNString& address)
{
    WXNCriticalSectionGuard guard(_lock, true);
    if (!isIPFilteringEnabled)
        return true;
    WXNString normalized = address;
    if (!validateIPAddress(normalized)) {
        _database.log("Invalid IP address: " + address, WexaTraceLog::WEXA_ERROR);
        return false;
    }
    return listsClient(trustedClients, normalized);
}

bool IPFiltering::enableFiltering(bool value)
{
    WXNCriticalSectionGuard guard(_lock, true);
    if (isIPFilteringEnabled == value) {
        _database.log(WXNString("IP Filtering value is already set to ") + boolText(value),
                      WexaTraceLog::WEXA_INFORMATION);
        return true;
    }
    if (!IPFilterDatabase::storeSwitch(LOG_IP_FILTERING, SETTINGS_IPFILTER_ENABLE_PROPERTY, value,
                                       isIPFilteringEnabled, "Error setting new IP filter value.",
                                       "Error saving new IP filter value in QUMO settings file."))
        return false;
    isIPFilteringEnabled = value;
    return true;
}

void IPFiltering::addTrustedClient(const WXNString& address)
{
    WXNCriticalSectionGuard guard(_lock, true);
    WXNString normalized = address;
    if (!validateIPAddress(normalized))
        _database.raise("AddTrustedClient", "Invalid IP address: " + address);
    if (!addTo(trustedClients, normalized)) {
        _database.log("IP address is already contained in the list of trusted clients: " +
                      normalized,
                      WexaTraceLog::WEXA_INFORMATION);
        return;
    }
    if (!updateDatabase()) {
        trustedClients.removeLast();
        _database.raise("AddTrustedClient",
                        "Error adding IP address in the IP database file: " + normalized);
    }
    SecurityChangeLog::record("Trusted client " + SecurityChangeLog::quoted(normalized) + " added to the IP filter");
}

void IPFiltering::deleteTrustedClient(const WXNString& address)
{
    WXNCriticalSectionGuard guard(_lock, true);
    uint64_t index = 0;
    WXNString removed;
    bool valid = false;
    if (!removeFrom(trustedClients, address, index, removed, valid)) {
        if (!valid)
            _database.raise("DeleteTrustedClient", "Invalid IP address: " + address);
        WXNString normalized = address;
        validateIPAddress(normalized);
        _database.log("No IP address entry in the list of trusted clients: " + normalized,
                      WexaTraceLog::WEXA_ERROR);
        return;
    }
    if (!updateDatabase()) {
        // Back where it stood, so that the list matches the file again.
        trustedClients.insertAt(index, removed);
        _database.raise("DeleteTrustedClient",
                        "Error deleting IP address in the IP database file: " + removed);
    }
    SecurityChangeLog::record("Trusted client " + SecurityChangeLog::quoted(removed) + " removed from the IP filter");
}

WXNSmrPtr<WXNValSlist<WXNString> > IPFiltering::getTrustedClients()
{
    WXNCriticalSectionGuard guard(_lock, true);
    return WXNSmrPtr<WXNValSlist<WXNString> >(new WXNValSlist<WXNString>(trustedClients));
}
