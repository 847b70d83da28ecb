// Big numbers with 16-bit digits: conversions, arithmetic, Knuth's long
// division and exponentiation by repeated squaring.
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_bignum.h"
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"

namespace {

constexpr si_double_digit_t BASE = 0x10000u;

// A readable operand: digits present whenever any are in use.
bool readable(const si_bignum_t *bn)
{
    return bn != nullptr && bn->nDigits >= 0 && (bn->nDigits == 0 || bn->value != nullptr);
}

void release(si_bignum_t *bn)
{
    free(bn->value);
    bn->value = nullptr;
    bn->nDigits = 0;
    bn->size = 0;
}

void trim(si_bignum_t *bn)
{
    while (bn->nDigits > 1 && bn->value[bn->nDigits - 1] == 0)
        --bn->nDigits;
}

bool is_zero(const si_bignum_t *bn)
{
    for (si_int32_t i = 0; i < bn->nDigits; ++i)
        if (bn->value[i] != 0)
            return false;
    return true;
}

bool is_one(const si_bignum_t *bn)
{
    return bn->nDigits == 1 && bn->value[0] == 1;
}

// r becomes the single digit d.
dv_err_t set_digit(si_bignum_t *r, si_digit_t d)
{
    dv_err_t err = dv_si_bignum_init(r, 1);
    if (err != 0)
        return err;
    r->value[0] = d;
    r->nDigits = 1;
    return 0;
}

// r becomes a copy of a (same digit count).
dv_err_t copy_of(si_bignum_t *r, const si_bignum_t *a)
{
    dv_err_t err = dv_si_bignum_init(r, a->nDigits);
    if (err != 0)
        return err;
    if (a->nDigits > 0)
        memcpy(r->value, a->value, (size_t)a->nDigits * sizeof(si_digit_t));
    r->nDigits = a->nDigits;
    return 0;
}

int hex_value(si_uchar8_t c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// Knuth's Algorithm D after the checks: m >= n >= 2, b's top digit non-zero.
dv_err_t long_divide(si_bignum_t *q, si_bignum_t *r, const si_bignum_t *a,
                     const si_bignum_t *b)
{
    const si_int32_t m = a->nDigits;
    const si_int32_t n = b->nDigits;
    const si_digit_t *u = a->value;
    const si_digit_t *v = b->value;

    const int s = __builtin_clz((unsigned)v[n - 1]) - 16;
    si_digit_t *vn = static_cast<si_digit_t *>(malloc((size_t)n * sizeof(si_digit_t)));
    si_digit_t *un = static_cast<si_digit_t *>(malloc(((size_t)m + 1) * sizeof(si_digit_t)));
    if (vn == nullptr || un == nullptr) {
        free(vn);
        free(un);
        return ENOMEM;
    }
    // Normalise so that the divisor's top digit has its high bit set.
    for (si_int32_t i = n - 1; i > 0; --i)
        vn[i] = (si_digit_t)(((si_double_digit_t)v[i] << s) | ((si_double_digit_t)v[i - 1] >> (16 - s)));
    vn[0] = (si_digit_t)((si_double_digit_t)v[0] << s);
    un[m] = (si_digit_t)((si_double_digit_t)u[m - 1] >> (16 - s));
    for (si_int32_t i = m - 1; i > 0; --i)
        un[i] = (si_digit_t)(((si_double_digit_t)u[i] << s) | ((si_double_digit_t)u[i - 1] >> (16 - s)));
    un[0] = (si_digit_t)((si_double_digit_t)u[0] << s);

    for (si_int32_t j = m - n; j >= 0; --j) {
        const si_double_digit_t top = (si_double_digit_t)un[j + n] * BASE + un[j + n - 1];
        si_double_digit_t qhat = top / vn[n - 1];
        si_double_digit_t rhat = top - qhat * vn[n - 1];
        // qhat < BASE is tested first, so the product below cannot overflow.
        while (qhat >= BASE || qhat * vn[n - 2] > rhat * BASE + un[j + n - 2]) {
            --qhat;
            rhat += vn[n - 1];
            if (rhat >= BASE)
                break;
        }
        // Multiply and subtract, with a signed borrow.
        int32_t k = 0;
        int32_t t = 0;
        for (si_int32_t i = 0; i < n; ++i) {
            const si_double_digit_t p = qhat * vn[i];
            t = (int32_t)un[i + j] - k - (int32_t)(p & 0xFFFFu);
            un[i + j] = (si_digit_t)t;
            k = (int32_t)(p >> 16) - (t >> 16);
        }
        t = (int32_t)un[j + n] - k;
        un[j + n] = (si_digit_t)t;
        q->value[j] = (si_digit_t)qhat;
        if (t < 0) {
            // Subtracted one time too many: add the divisor back.
            q->value[j] = (si_digit_t)(q->value[j] - 1);
            si_double_digit_t c = 0;
            for (si_int32_t i = 0; i < n; ++i) {
                const si_double_digit_t sum = (si_double_digit_t)un[i + j] + vn[i] + c;
                un[i + j] = (si_digit_t)sum;
                c = sum >> 16;
            }
            un[j + n] = (si_digit_t)(un[j + n] + c);
        }
    }
    q->nDigits = m - n + 1;
    for (si_int32_t i = 0; i < n; ++i)
        r->value[i] = (si_digit_t)(((si_double_digit_t)un[i] >> s) |
                                   (((si_double_digit_t)un[i + 1] << (16 - s)) & 0xFFFFu));
    r->nDigits = n;
    trim(q);
    trim(r);
    free(vn);
    free(un);
    return 0;
}

// r = x * y, or r = (x * y) mod p when p is given; r is replaced.
dv_err_t step(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *y, const si_bignum_t *p)
{
    si_bignum_t t = {nullptr, 0, 0};
    dv_err_t err = dv_si_bignum_multiply(&t, x, y);
    if (err == 0 && p != nullptr) {
        si_bignum_t m = {nullptr, 0, 0};
        err = dv_si_bignum_modulo(&m, &t, p);
        release(&t);
        t = m;
    }
    if (err != 0) {
        release(&t);
        return err;
    }
    release(r);
    *r = t;
    return 0;
}

// Repeated squaring, most significant exponent bit first.
dv_err_t power(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *n, const si_bignum_t *p)
{
    if (r == nullptr || !readable(x) || !readable(n) || (p != nullptr && !readable(p)))
        return EINVAL;
    if (is_zero(n))
        return set_digit(r, 1);
    dv_err_t err = set_digit(r, 1);
    if (err != 0)
        return err;
    si_int32_t top = n->nDigits - 1;
    while (n->value[top] == 0)
        --top;
    int bit = 31 - __builtin_clz((unsigned)n->value[top]);
    for (si_int32_t d = top; d >= 0; --d, bit = 15) {
        for (; bit >= 0; --bit) {
            err = step(r, r, r, p);
            if (err == 0 && ((n->value[d] >> bit) & 1u) != 0)
                err = step(r, r, x, p);
            if (err != 0) {
                release(r);
                return err;
            }
        }
    }
    return 0;
}

} // namespace

extern "C" {

dv_err_t dv_si_bignum_init(si_bignum_t *bn, si_int32_t nDigits)
{
    if (bn == nullptr || nDigits < -1)
        return EINVAL;
    bn->nDigits = 0;
    if (nDigits == -1) {
        bn->value = nullptr;
        bn->size = 0;
        return 0;
    }
    // At least one byte so that a zero-digit record still owns storage.
    void *p = malloc(nDigits > 0 ? (size_t)nDigits * sizeof(si_digit_t) : 1);
    if (p == nullptr) {
        bn->value = nullptr;
        bn->size = 0;
        return ENOMEM;
    }
    bn->value = static_cast<si_digit_t *>(p);
    bn->size = (si_uint32_t)nDigits;
    return 0;
}

dv_err_t dv_si_bignum_destroy(si_bignum_t *bn)
{
    if (bn == nullptr)
        return EINVAL;
    release(bn);
    return 0;
}

dv_err_t si_bignum_hex2bignum(si_bignum_t *bn, const si_uchar8_t *bytes, si_int32_t nBytes)
{
    if (bn == nullptr || bytes == nullptr || nBytes <= 0 || bytes[0] == '\0')
        return EINVAL;
    si_int32_t count = 0;
    while (count < nBytes && hex_value(bytes[count]) >= 0)
        ++count;
    const si_int32_t digits = count / 4 + (count % 4 != 0 ? 1 : 0);
    dv_err_t err = dv_si_bignum_init(bn, digits);
    if (err != 0)
        return err;
    // Groups of four characters from the end; a short group at the front is
    // the top digit.
    si_int32_t end = count;
    for (si_int32_t d = 0; d < digits; ++d) {
        const si_int32_t start = end >= 4 ? end - 4 : 0;
        si_double_digit_t v = 0;
        for (si_int32_t i = start; i < end; ++i)
            v = v * 16u + (si_double_digit_t)hex_value(bytes[i]);
        bn->value[d] = (si_digit_t)v;
        end = start;
    }
    bn->nDigits = digits;
    return 0;
}

dv_err_t si_bignum_bignum2netbytes(si_uchar8_t **bytes, si_int32_t *byteLength,
                                   const si_bignum_t *bn)
{
    if (bytes == nullptr || byteLength == nullptr || !readable(bn) || bn->nDigits > INT32_MAX / 2)
        return EINVAL;
    const size_t len = (size_t)bn->nDigits * 2;
    si_uchar8_t *out = static_cast<si_uchar8_t *>(malloc(len > 0 ? len : 1));
    if (out == nullptr)
        return ENOMEM;
    for (si_int32_t i = 0; i < bn->nDigits; ++i) {
        out[2 * i] = (si_uchar8_t)(bn->value[i] >> 8);
        out[2 * i + 1] = (si_uchar8_t)(bn->value[i] & 0xFFu);
    }
    *bytes = out;
    *byteLength = (si_int32_t)len;
    return 0;
}

dv_err_t si_bignum_netbytes2bignum(si_bignum_t *bn, const si_uchar8_t *bytes,
                                   si_int32_t byteLength)
{
    // The byte form is whole digits; a trailing single byte is malformed.
    if (bn == nullptr || bytes == nullptr || byteLength < 0 || byteLength % 2 != 0)
        return EINVAL;
    const si_int32_t digits = byteLength / 2;
    dv_err_t err = dv_si_bignum_init(bn, digits);
    if (err != 0)
        return err;
    for (si_int32_t i = 0; i < digits; ++i)
        bn->value[i] = (si_digit_t)(((si_digit_t)bytes[2 * i] << 8) | bytes[2 * i + 1]);
    bn->nDigits = digits;
    return 0;
}

dv_err_t dv_si_bignum_add(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b)
{
    if (r == nullptr || !readable(a) || !readable(b) || a->nDigits == INT32_MAX ||
        b->nDigits == INT32_MAX)
        return EINVAL;
    if (b->nDigits > a->nDigits) {
        const si_bignum_t *t = a;
        a = b;
        b = t;
    }
    dv_err_t err = dv_si_bignum_init(r, a->nDigits + 1);
    if (err != 0)
        return err;
    si_double_digit_t carry = 0;
    si_int32_t i = 0;
    for (; i < b->nDigits; ++i) {
        const si_double_digit_t sum = (si_double_digit_t)a->value[i] + b->value[i] + carry;
        r->value[i] = (si_digit_t)sum;
        carry = sum >> 16;
    }
    for (; i < a->nDigits && carry != 0; ++i) {
        const si_double_digit_t sum = (si_double_digit_t)a->value[i] + carry;
        r->value[i] = (si_digit_t)sum;
        carry = sum >> 16;
    }
    if (i < a->nDigits)
        memcpy(r->value + i, a->value + i, (size_t)(a->nDigits - i) * sizeof(si_digit_t));
    r->nDigits = a->nDigits;
    if (carry != 0)
        r->value[r->nDigits++] = 1;
    return 0;
}

dv_err_t dv_si_bignum_subtract(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b)
{
    if (r == nullptr || !readable(a) || !readable(b) || a->nDigits < b->nDigits ||
        a->nDigits == INT32_MAX)
        return EINVAL;
    dv_err_t err = dv_si_bignum_init(r, a->nDigits + 1);
    if (err != 0)
        return err;
    si_double_digit_t borrow = 0;
    si_int32_t i = 0;
    for (; i < b->nDigits; ++i) {
        const si_double_digit_t sub = (si_double_digit_t)b->value[i] + borrow;
        const si_double_digit_t ai = a->value[i];
        r->value[i] = (si_digit_t)(ai + BASE - sub);
        borrow = ai < sub ? 1u : 0u;
    }
    for (; i < a->nDigits && borrow != 0; ++i) {
        const si_double_digit_t ai = a->value[i];
        r->value[i] = (si_digit_t)(ai + BASE - 1u);
        borrow = ai == 0 ? 1u : 0u;
    }
    if (i < a->nDigits)
        memcpy(r->value + i, a->value + i, (size_t)(a->nDigits - i) * sizeof(si_digit_t));
    r->nDigits = a->nDigits;
    trim(r);
    return 0;
}

dv_err_t dv_si_bignum_multiply(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b)
{
    if (r == nullptr || !readable(a) || !readable(b) ||
        (int64_t)a->nDigits + b->nDigits + 1 > INT32_MAX)
        return EINVAL;
    if (is_zero(a) || is_zero(b))
        return set_digit(r, 0);
    if (is_one(a))
        return copy_of(r, b);
    if (is_one(b))
        return copy_of(r, a);
    const si_int32_t len = a->nDigits + b->nDigits + 1;
    dv_err_t err = dv_si_bignum_init(r, len);
    if (err != 0)
        return err;
    memset(r->value, 0, (size_t)len * sizeof(si_digit_t));
    for (si_int32_t j = 0; j < b->nDigits; ++j) {
        si_double_digit_t carry = 0;
        for (si_int32_t i = 0; i < a->nDigits; ++i) {
            const si_double_digit_t t =
                (si_double_digit_t)a->value[i] * b->value[j] + r->value[i + j] + carry;
            r->value[i + j] = (si_digit_t)t;
            carry = t >> 16;
        }
        r->value[a->nDigits + j] = (si_digit_t)carry;
    }
    r->nDigits = len;
    trim(r);
    return 0;
}

dv_err_t dv_si_bignum_divide(si_bignum_t *q, si_bignum_t *r, const si_bignum_t *a,
                             const si_bignum_t *b)
{
    if (q == nullptr || r == nullptr || q == r || !readable(a) || !readable(b))
        return EINVAL;
    const si_int32_t m = a->nDigits;
    const si_int32_t n = b->nDigits;
    if (m < n) {
        dv_err_t err = set_digit(q, 0);
        if (err == 0 && (err = copy_of(r, a)) != 0)
            release(q);
        return err;
    }
    if (n <= 0)
        return EINVAL;
    if (n == 1 && b->value[0] == 0)
        return SI_DIVIDE_BY_ZERO;
    if (b->value[n - 1] == 0)
        return EINVAL;
    dv_err_t err = dv_si_bignum_init(q, m);
    if (err != 0)
        return err;
    if ((err = dv_si_bignum_init(r, n)) != 0) {
        release(q);
        return err;
    }
    if (n == 1) {
        // Unsigned throughout: the running remainder can exceed 0x7FFF.
        const si_double_digit_t d = b->value[0];
        si_double_digit_t k = 0;
        for (si_int32_t j = m - 1; j >= 0; --j) {
            const si_double_digit_t cur = k * BASE + a->value[j];
            q->value[j] = (si_digit_t)(cur / d);
            k = cur % d;
        }
        q->nDigits = m;
        r->value[0] = (si_digit_t)k;
        r->nDigits = 1;
        return 0;
    }
    if ((err = long_divide(q, r, a, b)) != 0) {
        release(q);
        release(r);
    }
    return err;
}

dv_err_t dv_si_bignum_modulo(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b)
{
    si_bignum_t q = {nullptr, 0, 0};
    dv_err_t err = dv_si_bignum_divide(&q, r, a, b);
    release(&q);
    return err;
}

dv_err_t si_bignum_modmultiply(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *y,
                               const si_bignum_t *b)
{
    if (r == nullptr)
        return EINVAL;
    si_bignum_t xm = {nullptr, 0, 0};
    si_bignum_t ym = {nullptr, 0, 0};
    dv_err_t err = dv_si_bignum_modulo(&xm, x, b);
    if (err == 0)
        err = dv_si_bignum_modulo(&ym, y, b);
    if (err == 0)
        err = step(r, &xm, &ym, b);
    release(&xm);
    release(&ym);
    return err;
}

dv_err_t dv_si_bignum_pow(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *n)
{
    return power(r, x, n, nullptr);
}

dv_err_t dv_si_bignum_modpow(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *n,
                             const si_bignum_t *p)
{
    if (p == nullptr)
        return EINVAL;
    return power(r, x, n, p);
}

dv_err_t dv_si_bignum_assign(si_bignum_t *lhs, const si_bignum_t *rhs)
{
    if (lhs == nullptr || !readable(rhs))
        return EINVAL;
    if (lhs == rhs)
        return 0;
    if (lhs->value == nullptr || lhs->size < (si_uint32_t)rhs->nDigits) {
        void *p = realloc(lhs->value, rhs->nDigits > 0 ? (size_t)rhs->nDigits * sizeof(si_digit_t) : 1);
        if (p == nullptr)
            return ENOMEM;
        lhs->value = static_cast<si_digit_t *>(p);
        lhs->size = (si_uint32_t)rhs->nDigits;
    }
    if (rhs->nDigits > 0)
        memcpy(lhs->value, rhs->value, (size_t)rhs->nDigits * sizeof(si_digit_t));
    lhs->nDigits = rhs->nDigits;
    return 0;
}

dv_err_t dv_si_bignum_iszero(dv_bool_t *isEqual, const si_bignum_t *lhs)
{
    if (isEqual == nullptr || !readable(lhs))
        return EINVAL;
    *isEqual = is_zero(lhs) ? 1 : 0;
    return 0;
}

dv_err_t dv_si_bignum_cmp(si_int32_t *result, const si_bignum_t *lhs, const si_bignum_t *rhs)
{
    if (result == nullptr || !readable(lhs) || !readable(rhs))
        return EINVAL;
    if (lhs->nDigits != rhs->nDigits) {
        *result = lhs->nDigits - rhs->nDigits;
        return 0;
    }
    *result = 0;
    for (si_int32_t i = lhs->nDigits - 1; i >= 0; --i) {
        if (lhs->value[i] != rhs->value[i]) {
            *result = (si_int32_t)lhs->value[i] - (si_int32_t)rhs->value[i];
            break;
        }
    }
    return 0;
}

} // extern "C"
