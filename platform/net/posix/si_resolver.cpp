// The system resolver with its errors turned into DNS-table numbers, and the
// process's own host name, determined once.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <errno.h>
#include <netdb.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_net.h"

namespace {

dv_err_t map_getaddrinfo(int code)
{
    switch (code) {
    case EAI_BADFLAGS: return SI_EAI_BADFLAGS;
    case EAI_NONAME: return SI_EAI_NONAME;
    case EAI_AGAIN: return SI_EAI_AGAIN;
    case EAI_FAIL: return SI_EAI_FAIL;
    case EAI_FAMILY: return SI_EAI_FAMILY;
    case EAI_SERVICE: return SI_EAI_SERVICE;
    case EAI_ADDRFAMILY: return SI_EAI_NONAME;
    case EAI_MEMORY: return SI_EAI_MEMORY;
    case EAI_SYSTEM: return SI_EAI_SYSTEM;
    default: return SI_EUNKNOWN_CODE;
    }
}

dv_err_t map_getnameinfo(int code)
{
    switch (code) {
    case EAI_BADFLAGS: return SI_EAI_BADFLAGS;
    case EAI_NONAME: return SI_EAI_NONAME;
    case EAI_AGAIN: return SI_EAI_AGAIN;
    case EAI_FAIL: return SI_EAI_FAIL;
    case EAI_FAMILY: return SI_EAI_FAMILY;
    case EAI_MEMORY: return SI_EAI_MEMORY;
    case EAI_SYSTEM: return SI_EAI_SYSTEM;
    case EAI_OVERFLOW: return SI_EAI_OVERFLOW;
    default: return SI_EUNKNOWN_CODE;
    }
}

// The process's host name; written once under the once-control.
const size_t HOSTNAME_MAX = 64;
char host_name[HOSTNAME_MAX + 1];
dv_err_t host_name_err = 0;
pthread_once_t host_name_once = PTHREAD_ONCE_INIT;

void determine_host_name()
{
    if (gethostname(host_name, HOSTNAME_MAX) != 0) {
        host_name_err = errno;
        host_name[0] = '\0';
        return;
    }
    host_name[HOSTNAME_MAX] = '\0';
    if (strchr(host_name, '.') != nullptr)
        return;
    // A short name: prefer the fully qualified name of its address. Any
    // failure keeps the short name.
    struct sockaddr addr;
    unsigned int count = 1;
    if (dv_si_name2addr(host_name, &addr, sizeof addr, &count) != 0 || count != 1)
        return;
    char full[HOSTNAME_MAX + 1];
    if (dv_si_addr2name(&addr, sizeof addr, full, sizeof full) == 0)
        memcpy(host_name, full, sizeof full);
}

}  // namespace

extern "C" {

dv_err_t dv_si_getaddrinfo(const char *nodename, const char *servname,
                           const struct addrinfo *hints, si_addrinfo **res)
{
    si_addrinfo *record = static_cast<si_addrinfo *>(malloc(sizeof(si_addrinfo)));
    if (record == nullptr)
        return SI_EAI_MEMORY;
    struct addrinfo *list = nullptr;
    int code = getaddrinfo(nodename, servname, hints, &list);
    if (code != 0) {
        free(record);
        return map_getaddrinfo(code);
    }
    record->info = list;
    record->_native = 1;
    *res = record;
    return 0;
}

void dv_si_freeaddrinfo(si_addrinfo *ai)
{
    if (ai == nullptr)
        return;
    if (ai->_native) {
        if (ai->info != nullptr)
            freeaddrinfo(ai->info);
    } else {
        struct addrinfo *node = ai->info;
        while (node != nullptr) {
            struct addrinfo *next = node->ai_next;
            free(node);
            node = next;
        }
    }
    free(ai);
}

dv_err_t dv_si_getnameinfo(const struct sockaddr *sa, socklen_t salen, char *host,
                           size_t hostlen, char *serv, size_t servlen, int flags)
{
    int code = getnameinfo(sa, salen, host, static_cast<socklen_t>(hostlen), serv,
                           static_cast<socklen_t>(servlen), flags);
    return code == 0 ? 0 : map_getnameinfo(code);
}

dv_err_t dv_si_gethostname(char *name, size_t len)
{
    if (name == nullptr && len != 0)
        return EFAULT;
    int once = pthread_once(&host_name_once, determine_host_name);
    if (once != 0)
        return once;
    if (host_name_err != 0)
        return host_name_err;
    // Never hand out an unterminated name.
    size_t n = strlen(host_name);
    if (len <= n)
        return ERANGE;
    memcpy(name, host_name, n + 1);
    return 0;
}

}  // extern "C"
