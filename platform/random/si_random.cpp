// The random generator: AES-256, keyed afresh on every call, chained over a
// process-wide block. Key and per-block fresh data are operating-system
// random bytes combined with entropy gathered from statistics and the clock.
#include <errno.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#include <openssl/crypto.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_crypto.h"
#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_random.h"
#include "dv_si_syslog.h"
#include "dv_si_time.h"
#include "random/si_random_internal.h"
#include "dv_si_stat.h"

struct si_random_bytes {
    si_uchar8_t *data;
    size_t len;
    size_t cap;
};

namespace {

constexpr size_t CHAIN_BYTES = 16;
constexpr size_t KEY_BYTES = 32;

struct si_random_ctx {
    si_crypto_ctx cipherCtx;
    si_uchar8_t ivBuffer[CHAIN_BYTES];
    si_random_bytes_t leftOver;  // the pool; its len is nLeftOver
    si_mutex_t randomLock;
    si_stat_t statCtx;
    si_random_pass_fn pass;
    si_random_os_fn os;
};

si_random_ctx rnd;
pthread_once_t rnd_once = PTHREAD_ONCE_INIT;

void lock()
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&rnd.randomLock) != 0);
}

void unlock()
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&rnd.randomLock) != 0);
}

void bytes_wipe(si_random_bytes_t *b)
{
    if (b->data != nullptr) {
        OPENSSL_cleanse(b->data, b->cap);
        free(b->data);
    }
    b->data = nullptr;
    b->len = 0;
    b->cap = 0;
}

// Drops the first n bytes, wiping the freed tail.
void bytes_drop_front(si_random_bytes_t *b, size_t n)
{
    memmove(b->data, b->data + n, b->len - n);
    OPENSSL_cleanse(b->data + (b->len - n), n);
    b->len -= n;
}

void bytes_remove_zeros(si_random_bytes_t *b)
{
    size_t kept = 0;
    for (size_t i = 0; i < b->len; ++i)
        if (b->data[i] != 0)
            b->data[kept++] = b->data[i];
    OPENSSL_cleanse(b->data + kept, b->len - kept);
    b->len = kept;
}

// Statistics, then the clock, as the pass appends them; an error ends the
// part at once, leaving what it appended.
dv_err_t stats_and_clock(si_random_bytes_t *block)
{
    (void)si_stat_cycle(&rnd.statCtx);
    si_uint32_t mask = 0;
    si_load_stat_t load;
    memset(&load, 0, sizeof load);
    dv_err_t err = dv_si_get_load_stats(&rnd.statCtx, &load, &mask);
    if (err == 0)
        err = si_random_bytes_append(block, &load, sizeof load);
    if (err != 0)
        return err;
    si_swap_stat_t swap;
    memset(&swap, 0, sizeof swap);
    err = dv_si_get_swap_stats(&rnd.statCtx, &swap, &mask);
    if (err == 0)
        err = si_random_bytes_append(block, &swap, sizeof swap);
    if (err != 0)
        return err;
    si_misc_stat_t misc;
    memset(&misc, 0, sizeof misc);
    err = dv_si_get_misc_stats(&rnd.statCtx, &misc, &mask);
    if (err == 0)
        err = si_random_bytes_append(block, &misc, sizeof misc);
    if (err != 0)
        return err;
    bytes_remove_zeros(block);

    si_timespec_t now = {0, 0};
    if ((err = dv_si_gettime(&now)) != 0)
        return err;
    si_uchar8_t clock[8];
    memcpy(clock, &now.seconds, 4);
    memcpy(clock + 4, &now.nanoseconds, 4);
    if ((err = si_random_bytes_append(block, clock, sizeof clock)) != 0)
        return err;
    bytes_remove_zeros(block);
    return 0;
}

// Operating-system bytes first, so that a pass whose statistics fail still
// adds something.
dv_err_t default_pass(si_random_bytes_t *block)
{
    si_uchar8_t os[SI_RANDOM_OS_BYTES_PER_PASS];
    dv_err_t os_err = rnd.os(os, sizeof os);
    if (os_err == 0)
        os_err = si_random_bytes_append(block, os, sizeof os);
    OPENSSL_cleanse(os, sizeof os);
    const dv_err_t err = stats_and_clock(block);
    return err != 0 ? err : os_err;
}

// Gathers k bytes: the front of the pool when it holds more, else the whole
// pool and entropy passes, the surplus going back to the pool. At most
// SI_RANDOM_MAX_PASSES passes; when they fall short nothing is handed out.
dv_err_t gather(si_uchar8_t *out, size_t k)
{
    si_random_bytes_t &pool = rnd.leftOver;
    if (pool.len > k) {
        memcpy(out, pool.data, k);
        bytes_drop_front(&pool, k);
        return 0;
    }
    si_random_bytes_t block = pool;
    pool = si_random_bytes_t{nullptr, 0, 0};
    dv_err_t last = 0;
    int passes = 0;
    do {
        const dv_err_t err = rnd.pass(&block);
        if (err != 0)
            last = err;
    } while (block.len < k && ++passes < SI_RANDOM_MAX_PASSES);
    if (block.len < k) {
        pool = block;
        return last != 0 ? last : EAGAIN;
    }
    memcpy(out, block.data, k);
    bytes_drop_front(&block, k);
    pool = block;
    return 0;
}

