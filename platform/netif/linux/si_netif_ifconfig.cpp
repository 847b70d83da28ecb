// Interfaces from the text of "ifconfig -a": the n-th heading of the full
// listing names the interface, "ifconfig -a <name>" gives its details.
//
// Two layouts exist. The old one heads an interface with
// "eth0      Link encap:Ethernet  HWaddr 00:..." and writes "addr:" and
// "Mask:" tokens and a separate flags line; the current one heads it with
// "eth0: flags=4163<UP,BROADCAST,...>  mtu 1500" and writes "inet A  netmask
// M", "ether X" and counters as "RX packets N". A heading's form decides how
// the details that follow are read.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <initializer_list>
#include <string_view>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_command.h"
#include "dv_si_error.h"
#include "dv_si_netif.h"
#include "netif/si_netif_internal.h"

namespace {

using std::string_view;

const int kLineMax = 2048;

enum Layout { LAYOUT_OLD, LAYOUT_NEW };

// Old detail lines split at ":" too ("addr:10.1.2.3"); the current layout
// keeps colons inside addresses.
const char *const kOldSeparators = " \t\r\n:";
const char *const kNewSeparators = " \t\r\n";

class Tokens {
public:
    Tokens(const char *text, const char *separators) : p_(text), seps_(separators) {}
    bool next(string_view *tok)
    {
        p_ += strspn(p_, seps_);
        if (*p_ == '\0')
            return false;
        size_t n = strcspn(p_, seps_);
        *tok = string_view(p_, n);
        p_ += n;
        return true;
    }
    const char *rest() const { return p_; }

private:
    const char *p_;
    const char *seps_;
};

bool begins(string_view tok, string_view keyword)
{
    return tok.substr(0, keyword.size()) == keyword;
}

// Decimal reading as atof does, truncated, modulo 2^32.
si_uint64_t counter_of(string_view tok)
{
    char buf[64];
    size_t n = tok.size() < sizeof buf - 1 ? tok.size() : sizeof buf - 1;
    memcpy(buf, tok.data(), n);
    buf[n] = '\0';
    double v = atof(buf);
    if (!(v >= 1))
        return 0;
    return static_cast<si_uint64_t>(fmod(floor(v), 4294967296.0));
}

struct Heading {
    Layout layout;
    string_view name;
    string_view hwaddr; // old layout only; empty when absent
};

// A heading of either layout; the views point into line.
bool parse_heading(const char *line, Heading *h)
{
    Tokens words(line, " \t\r\n");
    string_view w[5];
    size_t n = 0;
    while (n < 5 && words.next(&w[n]))
        ++n;
    if (n >= 2 && line[0] != ' ' && line[0] != '\t' && w[0].size() > 1 && w[0].back() == ':' &&
        begins(w[1], "flags=")) {
        *h = Heading{LAYOUT_NEW, w[0].substr(0, w[0].size() - 1), string_view()};
        return true;
    }
    if (n >= 4 && begins(w[1], "Link")) {
        *h = Heading{LAYOUT_OLD, w[0], n >= 5 && begins(w[3], "HWaddr") ? w[4] : string_view()};
        return true;
    }
    return false;
}

// The record being filled, with the context whose buffers its texts use.
struct Fill {
    lin_netif_context_t *c;
    si_netif_t *rec;
    si_uint32_t *ifmask;
    si_uint32_t *inmask;
    si_uint32_t *outmask;
};

dv_err_t set_text(Fill &f, si_netif_text *t, const char **field, string_view value, si_uint32_t bit)
{
    if (!si_netif_text_set(t, value.data(), value.size()))
        return ENOMEM;
    *field = t->data;
    *f.ifmask |= bit;
    return 0;
}

// One interface flag, as a word of the old flags line or an element of the
// current heading's flags list.
dv_err_t apply_flag(Fill &f, string_view tok)
{
    if (begins(tok, "UP") || begins(tok, "RUNNING"))
        return set_text(f, &f.c->oper_status, &f.rec->oper_status, "UP", SI_NETIF_OPER_STATUS);
    for (string_view type : {string_view("BROADCAST"), string_view("LOOPBACK"),
                             string_view("POINTTOPOINT")})
        if (begins(tok, type))
            return set_text(f, &f.c->type, &f.rec->type, type, SI_NETIF_TYPE);
    if (begins(tok, "POINTOPOINT"))
        return set_text(f, &f.c->type, &f.rec->type, "POINTTOPOINT", SI_NETIF_TYPE);
    if (begins(tok, "MULTICAST")) {
        f.rec->supports_multicast = 1;
        *f.ifmask |= SI_NETIF_MULTICAST;
    }
    return 0;
}

void set_mtu(Fill &f, string_view value)
{
    f.rec->mtu = static_cast<si_uint32_t>(counter_of(value));
    *f.ifmask |= SI_NETIF_MTU;
}

// "RX"/"TX" lines: keyword then value, anything else skipped one at a time.
void read_counters(Fill &f, Tokens &toks, bool output)
{
    struct Counter {
        const char *keyword;
        si_uint64_t *in;
        si_uint64_t *out;
        si_uint32_t bit;
    };
    si_netif_input_stats_t &in = f.rec->input_stats;
    si_netif_output_stats_t &out = f.rec->output_stats;
    const Counter counters[] = {
        {"packets", &in.ipkts_total, &out.opkts_total, SI_NETIF_PKTS_TOTAL},
        {"errors", &in.ipkts_err, &out.opkts_err, SI_NETIF_PKTS_ERR},
        {"dropped", &in.ipkts_drop, &out.opkts_drop, SI_NETIF_PKTS_DROP},
        {"overruns", &in.ipkts_overflow, &out.opkts_overflow, SI_NETIF_PKTS_OVERFLOW},
        {"collisions", nullptr, &out.opkts_collision, SI_NETIF_PKTS_COLLISION},
    };
    string_view tok, value;
    while (toks.next(&tok)) {
        for (const Counter &k : counters) {
            si_uint64_t *field = output ? k.out : k.in;
            if (field == nullptr || !begins(tok, k.keyword))
                continue;
            if (toks.next(&value)) {
                *field = counter_of(value);
                *(output ? f.outmask : f.inmask) |= k.bit;
                *f.ifmask |= output ? SI_NETIF_OUTPUT_STATS : SI_NETIF_INPUT_STATS;
            }
            break;
        }
    }
}

// A counter line whose first word is followed by "bytes" holds only byte
// totals, which the record does not keep.
bool bytes_line(const Tokens &toks)
{
    const char *rest = toks.rest();
    return *rest != '\0' && strncmp(rest + 1, "bytes", 5) == 0;
}

dv_err_t set_family(Fill &f)
{
    f.rec->family = "AF_INET";
    *f.ifmask |= SI_NETIF_FAMILY;
    return 0;
}

// One detail line of the old layout; *found is set when it counts.
dv_err_t old_detail(Fill &f, const char *line, bool *found)
{
    Tokens toks(line, kOldSeparators);
    string_view first, tok, value;
    if (!toks.next(&first))
        return 0;
    dv_err_t err = 0;
    if (first == "inet") {
        while (err == 0 && toks.next(&tok)) {
            if (!toks.next(&value))
                break;
            if (begins(tok, "addr"))
                err = set_text(f, &f.c->addr, &f.rec->addr, value, SI_NETIF_ADDR);
            else if (begins(tok, "Mask"))
                err = set_text(f, &f.c->netmask, &f.rec->netmask, value, SI_NETIF_NETMASK);
        }
        if (err == 0)
            err = set_family(f);
    } else if (begins(first, "RX") || first == "TX") {
        if (bytes_line(toks))
            return 0;
        read_counters(f, toks, first == "TX");
    } else if (begins(first, "Interrupt") || begins(first, "Memory")) {
        return 0;
    } else {
        Tokens flags(line, kOldSeparators);
        while (err == 0 && flags.next(&tok)) {
            if (begins(tok, "MTU")) {
                if (flags.next(&value))
                    set_mtu(f, value);
            } else {
                err = apply_flag(f, tok);
            }
        }
    }
    *found = err == 0;
    return err;
}

// The heading of the current layout carries the flags and the MTU.
dv_err_t new_heading(Fill &f, const char *line)
{
    Tokens toks(line, kNewSeparators);
    string_view tok, value;
    toks.next(&tok); // the name
    toks.next(&tok); // flags=N<A,B,...>
    size_t open = tok.find('<'), close = tok.rfind('>');
    dv_err_t err = 0;
    if (open != string_view::npos && close != string_view::npos && close > open) {
        string_view list = tok.substr(open + 1, close - open - 1);
        while (err == 0 && !list.empty()) {
            size_t comma = list.find(',');
            err = apply_flag(f, list.substr(0, comma));
            list = comma == string_view::npos ? string_view() : list.substr(comma + 1);
        }
    }
    while (err == 0 && toks.next(&tok))
        if (tok == "mtu" && toks.next(&value))
            set_mtu(f, value);
    return err;
}

// One detail line of the current layout; other lines (inet6, loop, device
// ...) do not count.
dv_err_t new_detail(Fill &f, const char *line, bool *found)
{
    Tokens toks(line, kNewSeparators);
    string_view first, tok, value;
    if (!toks.next(&first))
        return 0;
    dv_err_t err = 0;
    if (first == "inet") {
        if (toks.next(&value))
            err = set_text(f, &f.c->addr, &f.rec->addr, value, SI_NETIF_ADDR);
        while (err == 0 && toks.next(&tok)) {
            if (!toks.next(&value))
                break;
            if (tok == "netmask")
                err = set_text(f, &f.c->netmask, &f.rec->netmask, value, SI_NETIF_NETMASK);
        }
        if (err == 0)
            err = set_family(f);
    } else if (first == "ether") {
        if (toks.next(&value))
            err = set_text(f, &f.c->hwaddr, &f.rec->hwaddr, value, SI_NETIF_HWADDR);
    } else if (begins(first, "RX") || first == "TX") {
        if (bytes_line(toks))
            return 0;
        read_counters(f, toks, first == "TX");
    } else {
        return 0;
    }
    *found = err == 0;
    return err;
}

void close_tool(si_pipe_t *handle)
{
    if (handle->magic == SI_PIPE_MAGIC_OPEN)
        (void)dv_si_command_close(handle, nullptr);
}

// Finds heading n in the full listing; the tool stays open because the
// heading's texts live in line.
dv_err_t find_heading(lin_netif_context_t *c, si_uint32_t n, char *line, Heading *h)
{
    static const char *const list_args[] = {"-a", nullptr};
    if (si_netif_start(SI_NETIF_IFCONFIG, list_args, &c->list_pipe) != 0)
        return ENOENT;
    si_uint32_t seen = 0;
    while (fgets(line, kLineMax, c->list_pipe.f) != nullptr)
        if (parse_heading(line, h) && seen++ == n)
            return 0;
    return ENOENT;
}

dv_err_t read_details(Fill &f, Layout layout, bool *found)
{
    lin_netif_context_t *c = f.c;
    const char *const detail_args[] = {"-a", c->name.data, nullptr};
    if (si_netif_start(SI_NETIF_IFCONFIG, detail_args, &c->detail_pipe) != 0)
        return ENOENT;
    char line[kLineMax];
    dv_err_t err = 0;
    if (fgets(line, sizeof line, c->detail_pipe.f) != nullptr) {
        Heading h;
        if (layout == LAYOUT_NEW && parse_heading(line, &h) && h.layout == LAYOUT_NEW) {
            err = new_heading(f, line);
            *found = err == 0;
        }
        while (err == 0 && fgets(line, sizeof line, c->detail_pipe.f) != nullptr) {
            bool counted = false;
            err = layout == LAYOUT_OLD ? old_detail(f, line, &counted) : new_detail(f, line, &counted);
            *found = *found || counted;
        }
    }
    close_tool(&c->detail_pipe);
    return err;
}

dv_err_t fill_interface(lin_netif_context_t *c, si_uint32_t n, Fill &f)
{
    char line[kLineMax];
    Heading h{};
    dv_err_t err = find_heading(c, n, line, &h);
    if (err == 0) {
        err = set_text(f, &c->name, &f.rec->name, h.name, SI_NETIF_NAME);
        if (err == 0 && !h.hwaddr.empty())
            err = set_text(f, &c->hwaddr, &f.rec->hwaddr, h.hwaddr, SI_NETIF_HWADDR);
    }
    bool found = false;
    if (err == 0)
        err = read_details(f, h.layout, &found);
    close_tool(&c->list_pipe);
    if (err == 0 && !found)
        err = ENOENT;
    return err;
}

dv_err_t get_ifstats(si_netif_context_t *ctx, bool first, si_netif_t *rec, si_uint32_t *ifmask,
                     si_uint32_t *inmask, si_uint32_t *outmask)
{
    lin_netif_context_t *c = si_netif_priv(ctx);
    if (c == nullptr || rec == nullptr || ifmask == nullptr || inmask == nullptr ||
        outmask == nullptr)
        return EINVAL;
    *ifmask = *inmask = *outmask = 0;
    if (first)
        c->if_iter = 0;
    else
        ++c->if_iter;
    Fill f{c, rec, ifmask, inmask, outmask};
    si_netif_lock();
    dv_err_t err = fill_interface(c, c->if_iter, f);
    si_netif_unlock();
    return err;
}

} // namespace

extern "C" {

dv_err_t dv_si_get_ifstats_first(si_netif_context_t *ctx, si_netif_t *rec, si_uint32_t *ifmask,
                                 si_uint32_t *inmask, si_uint32_t *outmask)
{
    return get_ifstats(ctx, true, rec, ifmask, inmask, outmask);
}

dv_err_t dv_si_get_ifstats_next(si_netif_context_t *ctx, si_netif_t *rec, si_uint32_t *ifmask,
                                si_uint32_t *inmask, si_uint32_t *outmask)
{
    return get_ifstats(ctx, false, rec, ifmask, inmask, outmask);
}

} // extern "C"
