// Process-unique identifiers: clock counter, process number and host
// address, with the folded base-32 text form.
#include <arpa/inet.h>
#include <ctype.h>
#include <stdlib.h>
#include <string.h>
#include <sys/socket.h>
#include <time.h>

#include <atomic>

#include "dv_si_init.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_syslog.h"
#include "dv_si_uuid.h"

static_assert(sizeof(si_uuid_t) == 16, "an identifier is exactly 16 bytes");

namespace {

constexpr size_t kUuidBytes = 16;
constexpr int kGroups = 26;  // 128 bits in groups of 5, the last padded
constexpr int64_t kEpoch1980 = 315532800;
constexpr size_t kHostNameLen = 256;
const char kAlphabet[] = "v0123456789abcdefghijkLmnopqrstu";

si_mutex_t counter_mutex = SI_MUTEX_INITIALIZER;
uint64_t last_counter = 0;

// The family byte and the 7 host bytes in one word, so that concurrent first
// creations can fill it without a lock; a zero family byte means empty.
std::atomic<uint64_t> host_cache{0};

// Units of 65536/250000 s since 1980: seconds * 3.814697265625, truncated.
uint64_t clock_counter()
{
    int64_t since = static_cast<int64_t>(time(nullptr)) - kEpoch1980;
    if (since <= 0)
        return 0;
    return (static_cast<uint64_t>(since) * 250000u) >> 16;
}

uint64_t next_counter()
{
    uint64_t now = clock_counter();
    DV_SI_PANIC_IF(dv_si_mutex_lock(&counter_mutex) != 0);
    if (now > last_counter) {
        last_counter = now;
    } else {
        ++last_counter;
        if (last_counter == 0)
            DV_SI_PANIC();
        now = last_counter;
    }
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&counter_mutex) != 0);
    return now;
}

// Family byte and host bytes packed as they appear in the record.
uint64_t pack_host(uint8_t family, const uint8_t *host)
{
    uint8_t bytes[8];
    bytes[0] = family;
    memcpy(bytes + 1, host, 7);
    uint64_t word;
    memcpy(&word, bytes, sizeof word);
    return word;
}

void unpack_host(uint64_t word, si_uuid_t *u)
{
    uint8_t bytes[8];
    memcpy(bytes, &word, sizeof bytes);
    u->family = bytes[0];
    memcpy(u->host, bytes + 1, sizeof u->host);
}

bool cached_family_set(uint64_t word)
{
    uint8_t bytes[8];
    memcpy(bytes, &word, sizeof bytes);
    return bytes[0] != 0;
}

// Fills the host part; false when the host name itself is unavailable.
bool fill_host(si_uuid_t *u)
{
    uint64_t cached = host_cache.load(std::memory_order_acquire);
    if (cached_family_set(cached)) {
        unpack_host(cached, u);
        return true;
    }

    char name[kHostNameLen];
    if (dv_si_gethostname(name, sizeof name) != 0)
        return false;

    // Room for one 16-byte address: family, port, then the address bytes.
    alignas(struct sockaddr_in) unsigned char addr[16];
    memset(addr, 0, sizeof addr);
    unsigned int count = 1;
    dv_err_t err = dv_si_name2addr(name, reinterpret_cast<struct sockaddr *>(addr),
                                   sizeof addr, &count);
    uint16_t family = 0;
    memcpy(&family, addr, sizeof family);
    if (err != 0 || count == 0 || (family & 0xFFu) == 0) {
        // Not cached: the next creation tries the resolver again.
        u->family = 0;
        for (uint8_t &b : u->host)
            b = static_cast<uint8_t>((rand() >> 8) & 0xFF);
        return true;
    }

    uint64_t word = pack_host(static_cast<uint8_t>(family & 0xFFu), addr + 4);
    host_cache.store(word, std::memory_order_release);
    unpack_host(word, u);
    return true;
}

// The 16 bytes followed by a zero byte, so that the last group can be read
// and written like the others.
unsigned group_at(const uint8_t *bits, int index)
{
    int bit = index * 5;
    unsigned window = (static_cast<unsigned>(bits[bit / 8]) << 8) | bits[bit / 8 + 1];
    return (window >> (11 - bit % 8)) & 0x1Fu;
}

