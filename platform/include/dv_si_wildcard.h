/*
 * Wildcard patterns and POSIX extended regular expressions.
 *
 * The layer's own pattern language, always matched against a whole string:
 *   *          any run of characters, possibly empty
 *   ?          exactly one character (n of them: exactly n)
 *   [set]      one character of the set; [^set] inverts it; a-z ranges
 *   <lo-hi>    a run of decimal digits whose value lies in [lo, hi]; either
 *              bound may be left out (0 and 4294967295)
 *   a|b        alternatives, tried from left to right
 *   t1&t2      both terms must match; t1~t2: t1 must match and t2 must not;
 *              a leading "~" negates the first term
 *   \c         the character c itself; write ( ) > ] this way
 *
 * A compiled pattern (dv_wildcard_t) or expression (dv_regexp_t) belongs to
 * the caller, who frees it with the matching free function. Matching only
 * reads the compiled form, so several threads may match one pattern at once;
 * a caller that replaces patterns while others match may hang a reader-writer
 * lock (allocated with malloc) on `lock`, which is destroyed and freed with
 * the pattern.
 */
#ifndef DV_SI_WILDCARD_H
#define DV_SI_WILDCARD_H

#include <regex.h>

#include "dv_si_types.h"
#include "dv_si_rwlock.h"

DV_EXTERN_C_BEGIN

#define DV_WILDCARD_MAGIC      0x57494C44u /* "WILD" */
#define DV_WILDCARD_MAGIC_FREE 0x77696C64u /* "wild" */
#define DV_REGEXP_MAGIC        0x52454758u /* "REGX" */
#define DV_REGEXP_MAGIC_FREE   0x72656778u /* "regx" */

/* One term of a pattern; its layout is private to the matcher. */
struct Matcher;

typedef struct dv_wildcard {
    uint32_t magic;
    si_rwlock_t *lock;     /* null after compiling; the caller may attach one */
    struct Matcher *m;     /* one per term, ended by an entry with a null bp */
} dv_wildcard_t;

typedef struct dv_regexp {
    uint32_t magic;
    si_rwlock_t *lock;
    regex_t regex;
} dv_regexp_t;

/* Null for a null text, a syntax error or lack of memory. */
dv_wildcard_t *dv_si_compile_pattern(const char *pattern);
/* 0 on a match, ENOENT when the string does not match, EINVAL for a null
 * argument, an invalid handle or a damaged pattern. */
dv_err_t dv_si_match_wildcard(const dv_wildcard_t *pattern, const char *string);
/* Ignores null and invalid handles. */
void dv_si_free_wildcard(dv_wildcard_t *pattern);

/* Null for a null text, lack of memory or an expression that does not
 * compile. */
dv_regexp_t *dv_si_compile_regexp(const char *expression);
/* 0 when the leftmost match covers the whole string, ENOENT when not,
 * ENOMEM when matching ran out of memory, EINVAL otherwise. */
dv_err_t dv_si_match_regexp(const dv_regexp_t *expression, const char *string);
/* Ignores null and invalid handles. */
void dv_si_free_regexp(dv_regexp_t *expression);

DV_EXTERN_C_END

#endif /* DV_SI_WILDCARD_H */
