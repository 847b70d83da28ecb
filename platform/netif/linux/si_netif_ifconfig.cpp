// Interfaces from the text of "ifconfig -a": each heading of the listing
// names an interface, and the lines up to the next heading are its details,
// the same lines "ifconfig -a <name>" prints for it.
//
// Two layouts exist. The old one heads an interface with
// "eth0      Link encap:Ethernet  HWaddr 00:..." and writes "addr:" and
// "Mask:" tokens and a separate flags line; the current one heads it with
// "eth0: flags=4163<UP,BROADCAST,...>  mtu 1500" and writes "inet A  netmask
// M", "ether X" and counters as "RX packets N". A heading's form decides how
// the details that follow are read.
//
// The list is read from one run of the tool (not one per interface plus one
// per heading looked for) and kept for the process, since start-up asks for
// it several times. A `_first` call reads it again once it is older than
// its lifetime, so addresses and counters are never older than that; a
// reading that found no interface is not kept.
#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <array>
#include <chrono>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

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

const char *const kListArgs[] = {"-a", nullptr};

// The lines of "ifconfig -a", each at most kLineMax - 1 bytes as fgets
// cuts them, from the run already started on `started` when given; false
// when the tool cannot be started.
bool read_listing(lin_netif_context_t *c, const si_pipe_t *started, std::vector<std::string> *lines)
{
    if (started != nullptr)
        c->list_pipe = *started;
    else if (si_netif_start(SI_NETIF_IFCONFIG, kListArgs, &c->list_pipe) != 0)
        return false;
    char line[kLineMax];
    while (fgets(line, sizeof line, c->list_pipe.f) != nullptr)
        lines->push_back(line);
    close_tool(&c->list_pipe);
    return true;
}

// One interface from its block of the listing: the heading and the lines
// up to the next heading, read as "ifconfig -a <name>" would print them.
dv_err_t fill_from_block(Fill &f, const Heading &h, const std::string &heading,
                         const std::string *details, size_t count)
{
    dv_err_t err = set_text(f, &f.c->name, &f.rec->name, h.name, SI_NETIF_NAME);
    if (err == 0 && !h.hwaddr.empty())
        err = set_text(f, &f.c->hwaddr, &f.rec->hwaddr, h.hwaddr, SI_NETIF_HWADDR);
    bool found = false;
    if (err == 0 && h.layout == LAYOUT_NEW) {
        err = new_heading(f, heading.c_str());
        found = err == 0;
    }
    for (size_t i = 0; err == 0 && i < count; ++i) {
        bool counted = false;
        err = h.layout == LAYOUT_OLD ? old_detail(f, details[i].c_str(), &counted)
                                     : new_detail(f, details[i].c_str(), &counted);
        found = found || counted;
    }
    if (err == 0 && !found)
        err = ENOENT;
    return err;
}

// One interface as the tool gave it: the fill's result and every field its
// masks name.
struct KeptInterface {
    dv_err_t result;
    si_uint32_t ifmask, inmask, outmask;
    std::string name, type, oper_status, hwaddr, addr, netmask;
    dv_bool_t multicast;
    si_uint32_t mtu;
    std::array<si_uint64_t, 6> in, out;
};

struct KeptList {
    std::vector<KeptInterface> interfaces;
    std::chrono::steady_clock::time_point read;
};

// A run of the tool started before its list was asked for; its output
// waits in the pipe.
struct StartedListing {
    si_pipe_t pipe;
    std::chrono::steady_clock::time_point started;
};

// Guarded by the enumeration lock.
std::unique_ptr<KeptList> kept_list;
std::unique_ptr<StartedListing> started_listing;
std::chrono::seconds list_lifetime(10);

void drop_started_listing()
{
    if (started_listing != nullptr)
        close_tool(&started_listing->pipe);
    started_listing.reset();
}

// The counters in the order of their mask bits (0x1 to 0x20).
std::array<si_uint64_t *, 6> counters_of(si_netif_input_stats_t &s)
{
    return {&s.ipkts_total, &s.ipkts_ok, &s.ipkts_err, &s.ipkts_drop, &s.ipkts_overflow,
            &s.ipkts_collision};
}

std::array<si_uint64_t *, 6> counters_of(si_netif_output_stats_t &s)
{
    return {&s.opkts_total, &s.opkts_ok, &s.opkts_err, &s.opkts_drop, &s.opkts_overflow,
            &s.opkts_collision};
}

std::string text_of(si_uint32_t mask, si_uint32_t bit, const char *s)
{
    return (mask & bit) != 0 && s != nullptr ? std::string(s) : std::string();
}

