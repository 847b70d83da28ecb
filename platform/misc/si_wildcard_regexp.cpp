// POSIX extended regular expressions behind the same handle style as the
// wildcard patterns; a match must cover the whole string.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_rwlock.h"
#include "dv_si_wildcard.h"

extern "C" dv_regexp_t *dv_si_compile_regexp(const char *expression)
{
    if (expression == nullptr)
        return nullptr;
    dv_regexp_t *r = static_cast<dv_regexp_t *>(calloc(1, sizeof(dv_regexp_t)));
    if (r == nullptr)
        return nullptr;
    if (regcomp(&r->regex, expression, REG_EXTENDED) != 0) {
        free(r);
        return nullptr;
    }
    r->magic = DV_REGEXP_MAGIC;
    return r;
}

extern "C" dv_err_t dv_si_match_regexp(const dv_regexp_t *expression, const char *string)
{
    if (expression == nullptr || string == nullptr || expression->magic != DV_REGEXP_MAGIC)
        return EINVAL;
    regmatch_t match;
    int rc = regexec(&expression->regex, string, 1, &match, 0);
    switch (rc) {
    case 0:
        if (match.rm_so == 0 && static_cast<size_t>(match.rm_eo) == strlen(string))
            return 0;
        return ENOENT;
    case REG_NOMATCH:
        return ENOENT;
    case REG_ESPACE:
        return ENOMEM;
    default:
        return EINVAL;
    }
}

extern "C" void dv_si_free_regexp(dv_regexp_t *expression)
{
    if (expression == nullptr || expression->magic != DV_REGEXP_MAGIC)
        return;
    regfree(&expression->regex);
    if (expression->lock != nullptr) {
        dv_si_rw_destroy(expression->lock);
        free(expression->lock);
    }
    expression->magic = DV_REGEXP_MAGIC_FREE;
    free(expression);
}
