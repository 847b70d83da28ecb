// The privileged-open table: sockets prepared while the process still has
// privileges, handed to the socket layer's bind (or raw socket creation) and
// kept open across the program's close for the next bind.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_option.h"
#include "dv_si_privopen.h"
#include "dv_si_syslog.h"
#include "main/si_privopen_internal.h"

namespace {

struct PrivOpenTable {
    si_privopen *privOpen;
    int numElements;
    si_mutex_t mutex;
    dv_bool_t setup;    // the sockets were opened; queries are answered
    dv_bool_t verbose;  // DV_PRIVOPEN_VERBOSE: trace to standard output
};

PrivOpenTable table = {nullptr, 0, SI_MUTEX_INITIALIZER, 0, 0};

bool is_setup()
{
    return __atomic_load_n(&table.setup, __ATOMIC_ACQUIRE) != 0;
}

class TableLock {
public:
    TableLock() { si_privopen_lock(); }
    ~TableLock() { si_privopen_unlock(); }
    TableLock(const TableLock &) = delete;
    TableLock &operator=(const TableLock &) = delete;
};

struct Protocol {
    const char *prefix;
    int32_t socket_type;
    si_privopentype_t family;
};

// Longer prefixes first: "TCP:" also begins "TCP:v6:".
const Protocol PROTOCOLS[] = {
    {"TCP:v6:", 1, DV_PO_INET6}, {"TCP:v4:", 1, DV_PO_INET4}, {"TCP:", 1, DV_PO_INET4},
    {"UDP:v6:", 2, DV_PO_INET6}, {"UDP:v4:", 2, DV_PO_INET4}, {"UDP:", 2, DV_PO_INET4},
    {"IP:v6:", 3, DV_PO_INET6},  {"IP:v4:", 3, DV_PO_INET4},  {"IP:", 3, DV_PO_INET4},
};

// A whole number and nothing after it.
bool whole_number(const char *text, int *value)
{
    char extra;
    return sscanf(text, "%d%c", value, &extra) == 1 && *value >= 0;
}

// The first free slot, enlarging the table by grow slots when there is none.
// Call under the mutex.
si_privopen *free_slot(int grow)
{
    for (int i = 0; i < table.numElements; ++i)
        if (table.privOpen[i].inUse == 0)
            return &table.privOpen[i];
    int n = table.numElements + grow;
    si_privopen *bigger =
        static_cast<si_privopen *>(realloc(table.privOpen, static_cast<size_t>(n) * sizeof(si_privopen)));
    if (bigger == nullptr)
        return nullptr;
    memset(&bigger[table.numElements], 0,
           static_cast<size_t>(grow) * sizeof(si_privopen));
    si_privopen *slot = &bigger[table.numElements];
    table.privOpen = bigger;
    table.numElements = n;
    return slot;
}

}  // namespace

extern "C" {

si_authorities_t authorities = {{-1, -1, 0, nullptr}, {-1, -1, 0, nullptr}};

dv_err_t dv_si_main_component_init(void)
{
    dv_err_t err = si_accept_component_init();
    if (err != 0)
        return err;
    err = dv_si_mutex_init(&table.mutex, nullptr);
    if (err != 0)
        return err;
    table.privOpen = nullptr;
    table.numElements = 0;
    table.setup = 0;
    const char *verbose = getenv("DV_PRIVOPEN_VERBOSE");
    table.verbose = verbose != nullptr && verbose[0] != '\0';
    return 0;
}

void si_privopen_lock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&table.mutex) != 0);
}

void si_privopen_unlock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&table.mutex) != 0);
}

