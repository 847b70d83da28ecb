// The protocol settings of flows: kinds, names and parsing.
#include "CI_FlowEncryptor_IF.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "NX_Errors.h"

CI_FlowEncryptor_IF::KeyExchange CI_FlowEncryptor_IF::inKeyExchanges = NULL_KEYEXCHANGE;
CI_FlowEncryptor_IF::Encryption CI_FlowEncryptor_IF::inEncryptions = NULL_ENCRYPTION;
CI_FlowEncryptor_IF::KeyExchange CI_FlowEncryptor_IF::outKeyExchanges = NULL_KEYEXCHANGE;
CI_FlowEncryptor_IF::Encryption CI_FlowEncryptor_IF::outEncryptions = NULL_ENCRYPTION;

namespace {

struct ProtocolItem {
    char const* name;
    uint32_t keyExchanges;
    uint32_t encryptions;
};

// The first equal row wins.
ProtocolItem const protocolItems[] = {
    {"CLEAR", CI_FlowEncryptor_IF::NO_KEY, CI_FlowEncryptor_IF::CLEARTEXT},
    {"CLEARTEXT", CI_FlowEncryptor_IF::NO_KEY, CI_FlowEncryptor_IF::CLEARTEXT},
    {"0", CI_FlowEncryptor_IF::NO_KEY, CI_FlowEncryptor_IF::CLEARTEXT},
    {"1", CI_FlowEncryptor_IF::DH, CI_FlowEncryptor_IF::AES_CBC_MD5},
    {"2", CI_FlowEncryptor_IF::SITE_SECRET, CI_FlowEncryptor_IF::AES_CBC_MD5},
    {"3", CI_FlowEncryptor_IF::DH_SITE_SECRET, CI_FlowEncryptor_IF::AES_CBC_MD5},
    {"KX=NO_KEY", CI_FlowEncryptor_IF::NO_KEY, 0},
    {"KX=DH", CI_FlowEncryptor_IF::DH, 0},
    {"KX=SITE_SECRET", CI_FlowEncryptor_IF::SITE_SECRET, 0},
    {"KX=DH_SITE_SECRET", CI_FlowEncryptor_IF::DH_SITE_SECRET, 0},
    {"EN=CLEARTEXT", 0, CI_FlowEncryptor_IF::CLEARTEXT},
    {"EN=AES_CBC", 0, CI_FlowEncryptor_IF::AES_CBC},
    {"EN=AES_CBC_MD5", 0, CI_FlowEncryptor_IF::AES_CBC_MD5},
};

struct KindName {
    uint32_t bit;
    char const* name;
};

KindName const keyExchangeNames[] = {
    {CI_FlowEncryptor_IF::DH_SITE_SECRET, "DH_SITE_SECRET"},
    {CI_FlowEncryptor_IF::SITE_SECRET, "SITE_SECRET"},
    {CI_FlowEncryptor_IF::DH, "DH"},
    {CI_FlowEncryptor_IF::NO_KEY, "NO_KEY"},
};

KindName const encryptionNames[] = {
    {CI_FlowEncryptor_IF::AES_CBC_MD5, "AES_CBC_MD5"},
    {CI_FlowEncryptor_IF::AES_CBC, "AES_CBC"},
    {CI_FlowEncryptor_IF::CLEARTEXT, "CLEARTEXT"},
};

template <size_t N>
CI_String setNames(uint32_t set, KindName const (&names)[N])
{
    if (set == 0)
        return CI_String("NONE");
    CI_String r;
    uint32_t rest = set;
    for (KindName const& k : names) {
        if (set & k.bit) {
            if (!r.isNull())
                r += '|';
            r += k.name;
            rest &= ~k.bit;
        }
    }
    if (rest != 0) {
        char hex[9];
        std::snprintf(hex, sizeof hex, "%X", rest);
        if (!r.isNull())
            r += '|';
        r += hex;
    }
    return r;
}

}  // namespace

dv_bool_t trace_connection_flows = 0;

