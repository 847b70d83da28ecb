// The records and tables of the network interface and socket statistics
// (see CI_NetifInterface_U.h).
//
// CI_InterfaceStat: one network interface. Texts the platform does not give
// read "UNKNOWN"; mtu and index keep all bits set without their bits;
// counters without their bits are 0. The three masks accumulate the
// platform's interface, input and output masks.
//
// CI_SocketStat: one connected socket; socket_flags is the platform's mask.
// Texts without their bits are empty and numbers 0.
//
// CI_InterfaceTable maps interface names, CI_SocketTable the key
// "local:port_remote:port", to records the tables own (CI_StatTable_.h).
#ifndef CI_NETIFSTAT_H
#define CI_NETIFSTAT_H

#include "CI_StatTable_.h"
#include "CI_String.h"
#include "dv_si_netif.h"

class CI_InterfaceStat {
public:
    struct input_t {
        si_uint64_t ipkts_total, ipkts_ok, ipkts_err, ipkts_drop, ipkts_overflow,
            ipkts_collision;
    };
    struct output_t {
        si_uint64_t opkts_total, opkts_ok, opkts_err, opkts_drop, opkts_overflow,
            opkts_collision;
    };

    CI_InterfaceStat();
    CI_InterfaceStat(si_netif_t const& rec, si_uint32_t ifmask, si_uint32_t inmask,
                     si_uint32_t outmask);

    void reset();
    // ORs the masks in and copies what the accumulated masks mark.
    void addfields(si_netif_t const& rec, si_uint32_t ifmask, si_uint32_t inmask,
                   si_uint32_t outmask);

    CI_String name;
    CI_String type;
    CI_String descr;
    CI_String admin_status;
    CI_String oper_status;
    CI_String hwaddr;
    CI_String family;
    CI_String addr;
    CI_String netmask;
    dv_bool_t supports_multicast;
    si_uint32_t mtu;
    si_uint32_t index;
    input_t input_data;
    output_t output_data;
    si_uint32_t netif_flags;
    si_uint32_t input_flags;
    si_uint32_t output_flags;
};

class CI_SocketStat {
public:
    CI_SocketStat();
    explicit CI_SocketStat(si_socket_t const& rec);

    // "local_address:local_port_remote_address:remote_port"
    CI_String key() const;

    si_uint32_t socket_flags;
    CI_String local_address;
    si_uint16_t local_port;
    CI_String remote_address;
    si_uint16_t remote_port;
    si_protocol_t protocol;
    si_uint64_t recv_q;
    si_uint64_t send_q;
    si_socket_state_t state;
    si_uint64_t pid;
    CI_String progname;
    si_uint64_t fileid;
    si_uint64_t nodeid;
    si_uint64_t fd;
};

class CI_InterfaceTable : public CI_StatTable_<CI_String, CI_InterfaceStat> {};
class CI_SocketTable : public CI_StatTable_<CI_String, CI_SocketStat> {};

#endif
