// CI_FlowEncryptor_IF: the kinds of key exchange and encryption that flows
// offer, the protocol sets read from the environment at start-up, and the
// interface of an encryptor flow.
//
// The sets are written once by the flow library's start-up and only read
// afterwards. An encryptor flow is used by one thread at a time.
#ifndef CI_FLOWENCRYPTOR_IF_H
#define CI_FLOWENCRYPTOR_IF_H

#include <cstdint>

#include "CI_String.h"
#include "dv_si_crypto.h"
#include "dv_si_types.h"

class CI_RedString_U;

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
    // The strongest member: the lowest set bit (0 for the empty set).
    static KeyExchange best(KeyExchange set);
    static Encryption best(Encryption set);
    static uint32_t LSb(uint32_t x) { return x & (0u - x); }
    // a is at least as strong as b.
    static dv_bool_t noWeaker(KeyExchange a, KeyExchange b) { return a <= b; }

    // The cipher state of one direction: a key schedule and the chaining
    // vector, the last cipher block of the direction.
    class KeyInfo {
    public:
        KeyInfo();
        KeyInfo(si_crypto_e algorithm, size_t blockSize, dv_bool_t encrypting,
                unsigned char const* key, size_t keyLength, unsigned char const* iv);
        KeyInfo(KeyInfo const&) = delete;
        KeyInfo& operator=(KeyInfo const&) = delete;
        ~KeyInfo();

        // Sets the key schedule up afresh; the chaining vector becomes the
        // encryption of iv (of a zero block when iv is null) under the key.
        // A platform failure raises CI_ExError with its error.
        void resetKeyInfo(si_crypto_e algorithm, size_t blockSize, dv_bool_t encrypting,
                          unsigned char const* key, size_t keyLength, unsigned char const* iv);
        // Destroys the key schedule and wipes the chaining vector.
        void clear();

        si_crypto_ctx ctx;
        dv_bool_t ctxValid;
        unsigned char* IV;
        size_t blockSize;
    };

    // The weakest key exchange the encryptor accepts.
    virtual KeyExchange getMinKX() const = 0;
    // Bits of key base it needs.
    virtual unsigned int getKeyBits() const = 0;
    // Derives and sets the keys of both directions from the key base.
    virtual void initializeKeys(Encryption encryption, dv_bool_t initiator,
                                CI_RedString_U const& keyBase) = 0;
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
