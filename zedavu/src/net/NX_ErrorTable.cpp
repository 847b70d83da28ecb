// The network layer's error table NX: names and message texts, one row per
// entry in index order. The platform keeps pointers to these arrays.
#include "NX_Errors.h"

#include "dv_si_error.h"
#include "dv_si_syslog.h"

namespace {

const char *const nx_names[] = {
    "NX_EGENERIC",
    "NX_EASSERTFAIL",
    "NX_EPRECONDFAIL",
    "NX_EPOSTCONDFAIL",
    "NX_ELOCATION",
    "NX_BAD_IPV4_ADDRESS",
    "NX_BAD_IPV4_NODENAME",
    "NX_BAD_IPV6_ADDRESS",
    "NX_BAD_IPV6_NODENAME",
    "NX_BAD_ADDRESS_FAMILY",
    "NX_WRONG_ADDRESS_FAMILY",
    "NX_UNKNOWN_PTON_ERROR",
    "NX_UNKNOWN_NTOP_ERROR",
    "NX_ADDRESS_BUFFER_TOO_SMALL",
    "NX_IPV4_BAD_PREFIX",
    "NX_IPV6_BAD_PREFIX",
    "NX_BAD_PREFIX",
    "NX_IPV6_NOT_SUPPORTED",
    "NX_IPV6_NOT_ENABLED",
    "NX_TMVE",
    "NX_NULLADDR",
    "NX_BADIFADDR",
    "NX_BADSOCKADDRSTRING",
    "NX_BADHOSTADDRSTRING",
    "NX_EUNBOUNDITER",
    "NX_SOCK",
    "NX_SOCKNAME",
    "NX_BIND",
    "NX_GETSOCKOPT",
    "NX_SETSOCKOPT",
    "NX_SENDTO",
    "NX_RECVFROM",
    "NX_SELECT",
    "NX_BADOPT",
    "NX_DUP",
    "NX_DUALSOCK",
    "NX_DUALSEL",
    "NX_HEXLEN",
    "NX_BADHEX",
    "NX_TTL",
    nullptr,
};

const char *const nx_msgs[] = {
    "&1",
    "Assertion failed: \"&1\"",
    "Pre-condition failed: \"&1\"",
    "Post-condition failed: \"&1\"",
    "; in file \"&1\" at line &2",
    "Unparsable IPv4 address string (&1).",
    "Unresolvable IPv4 nodename (&1).",
    "Unparsable IPv6 address string (&1).",
    "Unresolvable IPv6 nodename (&1).",
    "Unknown address family (&1).  The given address family is not supportedby the operating system or application software.",
    "Wrong context for address family (got &1, expected &2).  The given addressfamily is supported by the operating system, but is being used in a way whichis inappropriate or inconsistent.",
    "Unexpected return code (&1) from inet_pton().",
    "Unexpected return code (&1) from inet_ntop().",
    "Buffer too small to hold IPv6 address string (size=&1).",
    "IPv4 prefix size (&1) out of range [1, 32].",
    "IPv6 prefix size (&1) out of range [1, 128].",
    "Invalid prefix size (&1).",
    "IPv6 not supported by this version of Meridox.",
    "IPv6 support not available on this operating system (drivers not loaded or no IPv6 addresses configured.",
    "Too many variable expansions in \"&1\"",
    "Attempted to dereference a NULL pointer.",
    "si_get_ifaddr() failed.",
    "Bad Address and Port string \"&1\".",
    "Bad Host Address string \"&1\".",
    "Iterator is not bound to a value.",
    "Unable to create socket with family=&1, type=&2, protocol=&3.",
    "Unable to get socket name.",
    "Unable to bind socket to '&1'",
    "Unable to get socket option (level=&1, optname=&2).",
    "Unable to set socket option (level=&1, optname=&2).",
    "Unable to send message of &1 bytes to destination &2.",
    "Unable to receive message (buffer length = &1).",
    "Select failed (flags=&1).",
    "An invalid option (&1) was given.  The option may be knownto the operating system, but cannot be used in this context",
    "Can't dup() NX_Socket (descriptor = &1)",
    "Can't create either side of NX_DualSocket",
    "Call to getSelectedSocket() when no socket is ready",
    "Wrong number of digits in hex address string '&1'",
    "Cannot convert hex string '&1' to address",
    "Error while getting/setting socket TTL",
    nullptr,
};

static_assert(sizeof(nx_names) / sizeof(nx_names[0]) == NX_ERRCOUNT + 1, "one name per entry");
static_assert(sizeof(nx_msgs) / sizeof(nx_msgs[0]) == NX_ERRCOUNT + 1, "one text per entry");

} // namespace

extern "C" {

int _dv_NX_error_table_initializer_done = 0;

dv_err_t _dv_NX_error_table_init(void)
{
    dv_err_t err = dv_si_error_messages(nx_msgs, nx_names, NX_ERRBASE, NX_ERRCOUNT);
    if (err != 0)
        dv_si_syslog(SI_LOG_WARNING, "_dv_NX_error_table_init: %s", dv_si_strerror(err));
    return err;
}

} // extern "C"
