// Accepted peers (--accept), the interface address (--useif) and the
// authority descriptors (---ident, ---auth).
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <search.h>
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <string>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_option.h"
#include "dv_si_privopen.h"
#include "dv_si_stdopt.h"
#include "dv_si_syslog.h"
#include "main/si_privopen_internal.h"

namespace {

// The accept list: IPv4 socket addresses (port 0) in dv_si_addrcmp order;
// empty admits every peer. The interface address shares its mutex.
si_mutex_t accept_mutex = SI_MUTEX_INITIALIZER;
void *accept_root = nullptr;
struct sockaddr_in interface_addr;
bool have_interface = false;

class AcceptLock {
public:
    AcceptLock() { DV_SI_PANIC_IF(dv_si_mutex_lock(&accept_mutex) != 0); }
    ~AcceptLock() { DV_SI_PANIC_IF(dv_si_mutex_unlock(&accept_mutex) != 0); }
    AcceptLock(const AcceptLock &) = delete;
    AcceptLock &operator=(const AcceptLock &) = delete;
};

int address_order(const void *a, const void *b)
{
    return dv_si_addrcmp(static_cast<const struct sockaddr *>(a),
                         static_cast<const struct sockaddr *>(b));
}

// The text of a MAIN message with its one %s directive filled.
std::string main_text(dv_err_t number, const char *arg)
{
    char line[512];
    const char *format = dv_si_strerror(number);
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    snprintf(line, sizeof line, format, arg);
#pragma GCC diagnostic pop
    return line;
}

// The two lines of a value that is not a usable address.
void report_bad_address(const char *value, dv_err_t cause)
{
    std::string first = main_text(MAIN_EBADIP, value);
    fprintf(stderr, "%s-%s-%s\n", "MAIN", "F", first.c_str());
    const char *facility = nullptr;
    const char *text = nullptr;
    (void)dv_si_get_error_info(cause, &facility, nullptr, &text, nullptr);
    fprintf(stderr, " %s-%s\n", facility, text);
}

// Adds the IPv4 addresses of one --accept value. Call under the mutex.
dv_err_t accept_value(const char *value)
{
    for (unsigned int room = 2;; room *= 2) {
        struct sockaddr *found =
            static_cast<struct sockaddr *>(calloc(room, sizeof(struct sockaddr)));
        if (found == nullptr)
            return ENOMEM;
        unsigned int count = room;
        dv_err_t err = dv_si_name2addr(value, found, sizeof(struct sockaddr), &count);
        if (err != 0) {
            free(found);
            report_bad_address(value, err);
            return EINVAL;
        }
        if (count >= room) {
            // There may be more than there was room for.
            free(found);
            continue;
        }
        for (unsigned int i = 0; i < count; ++i) {
            const struct sockaddr_in *sin = reinterpret_cast<struct sockaddr_in *>(&found[i]);
            dv_err_t cause = sin->sin_family != AF_INET ? MAIN_ENOTINET
                             : sin->sin_port != 0       ? MAIN_EPORTFORBIDDEN
                                                        : 0;
            if (cause != 0) {
                free(found);
                report_bad_address(value, cause);
                return EINVAL;
            }
            struct sockaddr_in *entry =
                static_cast<struct sockaddr_in *>(malloc(sizeof(struct sockaddr_in)));
            if (entry == nullptr) {
                free(found);
                return ENOMEM;
            }
            *entry = *sin;
            void *slot = tsearch(entry, &accept_root, address_order);
            if (slot == nullptr || *static_cast<void **>(slot) != entry)
                free(entry);
            if (slot == nullptr) {
                free(found);
                return ENOMEM;
            }
        }
        free(found);
        return 0;
    }
}

bool no_more_values(char **option)
{
    return option == nullptr || *option == nullptr || **option == '\0';
}

// A whole number and nothing after it.
bool whole_number(const std::string &text, int32_t *value)
{
    int number;
    char extra;
    if (sscanf(text.c_str(), "%d%c", &number, &extra) != 1 || number < 0)
        return false;
    *value = number;
    return true;
}

}  // namespace

