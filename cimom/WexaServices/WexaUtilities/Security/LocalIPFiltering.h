// LocalIPFiltering: the quarantine filter. While local filtering is
// switched on (boolean setting "EnableLocalIPFiltering" of category
// "QUMO"), no client may connect on a quarantined local endpoint of the
// server. An entry is an address ("10.0.0.1", "FE80:0:0:0:0:0:0:1"), which
// covers every port, or an address with a port ("10.0.0.1:5989",
// "[FE80:0:0:0:0:0:0:1]:5989"). Entries compare as addresses, so any text
// form of an address matches, and an IPv4 endpoint also matches entries of
// its IPv4-mapped IPv6 address and the other way round.
//
// When "LocalIPFilteringPersistence" (read once, at creation) is on, the
// list also lives in "LocalIPFilterDatabase.xml" in the server's base
// directory, read at creation and replaced whole after every change;
// otherwise it lives in memory only and the file is never touched.
//
// A process-wide singleton, never destroyed. Every operation may be called
// from any thread: each holds the filter's lock throughout, and the
// singleton is created once even when several threads ask at once.
#ifndef LOCALIPFILTERING_H
#define LOCALIPFILTERING_H

#include <atomic>
#include <cstdint>

#include "IPFilterDatabase.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class LocalIPFiltering {
public:
    static const char* const LOCAL_IPFILTER_DATABASE;                 // "LocalIPFilterDatabase.xml"
    static const char* const LOG_LOCAL_IP_FILTERING;                  // "LocalIPFiltering"
    static const char* const SETTINGS_LOCALIPFILTER_CATEGORY;         // "QUMO"
    static const char* const SETTINGS_LOCALIPFILTER_ENABLE_PROPERTY;  // "EnableLocalIPFiltering"
    static const char* const
        SETTINGS_LOCALIPFILTER_DB_PERSISTENCE;                      // "LocalIPFilteringPersistence"
    static const char* const XML_LOCALIPFILTER_CONFIGDATA_TAG;      // "LocalIPFilteringDatabase"
    static const char* const XML_LOCALIPFILTER_LOCALIPADDRESS_TAG;  // "ipaddress"

    // The singleton, created on the first call. With persistence on, raises
    // WexaBaseException (type "Security", who "LocalIPFiltering") when the
    // database cannot be read or the base directory is not set; the next
    // call tries again.
    static LocalIPFiltering* getInstance();

    // Whether a connection to this local endpoint (address, or address and
    // port) may be served: always while filtering is off; otherwise unless
    // the endpoint is quarantined. An endpoint whose address does not parse
    // is refused when its text is listed, accepted otherwise (both logged).
    bool shouldAcceptRequest(const WXNString& localEndpoint);
    bool isEnabledLocalIPFiltering();
    bool isPersistentLocalIPFiltering();
    // Switches filtering and saves the switch with the QUMO settings;
    // false (switch and settings unchanged) when it cannot be set or saved.
    bool enableLocalIPFiltering(bool value);
    // Add or remove one endpoint (and rewrite the file when persistent).
    // Releasing takes the entry of the normalised endpoint, else an entry
    // that is exactly the given text (one written by hand in another form).
    // Raise WexaBaseException for an endpoint whose address does not parse
    // (and, on release, not listed) and when the file cannot be rewritten
    // (the list is then as it was). Quarantining a covered endpoint and
    // releasing an unlisted one only log.
    void quarantine(const WXNString& endpoint);
    void releaseFromQuarantine(const WXNString& endpoint);
    // A new copy of the list, owned by the caller.
    WXNSmrPtr<WXNValSlist<WXNString> > getQuarantinedIPList();

    // The rules above over a list of entries, for the filter itself and for
    // a page that asks what a change would do before it makes it.
    // Whether the entries quarantine this local endpoint.
    static bool quarantines(const WXNValSlist<WXNString>& entries, const WXNString& localEndpoint);
    // Adds to entries what quarantine(endpoint) adds; false (entries
    // unchanged) for an endpoint whose address does not parse or one
    // already covered.
    static bool addTo(WXNValSlist<WXNString>& entries, const WXNString& endpoint);
    // Removes from entries what releaseFromQuarantine(endpoint) removes;
    // false (entries unchanged) when it removes nothing. index and entry
    // tell what stood where; valid whether the address parses.
    static bool removeFrom(WXNValSlist<WXNString>& entries, const WXNString& endpoint, uint64_t& index,
                           WXNString& entry, bool& valid);

private:
    LocalIPFiltering();
    virtual ~LocalIPFiltering();
    LocalIPFiltering(const LocalIPFiltering&) = delete;
    LocalIPFiltering& operator=(const LocalIPFiltering&) = delete;

    bool processDatabase();
    bool updateDatabase();
    // Whether the endpoint's address part parses; the text is not changed.
    static bool validateIPAddress(const WXNString& endpoint);
    // Whether an entry covers the endpoint as written (its address, any
    // port or its own).
    static bool isIPQuarantined(const WXNValSlist<WXNString>& entries, const WXNString& endpoint);
    // Two or more colons.
    static bool isIPV6(const WXNString& text);
    // The address normalised, brackets and port kept as they stand.
    static WXNString normalizeIPV6(const WXNString& text);
    static void separateIPandPort(const WXNString& endpoint, WXNString& address, WXNString& port);

    bool isLocalIPFilteringEnabled;
    bool isLocalIPFilteringPersistent;
    IPFilterDatabase _database;
    WXNValSlist<WXNString> quarantineList;
    mutable WXNCriticalSection _lock;

    static std::atomic<LocalIPFiltering*> instance;
};

#endif
