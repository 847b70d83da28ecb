/*
 * Non-negative integers of any size, for the class library's key exchange.
 *
 * A number is an array of 16-bit digits, least significant first, so that
 * every digit product fits an unsigned 32-bit intermediate. Functions that
 * produce a number set up their result record themselves: pass a record that
 * holds no digits; the caller owns the result and releases it with
 * dv_si_bignum_destroy (also after an error). dv_si_bignum_assign is the
 * exception: its target is an initialised record. Results must not alias
 * operands.
 *
 * The byte form exchanged with peers is the digits from the least to the most
 * significant, each as two bytes, high byte first (0x12345678 gives the bytes
 * 56 78 12 34).
 *
 * Thread-safety: no shared state; a record must not be used by other threads
 * while one of them writes it.
 */
#ifndef DV_SI_BIGNUM_H
#define DV_SI_BIGNUM_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN


typedef uint16_t si_digit_t;
typedef uint32_t si_double_digit_t;

typedef struct si_bignum {
    si_digit_t *value;  /* digits, least significant first */
    si_int32_t nDigits; /* digits in use */
    si_uint32_t size;   /* digits allocated */
} si_bignum_t;

/* Registers the BNUM error table. */
dv_err_t dv_si_bignum_component_init(void);

/* Allocates nDigits digits (not cleared) with none in use; -1 allocates
 * nothing. EINVAL, ENOMEM. */
dv_err_t dv_si_bignum_init(si_bignum_t *bn, si_int32_t nDigits);
/* Frees the digits; the record then holds none. */
dv_err_t dv_si_bignum_destroy(si_bignum_t *bn);

/* Leading hexadecimal characters of bytes (at most nBytes) to a number; the
 * top digit keeps any leading zeros of the text. EINVAL for null arguments,
 * an empty text or nBytes <= 0; ENOMEM. */
dv_err_t si_bignum_hex2bignum(si_bignum_t *bn, const si_uchar8_t *bytes, si_int32_t nBytes);
/* Number to byte form in a malloc'ed buffer of 2 * nDigits bytes that the
 * caller frees. EINVAL, ENOMEM. */
dv_err_t si_bignum_bignum2netbytes(si_uchar8_t **bytes, si_int32_t *byteLength,
                                   const si_bignum_t *bn);
/* Byte form to number (not trimmed). EINVAL for null bytes or a negative or
 * odd length; ENOMEM. */
dv_err_t si_bignum_netbytes2bignum(si_bignum_t *bn, const si_uchar8_t *bytes,
                                   si_int32_t byteLength);

/* r = a + b. */
dv_err_t dv_si_bignum_add(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b);
/* r = a - b for a >= b (EINVAL when a has fewer digits than b; for a smaller
 * a of as many digits the result wraps). */
dv_err_t dv_si_bignum_subtract(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b);
/* r = a * b. */
dv_err_t dv_si_bignum_multiply(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b);
/* q = a div b, r = a mod b. SI_DIVIDE_BY_ZERO for a divisor of the single
 * digit 0; EINVAL for a divisor with no digits or a leading zero digit. */
dv_err_t dv_si_bignum_divide(si_bignum_t *q, si_bignum_t *r, const si_bignum_t *a,
                             const si_bignum_t *b);
/* r = a mod b. */
dv_err_t dv_si_bignum_modulo(si_bignum_t *r, const si_bignum_t *a, const si_bignum_t *b);
/* r = ((x mod b) * (y mod b)) mod b. */
dv_err_t si_bignum_modmultiply(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *y,
                               const si_bignum_t *b);
/* r = x^n; x^0 is 1. The first failing step's error is returned. */
dv_err_t dv_si_bignum_pow(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *n);
/* r = x^n mod p; x^0 is 1 whatever p is. The first failing step's error is
 * returned. */
dv_err_t dv_si_bignum_modpow(si_bignum_t *r, const si_bignum_t *x, const si_bignum_t *n,
                             const si_bignum_t *p);

/* Copies rhs into the initialised lhs, growing lhs's digits when needed. */
dv_err_t dv_si_bignum_assign(si_bignum_t *lhs, const si_bignum_t *rhs);
/* *isEqual is true when every digit in use is 0 (also for none). */
dv_err_t dv_si_bignum_iszero(dv_bool_t *isEqual, const si_bignum_t *lhs);
/* Sign of lhs - rhs in *result (only the sign means anything); operands must
 * be trimmed. */
dv_err_t dv_si_bignum_cmp(si_int32_t *result, const si_bignum_t *lhs, const si_bignum_t *rhs);

DV_EXTERN_C_END

#endif /* DV_SI_BIGNUM_H */
