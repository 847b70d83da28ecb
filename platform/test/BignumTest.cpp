// Big numbers: hand-worked cases, the byte form, division corner cases
// (including the rare add-back step) and random operands checked against
// OpenSSL's own big numbers.
#include <errno.h>
#include <stdlib.h>

#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/bn.h>

#include "dv_si_bignum.h"
#include "dv_si_error.h"

namespace {

// A result record that releases its digits.
struct Big {
    si_bignum_t bn = {nullptr, 0, 0};
    Big() = default;
    Big(const Big &) = delete;
    Big &operator=(const Big &) = delete;
    ~Big() { dv_si_bignum_destroy(&bn); }
    si_bignum_t *operator&() { return &bn; }
};

void from_hex(Big &b, const std::string &hex)
{
    ASSERT_EQ(0, si_bignum_hex2bignum(&b, reinterpret_cast<const si_uchar8_t *>(hex.c_str()),
                                      (si_int32_t)hex.size()))
        << hex;
}

std::vector<si_digit_t> digits_of(const si_bignum_t &bn)
{
    return std::vector<si_digit_t>(bn.value, bn.value + bn.nDigits);
}

// Value as lower-case hex without leading zeros ("0" for zero).
std::string hex_of(const si_bignum_t &bn)
{
    static const char kHex[] = "0123456789abcdef";
    std::string s;
    for (si_int32_t i = bn.nDigits - 1; i >= 0; --i)
        for (int sh = 12; sh >= 0; sh -= 4)
            s += kHex[(bn.value[i] >> sh) & 0xF];
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

std::string bn_hex(const BIGNUM *b)
{
    char *h = BN_bn2hex(b);
    std::string s(h);
    OPENSSL_free(h);
    for (char &c : s)
        c = (char)tolower((unsigned char)c);
    const size_t first = s.find_first_not_of('0');
    return first == std::string::npos ? "0" : s.substr(first);
}

BIGNUM *to_bn(const std::string &hex)
{
    BIGNUM *b = nullptr;
    BN_hex2bn(&b, hex.c_str());
    return b;
}

std::string random_hex(std::mt19937 &gen, int maxDigits)
{
    // Digits biased towards the values that stress carries and estimates.
    static const char *const kPatterns[] = {"0000", "0001", "7fff", "8000", "ffff", "fffe"};
    std::uniform_int_distribution<int> len(1, maxDigits);
    std::uniform_int_distribution<int> pick(0, 9);
    std::uniform_int_distribution<int> digit(0, 0xFFFF);
    std::string s;
    const int n = len(gen);
    for (int i = 0; i < n; ++i) {
        const int p = pick(gen);
        if (p < 6) {
            s += kPatterns[p];
        } else {
            char buf[5];
            snprintf(buf, sizeof buf, "%04x", digit(gen));
            s += buf;
        }
    }
    s[0] = s[0] == '0' ? '1' : s[0];
    return s;
}

TEST(BignumTest, HexTextGivesDigitsLeastSignificantFirst)
{
    struct Case {
        const char *text;
        si_int32_t nBytes;
        std::vector<si_digit_t> digits;
    };
    const Case cases[] = {
        {"1234ABCD", 8, {0xABCD, 0x1234}},
        {"1", 1, {0x0001}},
        {"12345", 5, {0x2345, 0x0001}},
        {"abcdEF", 6, {0xCDEF, 0x00AB}},
        {"00000001", 8, {0x0001, 0x0000}},  // leading zeros stay as a zero top digit
        {"12345678", 3, {0x0123}},          // at most nBytes characters
        {"ffffx1234", 9, {0xFFFF}},         // counting stops at the first other character
        {"xyz", 3, {}},                     // no digits at all
    };
    for (const Case &c : cases) {
        Big b;
        ASSERT_EQ(0, si_bignum_hex2bignum(&b, reinterpret_cast<const si_uchar8_t *>(c.text),
                                          c.nBytes))
            << c.text;
        EXPECT_EQ(c.digits, digits_of(b.bn)) << c.text;
    }
}

TEST(BignumTest, HexTextRejectsBadArguments)
{
    Big b;
    const si_uchar8_t text[] = "12";
    EXPECT_EQ(EINVAL, si_bignum_hex2bignum(nullptr, text, 2));
    EXPECT_EQ(EINVAL, si_bignum_hex2bignum(&b, nullptr, 2));
    EXPECT_EQ(EINVAL, si_bignum_hex2bignum(&b, text, 0));
    EXPECT_EQ(EINVAL, si_bignum_hex2bignum(&b, text, -1));
    EXPECT_EQ(EINVAL, si_bignum_hex2bignum(&b, reinterpret_cast<const si_uchar8_t *>(""), 1));
}

TEST(BignumTest, ByteFormIsDigitsLowFirstEachHighByteFirst)
{
    struct Case {
        const char *hex;
        std::vector<si_uchar8_t> bytes;
    };
    const Case cases[] = {
        {"1234ABCD", {0xAB, 0xCD, 0x12, 0x34}},
        {"12345678", {0x56, 0x78, 0x12, 0x34}},
        {"1", {0x00, 0x01}},
        {"10000", {0x00, 0x00, 0x00, 0x01}},
    };
    for (const Case &c : cases) {
        Big b;
        from_hex(b, c.hex);
        si_uchar8_t *bytes = nullptr;
        si_int32_t len = -1;
        ASSERT_EQ(0, si_bignum_bignum2netbytes(&bytes, &len, &b.bn)) << c.hex;
        EXPECT_EQ(c.bytes, std::vector<si_uchar8_t>(bytes, bytes + len)) << c.hex;

        Big back;
        ASSERT_EQ(0, si_bignum_netbytes2bignum(&back, bytes, len)) << c.hex;
        EXPECT_EQ(digits_of(b.bn), digits_of(back.bn)) << c.hex;
        free(bytes);
    }
}

TEST(BignumTest, ByteFormRejectsBadArguments)
{
    Big b;
    from_hex(b, "1234");
    si_uchar8_t *bytes = nullptr;
    si_int32_t len = 0;
    const si_uchar8_t three[3] = {1, 2, 3};
    EXPECT_EQ(EINVAL, si_bignum_bignum2netbytes(nullptr, &len, &b.bn));
    EXPECT_EQ(EINVAL, si_bignum_bignum2netbytes(&bytes, nullptr, &b.bn));
    Big out;
    EXPECT_EQ(EINVAL, si_bignum_netbytes2bignum(&out, nullptr, 2));
    EXPECT_EQ(EINVAL, si_bignum_netbytes2bignum(&out, three, 3));  // half a digit
    EXPECT_EQ(EINVAL, si_bignum_netbytes2bignum(&out, three, -2));
}

TEST(BignumTest, AdditionCarriesAcrossDigits)
{
    struct Case {
        const char *a, *b;
        std::vector<si_digit_t> sum;
    };
    const Case cases[] = {
        {"FFFF", "1", {0x0000, 0x0001}},
        {"1", "FFFF", {0x0000, 0x0001}},
        {"10001", "FFFF", {0x0000, 0x0002}},
        {"FFFFFFFF", "1", {0x0000, 0x0000, 0x0001}},
        {"1234FFFF0000", "1", {0x0001, 0xFFFF, 0x1234}},
        {"0", "0", {0x0000}},
    };
    for (const Case &c : cases) {
        Big a, b, r;
        from_hex(a, c.a);
        from_hex(b, c.b);
        ASSERT_EQ(0, dv_si_bignum_add(&r, &a, &b)) << c.a << " + " << c.b;
        EXPECT_EQ(c.sum, digits_of(r.bn)) << c.a << " + " << c.b;
    }
}

TEST(BignumTest, SubtractionBorrowsAndTrims)
{
    struct Case {
        const char *a, *b;
        std::vector<si_digit_t> diff;
    };
    const Case cases[] = {
        {"10000", "1", {0xFFFF}},
        {"20000", "FFFF", {0x0001, 0x0001}},
        {"123456789", "123456789", {0x0000}},
        {"100000000", "1", {0xFFFF, 0xFFFF}},
        {"ABCDEF", "0", {0xCDEF, 0x00AB}},
        {"1", "2", {0xFFFF}},  // a < b: wraps modulo 65536^digits
    };
    for (const Case &c : cases) {
        Big a, b, r;
        from_hex(a, c.a);
        from_hex(b, c.b);
        ASSERT_EQ(0, dv_si_bignum_subtract(&r, &a, &b)) << c.a << " - " << c.b;
        EXPECT_EQ(c.diff, digits_of(r.bn)) << c.a << " - " << c.b;
    }
    Big a, b, r;
    from_hex(a, "1");
    from_hex(b, "10000");
    EXPECT_EQ(EINVAL, dv_si_bignum_subtract(&r, &a, &b));
}

TEST(BignumTest, MultiplicationByHand)
{
    struct Case {
        const char *a, *b, *product;
    };
    const Case cases[] = {
        {"FFFF", "FFFF", "fffe0001"},
        {"0", "123456789", "0"},
        {"123456789", "0", "0"},
        {"1", "ABCDEF0123", "abcdef0123"},
        {"ABCDEF0123", "1", "abcdef0123"},
        {"10000", "10000", "100000000"},
        {"FFFFFFFFFFFFFFFF", "FFFFFFFFFFFFFFFF", "fffffffffffffffe0000000000000001"},
    };
    for (const Case &c : cases) {
        Big a, b, r;
        from_hex(a, c.a);
        from_hex(b, c.b);
        ASSERT_EQ(0, dv_si_bignum_multiply(&r, &a, &b)) << c.a << " * " << c.b;
        EXPECT_EQ(c.product, hex_of(r.bn)) << c.a << " * " << c.b;
        EXPECT_TRUE(r.bn.nDigits == 1 || r.bn.value[r.bn.nDigits - 1] != 0)
            << "untrimmed " << c.a << " * " << c.b;
    }
    Big z, x, r;
    from_hex(z, "0");
    from_hex(x, "FFFF");
    ASSERT_EQ(0, dv_si_bignum_multiply(&r, &z, &x));
    EXPECT_EQ(std::vector<si_digit_t>{0}, digits_of(r.bn));
}

TEST(BignumTest, DivisionCornerCases)
{
    struct Case {
        const char *a, *b;
        std::vector<si_digit_t> q, r;
    };
    const Case cases[] = {
        // A single-digit divisor leaves q with all of the dividend's digits.
        {"10000", "FFFF", {0x0001, 0x0000}, {0x0001}},
        {"FFFFFFFF", "FFFF", {0x0001, 0x0001}, {0x0000}},
        // The running remainder exceeds 0x7FFF: the digit division must be
        // unsigned.
        {"FFFEFFFE", "FFFF", {0xFFFF, 0x0000}, {0xFFFD}},
        {"123456789ABC", "1000000000000000", {0x0000}, {0x9ABC, 0x5678, 0x1234}},
        {"0", "1234", {0x0000}, {0x0000}},
        // Cases whose first quotient estimate is one too large after the
        // correction test, so the divisor is added back.
        {"7fff7fff80000001ffff", "7fff7ffffffe", {0xFFFF, 0xFFFF}, {0xFFFD, 0x8001, 0x0001}},
        {"ffff80017fff8001fffe", "80008001ffff", {0xFFFE, 0xFFFC, 0x0001}, {0xFFFC, 0x8002, 0x0008}},
        {"7ffffffe80010000", "fffe00018000", {0x8000}, {0x0000, 0xC001, 0xFFFD}},
    };
    for (const Case &c : cases) {
        Big a, b, q, r;
        from_hex(a, c.a);
        from_hex(b, c.b);
        ASSERT_EQ(0, dv_si_bignum_divide(&q, &r, &a, &b)) << c.a << " / " << c.b;
        EXPECT_EQ(c.q, digits_of(q.bn)) << "quotient " << c.a << " / " << c.b;
        EXPECT_EQ(c.r, digits_of(r.bn)) << "remainder " << c.a << " / " << c.b;
    }
}

TEST(BignumTest, DivisionErrors)
{
    Big a, zero, untrimmed, empty;
    from_hex(a, "123456789");
    from_hex(zero, "0");
    from_hex(untrimmed, "00000001");  // digits 1, 0: a zero top digit
    ASSERT_EQ(0, dv_si_bignum_init(&empty, 0));
    {
        Big q, r;
        EXPECT_EQ(SI_DIVIDE_BY_ZERO, dv_si_bignum_divide(&q, &r, &a, &zero));
        EXPECT_EQ(nullptr, q.bn.value);
        EXPECT_EQ(nullptr, r.bn.value);
    }
    {
        Big q, r;
        EXPECT_EQ(EINVAL, dv_si_bignum_divide(&q, &r, &a, &untrimmed));
    }
    {
        Big q, r;
        EXPECT_EQ(EINVAL, dv_si_bignum_divide(&q, &r, &a, &empty));
    }
    {
        Big r;
        EXPECT_EQ(SI_DIVIDE_BY_ZERO, dv_si_bignum_modulo(&r, &a, &zero));
    }
}

TEST(BignumTest, ModuloAndModularProduct)
{
    Big a, b, m, r, p;
    from_hex(a, "123456789ABCDEF");
    from_hex(b, "FEDCBA987654321");
    from_hex(m, "10001");
    ASSERT_EQ(0, dv_si_bignum_modulo(&r, &a, &m));
    // 65536 is -1 mod 65537: 0xCDEF - 0x89AB + 0x4567 - 0x0123 = 0x8888.
    EXPECT_EQ("8888", hex_of(r.bn));
    ASSERT_EQ(0, si_bignum_modmultiply(&p, &a, &b, &m));
    // b mod 65537 = 0x4321 - 0x8765 + 0xCBA9 - 0x0FED = 0x7778, and
    // 0x8888 * 0x7778 = 0x3FB737C0 = 0x3FB6 * 65537 + 0xF80A.
    EXPECT_EQ("f80a", hex_of(p.bn));
    Big zero, e;
    from_hex(zero, "0");
    EXPECT_EQ(SI_DIVIDE_BY_ZERO, si_bignum_modmultiply(&e, &a, &b, &zero));
}

TEST(BignumTest, PowerKnownAnswers)
{
    struct Case {
        const char *x, *n, *result;
    };
    const Case cases[] = {
        {"2", "0", "1"},
        {"0", "0", "1"},
        {"0", "5", "0"},
        {"3", "5", "f3"},
        {"ABCDEF", "1", "abcdef"},
        {"2", "64", "10000000000000000000000000"},  // 2^100
        {"FFFF", "2", "fffe0001"},
    };
    for (const Case &c : cases) {
        Big x, n, r;
        from_hex(x, c.x);
        from_hex(n, c.n);
        ASSERT_EQ(0, dv_si_bignum_pow(&r, &x, &n)) << c.x << " ^ " << c.n;
        EXPECT_EQ(c.result, hex_of(r.bn)) << c.x << " ^ " << c.n;
    }
}

TEST(BignumTest, ModularPowerKnownAnswers)
{
    struct Case {
        const char *x, *n, *p, *result;
    };
    const Case cases[] = {
        {"2", "0", "1", "1"},          // a zero exponent gives 1 whatever p is
        {"3", "5", "7", "5"},          // 243 mod 7
        {"4", "D", "1F1", "1bd"},      // 4^13 mod 497 = 445
        {"5", "3", "1", "0"},
        {"7", "0", "0", "1"},
        // Fermat: 3^(p-1) mod p = 1 for the prime p = 2^127 - 1.
        {"3", "7ffffffffffffffffffffffffffffffe", "7fffffffffffffffffffffffffffffff", "1"},
        // ... and 3^p mod p = 3.
        {"3", "7fffffffffffffffffffffffffffffff", "7fffffffffffffffffffffffffffffff", "3"},
    };
    for (const Case &c : cases) {
        Big x, n, p, r;
        from_hex(x, c.x);
        from_hex(n, c.n);
        from_hex(p, c.p);
        ASSERT_EQ(0, dv_si_bignum_modpow(&r, &x, &n, &p)) << c.x << "^" << c.n << " mod " << c.p;
        EXPECT_EQ(c.result, hex_of(r.bn)) << c.x << "^" << c.n << " mod " << c.p;
    }
}

TEST(BignumTest, ModularPowerReportsTheFirstError)
{
    Big x, n, zero, r;
    from_hex(x, "3");
    from_hex(n, "5");
    from_hex(zero, "0");
    EXPECT_EQ(SI_DIVIDE_BY_ZERO, dv_si_bignum_modpow(&r, &x, &n, &zero));
    EXPECT_EQ(nullptr, r.bn.value) << "no number is left behind after an error";
    EXPECT_EQ(0, r.bn.nDigits);
}

TEST(BignumTest, RandomOperandsAgreeWithOpenSSL)
{
    std::mt19937 gen(20240611);
    BN_CTX *ctx = BN_CTX_new();
    ASSERT_NE(nullptr, ctx);
    for (int i = 0; i < 300; ++i) {
        const std::string ha = random_hex(gen, 12);
        const std::string hb = random_hex(gen, 6);
        SCOPED_TRACE("a=" + ha + " b=" + hb);
        Big a, b;
        from_hex(a, ha);
        from_hex(b, hb);
        BIGNUM *A = to_bn(ha), *B = to_bn(hb);
        BIGNUM *E = BN_new(), *F = BN_new();

        Big sum, prod, q, r;
        ASSERT_EQ(0, dv_si_bignum_add(&sum, &a, &b));
        BN_add(E, A, B);
        EXPECT_EQ(bn_hex(E), hex_of(sum.bn));

        ASSERT_EQ(0, dv_si_bignum_multiply(&prod, &a, &b));
        BN_mul(E, A, B, ctx);
        EXPECT_EQ(bn_hex(E), hex_of(prod.bn));

        ASSERT_EQ(0, dv_si_bignum_divide(&q, &r, &a, &b));
        BN_div(E, F, A, B, ctx);
        EXPECT_EQ(bn_hex(E), hex_of(q.bn));
        EXPECT_EQ(bn_hex(F), hex_of(r.bn));

        if (BN_cmp(A, B) >= 0 && a.bn.nDigits >= b.bn.nDigits) {
            Big diff;
            ASSERT_EQ(0, dv_si_bignum_subtract(&diff, &a, &b));
            BN_sub(E, A, B);
            EXPECT_EQ(bn_hex(E), hex_of(diff.bn));
        }
        BN_free(A);
        BN_free(B);
        BN_free(E);
        BN_free(F);
    }
    for (int i = 0; i < 20; ++i) {
        const std::string hx = random_hex(gen, 16);
        const std::string hn = random_hex(gen, 8);
        const std::string hp = random_hex(gen, 16);
        SCOPED_TRACE("x=" + hx + " n=" + hn + " p=" + hp);
        Big x, n, p, r;
        from_hex(x, hx);
        from_hex(n, hn);
        from_hex(p, hp);
        ASSERT_EQ(0, dv_si_bignum_modpow(&r, &x, &n, &p));
        BIGNUM *X = to_bn(hx), *N = to_bn(hn), *P = to_bn(hp), *E = BN_new();
        BN_mod_exp(E, X, N, P, ctx);
        EXPECT_EQ(bn_hex(E), hex_of(r.bn));
        BN_free(X);
        BN_free(N);
        BN_free(P);
        BN_free(E);
    }
    BN_CTX_free(ctx);
}

TEST(BignumTest, CompareZeroAndAssign)
{
    struct Case {
        const char *a, *b;
        int sign;
    };
    const Case cases[] = {
        {"1", "1", 0},        {"10000", "FFFF", 1}, {"FFFF", "10000", -1},
        {"12345", "12346", -1}, {"22345", "12345", 1}, {"0", "0", 0},
    };
    for (const Case &c : cases) {
        Big a, b;
        from_hex(a, c.a);
        from_hex(b, c.b);
        si_int32_t result = 99;
        ASSERT_EQ(0, dv_si_bignum_cmp(&result, &a, &b));
        EXPECT_EQ(c.sign, (result > 0) - (result < 0)) << c.a << " <=> " << c.b;
    }

    Big untrimmedZero, empty, one;
    from_hex(untrimmedZero, "00000000");
    ASSERT_EQ(0, dv_si_bignum_init(&empty, -1));
    EXPECT_EQ(nullptr, empty.bn.value);
    from_hex(one, "1");
    dv_bool_t z = 0;
    ASSERT_EQ(0, dv_si_bignum_iszero(&z, &untrimmedZero));
    EXPECT_TRUE(z);
    ASSERT_EQ(0, dv_si_bignum_iszero(&z, &empty));
    EXPECT_TRUE(z);
    ASSERT_EQ(0, dv_si_bignum_iszero(&z, &one));
    EXPECT_FALSE(z);

    // The target grows to take a longer number, and keeps its own copy.
    Big target, source;
    from_hex(target, "1");
    from_hex(source, "123456789ABCDEF0123");
    ASSERT_EQ(0, dv_si_bignum_assign(&target, &source));
    EXPECT_EQ(digits_of(source.bn), digits_of(target.bn));
    ASSERT_EQ(0, dv_si_bignum_destroy(&source));
    EXPECT_EQ("123456789abcdef0123", hex_of(target.bn));
    EXPECT_EQ(nullptr, source.bn.value);
    EXPECT_EQ(0, source.bn.nDigits);
    EXPECT_EQ(0u, source.bn.size);
}

} // namespace
