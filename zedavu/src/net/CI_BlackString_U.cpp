// CI_BlackString_U: the stored form of secrets, and the site key contexts.
#include "CI_BlackString_U.h"

#include <cerrno>
#include <cstring>
#include <istream>
#include <ostream>
#include <vector>

#include "CI_CryptoCtx_U.h"
#include "CI_CryptoPtr_U.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "dv_si_crypto.h"
#include "dv_si_random.h"
#include "net/CI_SiteKey.h"

CI_String const CI_BlackString_U::invalidString("<ENCOUNTERED NON-DECRYPTABLE BLACK STRING>");

namespace {

constexpr size_t BLOCK = 16;
constexpr unsigned char FILL = 0xFF;
constexpr unsigned FILL_MARK = 0xEF;  // first byte = (0xEF + fill count) XOR first clear byte

// A heap buffer of the stored form's size, wiped when it goes.
struct Work {
    std::vector<unsigned char> b;
    explicit Work(size_t n) : b(n, 0) {}
    ~Work() { explicit_bzero(b.data(), b.size()); }
    unsigned char* data() { return b.data(); }
    size_t size() const { return b.size(); }
};

void check(dv_err_t err)
{
    if (err != 0)
        CI_ExError(err).throwThis();
}

}  // namespace

CI_BlackString_U::CI_BlackString_U(CI_RedString_U const& clear, CI_CryptoPtr_U const& ptr)
    : CI_String(clear.data(), clear.length())
{
    encrypt(ptr);
}

void CI_BlackString_U::updateData(char const* p, size_t l)
{
    clearWiping();
    if (p != nullptr)
        CI_String::operator=(CI_String(p, l));
}

void CI_BlackString_U::encrypt(CI_CryptoPtr_U const& ptr)
{
    CI_CryptoCtx_U* ctx = ptr.get();
    if (ctx == nullptr)
        return;
    size_t l = length();
    size_t fill = (BLOCK - l % BLOCK) % BLOCK;
    Work w(BLOCK + l + fill);
    check(dv_si_srandom(w.data(), BLOCK));
    if (l == 0) {
        updateData(reinterpret_cast<char const*>(w.data()), BLOCK);
        return;
    }
    auto const* clear = reinterpret_cast<unsigned char const*>(data());
    w.data()[0] = static_cast<unsigned char>(((fill - 17) & 0xFF) ^ clear[0]);
    std::memcpy(w.data() + BLOCK, clear, l);
    std::memset(w.data() + BLOCK + l, FILL, fill);
    // The clear bytes go first, in place, unless another string shares them.
    if (__atomic_load_n(&getRep()->ref_count, __ATOMIC_ACQUIRE) == 1)
        explicit_bzero(const_cast<char*>(data()), l);
    unsigned char chain[BLOCK];
    std::memcpy(chain, w.data(), BLOCK);
    dv_err_t err = dv_si_crypto_cbc_encrypt(ctx->eContext(), chain, w.data() + BLOCK,
                                            w.data() + BLOCK, w.size() - BLOCK);
    explicit_bzero(chain, sizeof chain);
    check(err);
    updateData(reinterpret_cast<char const*>(w.data()), w.size());
}

CI_RedString_U CI_BlackString_U::decrypt(CI_CryptoPtr_U const& ptr) const
{
    CI_CryptoCtx_U* ctx = ptr.get();
    size_t n = length();
    if (ctx == nullptr)
        return CI_RedString_U(data(), n);
    if (n == 0 || n % BLOCK != 0)
        return CI_RedString_U(invalidString);
    if (n == BLOCK)
        return CI_RedString_U();
    Work w(n);
    std::memcpy(w.data(), data(), n);
    unsigned char chain[BLOCK];
    std::memcpy(chain, w.data(), BLOCK);
    dv_err_t err = dv_si_crypto_cbc_decrypt(ctx->dContext(), chain, w.data() + BLOCK,
                                            w.data() + BLOCK, n - BLOCK);
    explicit_bzero(chain, sizeof chain);
    check(err);
    unsigned mark = w.data()[0] ^ w.data()[BLOCK];
    if (mark < FILL_MARK || mark > FILL_MARK + BLOCK - 1)
        return CI_RedString_U(invalidString);
    size_t fill = mark - FILL_MARK;
    if (n - BLOCK < fill)
        return CI_RedString_U(invalidString);
    return CI_RedString_U(reinterpret_cast<char const*>(w.data() + BLOCK), n - BLOCK - fill);
}

CI_BlackString_U& CI_BlackString_U::reKey(CI_CryptoPtr_U const& newPtr, CI_CryptoPtr_U const& oldPtr)
{
    CI_RedString_U clear = decrypt(oldPtr);
    // Only a string the old key opens is re-keyed; the text that stands for
    // a failure would otherwise replace the secret for good.
    if (oldPtr.get() != nullptr && clear == invalidString)
        CI_ExError(CI_EDECRYPT).throwThis();
    CI_BlackString_U next(clear, newPtr);
    *this = next;
    return *this;
}

// ---------------------------------------------------------------------------
// Streams

std::ostream& operator<<(std::ostream& os, CI_BlackString_U const&)
{
    return os;
}

std::istream& operator>>(std::istream& is, CI_BlackString_U& s)
{
    return is >> static_cast<CI_String&>(s);
}

std::istream& getline(std::istream& is, CI_BlackString_U& s, char delim)
{
    return getline(is, static_cast<CI_String&>(s), delim);
}

// ---------------------------------------------------------------------------
// The site master key

void CI_BlackString_U::createContext(CI_CryptoPtr_U& ptr, CI_String const& appID)
{
    try {
        CI_String path = CI_SiteKey::resolveOrCreate(ptr._keyFile);
        CI_SiteKey::Record rec;
        if (!CI_SiteKey::readRecord(path, rec))
            CI_ExError(CI_EBLACKSTRING_READ, path).throwThis();
        if (rec.holdsNoKey()) {
            CI_SiteKey::warnNoKey(path);
            if (ptr._owner)
                delete ptr._pT;
            ptr._pT = nullptr;
            ptr._keyFile = path;
            return;
        }
        if (rec.version() > CI_SiteKey::NEWEST_VERSION)
            CI_ExError(CI_EBLACKSTRING_NEWER_IMK, path).throwThis();
        CI_RedString_U key = CI_SiteKey::applicationKey(rec, path, appID);
        CI_CryptoCtx_U* ctx = new CI_CryptoCtx_U(key, SI_CRYPTO_AES);
        if (ptr._owner)
            delete ptr._pT;
        ptr._pT = ctx;
        ptr._keyFile = path;
    } catch (CI_ExError& e) {
        e.chain(CI_EBLACKSTRING_CONTEXT);
        e.throwThis();
    }
}

dv_err_t CI_BlackString_U::initialize_()
{
    try {
        CI_String path = CI_SiteKey::resolve(CI_String::none);
        CI_SiteKey::Record rec;
        if (!CI_SiteKey::readRecord(path, rec)) {
            CI_ExError(CI_EBLACKSTRING_READ, path).log(CI_Exception_::QUIET_Level);
            return EINVAL;
        }
        if (rec.version() > CI_SiteKey::NEWEST_VERSION) {
            CI_ExError(CI_EBLACKSTRING_NEWER_IMK, path).log(CI_Exception_::QUIET_Level);
            return EINVAL;
        }
        return 0;
    } catch (CI_Exception const& e) {
        // The key file is checked again, with the full error, when a context
        // is first made; the library may start without it.
        e.log(CI_Exception_::QUIET_Level);
        return 0;
    }
}
