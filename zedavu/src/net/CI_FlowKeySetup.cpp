// The choice of protection after a negotiation and the key exchanges.
#include "CI_FlowKeySetup_.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "CI_CryptoCtx_U.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Exception.h"
#include "CI_FlowAES_CBC_U.h"
#include "CI_FlowBufferedHead_U.h"
#include "CI_FlowNegotiate_.h"
#include "CI_FlowPhysical_U.h"
#include "CI_Mutex.h"
#include "CI_Time.h"
#include "dv_si_random.h"
#include "net/CI_SiteConstants.h"
#include "dv_si_syslog.h"

namespace CI_FlowKeySetup_ {

namespace {

using F = CI_FlowEncryptor_IF;

// RFC 3526, group 14: the 2048-bit MODP prime; the generator is 2.
char const group14Prime[] =
    "FFFFFFFFFFFFFFFFC90FDAA22168C234C4C6628B80DC1CD129024E088A67CC74"
    "020BBEA63B139B22514A08798E3404DDEF9519B3CD3A431B302B0A6DF25F1437"
    "4FE1356D6D51C245E485B576625E7EC6F44C42E9A637ED6B0BFF5CB6F406B7ED"
    "EE386BFB5A899FA5AE9F24117C4B1FE649286651ECE45B3DC2007CB8A163BF05"
    "98DA48361C55D39A69163FA8FD24CF5F83655D23DCA3AD961C62F356208552BB"
    "9ED529077096966D670C354E4ABC9804F1746C08CA18217C32905E462E36CE3B"
    "E39E772C180E86039B2783A2EC07A28FB5C55DF06F4C52C9DE2BCBF695581718"
    "3995497CEA956AE515D2261898FA051015728E5A8AACAA68FFFFFFFFFFFFFFFF";

size_t const clockReading = 8;

// A big number that is wiped and freed when it goes.
struct Number {
    si_bignum_t n;
    Number() { std::memset(&n, 0, sizeof n); }
    Number(Number const&) = delete;
    Number& operator=(Number const&) = delete;
    ~Number() { release(); }
    void release()
    {
        if (n.value != nullptr)
            std::memset(n.value, 0, n.size * sizeof(si_digit_t));
        dv_si_bignum_destroy(&n);
        std::memset(&n, 0, sizeof n);
    }
};

void trimmed(si_bignum_t& n)
{
    while (n.nDigits > 1 && n.value[n.nDigits - 1] == 0)
        --n.nDigits;
}

void fatalIf(dv_err_t err)
{
    if (err != 0)
        CI_ExFatal(__LINE__, CI_String(__FILE__), err).throwThis();
}

struct Group {
    Number prime, primeLessOne, one, two;
    Group()
    {
        dv_err_t err = si_bignum_hex2bignum(&prime.n, reinterpret_cast<si_uchar8_t const*>(group14Prime),
                                            static_cast<si_int32_t>(sizeof group14Prime - 1));
        if (err == 0)
            err = si_bignum_hex2bignum(&one.n, reinterpret_cast<si_uchar8_t const*>("1"), 1);
        if (err == 0)
            err = si_bignum_hex2bignum(&two.n, reinterpret_cast<si_uchar8_t const*>("2"), 1);
        if (err == 0)
            err = dv_si_bignum_subtract(&primeLessOne.n, &prime.n, &one.n);
        if (err != 0) {
            CI_ExFatal(__LINE__, CI_String(__FILE__), err).log(CI_Exception_::QUIET_Level);
            dv_si_panic_internal(__FILE__, __LINE__);
        }
        trimmed(primeLessOne.n);
    }
};

Group const& group()
{
    static Group const* g = new Group();
    return *g;
}
struct GroupLoader {
    GroupLoader() { (void)group(); }
} groupLoader;

void putBE32(char* out, uint32_t v)
{
    out[0] = static_cast<char>(v >> 24);
    out[1] = static_cast<char>(v >> 16);
    out[2] = static_cast<char>(v >> 8);
    out[3] = static_cast<char>(v);
}

uint32_t getBE32(char const* in)
{
    auto b = [in](int i) { return static_cast<uint32_t>(static_cast<unsigned char>(in[i])); };
    return b(0) << 24 | b(1) << 16 | b(2) << 8 | b(3);
}


[[noreturn]] void refuseShare(char const* operation)
{
    CI_ExErrorCI_EPROTO e(__LINE__, CI_String(__FILE__));
    e.chain(CI_EWHILE, CI_String(operation));
    e.throwThis();
}

// Word form of n in a red string.
CI_RedString_U wordForm(si_bignum_t& n)
{
    trimmed(n);
    si_uchar8_t* bytes = nullptr;
    si_int32_t length = 0;
    fatalIf(si_bignum_bignum2netbytes(&bytes, &length, &n));
    CI_RedString_U out;
    out.moveTo(reinterpret_cast<char*>(bytes), static_cast<size_t>(length));
    std::free(bytes);
    return out;
}

CI_Mutex& siteCommSecretMu()
{
    static CI_Mutex* mu = new CI_Mutex();
    return *mu;
}

}  // namespace

si_bignum_t const& DHprime()
{
    return group().prime.n;
}

void readShare(CI_FlowBufferedHead_U* head, si_bignum_t& share)
{
    char lengthBytes[4];
    head->fillRead(lengthBytes, 4, 4, 4);
    uint32_t length = getBE32(lengthBytes);
    // The word form is whole 16-bit words: an odd or empty share is no share.
    if (length > MaxShareLength || (length & 0x80000000u) || length == 0 || length % 2 != 0)
        refuseShare("DHExchange");
    std::vector<char> bytes(length);
    head->fillRead(bytes.data(), length, length, length);
    fatalIf(si_bignum_netbytes2bignum(&share, reinterpret_cast<si_uchar8_t const*>(bytes.data()),
                                      static_cast<si_int32_t>(length)));
    trimmed(share);
    si_int32_t aboveOne = 0, belowTop = 0;
    fatalIf(dv_si_bignum_cmp(&aboveOne, &share, &group().one.n));
    fatalIf(dv_si_bignum_cmp(&belowTop, &share, &group().primeLessOne.n));
    if (aboveOne <= 0 || belowTop >= 0)
        refuseShare("Diffie-Hellman key exchange");
}

CI_RedString_U DHExchange(CI_FlowBufferedHead_U* head, unsigned int keyBits)
{
    size_t n = (keyBits + 7) / 8;
    if (n < minExponentBytes)
        n = minExponentBytes;
    Number x;
    {
        std::vector<unsigned char> random(n);
        std::vector<char> hex(2 * n);
        // Wiped however the block is left.
        struct Wipe {
            std::vector<unsigned char>& r;
            std::vector<char>& h;
            ~Wipe()
            {
                explicit_bzero(r.data(), r.size());
                explicit_bzero(h.data(), h.size());
            }
        } wipe{random, hex};
        char const digits[] = "0123456789ABCDEF";
        dv_bool_t zero = 1;
        while (zero) {
            x.release();
            fatalIf(dv_si_srandom(random.data(), static_cast<si_uint32_t>(n)));
            for (size_t i = 0; i < n; ++i) {
                hex[2 * i] = digits[random[i] & 0x0F];
                hex[2 * i + 1] = digits[random[i] >> 4];
            }
            fatalIf(si_bignum_hex2bignum(&x.n, reinterpret_cast<si_uchar8_t const*>(hex.data()),
                                         static_cast<si_int32_t>(hex.size())));
            fatalIf(dv_si_bignum_iszero(&zero, &x.n));
        }
    }
    trimmed(x.n);

    Number mine;
    fatalIf(dv_si_bignum_modpow(&mine.n, &group().two.n, &x.n, &group().prime.n));
    CI_RedString_U share = wordForm(mine.n);
    char lengthBytes[4];
    putBE32(lengthBytes, static_cast<uint32_t>(share.length()));
    head->write(lengthBytes, 4);
    head->write(share.data(), share.length());
    head->flush();

    Number his;
    readShare(head, his.n);
    Number secret;
    fatalIf(dv_si_bignum_modpow(&secret.n, &his.n, &x.n, &group().prime.n));
    return wordForm(secret.n);
}

void pasteLocalTimes(CI_RedString_U& keyBase, CI_AbsTime const& time)
{
    char reading[clockReading];
    putBE32(reading, static_cast<uint32_t>(time.seconds()));
    putBE32(reading + 4, static_cast<uint32_t>(time.nanoseconds()));
    keyBase += CI_String(reading, clockReading);
}

void pasteRemoteTimes(CI_RedString_U& keyBase, CI_FlowBufferedHead_U* head)
{
    char reading[clockReading];
    head->fillRead(reading, clockReading, clockReading, clockReading);
    keyBase += CI_String(reading, clockReading);
}

CI_RedString_U SitePlusTimeExchange(dv_bool_t initiator, CI_FlowBufferedHead_U* head)
{
    CI_RedString_U keyBase(CI_SiteConstants::CLOCK_FILLER, CI_SiteConstants::CLOCK_FILLER_LENGTH);
    CI_AbsTime now;
    CI_RedString_U mine;
    pasteLocalTimes(mine, now);
    head->write(mine.data(), mine.length());
    head->flush();
    if (initiator) {
        pasteLocalTimes(keyBase, now);
        pasteRemoteTimes(keyBase, head);
    } else {
        pasteRemoteTimes(keyBase, head);
        pasteLocalTimes(keyBase, now);
    }
    return keyBase;
}

void setupEncryption(dv_bool_t initiator, CI_FlowBufferedHead_U* head, CI_FlowPhysical_U* physical,
                     F::KeyExchange myKeyExchanges, F::Encryption myEncryptions,
                     F::KeyExchange hisKeyExchanges, F::Encryption hisEncryptions,
                     CI_String& properties)
{
    dv_bool_t clearAcceptable = (myEncryptions & F::CLEARTEXT) && (hisEncryptions & F::CLEARTEXT);
    F::Encryption commonEN = static_cast<F::Encryption>(myEncryptions & hisEncryptions);
    F::KeyExchange commonKX = static_cast<F::KeyExchange>(myKeyExchanges & hisKeyExchanges);
    properties += F::toString(commonKX);
    properties += ",";
    properties += F::toString(myEncryptions);
    properties += ",";
    if (commonEN == 0)
        CI_ExError(__LINE__, CI_String(__FILE__), CI_ENOCOMCRYPT, F::toString(myEncryptions),
                   F::toString(hisEncryptions))
            .throwThis();
    if (commonKX == 0)
        CI_ExError(__LINE__, CI_String(__FILE__), CI_ENOCOMKEY, F::toString(myKeyExchanges),
                   F::toString(hisKeyExchanges))
            .throwThis();
    F::Encryption encryption = F::best(commonEN);
    F::KeyExchange keyExchange = F::best(commonKX);
    if (keyExchange == F::NO_KEY && clearAcceptable)
        encryption = F::CLEARTEXT;

    std::unique_ptr<CI_FlowAES_CBC_U> encryptor;
    switch (encryption) {
    case F::AES_CBC:
    case F::AES_CBC_MD5:
        encryptor.reset(CI_Flow_U::create<CI_FlowAES_CBC_U>());
        break;
    case F::CLEARTEXT:
        return;
    default:
        CI_ExErrorCI_EPROTO(__LINE__, CI_String(__FILE__)).throwThis();
    }
    if (!F::noWeaker(keyExchange, encryptor->getMinKX()))
        CI_ExErrorCI_EPROTO(__LINE__, CI_String(__FILE__)).throwThis();
    encryptor->name(F::toString(keyExchange) + ":" + F::toString(encryption));

    CI_RedString_U keyBase;
    dv_bool_t siteSecret = 0;
    switch (keyExchange) {
    case F::DH_SITE_SECRET:
        keyBase = DHExchange(head, encryptor->getKeyBits());
        siteSecret = 1;
        break;
    case F::DH:
        keyBase = DHExchange(head, encryptor->getKeyBits());
        CI_ExWarning(__LINE__, CI_String(__FILE__), CI_EGENERIC,
                     CI_String("Key exchange DH with ") + CI_FlowNegotiate_::peerText(physical) +
                         " authenticates neither end")
            .log(CI_Exception_::QUIET_Level);
        break;
    case F::SITE_SECRET:
        keyBase = SitePlusTimeExchange(initiator, head);
        while (keyBase.length() * 8 < encryptor->getKeyBits()) {
            CI_RedString_U again(keyBase);
            keyBase += again;
        }
        siteSecret = 1;
        break;
    case F::NO_KEY:
        break;
    default:
        CI_ExErrorCI_EPROTO(__LINE__, CI_String(__FILE__)).throwThis();
    }
    if (siteSecret) {
        keyBase += siteCommSecret();
        properties += "site secret,";
    }
    encryptor->initializeKeys(encryption, initiator, keyBase);
    keyBase.clear();
    // Above the trace logger, so that it shows the bytes on the wire.
    CI_Flow_U::Characteristics below =
        head->find(CI_Flow_U::LOGGER) != nullptr ? CI_Flow_U::LOGGER : CI_Flow_U::PHYSICAL;
    if (!encryptor->insertAbove(head, below))
        CI_ExErrorCI_EPROTO(__LINE__, CI_String(__FILE__)).throwThis();
    encryptor.release();
}

CI_RedString_U siteCommSecret()
{
    namespace S = CI_SiteConstants;
    // Computed once per process and kept to its end.
    static unsigned char secret[S::SITE_BLOCK_LENGTH];
    static dv_bool_t computed = 0;
    CI_Locked_ g(siteCommSecretMu());
    if (!computed) {
        CI_CryptoPtr_U site(CI_String(S::FLOW_APPLICATION, S::FLOW_APPLICATION_LENGTH));
        CI_CryptoCtx_U* context = site.get();
        if (context == nullptr) {
            // A key file without a key keeps secrets in clear; a secret every
            // such site would share authenticates nobody.
            CI_ExError e(__LINE__, CI_String(__FILE__), CI_ENOCRYPTCONF);
            e.chain(CI_EGENERIC, CI_String("The site key file ") + site.keyFile() +
                                     " holds no master key: there is no site secret");
            e.throwThis();
        }
        unsigned char out[S::SITE_BLOCK_LENGTH];
        dv_err_t err = dv_si_crypto_encrypt(context->eContext(), S::SITE_BLOCK, out);
        if (err != 0) {
            explicit_bzero(out, sizeof out);
            CI_ExFatal(__LINE__, CI_String(__FILE__), err).throwThis();
        }
        std::memcpy(secret, out, sizeof secret);
        explicit_bzero(out, sizeof out);
        computed = 1;
    }
    return CI_RedString_U(reinterpret_cast<char const*>(secret), sizeof secret);
}

}  // namespace CI_FlowKeySetup_
