// Privileged sockets, accepted peers, the interface address and the
// authority descriptors: process-wide settings that the standard options
// (dv_si_stdopt.h) fill at start-up and that the socket layer (dv_si_net.h)
// and the class library consult afterwards.
//
// - Privileged-open table (---privopen): sockets on privileged ports or of raw
//   protocols, opened while the process still has privileges. A later bind to
//   such a port, or creation of such a raw socket, gets the prepared socket;
//   closing it leaves the prepared socket open for the next bind.
// - Accept list (--accept): the IPv4 peers the socket layer's accept admits;
//   empty admits everyone.
// - Interface address (--useif): one IPv4 address for the program's source or
//   listening interface.
// - Authority descriptors (---ident, ---auth) for the class library's
//   authority hook.
//
// Thread-safety: the table and the accept list each have their own mutex;
// both are filled at start-up on the main thread and read from any thread
// afterwards. Parsing the requests and opening them runs under the table's
// mutex, which the option parser takes with si_privopen_lock.
#ifndef DV_SI_PRIVOPEN_H
#define DV_SI_PRIVOPEN_H

#include <stdint.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include "dv_si_net.h"
#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef enum si_privopentype {
    DV_PO_INET4 = 2,
    DV_PO_INET6 = 10
} si_privopentype_t;

// One slot of the privileged-open table.
typedef struct si_privopen {
    int32_t inUse;               // 0 free, 1 requested or available, 2 handed out
    si_privopentype_t opentype;  // address family
    int32_t socket_type;         // 1 stream, 2 datagram, 3 raw
    int32_t pp;                  // port (stream, datagram) or protocol (raw)
    si_sock_t fd;                // the prepared socket, -1 while not opened
    si_sock_t alias;             // the descriptor the program uses it under
    dv_err_t err;                // error of opening it, 0 when it opened
    void *other;                 // not used
} si_privopen;

// An authority descriptor pair: in and out descriptors, -1 while unset.
typedef struct idauth {
    int32_t in;
    int32_t out;
    dv_bool_t specified;
    char *prog;  // heap text or null
} idauth;

typedef struct si_authorities {
    idauth ident;  // ---ident
    idauth auth;   // ---auth
} si_authorities_t;

// Filled by authparse; the main callback hands them to the authority hook
// once and clears them.
extern si_authorities_t authorities;

// Start-up (misc component): creates both mutexes, empties the table, reads
// DV_PRIVOPEN_VERBOSE. 0 or the error of creating a mutex.
dv_err_t dv_si_main_component_init(void);

// ---- Privileged-open table ----------------------------------------------

// The table's mutex (failures are a panic).
void si_privopen_lock(void);
void si_privopen_unlock(void);

// Parses one ---privopen value "<proto>:<number>[,<fd> | ,#<count>]" (proto:
// TCP, UDP or IP, optionally followed by "v4:" or "v6:"); the optional value
// after the comma is taken from *option with dv_si_moreoptval. Call under the
// table's mutex.
// 0, MAIN_EBADARGVAL for bad syntax, 12 when out of memory.
dv_err_t privopen_parse(char **option, char *value);
// Opens every requested socket that is not open yet; errors are kept in the
// slot for the bind that asks for it. Call under the table's mutex.
void priv_DoOpen(void);
// The main callback's step: under the mutex, opens the requested sockets and
// marks the table set up; until then the table answers no queries.
void si_privopen_setup(void);

// Hands out the first available prepared socket of (family, socket type,
// port or protocol): its descriptor, or -1 (none, or its opening failed: then
// *err is that error). reserved is ignored.
int dv_si_isprivilege_open(int opentype, int st, int port, void *reserved,
                           dv_err_t *err);
// fd != alias: records alias as the descriptor the prepared socket fd now
// lives under; returns fd. fd == alias: the program closes fd; the slot
// becomes available again and the result is the descriptor to close (a
// duplicate when fd is the prepared socket itself, -1 if that fails).
int si_privilege_close(int fd, int alias);

// ---- Accepted peers and the interface address ----------------------------

// --accept=<value>[,more values in *option]: "any" alone empties the list;
// otherwise every value must resolve to IPv4 addresses without a port. On a
// failure prints the reason to standard error and returns 22 (12 when out of
// memory).
dv_err_t si_accept_parse(char **option, char *value);
// --useif=<value>: one IPv4 address without a port; prints "Using interface"
// to standard error. Otherwise prints the reason and returns 22.
dv_err_t si_useif_parse(char *value);
// True when the accept list is empty or holds addr's IPv4 address.
dv_bool_t dv_si_address_is_acceptable(struct sockaddr *addr);
// The --useif address, or IPv4 0.0.0.0 port 0 without one. 22 for null.
dv_err_t dv_si_get_ifaddr(struct sockaddr_in *addr);

// ---- Authority descriptors -----------------------------------------------

// The whole value "<in>,<out>[,<program>]" of ---ident or ---auth (option is
// that option's name) into *iadata. 0; 22 after printing the usage text; 12
// when out of memory.
dv_err_t authparse(char *option, char *value, idauth *iadata);

DV_EXTERN_C_END

#endif
