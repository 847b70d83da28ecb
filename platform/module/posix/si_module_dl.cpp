// Loading through the system's dynamic loader.
#ifndef _GNU_SOURCE
#define _GNU_SOURCE
#endif
#include <ctype.h>
#include <dlfcn.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_module.h"
#include "dv_si_syslog.h"
#include "module/si_module_internal.h"

namespace {

// Drops a loader prefix and the blank after it, if the text has one.
const char *si_after_marker(const char *text, const char *marker)
{
    const char *p = strstr(text, marker);
    if (p == nullptr)
        return nullptr;
    p += strlen(marker);
    if (*p == ' ')
        ++p;
    return p;
}

// The loader searches the RUNPATH of the object that calls it. Sanitizer
// runtimes wrap dlopen, which would make them that object; dlmopen into the
// base namespace is the same load and keeps this library the caller.
dv_err_t si_open(const char *file, char **etextp, void **handle)
{
    void *h = dlmopen(LM_ID_BASE, file, RTLD_NOW | RTLD_GLOBAL);
    if (h == nullptr)
        return si_module_loader_error(dlerror(), etextp);
    *handle = h;
    return 0;
}

}  // namespace

extern "C" dv_err_t si_module_loader_error(const char *text, char **etextp)
{
    if (text == nullptr)
        return SI_ELOADERR;
    const char *e = strstr(text, "errno=");
    if (e != nullptr) {
        e += strlen("errno=");
        if (isdigit(static_cast<unsigned char>(*e))) {
            char *end = nullptr;
            errno = 0;
            long n = strtol(e, &end, 10);
            if (errno == 0 && n > 0 && n <= 0x7fffffff)
                return static_cast<dv_err_t>(n);
        }
    }
    const char *msg = si_after_marker(text, "fatal:");
    if (msg == nullptr)
        msg = si_after_marker(text, "ld.so.1:");
    if (msg == nullptr)
        msg = text;
    char *copy = etextp != nullptr ? strdup(msg) : nullptr;
    if (copy != nullptr)
        *etextp = copy;
    else
        dv_si_syslog(SI_LOG_WARNING, "%s\n", msg);
    return SI_ELOADERR;
}

extern "C" dv_err_t dv_si_library_nload(const char *base, char **etextp,
                                        dv_lhandle_t *handle)
{
    if (etextp != nullptr)
        *etextp = nullptr;
    if (base == nullptr || handle == nullptr)
        return EFAULT;
    char *file = nullptr;
    dv_err_t err = dv_si_base_to_library_name(base, &file);
    if (err != 0)
        return err;
    err = si_open(file, etextp, handle);
    free(file);
    return err;
}

extern "C" dv_err_t dv_si_library_load(const char *base, char **etextp)
{
    dv_lhandle_t handle = nullptr;
    return dv_si_library_nload(base, etextp, &handle);
}

extern "C" dv_err_t dv_si_program_load(const char *base, char **etextp,
                                       si_program_entrypoint_t *entry)
{
    if (etextp != nullptr)
        *etextp = nullptr;
    if (base == nullptr || entry == nullptr)
        return EFAULT;
    char *file = nullptr;
    dv_err_t err = si_program_name(base, &file);
    if (err != 0)
        return err;
    void *handle = nullptr;
    err = si_open(file, etextp, &handle);
    free(file);
    if (err != 0)
        return err;
    void *sym = dlsym(handle, DV_SI_PROGRAM_ENTRY);
    if (sym == nullptr) {
        dlclose(handle);
        return SI_ENOTPROG;
    }
    *entry = reinterpret_cast<si_program_entrypoint_t>(sym);
    return 0;
}

extern "C" void *dv_si_lib_entry(dv_lhandle_t handle, const char *symbol)
{
    return dlsym(handle, symbol);
}

extern "C" void *dv_si_lib_find_symbol(dv_lhandle_t handle, dv_module_list_t,
                                       const char *symbol)
{
    return dlsym(handle, symbol);
}

extern "C" dv_err_t dv_si_library_unload(dv_lhandle_t handle)
{
    if (handle == nullptr)
        return 0;
    return dlclose(handle) == 0 ? 0 : SI_EUNLOADERR;
}
