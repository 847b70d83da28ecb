// Module component start-up and the translation between base names and the
// file names of libraries and program modules.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_module.h"
#include "module/si_module_internal.h"

namespace {

// Callers name modules, never files: a path or an extension is refused.
dv_err_t si_make_name(const char *base, const char *prefix, const char *suffix,
                      char **name)
{
    if (base == nullptr || name == nullptr)
        return EFAULT;
    if (strchr(base, '/') != nullptr)
        return SI_EBADPATH;
    if (strstr(base, suffix) != nullptr)
        return SI_ENOEXTENSION;
    size_t plen = strlen(prefix), blen = strlen(base), slen = strlen(suffix);
    char *p = static_cast<char *>(malloc(plen + blen + slen + 1));
    if (p == nullptr)
        return ENOMEM;
    memcpy(p, prefix, plen);
    memcpy(p + plen, base, blen);
    memcpy(p + plen + blen, suffix, slen + 1);
    *name = p;
    return 0;
}

}  // namespace

extern "C" dv_err_t dv_si_module_component_init(void)
{
    // A failed registration is logged by the registrar; numbers still work.
    (void)_dv_RTLD_error_table_init();
    return 0;
}

extern "C" dv_err_t dv_si_base_to_library_name(const char *base, char **name)
{
    return si_make_name(base, DV_SI_LIBRARY_PREFIX, DV_SI_LIBRARY_SUFFIX, name);
}

extern "C" dv_err_t si_program_name(const char *base, char **name)
{
    return si_make_name(base, "", DV_SI_PROGRAM_SUFFIX, name);
}

extern "C" dv_err_t si_library_name_to_base(const char *filename, char **base)
{
    if (filename == nullptr || base == nullptr)
        return EFAULT;
    const char *slash = strrchr(filename, '/');
    const char *file = slash != nullptr ? slash + 1 : filename;
    const size_t plen = strlen(DV_SI_LIBRARY_PREFIX);
    if (strncmp(file, DV_SI_LIBRARY_PREFIX, plen) != 0)
        return ENOSYS;
    const char *rest = file + plen;
    size_t rlen = strlen(rest);
    // The suffix is taken on trust, but an empty base would name nothing.
    if (rlen <= 3)
        return EINVAL;
    char *p = strndup(rest, rlen - 3);
    if (p == nullptr)
        return ENOMEM;
    *base = p;
    return 0;
}

extern "C" dv_err_t dv_si_module_create_list(dv_module_list_t *list)
{
    if (list == nullptr)
        return EINVAL;
    *list = nullptr;
    return 0;
}

extern "C" dv_err_t dv_si_module_destroy_list(dv_module_list_t)
{
    return 0;
}
