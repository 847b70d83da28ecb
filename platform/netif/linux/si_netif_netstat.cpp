// The host's TCP and UDP sockets from the text of "netstat -apn".
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_netif.h"
#include "netif/si_netif_internal.h"

namespace {

const int kLineMax = 2048;
const size_t kColumn = SI_SOCKET_TEXT_LEN;

struct Columns {
    char proto[kColumn];
    int recvq;
    int sendq;
    char local[kColumn];
    char foreign[kColumn];
    char state[kColumn];
    char owner[kColumn]; // "pid/program" or "-"
    bool has_state;
};

bool skipped(const char *line)
{
    for (const char *prefix : {"Active", "Proto", "raw", "unix"})
        if (strncmp(line, prefix, strlen(prefix)) == 0)
            return true;
    return false;
}

// Seven columns, or six when there is no state (as on UDP lines).
bool parse_columns(const char *line, Columns *c)
{
    if (sscanf(line, "%255s%d%d%255s%255s%255s%255s", c->proto, &c->recvq, &c->sendq, c->local,
               c->foreign, c->state, c->owner) == 7) {
        c->has_state = true;
        return true;
    }
    if (sscanf(line, "%255s%d%d%255s%255s%255s", c->proto, &c->recvq, &c->sendq, c->local,
               c->foreign, c->owner) == 6) {
        c->state[0] = '\0';
        c->has_state = false;
        return true;
    }
    return false;
}

si_protocol_t protocol_of(const char *column)
{
    // "tcp6" and "udp6" count as TCP and UDP.
    if (strncmp(column, "tcp", 3) == 0)
        return SOCKET_PROTOCOL_TCP;
    if (strncmp(column, "udp", 3) == 0)
        return SOCKET_PROTOCOL_UDP;
    return SOCKET_PROTOCOL_UNKNOWN;
}

si_socket_state_t state_of(const char *column)
{
    static const struct {
        const char *name;
        si_socket_state_t state;
    } states[] = {
        {"CLOSED", SOCKET_STATE_CLOSED},
        {"CLOSING", SOCKET_STATE_CLOSING},
        {"LISTEN", SOCKET_STATE_LISTEN},
        {"ESTABLISHED", SOCKET_STATE_ESTABLISHED},
        {"SYN_SENT", SOCKET_STATE_SYN_SENT},
        {"SYN_RECEIVED", SOCKET_STATE_SYN_RECEIVED},
        {"TIME_WAIT", SOCKET_STATE_TIME_WAIT},
        {"CLOSE_WAIT", SOCKET_STATE_CLOSE_WAIT},
        {"FIN_WAIT_1", SOCKET_STATE_FIN_WAIT_1},
        {"FIN_WAIT_2", SOCKET_STATE_FIN_WAIT_2},
        {"LAST_ACK", SOCKET_STATE_LAST_ACK},
        {"BOUND", SOCKET_STATE_BOUND},
        // net-tools' own spellings of the same states
        {"CLOSE", SOCKET_STATE_CLOSED},
        {"SYN_RECV", SOCKET_STATE_SYN_RECEIVED},
        {"FIN_WAIT1", SOCKET_STATE_FIN_WAIT_1},
        {"FIN_WAIT2", SOCKET_STATE_FIN_WAIT_2},
    };
    for (const auto &s : states)
        if (strcmp(column, s.name) == 0)
            return s.state;
    return SOCKET_STATE_UNKNOWN;
}

void copy_text(char *dst, const char *src, size_t n)
{
    if (n >= kColumn)
        n = kColumn - 1;
    memcpy(dst, src, n);
    dst[n] = '\0';
}

// "address:port"; IPv6 addresses hold colons themselves, so the port is
// what follows the last one. "*" is port 0.
void split_endpoint(const char *column, char *address, si_uint16_t *port, si_uint32_t *mask,
                    si_uint32_t address_bit, si_uint32_t port_bit)
{
    const char *colon = strrchr(column, ':');
    if (colon == nullptr) {
        copy_text(address, column, strlen(column));
        *mask |= address_bit;
        return;
    }
    copy_text(address, column, static_cast<size_t>(colon - column));
    *mask |= address_bit;
    const char *p = colon + 1;
    *port = strcmp(p, "*") == 0 ? 0 : static_cast<si_uint16_t>(strtoul(p, nullptr, 10));
    *mask |= port_bit;
}

// "pid/program"; false for "-" (owner not known to us).
bool parse_owner(const char *column, si_uint64_t *pid, char *progname, bool *has_name)
{
    if (strcmp(column, "-") == 0 || column[0] < '0' || column[0] > '9')
        return false;
    char *end;
    *pid = strtoull(column, &end, 10);
    *has_name = *end == '/';
    if (*has_name)
        copy_text(progname, end + 1, strcspn(end + 1, ":"));
    return true;
}

void fill_socket(const Columns &cols, si_socket_t *s)
{
    si_uint32_t mask = s->socket_flags;
    s->protocol = protocol_of(cols.proto);
    mask |= SI_SOCKET_PROTOCOL;
    s->recv_q = static_cast<si_uint64_t>(static_cast<int64_t>(cols.recvq));
    s->send_q = static_cast<si_uint64_t>(static_cast<int64_t>(cols.sendq));
    mask |= SI_SOCKET_RECV_Q | SI_SOCKET_SEND_Q;
    split_endpoint(cols.local, s->local_address, &s->local_port, &mask, SI_SOCKET_LOCAL_ADDRESS,
                   SI_SOCKET_LOCAL_PORT);
    split_endpoint(cols.foreign, s->remote_address, &s->remote_port, &mask,
                   SI_SOCKET_REMOTE_ADDRESS, SI_SOCKET_REMOTE_PORT);
    if (cols.has_state) {
        s->state = state_of(cols.state);
        mask |= SI_SOCKET_STATE;
    }
    s->socket_flags = mask;
}

void set_owner(si_socket_t *s, si_uint64_t pid, bool has_name)
{
    s->pid = pid;
    s->socket_flags |= SI_SOCKET_PID;
    if (has_name)
        s->socket_flags |= SI_SOCKET_PROGNAME;
}

// Reads the table; all_pids false keeps only the sockets of pid.
dv_err_t read_sockets(si_netif_context_t *ctx, bool all_pids, si_uint64_t pid,
                      si_uint64_t *num_sockets, si_socket_t *sockif)
{
    lin_netif_context_t *c = si_netif_priv(ctx);
    if (c == nullptr || num_sockets == nullptr || (sockif == nullptr && *num_sockets != 0))
        return EINVAL;

    si_netif_lock();
    si_uint64_t capacity = *num_sockets;
    si_uint64_t count = 0;
    *num_sockets = 0;

    static const char *const args[] = {"-apn", nullptr};
    dv_err_t err = si_netif_start(SI_NETIF_NETSTAT, args, &c->sock_pipe);
    if (err == 0) {
        char line[kLineMax];
        Columns cols;
        bool output = false, ended = false;
        while (count < capacity) {
            if (fgets(line, sizeof line, c->sock_pipe.f) == nullptr) {
                ended = true;
                break;
            }
            output = true;
            if (skipped(line) || !parse_columns(line, &cols))
                continue;
            si_uint64_t owner_pid = 0;
            bool has_name = false;
            si_socket_t *s = &sockif[count];
            memset(s, 0, sizeof *s);
            bool owned = parse_owner(cols.owner, &owner_pid, s->progname, &has_name);
            if (!all_pids && (!owned || owner_pid != pid))
                continue;
            if (owned)
                set_owner(s, owner_pid, has_name);
            fill_socket(cols, s);
            ++count;
        }
        dv_err_t status = 0;
        (void)dv_si_command_close(&c->sock_pipe, &status);
        // A tool that could not be run ends without a word and with the
        // exec's error as its status.
        if (ended && !output && status != 0)
            err = ENOENT;
    } else {
        err = ENOENT;
    }

    c->sock_iter = count;
    for (si_uint64_t i = 0; i < count; ++i)
        sockif[i].next = i + 1 < count ? &sockif[i + 1] : nullptr;
    *num_sockets = count;
    si_netif_unlock();
    return err;
}

} // namespace

extern "C" {

dv_err_t dv_si_get_sockets(si_netif_context_t *ctx, si_uint64_t *num_sockets, si_socket_t *sockif)
{
    return read_sockets(ctx, true, 0, num_sockets, sockif);
}

dv_err_t dv_si_get_pid_sockets(si_netif_context_t *ctx, si_uint64_t pid, si_uint64_t *num_sockets,
                               si_socket_t *sockif)
{
    return read_sockets(ctx, false, pid, num_sockets, sockif);
}

} // extern "C"
