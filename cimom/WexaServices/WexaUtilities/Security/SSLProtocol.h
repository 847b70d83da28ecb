// qumo::security::SSLProtocol: the TLS protocol version and protocol
// options of the settings "SSLProtocol" and "SSLProtocolOptions" turned
// into the codes the TLS adapter plug-in takes. Invalid input never fails:
// it is logged (server log, trace) and dropped, and an unknown version
// falls back to the version-flexible method. Only constants; callable from
// any thread.
#ifndef QUMO_SECURITY_SSLPROTOCOL_H
#define QUMO_SECURITY_SSLPROTOCOL_H

#include <cstdint>
#include <list>

#include "WXNString.h"

// Connection methods shared with the TLS adapter; each version has a
// client value and the next higher server value.
enum QUMO_SSL_SSL_METH : int32_t {
    SSL_METH_SSLV23_CLIENT = 0,
    SSL_METH_SSLV23_SERVER = 1,
    SSL_METH_SSLV3_CLIENT = 2,
    SSL_METH_SSLV3_SERVER = 3,
    SSL_METH_TLSV1_CLIENT = 4,
    SSL_METH_TLSV1_SERVER = 5,
    SSL_METH_TLSV11_CLIENT = 6,
    SSL_METH_TLSV11_SERVER = 7,
    SSL_METH_TLSV12_CLIENT = 8,
    SSL_METH_TLSV12_SERVER = 9
};

// Protocol options shared with the TLS adapter.
enum QUMO_SSL_PROTOCOL_IMPL_OPTION : int32_t {
    SSL_PROT_IMPL_SSL_OP_UNKNOWN = 0,
    SSL_PROT_IMPL_SSL_OP_ALL = 1,
    SSL_PROT_IMPL_SSL_OP_NO_SSLV2 = 2,
    SSL_PROT_IMPL_SSL_OP_NO_SSLV3 = 3,
    SSL_PROT_IMPL_SSL_OP_NO_TLSV1 = 4,
    SSL_PROT_IMPL_SSL_OP_NO_TLSV11 = 5,
    SSL_PROT_IMPL_SSL_OP_NO_TLSV12 = 6
};

namespace qumo {
namespace security {

class SSLProtocol {
public:
    // "SSLv23": the version-flexible method (the highest version both
    // sides speak).
    static const WXNString SSL_DEFAULT_VERSION;
    // The options in force when "SSLProtocolOptions" is not set and the
    // version is the flexible one: everything below TLS 1.2 is refused.
    static const WXNString SSL_DEFAULT_OPTIONS;

    // The method of version_str (one of SSLv23, SSLv3, TLSv1, TLSv11,
    // TLSv12, ignoring case, not trimmed) for the side; SSLv23 otherwise.
    static void getVersion(const WXNString& version_str, const bool& asClient,
                           QUMO_SSL_SSL_METH& version);
    // Appends the options of the comma-separated text ("NO_SSLv3",
    // "NO_TLSv1", "NO_TLSv11", "NO_TLSv12", ignoring case) to the list; the
    // walk stops at the first empty item.
    static void getOptions(const WXNString& options_str,
                           std::list<QUMO_SSL_PROTOCOL_IMPL_OPTION>& options_list);

private:
    SSLProtocol() = delete;
    SSLProtocol(const SSLProtocol&) = delete;
    ~SSLProtocol() = delete;

    static const char* const SSL_OPTIONS_DELIMITER;
};

}  // namespace security
}  // namespace qumo

#endif