extern "C" {

dv_err_t si_accept_component_init(void)
{
    return dv_si_mutex_init(&accept_mutex, nullptr);
}

dv_err_t si_accept_parse(char **option, char *value)
{
    if (value == nullptr)
        return EINVAL;
    AcceptLock lock;
    tdestroy(accept_root, free);
    accept_root = nullptr;
    if (strcmp(value, "any") == 0 && no_more_values(option))
        return 0;
    char *next = value;
    do {
        dv_err_t err = accept_value(next);
        if (err != 0)
            return err;
    } while (dv_si_moreoptval(option, &next));
    return 0;
}

dv_err_t si_useif_parse(char *value)
{
    if (value == nullptr)
        return EINVAL;
    struct sockaddr found[2];
    memset(found, 0, sizeof found);
    unsigned int count = 2;
    dv_err_t cause = dv_si_name2addr(value, found, sizeof found[0], &count);
    const struct sockaddr_in *sin = reinterpret_cast<struct sockaddr_in *>(&found[0]);
    if (cause == 0) {
        cause = count >= 2                     ? MAIN_ERESAMBIG
                : sin->sin_family != AF_INET   ? MAIN_ENOTINET
                : sin->sin_port != 0           ? MAIN_EPORTFORBIDDEN
                                               : 0;
    }
    if (cause != 0) {
        report_bad_address(value, cause);
        return EINVAL;
    }
    {
        AcceptLock lock;
        interface_addr = *sin;
        have_interface = true;
    }
    char text[481];
    if (dv_si_addr2str(&found[0], sizeof(struct sockaddr_in), text, sizeof text) != 0)
        text[0] = '\0';
    std::string line = main_text(MAIN_EUSEIF, text);
    fprintf(stderr, "%s-%s-%s\n", "MAIN", "N", line.c_str());
    return 0;
}

dv_bool_t dv_si_address_is_acceptable(struct sockaddr *addr)
{
    AcceptLock lock;
    if (accept_root == nullptr)
        return 1;
    if (addr == nullptr || addr->sa_family != AF_INET)
        return 0;
    return tfind(addr, &accept_root, address_order) != nullptr;
}

dv_err_t dv_si_get_ifaddr(struct sockaddr_in *addr)
{
    if (addr == nullptr)
        return EINVAL;
    memset(addr, 0, sizeof *addr);
    AcceptLock lock;
    if (have_interface) {
        *addr = interface_addr;
    } else {
        addr->sin_family = AF_INET;
        addr->sin_addr.s_addr = htonl(INADDR_ANY);
        addr->sin_port = 0;
    }
    return 0;
}

dv_err_t authparse(char *option, char *value, idauth *iadata)
{
    (void)option;
    int32_t in = -1;
    int32_t out = -1;
    const char *prog = nullptr;
    bool ok = false;
    if (value != nullptr && iadata != nullptr) {
        const char *first = strchr(value, ',');
        if (first != nullptr) {
            const char *second = strchr(first + 1, ',');
            std::string in_text(value, static_cast<size_t>(first - value));
            std::string out_text = second != nullptr
                                       ? std::string(first + 1, static_cast<size_t>(second - first - 1))
                                       : std::string(first + 1);
            prog = second != nullptr && second[1] != '\0' ? second + 1 : nullptr;
            ok = whole_number(in_text, &in) && whole_number(out_text, &out);
        }
    }
    if (!ok) {
        dv_si_main_usage(nullptr);
        return EINVAL;
    }
    char *copy = nullptr;
    if (prog != nullptr) {
        copy = strdup(prog);
        if (copy == nullptr)
            return ENOMEM;
    }
    free(iadata->prog);
    iadata->in = in;
    iadata->out = out;
    iadata->prog = copy;
    iadata->specified = 1;
    return 0;
}

}  // extern "C"
