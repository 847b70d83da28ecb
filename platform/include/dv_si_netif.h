/*
 * Network interfaces and sockets of the host: the interfaces with their
 * addresses, flags and packet counters, and the table of TCP and UDP sockets
 * with their owning processes. Both come from the text output of the
 * system's net-tools (ifconfig and netstat), run as child processes.
 *
 * Each interface call fills one record and three validity masks (interface,
 * input counters, output counters); fields without their bit keep what the
 * caller put there. The socket calls fill a caller-supplied array and link
 * its records.
 *
 * Ownership: a context belongs to its creator, who releases it with
 * dv_si_netif_destroy. Texts of an interface record point into the context
 * and stay valid until the next call on it. Thread-safety: one process-wide
 * lock serialises every enumeration, so concurrent callers wait for each
 * other's child processes; a context is used by one thread at a time.
 */
#ifndef DV_SI_NETIF_H
#define DV_SI_NETIF_H

#include <stdint.h>

#include "dv_si_types.h"


/* magic of a live context and of a destroyed one. */
#define SI_NETIF_MAGIC           0x4C637478u
#define SI_NETIF_MAGIC_DESTROYED 0x6C435458u

/* Interface-mask bits. */
#define SI_NETIF_NAME         0x1u
#define SI_NETIF_TYPE         0x2u
#define SI_NETIF_DESCR        0x4u
#define SI_NETIF_ADMIN_STATUS 0x8u
#define SI_NETIF_OPER_STATUS  0x10u
#define SI_NETIF_HWADDR       0x20u
#define SI_NETIF_FAMILY       0x40u
#define SI_NETIF_ADDR         0x80u
#define SI_NETIF_NETMASK      0x100u
#define SI_NETIF_MULTICAST    0x200u
#define SI_NETIF_MTU          0x400u
#define SI_NETIF_INDEX        0x800u
#define SI_NETIF_INPUT_STATS  0x1000u
#define SI_NETIF_OUTPUT_STATS 0x2000u

/* Input- and output-mask bits, in counter order. */
#define SI_NETIF_PKTS_TOTAL     0x1u
#define SI_NETIF_PKTS_OK        0x2u
#define SI_NETIF_PKTS_ERR       0x4u
#define SI_NETIF_PKTS_DROP      0x8u
#define SI_NETIF_PKTS_OVERFLOW  0x10u
#define SI_NETIF_PKTS_COLLISION 0x20u

/* Socket-mask bits. */
#define SI_SOCKET_PROTOCOL       0x1u
#define SI_SOCKET_RECV_Q         0x2u
#define SI_SOCKET_SEND_Q         0x4u
#define SI_SOCKET_LOCAL_ADDRESS  0x8u
#define SI_SOCKET_LOCAL_PORT     0x10u
#define SI_SOCKET_REMOTE_ADDRESS 0x20u
#define SI_SOCKET_REMOTE_PORT    0x40u
#define SI_SOCKET_STATE          0x80u
#define SI_SOCKET_PROGNAME       0x100u
#define SI_SOCKET_PID            0x200u

#define SI_SOCKET_TEXT_LEN 256

DV_EXTERN_C_BEGIN

typedef struct si_netif_context {
    void *sysdata;
    si_uint32_t magic;
} si_netif_context_t;

/* Counters hold the number read modulo 2^32. */
typedef struct si_netif_input_stats_s {
    si_uint64_t ipkts_total;
    si_uint64_t ipkts_ok;
    si_uint64_t ipkts_err;
    si_uint64_t ipkts_drop;
    si_uint64_t ipkts_overflow;
    si_uint64_t ipkts_collision;
} si_netif_input_stats_t;

typedef struct si_netif_output_stats_s {
    si_uint64_t opkts_total;
    si_uint64_t opkts_ok;
    si_uint64_t opkts_err;
    si_uint64_t opkts_drop;
    si_uint64_t opkts_overflow;
    si_uint64_t opkts_collision;
} si_netif_output_stats_t;

