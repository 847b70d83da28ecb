#include "NX_Resolver.h"

#include <stdlib.h>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "NX_Errors.h"
#include "NX_IPv4Address.h"

namespace {

// Whether text can be the last group of a bare IPv6 address: up to four
// hexadecimal digits (the empty group included).
bool isV6Group(CI_String const& text)
{
    CI_String padded = text;
    if (padded.length() == 1 || padded.length() == 3)
        padded.insert(0, "0");
    if (padded.length() > 4)
        return false;
    try {
        (void)CI_Lex::hex(padded, 0);
    } catch (CI_Exception const&) {
        return false;
    }
    return true;
}

[[noreturn]] void badSockAddr(CI_String const& text, CI_Exception_ const& cause)
{
    CI_ExError failure(NX_BADSOCKADDRSTRING, text);
    failure.chain(cause);
    failure.throwThis();
}

}  // namespace

bool NX_Resolver::parseFamily(CI_String const& familyStr, NX_IPFamily& family)
{
    CI_String lower = familyStr;
    lower.toLower();
    static const struct {
        char const* word;
        NX_IPFamily family;
    } WORDS[] = {{"v4", v4}, {"v6", v6}, {"v4v6", v4v6}, {"v6v4", v6v4}};
    for (auto const& w : WORDS) {
        if (lower == w.word) {
            family = w.family;
            return true;
        }
    }
    return false;
}

CI_String NX_Resolver::parseV6Address(CI_String const& v6Addr, int sqBrPresent)
{
    size_t n = v6Addr.length();
    if (sqBrPresent) {
        if (n > 3 && v6Addr.unsafeAt(0) == '[' && v6Addr.unsafeAt(n - 1) == ']')
            return v6Addr(1, n - 2);
    } else if (n > 1 && v6Addr.first('[') == CI_String::NPOS &&
               v6Addr.first(']') == CI_String::NPOS) {
        return v6Addr;
    }
    CI_ExError(NX_BADHOSTADDRSTRING, v6Addr).throwThis();
}

void NX_Resolver::parseHostAddressAndFamily(CI_String const& hostFamily, ParsedAddress& addr,
                                            int sqBrPresent)
{
    if (hostFamily.isNull())
        CI_ExError(NX_BADHOSTADDRSTRING, hostFamily).throwThis();
    size_t colon = hostFamily.last(':');
    if (colon == CI_String::NPOS) {
        addr.host = hostFamily;
        addr.family = v4;
        addr.isHostName = NX_IPv4Address::isLiteral(hostFamily) ? 0 : 1;
        if (addr.isHostName) {
            char const* versions = getenv("DV_IP_VERSIONS");
            if (versions != nullptr && versions[0] != '\0')
                (void)parseFamily(CI_String(versions), addr.family);
        }
        return;
    }
    NX_IPFamily family = v4;
    if (parseFamily(hostFamily(colon + 1), family)) {
        addr.family = family;
        addr.host = hostFamily(0, colon);
        addr.isHostName = 1;
        return;
    }
    addr.host = parseV6Address(hostFamily, sqBrPresent);
    addr.isHostName = 0;
    addr.family = v6;
}

NX_Resolver::ParsedAddress NX_Resolver::parseHostFamily(CI_String const& stringRep)
{
    ParsedAddress addr;
    parseHostAddressAndFamily(stringRep, addr, 0);
    return addr;
}

NX_Resolver::ParsedAddress NX_Resolver::parseHostFamilyPort(CI_String const& hostFamilyPort)
{
    ParsedAddress addr;
    CI_String hostFamily = hostFamilyPort;
    int sqBrPresent = 0;
    size_t colon = hostFamilyPort.last(':');
    if (colon != CI_String::NPOS) {
        CI_String endPart = hostFamilyPort(colon + 1);
        size_t mark = endPart.last('#');
        if (mark == CI_String::NPOS)
            mark = endPart.last('%');
        if (mark != CI_String::NPOS)
            endPart = endPart(0, mark);
        try {
            addr.port = CI_Lex::uint16(endPart, 0, 10);
            addr.portFound = 1;
            sqBrPresent = 1;
            hostFamily = hostFamilyPort(0, colon);
        } catch (CI_Exception const& numberError) {
            NX_IPFamily ignored = v4;
            if (!isV6Group(endPart) && !parseFamily(endPart, ignored))
                badSockAddr(hostFamilyPort, numberError);
        }
    }
    try {
        parseHostAddressAndFamily(hostFamily, addr, sqBrPresent);
    } catch (CI_Exception const& first) {
        if (!addr.portFound)
            badSockAddr(hostFamilyPort, first);
        // A bare IPv6 address whose last group looked like a port.
        addr.portFound = 0;
        try {
            parseHostAddressAndFamily(hostFamilyPort, addr, 0);
        } catch (CI_Exception const& second) {
            badSockAddr(hostFamilyPort, second);
        }
    }
    return addr;
}
