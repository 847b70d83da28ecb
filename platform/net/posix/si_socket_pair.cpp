// dv_si_socket_to_me: a connected pair of TCP sockets over 127.0.0.1.
//
// Any local process can connect to the short-lived listener, so the pair is
// handed out only when the accepted peer is our own connector: the connector
// binds first and reports its address, and the caller accepts until a
// connection from exactly that address arrives, closing any other.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <errno.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

#include "dv_si_mutex.h"
#include "dv_si_net.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "net/si_net_internal.h"

namespace {

// Serialises the calls, so the state below belongs to one call at a time.
si_mutex_t pair_serial = SI_MUTEX_INITIALIZER;

// Between the caller and its connector thread, under pair_mutex.
si_mutex_t pair_mutex;
si_cond_t pair_cond;
si_sock_t connector_sock = -1;
// The listener's port until the connector reports, then the connector's own.
si_port_t connector_port = 0;
dv_bool_t reported = 0;
dv_err_t connector_err = 0;
// The caller gave up: the connector stops retrying.
dv_bool_t cancelled = 0;
// The connector touches nothing of the state any more.
dv_bool_t ended = 0;

const char LOOPBACK[] = "127.0.0.1";

void pair_lock()
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&pair_mutex) != 0);
}

void pair_unlock()
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&pair_mutex) != 0);
}

// Call with pair_mutex held.
void pair_wait()
{
    DV_SI_PANIC_IF(dv_si_cond_wait(&pair_cond, &pair_mutex) != 0);
}

void pair_notify()
{
    DV_SI_PANIC_IF(dv_si_cond_broadcast(&pair_cond) != 0);
}

dv_err_t loopback_address(struct sockaddr_in *sin, si_port_t port)
{
    unsigned int count = 1;
    memset(sin, 0, sizeof *sin);
    dv_err_t err = dv_si_name2addr(LOOPBACK, reinterpret_cast<struct sockaddr *>(sin),
                                   sizeof *sin, &count);
    if (err == 0 && count != 1)
        err = EADDRNOTAVAIL;
    sin->sin_port = port;
    return err;
}

// A loop-back socket bound to a port of the system's choice; *port receives it.
dv_err_t bound_loopback_socket(si_sock_t *s, si_port_t *port)
{
    struct sockaddr_in sin;
    dv_err_t err = loopback_address(&sin, 0);
    if (err == 0)
        err = dv_si_socket(s, AF_INET, SOCK_STREAM, 0);
    if (err != 0)
        return err;
    err = dv_si_bind(*s, reinterpret_cast<struct sockaddr *>(&sin), sizeof sin);
    if (err == 0) {
        int len = sizeof sin;
        err = dv_si_getsockname(*s, reinterpret_cast<struct sockaddr *>(&sin), &len);
    }
    if (err != 0) {
        dv_si_closesocket(*s);
        *s = -1;
        return err;
    }
    *port = sin.sin_port;
    return 0;
}

void *connector_main(void *)
{
    pair_lock();
    si_port_t listener_port = connector_port;
    pair_unlock();

    si_sock_t s = -1;
    si_port_t own_port = 0;
    dv_err_t err = bound_loopback_socket(&s, &own_port);

    pair_lock();
    connector_sock = s;
    connector_port = own_port;
    connector_err = err;
    reported = 1;
    pair_notify();
    pair_unlock();

    if (err == 0) {
        struct sockaddr_in to;
        if (loopback_address(&to, listener_port) == 0) {
            for (;;) {
                if (dv_si_connect(s, reinterpret_cast<struct sockaddr *>(&to), sizeof to) == 0)
                    break;
                pair_lock();
                bool stop = cancelled;
                pair_unlock();
                if (stop)
                    break;
                struct timespec pause = {0, 10 * 1000 * 1000};
                nanosleep(&pause, nullptr);
            }
        }
    }

    pair_lock();
    ended = 1;
    pair_notify();
    pair_unlock();
    return nullptr;
}

bool is_connector(const struct sockaddr_in &peer, int peerlen, si_port_t port)
{
    struct sockaddr_in expected;
    if (loopback_address(&expected, port) != 0)
        return false;
    return peerlen >= static_cast<int>(sizeof peer) && peer.sin_family == AF_INET &&
           peer.sin_addr.s_addr == expected.sin_addr.s_addr && peer.sin_port == port;
}

// Accepts until the connection from the connector's reported address comes.
dv_err_t accept_connector(si_sock_t acceptor, si_port_t port, si_sock_t *s1)
{
    for (;;) {
        struct sockaddr_in peer;
        memset(&peer, 0, sizeof peer);
        int peerlen = sizeof peer;
        si_sock_t s = -1;
        dv_err_t err = dv_si_accept(&s, acceptor, reinterpret_cast<struct sockaddr *>(&peer),
                                    &peerlen);
        if (err != 0)
            return err;
        if (is_connector(peer, peerlen, port)) {
            *s1 = s;
            return 0;
        }
        dv_si_closesocket(s);
    }
}

dv_err_t make_pair(si_sock_t *s1, si_sock_t *s2, dv_bool_t noinherit)
{
    si_sock_t acceptor = -1;
    si_port_t listener_port = 0;
    dv_err_t err = bound_loopback_socket(&acceptor, &listener_port);
    if (err != 0)
        return err;
    (void)dv_si_listen(acceptor, 1);

    connector_sock = -1;
    connector_port = listener_port;
    connector_err = 0;
    reported = 0;
    cancelled = 0;
    ended = 0;
    si_thread_t connector;
    err = dv_si_thread_create(&connector, nullptr, connector_main, nullptr);
    if (err != 0) {
        dv_si_closesocket(acceptor);
        return err;
    }

    pair_lock();
    while (!reported)
        pair_wait();
    si_port_t port = connector_port;
    err = connector_err;
    pair_unlock();

    si_sock_t accepted = -1;
    if (err == 0)
        err = accept_connector(acceptor, port, &accepted);
    dv_si_closesocket(acceptor);

    // Reclaim the connector before the state is reused: after a failure it
    // stops retrying, and a refused connect ends once the listener is gone.
    pair_lock();
    cancelled = 1;
    while (!ended)
        pair_wait();
    si_sock_t theirs = connector_sock;
    pair_unlock();

    if (err == 0 && !noinherit) {
        si_sock_t inherited = -1;
        err = dv_si_inheritdup(theirs, &inherited);
        if (err == 0) {
            dv_si_closesocket(theirs);
            theirs = inherited;
        }
    }
    if (err != 0) {
        if (accepted != -1)
            dv_si_closesocket(accepted);
        if (theirs != -1)
            dv_si_closesocket(theirs);
        return err;
    }
    *s1 = accepted;
    *s2 = theirs;
    return 0;
}

}  // namespace

extern "C" {

dv_err_t si_socket_pair_init(void)
{
    return dv_si_mutex_init(&pair_serial, nullptr);
}

dv_err_t dv_si_socket_to_me(si_sock_t *s1, si_sock_t *s2, dv_bool_t noinherit)
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&pair_serial) != 0);
    dv_err_t err = dv_si_cond_init(&pair_cond, nullptr);
    if (err == 0) {
        err = dv_si_mutex_init(&pair_mutex, nullptr);
        if (err == 0) {
            err = make_pair(s1, s2, noinherit);
            (void)dv_si_mutex_destroy(&pair_mutex);
        }
        (void)dv_si_cond_destroy(&pair_cond);
    }
    if (err != 0) {
        *s1 = -1;
        *s2 = -1;
    }
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&pair_serial) != 0);
    return err;
}

}  // extern "C"