typedef struct si_netif_s {
    const char *name;
    const char *type;         /* "BROADCAST", "LOOPBACK" or "POINTTOPOINT" */
    const char *descr;
    const char *admin_status;
    const char *oper_status;  /* "UP" */
    const char *hwaddr;
    const char *family;       /* "AF_INET" */
    const char *addr;
    const char *netmask;
    dv_bool_t supports_multicast;
    si_uint32_t mtu;
    si_uint32_t index;
    si_netif_input_stats_t input_stats;
    si_netif_output_stats_t output_stats;
} si_netif_t;

typedef enum si_protocol_e {
    SOCKET_PROTOCOL_UDP = 0,
    SOCKET_PROTOCOL_TCP = 1,
    SOCKET_PROTOCOL_UNIX = 2,
    SOCKET_PROTOCOL_UNKNOWN = 3
} si_protocol_t;

typedef enum si_socket_state_e {
    SOCKET_STATE_CLOSED = 0,
    SOCKET_STATE_CLOSING = 1,
    SOCKET_STATE_LISTEN = 2,
    SOCKET_STATE_ESTABLISHED = 3,
    SOCKET_STATE_SYN_SENT = 4,
    SOCKET_STATE_SYN_RECEIVED = 5,
    SOCKET_STATE_TIME_WAIT = 6,
    SOCKET_STATE_CLOSE_WAIT = 7,
    SOCKET_STATE_FIN_WAIT_1 = 8,
    SOCKET_STATE_FIN_WAIT_2 = 9,
    SOCKET_STATE_LAST_ACK = 10,
    SOCKET_STATE_BOUND = 11,
    SOCKET_STATE_UNKNOWN = 12
} si_socket_state_t;

typedef struct si_socket_s {
    si_uint32_t socket_flags; /* the mask */
    si_protocol_t protocol;
    si_uint64_t recv_q;
    si_uint64_t send_q;
    char local_address[SI_SOCKET_TEXT_LEN];
    si_uint16_t local_port;
    char remote_address[SI_SOCKET_TEXT_LEN];
    si_uint16_t remote_port;
    si_socket_state_t state;
    char progname[SI_SOCKET_TEXT_LEN];
    si_uint64_t pid;
    si_uint64_t fileid;
    si_uint64_t nodeid;
    si_uint64_t fd;
    struct si_socket_s *next; /* null for the last record */
} si_socket_t;

/* Initialises the enumeration lock; 0. */
dv_err_t dv_si_netif_component_init(void);

/* 0, ENOMEM, or EINVAL for a null context. */
dv_err_t dv_si_netif_init(si_netif_context_t *ctx);
/* Frees the context; EINVAL for a bad magic. */
dv_err_t dv_si_netif_destroy(si_netif_context_t *ctx);

/* Starts the interface listing's tool now, when no list is kept, so that
 * it runs beside the caller's other work; the next walk reads its output
 * instead of starting the tool, unless the list's lifetime has passed. */
void dv_si_netif_read_ahead(void);

/* The first, then the following interface: 0; ENOENT when there is none (or
 * no more); ENOMEM; EINVAL for a bad context. */
dv_err_t dv_si_get_ifstats_first(si_netif_context_t *ctx, si_netif_t *rec, si_uint32_t *ifmask,
                                 si_uint32_t *inmask, si_uint32_t *outmask);
dv_err_t dv_si_get_ifstats_next(si_netif_context_t *ctx, si_netif_t *rec, si_uint32_t *ifmask,
                                si_uint32_t *inmask, si_uint32_t *outmask);

/* Fills at most *num_sockets records of sockif with the host's TCP and UDP
 * sockets, links them and stores their number in *num_sockets. 0, or ENOENT
 * when the socket tool cannot be run. */
dv_err_t dv_si_get_sockets(si_netif_context_t *ctx, si_uint64_t *num_sockets, si_socket_t *sockif);
/* The same, only the sockets of process pid. */
dv_err_t dv_si_get_pid_sockets(si_netif_context_t *ctx, si_uint64_t pid, si_uint64_t *num_sockets,
                               si_socket_t *sockif);

DV_EXTERN_C_END

#endif /* DV_SI_NETIF_H */
