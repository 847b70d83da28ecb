// CI_FlowEncryptor_IF: the kinds of key exchange and encryption that flows
// offer, and the protocol sets read from the environment at start-up.
//
// The sets are written once by the flow library's start-up and only read
// afterwards.
#ifndef CI_FLOWENCRYPTOR_IF_H
#define CI_FLOWENCRYPTOR_IF_H

#include <cstdint>

#include "CI_String.h"
#include "dv_si_types.h"

class CI_FlowEncryptor_IF {
public:
    // A lower bit is a stronger kind.
    enum Encryption : uint32_t {
        NULL_ENCRYPTION = 0,
        AES_CBC_MD5 = 0x00400000u,
        AES_CBC = 0x01000000u,
        CLEARTEXT = 0x40000000u,
        KNOWN_ENCRYPTIONS = 0x41400000u
    };
    enum KeyExchange : uint32_t {
        NULL_KEYEXCHANGE = 0,
        DH_SITE_SECRET = 0x00100000u,
        SITE_SECRET = 0x00400000u,
        DH = 0x01000000u,
        NO_KEY = 0x80000000u,
        KNOWN_KEYEXCHANGES = 0x81500000u
    };

    // Offered by connection acceptors and by connectors, from the
    // environment; 0 until the flow library has started.
    static KeyExchange inKeyExchanges;
    static Encryption inEncryptions;
    static KeyExchange outKeyExchanges;
    static Encryption outEncryptions;

    // Adds the kinds named in the variable (or in defaultText when it is
    // unset or empty, or when no name is given) to the two sets; unknown
    // items are logged and ignored.
    static void parse(char const* envName, char const* defaultText, KeyExchange& keyExchanges,
                      Encryption& encryptions);
    // The member names joined by "|", strongest first; "NONE" for 0.
    static CI_String toString(KeyExchange set);
    static CI_String toString(Encryption set);

    virtual ~CI_FlowEncryptor_IF() {}
};

inline CI_FlowEncryptor_IF::Encryption& operator|=(CI_FlowEncryptor_IF::Encryption& a, int mask)
{
    return a = static_cast<CI_FlowEncryptor_IF::Encryption>(a | static_cast<uint32_t>(mask));
}
inline CI_FlowEncryptor_IF::Encryption& operator&=(CI_FlowEncryptor_IF::Encryption& a, int mask)
{
    return a = static_cast<CI_FlowEncryptor_IF::Encryption>(a & static_cast<uint32_t>(mask));
}
inline CI_FlowEncryptor_IF::KeyExchange& operator|=(CI_FlowEncryptor_IF::KeyExchange& a, int mask)
{
    return a = static_cast<CI_FlowEncryptor_IF::KeyExchange>(a | static_cast<uint32_t>(mask));
}
inline CI_FlowEncryptor_IF::KeyExchange& operator&=(CI_FlowEncryptor_IF::KeyExchange& a, int mask)
{
    return a = static_cast<CI_FlowEncryptor_IF::KeyExchange>(a & static_cast<uint32_t>(mask));
}

// Set at start-up from DV_TRACE_CONNECTION_FLOWS: every flow stack built
// then gets a logger flow.
extern dv_bool_t trace_connection_flows;

#endif