// Reads every interface from one listing of the tool: the one started
// ahead when given, which dates the list from its start.
std::unique_ptr<KeptList> read_list(const StartedListing *ahead)
{
    std::unique_ptr<KeptList> list(new KeptList());
    list->read = ahead != nullptr ? ahead->started : std::chrono::steady_clock::now();
    lin_netif_context_t scratch{};
    std::vector<std::string> lines;
    if (!read_listing(&scratch, ahead != nullptr ? &ahead->pipe : nullptr, &lines))
        return list;
    std::vector<size_t> headings;
    Heading h{};
    for (size_t i = 0; i < lines.size(); ++i)
        if (parse_heading(lines[i].c_str(), &h))
            headings.push_back(i);
    for (size_t n = 0; n < headings.size(); ++n) {
        const size_t at = headings[n];
        const size_t end = n + 1 < headings.size() ? headings[n + 1] : lines.size();
        parse_heading(lines[at].c_str(), &h);
        si_netif_t rec{};
        KeptInterface k{};
        Fill f{&scratch, &rec, &k.ifmask, &k.inmask, &k.outmask};
        k.result = fill_from_block(f, h, lines[at], lines.data() + at + 1, end - at - 1);
        k.name = text_of(k.ifmask, SI_NETIF_NAME, rec.name);
        k.type = text_of(k.ifmask, SI_NETIF_TYPE, rec.type);
        k.oper_status = text_of(k.ifmask, SI_NETIF_OPER_STATUS, rec.oper_status);
        k.hwaddr = text_of(k.ifmask, SI_NETIF_HWADDR, rec.hwaddr);
        k.addr = text_of(k.ifmask, SI_NETIF_ADDR, rec.addr);
        k.netmask = text_of(k.ifmask, SI_NETIF_NETMASK, rec.netmask);
        k.multicast = rec.supports_multicast;
        k.mtu = rec.mtu;
        std::array<si_uint64_t *, 6> in = counters_of(rec.input_stats);
        std::array<si_uint64_t *, 6> out = counters_of(rec.output_stats);
        for (size_t i = 0; i < 6; ++i) {
            k.in[i] = *in[i];
            k.out[i] = *out[i];
        }
        list->interfaces.push_back(std::move(k));
    }
    for (si_netif_text *t : {&scratch.name, &scratch.hwaddr, &scratch.addr, &scratch.netmask,
                             &scratch.type, &scratch.admin_status, &scratch.oper_status})
        free(t->data);
    return list;
}

// Fills only what the kept masks name; the texts go to the context's
// buffers, as a fill from the tool would leave them.
dv_err_t replay(const KeptInterface &k, Fill &f)
{
    struct Text {
        si_uint32_t bit;
        si_netif_text *buffer;
        const char **field;
        const std::string &value;
    } texts[] = {
        {SI_NETIF_NAME, &f.c->name, &f.rec->name, k.name},
        {SI_NETIF_TYPE, &f.c->type, &f.rec->type, k.type},
        {SI_NETIF_OPER_STATUS, &f.c->oper_status, &f.rec->oper_status, k.oper_status},
        {SI_NETIF_HWADDR, &f.c->hwaddr, &f.rec->hwaddr, k.hwaddr},
        {SI_NETIF_ADDR, &f.c->addr, &f.rec->addr, k.addr},
        {SI_NETIF_NETMASK, &f.c->netmask, &f.rec->netmask, k.netmask},
    };
    for (const Text &t : texts) {
        if ((k.ifmask & t.bit) == 0)
            continue;
        dv_err_t err = set_text(f, t.buffer, t.field, t.value, t.bit);
        if (err != 0)
            return err;
    }
    if ((k.ifmask & SI_NETIF_FAMILY) != 0)
        set_family(f);
    if ((k.ifmask & SI_NETIF_MULTICAST) != 0)
        f.rec->supports_multicast = k.multicast;
    if ((k.ifmask & SI_NETIF_MTU) != 0)
        f.rec->mtu = k.mtu;
    std::array<si_uint64_t *, 6> in = counters_of(f.rec->input_stats);
    std::array<si_uint64_t *, 6> out = counters_of(f.rec->output_stats);
    for (size_t i = 0; i < 6; ++i) {
        if ((k.inmask & (1u << i)) != 0)
            *in[i] = k.in[i];
        if ((k.outmask & (1u << i)) != 0)
            *out[i] = k.out[i];
    }
    *f.ifmask = k.ifmask;
    *f.inmask = k.inmask;
    *f.outmask = k.outmask;
    return k.result;
}

// The kept list, read afresh when there is none or, at a `_first`, when it
// has outlived its lifetime. Called under the enumeration lock.
const KeptList &current_list(bool first)
{
    const auto now = std::chrono::steady_clock::now();
    const bool stale = kept_list != nullptr && first && now - kept_list->read >= list_lifetime;
    if (kept_list != nullptr && !stale)
        return *kept_list;
    if (started_listing != nullptr && now - started_listing->started >= list_lifetime)
        drop_started_listing();
    // The started run's pipe now belongs to the reading, which closes it.
    std::unique_ptr<StartedListing> ahead = std::move(started_listing);
    kept_list = read_list(ahead.get());
    return *kept_list;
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
    const KeptList &list = current_list(first);
    dv_err_t err = ENOENT;
    if (c->if_iter < list.interfaces.size())
        err = replay(list.interfaces[c->if_iter], f);
    // An empty reading is not kept: the next call asks the tool again.
    if (list.interfaces.empty())
        kept_list.reset();
    si_netif_unlock();
    return err;
}

} // namespace

void si_netif_forget_interfaces(void)
{
    si_netif_lock();
    kept_list.reset();
    drop_started_listing();
    si_netif_unlock();
}

void si_netif_set_list_lifetime(unsigned int seconds)
{
    si_netif_lock();
    list_lifetime = std::chrono::seconds(seconds);
    si_netif_unlock();
}

extern "C" {

void dv_si_netif_read_ahead(void)
{
    si_netif_lock();
    if (kept_list == nullptr && started_listing == nullptr && list_lifetime.count() > 0) {
        std::unique_ptr<StartedListing> ahead(new StartedListing());
        ahead->started = std::chrono::steady_clock::now();
        if (si_netif_start(SI_NETIF_IFCONFIG, kListArgs, &ahead->pipe) == 0)
            started_listing = std::move(ahead);
    }
    si_netif_unlock();
}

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
