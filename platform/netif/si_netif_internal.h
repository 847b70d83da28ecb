// Interface and socket statistics: private state, the enumeration lock, how
// the net-tools are started, and the seam that lets tests run canned tools.
#ifndef SI_NETIF_INTERNAL_H
#define SI_NETIF_INTERNAL_H

#include <stddef.h>

#include "dv_si_command.h"
#include "dv_si_netif.h"

DV_EXTERN_C_BEGIN

// Command texts (split like a shell would, no shell) that stand for
// "/sbin/ifconfig" and "/bin/netstat"; their options are appended as further
// arguments. Null restores the default. 0, or ENAMETOOLONG.
dv_err_t si_netif_set_programs(const char *ifconfig, const char *netstat);

// Initialises the enumeration lock; 0 or its error.
dv_err_t si_netif_sys_component_init(void);

// The interface list is kept for the process and read again at a `_first`
// once older than the lifetime (10 s unless set; 0 reads it at every
// `_first`). Forgetting it makes the next call read it; changing the tools
// forgets it.
void si_netif_forget_interfaces(void);
void si_netif_set_list_lifetime(unsigned int seconds);

DV_EXTERN_C_END

#ifdef __cplusplus

struct si_netif_text {
    char *data;
    size_t size;
};

// calloc'ed by dv_si_netif_init: every member starts zero/null.
struct lin_netif_context_t {
    si_netif_text name;
    si_netif_text hwaddr;
    si_netif_text addr;
    si_netif_text netmask;
    si_netif_text type;
    si_netif_text admin_status;
    si_netif_text oper_status;
    si_uint32_t if_iter;
    si_pipe_t list_pipe;   // "ifconfig -a", read up to the wanted heading
    si_pipe_t detail_pipe; // "ifconfig -a <name>"
    si_uint64_t sock_iter; // sockets of the last table
    si_pipe_t sock_pipe;
};

enum si_netif_tool { SI_NETIF_IFCONFIG, SI_NETIF_NETSTAT };

// Starts the tool with the extra arguments (null-terminated) reading its
// output, as the current user. 0 or the start's error.
dv_err_t si_netif_start(si_netif_tool tool, const char *const *extra, si_pipe_t *handle);
// Serialises every enumeration of the process; failures are fatal.
void si_netif_lock(void);
void si_netif_unlock(void);
// The private state of a live context, or null for a bad magic.
lin_netif_context_t *si_netif_priv(si_netif_context_t *ctx);
// Copies n bytes of src and a NUL into t; false when out of memory.
bool si_netif_text_set(si_netif_text *t, const char *src, size_t n);

#endif

#endif
