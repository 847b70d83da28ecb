// Records of the interface and socket statistics.
#include "CI_NetifStat.h"

#include <cstdio>
#include <cstring>

namespace {

char const unknown[] = "UNKNOWN";

// Group bits of the input and output masks that stand for every counter.
constexpr si_uint32_t inputGroup = 0x1000u | 0x4000u;
constexpr si_uint32_t outputGroup = 0x2000u | 0x8000u;

// Fields of the socket record that the platform header names no bit for.
constexpr si_uint32_t socketFileid = 0x400u;
constexpr si_uint32_t socketNodeid = 0x800u;
constexpr si_uint32_t socketFd = 0x1000u;

// A text of a socket record's fixed array, which need not end in a NUL.
CI_String fixedText(char const* s)
{
    return CI_String(s, strnlen(s, SI_SOCKET_TEXT_LEN));
}

void copyText(CI_String& field, si_uint32_t mask, si_uint32_t bit, char const* s)
{
    if ((mask & bit) != 0 && s != nullptr)
        field = CI_String(s);
}

void copyCounter(si_uint64_t& field, si_uint32_t mask, si_uint32_t bit, si_uint32_t group,
                 si_uint64_t value)
{
    if ((mask & bit) != 0 || (mask & group) != 0)
        field = value;
}

}  // namespace

CI_InterfaceStat::CI_InterfaceStat()
{
    reset();
}

CI_InterfaceStat::CI_InterfaceStat(si_netif_t const& rec, si_uint32_t ifmask, si_uint32_t inmask,
                                   si_uint32_t outmask)
{
    reset();
    addfields(rec, ifmask, inmask, outmask);
}

void CI_InterfaceStat::reset()
{
    netif_flags = input_flags = output_flags = 0;
    name = type = descr = admin_status = oper_status = CI_String(unknown);
    hwaddr = family = addr = netmask = CI_String(unknown);
    supports_multicast = 0;
    mtu = index = ~static_cast<si_uint32_t>(0);
    input_data = input_t();
    output_data = output_t();
}

void CI_InterfaceStat::addfields(si_netif_t const& rec, si_uint32_t ifmask, si_uint32_t inmask,
                                 si_uint32_t outmask)
{
    netif_flags |= ifmask;
    input_flags |= inmask;
    output_flags |= outmask;

    si_uint32_t m = netif_flags;
    copyText(name, m, SI_NETIF_NAME, rec.name);
    copyText(type, m, SI_NETIF_TYPE, rec.type);
    copyText(descr, m, SI_NETIF_DESCR, rec.descr);
    copyText(admin_status, m, SI_NETIF_ADMIN_STATUS, rec.admin_status);
    copyText(oper_status, m, SI_NETIF_OPER_STATUS, rec.oper_status);
    copyText(hwaddr, m, SI_NETIF_HWADDR, rec.hwaddr);
    copyText(family, m, SI_NETIF_FAMILY, rec.family);
    copyText(addr, m, SI_NETIF_ADDR, rec.addr);
    copyText(netmask, m, SI_NETIF_NETMASK, rec.netmask);
    if (m & SI_NETIF_MULTICAST)
        supports_multicast = rec.supports_multicast;
    if (m & SI_NETIF_MTU)
        mtu = rec.mtu;
    if (m & SI_NETIF_INDEX)
        index = rec.index;

    si_netif_input_stats_t const& in = rec.input_stats;
    si_uint32_t im = input_flags;
    copyCounter(input_data.ipkts_total, im, SI_NETIF_PKTS_TOTAL, inputGroup, in.ipkts_total);
    copyCounter(input_data.ipkts_ok, im, SI_NETIF_PKTS_OK, inputGroup, in.ipkts_ok);
    copyCounter(input_data.ipkts_err, im, SI_NETIF_PKTS_ERR, inputGroup, in.ipkts_err);
    copyCounter(input_data.ipkts_drop, im, SI_NETIF_PKTS_DROP, inputGroup, in.ipkts_drop);
    copyCounter(input_data.ipkts_overflow, im, SI_NETIF_PKTS_OVERFLOW, inputGroup,
                in.ipkts_overflow);
    copyCounter(input_data.ipkts_collision, im, SI_NETIF_PKTS_COLLISION, inputGroup,
                in.ipkts_collision);

    si_netif_output_stats_t const& out = rec.output_stats;
    si_uint32_t om = output_flags;
    copyCounter(output_data.opkts_total, om, SI_NETIF_PKTS_TOTAL, outputGroup, out.opkts_total);
    copyCounter(output_data.opkts_ok, om, SI_NETIF_PKTS_OK, outputGroup, out.opkts_ok);
    copyCounter(output_data.opkts_err, om, SI_NETIF_PKTS_ERR, outputGroup, out.opkts_err);
    copyCounter(output_data.opkts_drop, om, SI_NETIF_PKTS_DROP, outputGroup, out.opkts_drop);
    copyCounter(output_data.opkts_overflow, om, SI_NETIF_PKTS_OVERFLOW, outputGroup,
                out.opkts_overflow);
    copyCounter(output_data.opkts_collision, om, SI_NETIF_PKTS_COLLISION, outputGroup,
                out.opkts_collision);
}

CI_SocketStat::CI_SocketStat()
    : socket_flags(0),
      local_port(0),
      remote_port(0),
      protocol(SOCKET_PROTOCOL_UNKNOWN),
      recv_q(0),
      send_q(0),
      state(SOCKET_STATE_UNKNOWN),
      pid(0),
      fileid(0),
      nodeid(0),
      fd(0)
{
}

CI_SocketStat::CI_SocketStat(si_socket_t const& rec) : CI_SocketStat()
{
    si_uint32_t m = rec.socket_flags;
    socket_flags = m;
    if (m & SI_SOCKET_PROTOCOL)
        protocol = rec.protocol;
    if (m & SI_SOCKET_RECV_Q)
        recv_q = rec.recv_q;
    if (m & SI_SOCKET_SEND_Q)
        send_q = rec.send_q;
    if (m & SI_SOCKET_LOCAL_ADDRESS)
        local_address = fixedText(rec.local_address);
    if (m & SI_SOCKET_LOCAL_PORT)
        local_port = rec.local_port;
    if (m & SI_SOCKET_REMOTE_ADDRESS)
        remote_address = fixedText(rec.remote_address);
    if (m & SI_SOCKET_REMOTE_PORT)
        remote_port = rec.remote_port;
    if (m & SI_SOCKET_STATE)
        state = rec.state;
    if (m & SI_SOCKET_PROGNAME)
        progname = fixedText(rec.progname);
    if (m & SI_SOCKET_PID)
        pid = rec.pid;
    if (m & socketFileid)
        fileid = rec.fileid;
    if (m & socketNodeid)
        nodeid = rec.nodeid;
    if (m & socketFd)
        fd = rec.fd;
}

CI_String CI_SocketStat::key() const
{
    char port[8];
    CI_String k(local_address);
    snprintf(port, sizeof port, "%u", static_cast<unsigned int>(local_port));
    k += ':';
    k += port;
    k += '_';
    k += remote_address;
    snprintf(port, sizeof port, "%u", static_cast<unsigned int>(remote_port));
    k += ':';
    k += port;
    return k;
}
