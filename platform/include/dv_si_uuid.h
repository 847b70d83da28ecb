/*
 * Process-unique 16-byte identifiers and their compact "z" text form.
 *
 * An identifier is made from a coarse clock counter (units of 0.262144 s
 * since 1980, kept strictly increasing within the process), the process
 * number and the host's IPv4 address. It is unique per host and process over
 * time but predictable: never use one as a secret, session key or token.
 * These are not RFC 4122 UUIDs.
 *
 * The text form is "z" followed by base-32 characters from the alphabet
 * "v0123456789abcdefghijkLmnopqrstu"; runs of zero groups fold into "v"
 * (one) to "z" (five). At most 27 characters.
 *
 * Ownership: records and texts that a call allocates (null argument) are
 * malloc'ed and belong to the caller, who frees them with free().
 * Thread-safety: every function may be called from any thread once the
 * network component has started.
 */
#ifndef DV_SI_UUID_H
#define DV_SI_UUID_H

#include <stdint.h>

#include "dv_si_types.h"

/* Size of the buffer dv_si_uuid_btoz allocates when given none; a caller's
 * buffer needs at least DV_SI_UUID_TEXT_MIN bytes. */
#define DV_SI_UUID_TEXT_ALLOC 37
#define DV_SI_UUID_TEXT_MIN   28

DV_EXTERN_C_BEGIN

typedef struct si_uuid {
    uint32_t time_high; /* low 32 bits of the time counter, network order */
    uint16_t time_low;  /* low 16 bits of the process number, host order */
    int16_t reserved;   /* always 0 */
    uint8_t family;     /* host address family (2), 0 when not resolved */
    uint8_t host[7];    /* IPv4 address and 3 zero bytes, or random bytes */
} si_uuid_t;

/* Sets up the counter's mutex; run by the network component's start-up. */
dv_err_t dv_si_uuid_component_init(void);

/* Fills *uuidp (or a new record when uuidp is null). Null when the record
 * cannot be allocated or the host name is unavailable. */
si_uuid_t *dv_si_uuid_creat(si_uuid_t *uuidp);
/* Text form into stringp (or a new DV_SI_UUID_TEXT_ALLOC-byte buffer when
 * null). Null when the buffer cannot be allocated or uuidp is null. */
char *dv_si_uuid_btoz(const si_uuid_t *uuidp, char *stringp);
/* Reads a text form (first character not checked, letters in either case)
 * into *uuidp (or a new record). Null for a malformed or short text. */
si_uuid_t *dv_si_uuid_ztob(const char *stringp, si_uuid_t *uuidp);
/* Copies u2 into u1; returns u1. */
si_uuid_t *dv_si_uuid_cpy(si_uuid_t *u1, const si_uuid_t *u2);
/* 0 when equal; otherwise the difference of the first unequal 32-bit words
 * (memory order, host byte order) as unsigned numbers. */
long dv_si_uuid_cmp(const si_uuid_t *u1, const si_uuid_t *u2);
/* Hash from the low half of the time field and the process number. */
unsigned int dv_si_uuid_hash(const si_uuid_t *id);

DV_EXTERN_C_END

#endif /* DV_SI_UUID_H */
