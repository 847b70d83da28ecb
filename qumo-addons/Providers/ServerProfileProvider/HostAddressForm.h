// qumo::srvprof::HostAddressForm: whether an advertised host name is
// written as an IP address, which sets the system's NameFormat. The checks
// look at the characters only, not at the numbers' ranges. No state.
#ifndef QUMO_SRVPROF_HOST_ADDRESS_FORM_H
#define QUMO_SRVPROF_HOST_ADDRESS_FORM_H

#include "WXNString.h"

namespace qumo {
namespace srvprof {

class HostAddressForm {
public:
    // 7 to 15 characters, holds a ".", only digits and ".".
    static bool isIPv4Format(const WXNString& host);
    // 2 to 39 characters, holds a ":", only hexadecimal digits, "." and ":".
    static bool isIPv6Format(const WXNString& host);
    static bool isIPFormat(const WXNString& host);
};

}  // namespace srvprof
}  // namespace qumo

#endif