void CI_FlowEncryptor_IF::parse(char const* envName, char const* defaultText,
                                KeyExchange& keyExchanges, Encryption& encryptions)
{
    char const* text = nullptr;
    if (envName != nullptr)
        text = std::getenv(envName);
    if (text == nullptr || text[0] == '\0')
        text = defaultText;
    CI_String varName(envName != nullptr ? envName : "{Internal}");
    CI_String all(text);

    size_t start = 0, n = all.length();
    while (start <= n && n != 0) {
        size_t comma = all.first(',', start);
        size_t end = comma == CI_String::NPOS ? n : comma;
        size_t b = start, e = end;
        while (b < e && all.unsafeAt(b) == ' ')
            ++b;
        while (e > b && all.unsafeAt(e - 1) == ' ')
            --e;
        CI_String item = all(b, e - b);
        item.toUpper();
        // empty items, as between two commas, name nothing
        if (!item.isNull()) {
            bool known = false;
            for (ProtocolItem const& row : protocolItems) {
                if (item == row.name) {
                    keyExchanges |= static_cast<int>(row.keyExchanges);
                    encryptions |= static_cast<int>(row.encryptions);
                    known = true;
                    break;
                }
            }
            if (!known)
                CI_ExWarning(CI_EBADENCOPT, item, varName).log(CI_Exception_::QUIET_Level);
        }
        if (comma == CI_String::NPOS)
            break;
        start = comma + 1;
    }
}

CI_String CI_FlowEncryptor_IF::toString(KeyExchange set)
{
    return setNames(set, keyExchangeNames);
}

CI_String CI_FlowEncryptor_IF::toString(Encryption set)
{
    return setNames(set, encryptionNames);
}

CI_FlowEncryptor_IF::KeyExchange CI_FlowEncryptor_IF::best(KeyExchange set)
{
    return static_cast<KeyExchange>(LSb(set));
}

CI_FlowEncryptor_IF::Encryption CI_FlowEncryptor_IF::best(Encryption set)
{
    return static_cast<Encryption>(LSb(set));
}

// ---- KeyInfo ----------------------------------------------------------------

CI_FlowEncryptor_IF::KeyInfo::KeyInfo() : ctx(), ctxValid(0), IV(nullptr), blockSize(0)
{
    std::memset(&ctx, 0, sizeof ctx);
}

CI_FlowEncryptor_IF::KeyInfo::KeyInfo(si_crypto_e algorithm, size_t size, dv_bool_t encrypting,
                                      unsigned char const* key, size_t keyLength,
                                      unsigned char const* iv)
    : KeyInfo()
{
    resetKeyInfo(algorithm, size, encrypting, key, keyLength, iv);
}

CI_FlowEncryptor_IF::KeyInfo::~KeyInfo()
{
    clear();
}

void CI_FlowEncryptor_IF::KeyInfo::clear()
{
    if (IV != nullptr) {
        explicit_bzero(IV, blockSize);
        delete[] IV;
        IV = nullptr;
    }
    if (ctxValid || ctx.crypto != nullptr)
        dv_si_crypto_destroy(&ctx);
    std::memset(&ctx, 0, sizeof ctx);
    ctxValid = 0;
}

void CI_FlowEncryptor_IF::KeyInfo::resetKeyInfo(si_crypto_e algorithm, size_t size,
                                                dv_bool_t encrypting, unsigned char const* key,
                                                size_t keyLength, unsigned char const* iv)
{
    clear();
    blockSize = size;
    IV = new unsigned char[size]();
    dv_err_t err = dv_si_crypto_init(&ctx, key, keyLength, algorithm, encrypting);
    if (err == 0) {
        ctxValid = 1;
        // The first vector is the encryption of the given one (or of zeros)
        // under the key, in either direction.
        si_crypto_ctx enc;
        std::memset(&enc, 0, sizeof enc);
        err = dv_si_crypto_init(&enc, key, keyLength, algorithm, 1);
        if (err == 0) {
            if (iv != nullptr)
                std::memcpy(IV, iv, size);
            err = dv_si_crypto_encrypt(&enc, IV, IV);
        }
        if (enc.crypto != nullptr)
            dv_si_crypto_destroy(&enc);
    }
    if (err != 0) {
        clear();
        CI_ExError e(__LINE__, CI_String(__FILE__), err);
        e.chain(CI_EWHILE, CI_String("KeyInfo constructor"));
        e.throwThis();
    }
}