dv_err_t privopen_parse(char **option, char *value)
{
    if (value == nullptr)
        return MAIN_EBADARGVAL;
    const Protocol *proto = nullptr;
    for (const Protocol &p : PROTOCOLS) {
        if (strncmp(value, p.prefix, strlen(p.prefix)) == 0) {
            proto = &p;
            break;
        }
    }
    if (proto == nullptr)
        return MAIN_EBADARGVAL;
    int number;
    if (!whole_number(value + strlen(proto->prefix), &number))
        return MAIN_EBADARGVAL;

    int fd = -1;
    int count = 1;
    char *more = nullptr;
    if (option != nullptr && dv_si_moreoptval(option, &more)) {
        bool ok = more[0] == '#' ? whole_number(more + 1, &count) && count >= 1
                                 : whole_number(more, &fd);
        if (!ok)
            return MAIN_EBADARGVAL;
    }

    for (int i = 0; i < count; ++i) {
        si_privopen *slot = free_slot(count + 10);
        if (slot == nullptr)
            return ENOMEM;
        slot->inUse = 1;
        slot->opentype = proto->family;
        slot->socket_type = proto->socket_type;
        slot->pp = number;
        slot->fd = fd;
        slot->alias = fd;
        slot->err = 0;
        slot->other = nullptr;
    }
    return 0;
}

void priv_DoOpen(void)
{
    for (int i = 0; i < table.numElements; ++i) {
        si_privopen &slot = table.privOpen[i];
        if (slot.inUse != 1 || slot.fd != -1 || slot.err != 0)
            continue;
        bool family_ok = slot.opentype == DV_PO_INET4 || slot.opentype == DV_PO_INET6;
        bool type_ok = slot.socket_type >= 1 && slot.socket_type <= 3;
        if (!family_ok || !type_ok)
            DV_SI_PANIC();
        bool raw = slot.socket_type == 3;
        int port = raw ? 0 : slot.pp;
        int protocol = raw ? slot.pp : 0;
        si_sock_t s = -1;
        dv_err_t err = dv_si_privsocket(&s, slot.opentype, slot.socket_type, protocol, port);
        if (err != 0) {
            // The bind that asks for this socket gets the error.
            if (s != -1)
                close(s);
            slot.err = err;
            continue;
        }
        slot.fd = s;
        slot.alias = s;
    }
}

void si_privopen_setup(void)
{
    TableLock lock;
    priv_DoOpen();
    __atomic_store_n(&table.setup, 1, __ATOMIC_RELEASE);
}

int dv_si_isprivilege_open(int opentype, int st, int port, void *reserved, dv_err_t *err)
{
    (void)reserved;
    dv_err_t ignored;
    if (err == nullptr)
        err = &ignored;
    *err = 0;
    if (!is_setup())
        return -1;
    TableLock lock;
    if (table.verbose)
        printf("  si_isprivilege_open(%d, %d, %d)", opentype, st, port);
    for (int i = 0; i < table.numElements; ++i) {
        si_privopen &slot = table.privOpen[i];
        if (slot.inUse == 1 && slot.opentype == opentype && slot.socket_type == st &&
            slot.pp == port) {
            slot.inUse = 2;
            *err = slot.err;
            if (table.verbose)
                printf("   found: fd=%d err=%d\n", slot.fd, slot.err);
            return slot.fd;
        }
    }
    if (table.verbose)
        printf("   not a privopen port\n");
    return -1;
}

int si_privilege_close(int fd, int alias)
{
    if (!is_setup())
        return fd;
    TableLock lock;
    if (fd != alias) {
        for (int i = 0; i < table.numElements; ++i) {
            si_privopen &slot = table.privOpen[i];
            if (slot.inUse == 2 && slot.fd == fd) {
                if (table.verbose)
                    printf("  si_privilege close fd=%d alias=%d\n", fd, alias);
                slot.alias = alias;
                break;
            }
        }
        return fd;
    }
    for (int i = 0; i < table.numElements; ++i) {
        si_privopen &slot = table.privOpen[i];
        if (slot.inUse == 2 && slot.alias == fd) {
            slot.inUse = 1;
            if (slot.alias != slot.fd)
                return fd;
            // The program used the prepared socket itself: let it close a
            // duplicate so that the prepared one stays open.
            si_sock_t dup = -1;
            if (dv_si_dupsocket(slot.fd, &dup) != 0)
                return -1;
            return dup;
        }
    }
    return fd;
}

}  // extern "C"
