// NX_Resolver: splits an endpoint text "host[:family][:port]" into its
// parts and decides whether the host is a numeric address or a name, and in
// which order the two families are tried. It looks nothing up itself.
//
// host: IPv4 literal, name, or IPv6 literal (in brackets when a port
// follows; a "#" or "%" scope suffix stays in the host). family: v4, v6,
// v4v6 or v6v4 in any case. The environment variable DV_IP_VERSIONS, read
// at every parse, gives the family order of a name without a family.
//
// Stateless; failures raise CI_ExError with NX codes.
#ifndef NX_RESOLVER_H
#define NX_RESOLVER_H

#include "CI_String.h"
#include "dv_si_types.h"

class NX_Resolver {
public:
    enum NX_IPFamily { v4 = 0, v6 = 1, v4v6 = 2, v6v4 = 3 };

    struct ParsedAddress {
        ParsedAddress() : host(), port(0), family(v4), portFound(0), isHostName(0) {}

        CI_String host;
        // Host byte order; meaningful when portFound is set.
        unsigned short port;
        NX_IPFamily family;
        dv_bool_t portFound;
        dv_bool_t isHostName;
    };

    static ParsedAddress parseHostFamilyPort(CI_String const& hostFamilyPort);
    // Host and optional family; brackets are not allowed.
    static ParsedAddress parseHostFamily(CI_String const& stringRep);

private:
    static void parseHostAddressAndFamily(CI_String const& hostFamily, ParsedAddress& addr,
                                          int sqBrPresent);
    static CI_String parseV6Address(CI_String const& v6Addr, int sqBrPresent);
    static bool parseFamily(CI_String const& familyStr, NX_IPFamily& family);
};

#endif
