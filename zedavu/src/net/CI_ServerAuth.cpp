// CI_ServerAuth: credentials to check, and the capability granted.
#include "CI_ServerAuth.h"

#include <cerrno>
#include <sys/socket.h>

#include "dv_si_net.h"

namespace {

struct Capability {
    char const* name;
    int priv;
    dv_bool_t logError;
};

Capability const kStandard[] = {
    {"None", 0, 1},
    {"All", 1, 0},
    {"Monitor", 2, 0},
    {"Ping", 3, 0},
};

// What an IPv4 socket address of 16 bytes shows.
constexpr size_t IPV4_ADDRESS_LENGTH = 16;

}  // namespace

CI_ServerAuth::CI_ServerAuth(CI_String const& target, CI_String const& user,
                             CI_BlackString_U const& password, CI_String const& clientHost,
                             CI_String const& clientUser, CI_String const& clientPid,
                             CI_String const& clientDescription, struct sockaddr const* clientAddr)
    : _target(target), _mx_user(user), _mx_password(password), _clientHost(clientHost),
      _clientUser(clientUser), _clientPid(clientPid), _clientDescription(clientDescription),
      _clientIP("---.---.---.---"), _priv(0), _StdCapability(0), _logError(1)
{
    char buf[64] = {};
    dv_err_t rc = clientAddr == nullptr
                      ? EINVAL
                      : dv_si_addr2str(clientAddr, IPV4_ADDRESS_LENGTH, buf, sizeof buf);
    if (rc == 0)
        _clientIP = CI_String(buf);
}

CI_ServerAuth::~CI_ServerAuth()
{
}

void CI_ServerAuth::setCapability(CI_String const& capability)
{
    _capability = capability;
    for (Capability const& c : kStandard) {
        if (capability == c.name) {
            _priv = c.priv;
            _StdCapability = 1;
            _logError = c.logError;
            return;
        }
    }
    _priv = 0;
    _StdCapability = 0;
    _logError = 1;
}