void set_group(uint8_t *bits, int index, unsigned value)
{
    int bit = index * 5;
    unsigned shift = static_cast<unsigned>(11 - bit % 8);
    unsigned window = (value & 0x1Fu) << shift;
    bits[bit / 8] |= static_cast<uint8_t>(window >> 8);
    bits[bit / 8 + 1] |= static_cast<uint8_t>(window & 0xFFu);
}

// Value of a (lower-cased) character that stands for one group, or -1.
int group_value(int c)
{
    if (c >= '0' && c <= '9')
        return c - '0' + 1;
    if (c >= 'a' && c <= 'u')
        return c - 'a' + 11;
    return -1;
}

}  // namespace

extern "C" {

dv_err_t dv_si_uuid_component_init(void)
{
    return dv_si_mutex_init(&counter_mutex, nullptr);
}

si_uuid_t *dv_si_uuid_creat(si_uuid_t *uuidp)
{
    si_uuid_t *u = uuidp;
    if (u == nullptr) {
        u = static_cast<si_uuid_t *>(malloc(sizeof *u));
        if (u == nullptr)
            return nullptr;
    }
    u->reserved = 0;
    u->time_low = static_cast<uint16_t>(dv_si_getpid());
    u->time_high = htonl(static_cast<uint32_t>(next_counter()));
    if (!fill_host(u)) {
        if (uuidp == nullptr)
            free(u);
        return nullptr;
    }
    return u;
}

char *dv_si_uuid_btoz(const si_uuid_t *uuidp, char *stringp)
{
    if (uuidp == nullptr)
        return nullptr;
    char *out = stringp;
    if (out == nullptr) {
        out = static_cast<char *>(malloc(DV_SI_UUID_TEXT_ALLOC));
        if (out == nullptr)
            return nullptr;
    }
    uint8_t bits[kUuidBytes + 1];
    memcpy(bits, uuidp, kUuidBytes);
    bits[kUuidBytes] = 0;

    size_t len = 0;
    out[len++] = 'z';
    for (int i = 0; i < kGroups; ++i) {
        unsigned g = group_at(bits, i);
        char last = out[len - 1];
        // The leading "z" is not a run, so it is never extended.
        if (g == 0 && len > 1 && last >= 'v' && last <= 'y')
            out[len - 1] = static_cast<char>(last + 1);
        else
            out[len++] = kAlphabet[g];
    }
    out[len] = '\0';
    return out;
}

si_uuid_t *dv_si_uuid_ztob(const char *stringp, si_uuid_t *uuidp)
{
    if (stringp == nullptr || stringp[0] == '\0')
        return nullptr;
    uint8_t bits[kUuidBytes + 1];
    memset(bits, 0, sizeof bits);

    int groups = 0;
    for (const char *p = stringp + 1; groups < kGroups; ++p) {
        int c = tolower(static_cast<unsigned char>(*p));
        int value = group_value(c);
        if (value >= 0) {
            set_group(bits, groups++, static_cast<unsigned>(value));
        } else if (c >= 'v' && c <= 'z') {
            // "v" is one zero group, "w" to "z" two to five; zeros need no
            // writing, the buffer starts cleared.
            groups += c - 'v' + 1;
        } else {
            return nullptr;  // includes the end of the text
        }
    }

    si_uuid_t *u = uuidp;
    if (u == nullptr) {
        u = static_cast<si_uuid_t *>(malloc(sizeof *u));
        if (u == nullptr)
            return nullptr;
    }
    memcpy(u, bits, kUuidBytes);
    return u;
}

si_uuid_t *dv_si_uuid_cpy(si_uuid_t *u1, const si_uuid_t *u2)
{
    memcpy(u1, u2, sizeof *u1);
    return u1;
}

long dv_si_uuid_cmp(const si_uuid_t *u1, const si_uuid_t *u2)
{
    uint32_t a[4];
    uint32_t b[4];
    memcpy(a, u1, sizeof a);
    memcpy(b, u2, sizeof b);
    for (int i = 0; i < 4; ++i) {
        if (a[i] != b[i])
            return static_cast<long>(static_cast<int64_t>(a[i]) - static_cast<int64_t>(b[i]));
    }
    return 0;
}

unsigned int dv_si_uuid_hash(const si_uuid_t *id)
{
    uint16_t w[8];
    memcpy(w, id, sizeof w);
    return static_cast<unsigned int>(w[1]) + (static_cast<unsigned int>(w[2]) << 16);
}

}  // extern "C"
