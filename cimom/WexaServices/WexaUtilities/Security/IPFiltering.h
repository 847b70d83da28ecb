// IPFiltering: the trusted-client filter. While filtering is switched on
// (boolean setting "EnableIPFiltering" of category "QUMO"), only clients
// whose address is on the list may connect. The list is kept in memory and
// in "IPFilterDatabase.xml" in the server's base directory; the file is
// read once, at creation, and replaced whole after every change.
//
// Entries are normalised address texts (IPv4 dotted decimal, IPv6 as eight
// upper-case groups). A client matches an entry that is its own normalised
// address, or the same IPv4 client in the other family's form: the IPv4
// address, or its IPv4-mapped IPv6 address in the normalised form or in the
// long form "0:0:0:0:0:FFFF:hhhh:hhhh".
//
// A process-wide singleton, never destroyed. Every operation may be called
// from any thread: each holds the filter's lock throughout, and the
// singleton is created once even when several threads ask at once.
#ifndef IPFILTERING_H
#define IPFILTERING_H

#include <atomic>
#include <cstdint>

#include "IPFilterDatabase.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

class IPFiltering {
public:
    static const char* const IPFILTER_DATABASE;                  // "IPFilterDatabase.xml"
    static const char* const LOG_IP_FILTERING;                   // "IPFiltering"
    static const char* const SETTINGS_IPFILTER_CATEGORY;         // "QUMO"
    static const char* const SETTINGS_IPFILTER_ENABLE_PROPERTY;  // "EnableIPFiltering"
    static const char* const XML_IPFILTER_CONFIGDATA_TAG;        // "IPFilteringDatabase"
    static const char* const XML_IPFILTER_IPADDRESS_TAG;         // "ipaddress"

    // The singleton, created (and its database read) on the first call.
    // Raises WexaBaseException (type "Security", who "IPFiltering") when the
    // database cannot be read or the base directory is not set; the next
    // call tries again.
    static IPFiltering* getInstance();

    // Whether a client with this peer address may connect: always while
    // filtering is off; otherwise only a listed client. Text that is not
    // an address is refused (and logged).
    bool canClientAccess(const WXNString& address);
    // Switches filtering and saves the switch with the QUMO settings;
    // false (switch and settings unchanged) when the setting cannot be set
    // or saved.
    bool enableFiltering(bool value);
    // Add or remove one address and rewrite the file. Removing takes the
    // entry of the normalised address, else an entry that is exactly the
    // given text (one written by hand in another form). Raise
    // WexaBaseException for text that is not an address (and, on removal,
    // not listed) and when the file cannot be rewritten (the list is then as
    // it was). Adding a listed address and removing an unlisted one only log.
    void addTrustedClient(const WXNString& address);
    void deleteTrustedClient(const WXNString& address);
    // A new copy of the list, owned by the caller.
    WXNSmrPtr<WXNValSlist<WXNString> > getTrustedClients();

    // The rules above over a list of entries, for the filter itself and for
    // a page that asks what a change would do before it makes it.
    // Whether the entries hold the client of this address (false for text
    // that is not an address).
    static bool listsClient(const WXNValSlist<WXNString>& entries, const WXNString& address);
    // Adds to entries what addTrustedClient(address) adds; false (entries
    // unchanged) for text that is not an address or an entry already there.
    static bool addTo(WXNValSlist<WXNString>& entries, const WXNString& address);
    // Removes from entries what deleteTrustedClient(address) removes; false
    // (entries unchanged) when it removes nothing. index and removed tell
    // what stood where; valid whether the text is an address.
    static bool removeFrom(WXNValSlist<WXNString>& entries, const WXNString& address, uint64_t& index,
                           WXNString& removed, bool& valid);

private:
    IPFiltering();
    virtual ~IPFiltering();
    IPFiltering(const IPFiltering&) = delete;
    IPFiltering& operator=(const IPFiltering&) = delete;

    bool processDatabase();
    bool updateDatabase();
    // Normalises address in place; false for text that is not an address.
    static bool validateIPAddress(WXNString& address);

    static bool _isListed(const WXNValSlist<WXNString>& entries, const WXNString& text);
    // Whether a listed entry is this IPv4 client's address in the other
    // family's form.
    static bool _isListedInOtherFamily(const WXNValSlist<WXNString>& entries, const WXNString& normalized);

    bool isIPFilteringEnabled;
    IPFilterDatabase _database;
    WXNValSlist<WXNString> trustedClients;
    mutable WXNCriticalSection _lock;

    static std::atomic<IPFiltering*> instance;
};

#endif