// The generator's input: gathered bytes mixed with as many from the
// operating system, which alone make them unpredictable.
dv_err_t draw(si_uchar8_t *out, size_t k)
{
    si_uchar8_t os[KEY_BYTES];
    if (k > sizeof os)
        return EINVAL;
    dv_err_t err = gather(out, k);
    if (err != 0)
        return err;
    err = rnd.os(os, k);
    if (err == 0) {
        for (size_t i = 0; i < k; ++i)
            out[i] ^= os[i];
    } else {
        OPENSSL_cleanse(out, k);
    }
    OPENSSL_cleanse(os, sizeof os);
    return err;
}

void destroy_cipher()
{
    if (rnd.cipherCtx.crypto != nullptr)
        (void)dv_si_crypto_destroy(&rnd.cipherCtx);
}

dv_err_t generate(si_uchar8_t *buf, size_t length)
{
    si_uchar8_t key[KEY_BYTES];
    dv_err_t err = draw(key, sizeof key);
    if (err == 0)
        err = dv_si_crypto_init(&rnd.cipherCtx, key, sizeof key, SI_CRYPTO_AES, 1);
    OPENSSL_cleanse(key, sizeof key);
    if (err != 0) {
        destroy_cipher();
        return err;
    }
    // A length that is a multiple of the block size produces one more block,
    // which only advances the chaining block.
    size_t n = 0;
    for (;;) {
        si_uchar8_t fresh[CHAIN_BYTES];
        err = draw(fresh, sizeof fresh);
        if (err == 0) {
            for (size_t i = 0; i < CHAIN_BYTES; ++i)
                rnd.ivBuffer[i] ^= fresh[i];
            err = dv_si_crypto_encrypt(&rnd.cipherCtx, rnd.ivBuffer, rnd.ivBuffer);
        }
        OPENSSL_cleanse(fresh, sizeof fresh);
        if (err != 0)
            break;
        if (n + CHAIN_BYTES <= length) {
            memcpy(buf + n, rnd.ivBuffer, CHAIN_BYTES);
            n += CHAIN_BYTES;
        } else {
            memcpy(buf + n, rnd.ivBuffer, length - n);
            break;
        }
    }
    destroy_cipher();
    return err;
}

void random_once()
{
    DV_SI_PANIC_IF(dv_si_mutex_init(&rnd.randomLock, nullptr) != 0);
    rnd.pass = default_pass;
    rnd.os = si_random_os_bytes;
    memset(&rnd.statCtx, 0, sizeof rnd.statCtx);
    // Without a statistics context the passes get less; that is all.
    (void)dv_si_stat_init(&rnd.statCtx);
    rnd.leftOver = si_random_bytes_t{nullptr, 0, 0};
    si_uchar8_t first[CHAIN_BYTES];
    DV_SI_PANIC_IF(draw(first, sizeof first) != 0);
    memcpy(rnd.ivBuffer, first, sizeof first);
    OPENSSL_cleanse(first, sizeof first);
}

} // namespace

extern "C" {

dv_err_t si_random_bytes_append(si_random_bytes_t *b, const void *bytes, size_t n)
{
    if (b == nullptr || (bytes == nullptr && n > 0))
        return EINVAL;
    if (n > SIZE_MAX / 2 - b->len)
        return ENOMEM;
    if (b->len + n > b->cap) {
        size_t cap = b->cap < 64 ? 64 : b->cap;
        while (cap < b->len + n)
            cap *= 2;
        // A new buffer rather than realloc, so the old bytes can be wiped.
        auto *data = static_cast<si_uchar8_t *>(malloc(cap));
        if (data == nullptr)
            return ENOMEM;
        if (b->len > 0)
            memcpy(data, b->data, b->len);
        const size_t len = b->len;
        bytes_wipe(b);
        b->data = data;
        b->len = len;
        b->cap = cap;
    }
    if (n > 0)
        memcpy(b->data + b->len, bytes, n);
    b->len += n;
    return 0;
}

dv_err_t dv_si_random_sys_component_init(void)
{
    return pthread_once(&rnd_once, random_once);
}

dv_err_t dv_si_srandom(si_uchar8_t *buf, si_uint32_t nBytes)
{
    if (buf == nullptr || (int32_t)nBytes <= 0)
        return EINVAL;
    lock();
    const dv_err_t err = generate(buf, nBytes);
    unlock();
    return err;
}

si_random_pass_fn si_random_set_pass(si_random_pass_fn pass)
{
    lock();
    const si_random_pass_fn old = rnd.pass;
    rnd.pass = pass != nullptr ? pass : default_pass;
    unlock();
    return old;
}

si_random_os_fn si_random_set_os_source(si_random_os_fn source)
{
    lock();
    const si_random_os_fn old = rnd.os;
    rnd.os = source != nullptr ? source : si_random_os_bytes;
    unlock();
    return old;
}

dv_err_t si_random_gather_block(si_uchar8_t *out, size_t k)
{
    if (out == nullptr)
        return EINVAL;
    lock();
    const dv_err_t err = gather(out, k);
    unlock();
    return err;
}

void si_random_peek(si_uchar8_t chain[16], int32_t *nLeftOver)
{
    lock();
    if (chain != nullptr)
        memcpy(chain, rnd.ivBuffer, CHAIN_BYTES);
    if (nLeftOver != nullptr)
        *nLeftOver = (int32_t)rnd.leftOver.len;
    unlock();
}

} // extern "C"
