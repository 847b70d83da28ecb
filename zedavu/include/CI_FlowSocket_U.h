// CI_FlowSocket_U: a physical flow over a socket, with its local and
// remote addresses.
#ifndef CI_FLOWSOCKET_U_H
#define CI_FLOWSOCKET_U_H

#include "CI_FlowPhysical_U.h"
#include "NX_SockAddr.h"
#include "dv_si_net.h"

class CI_Address;

class CI_FlowSocket_U : public CI_FlowPhysical_U {
public:
    enum Options {
        NONE = 0,
        REUSE_ADDR = 1,
        NO_AUTO_REUSE_ADDR = 2,
        NO_DELAY = 4,
        IGNORE_UNACCEPTABLE = 8
    };

    CI_String className() const override;
    // "Open fd=N" or "Closed", the endpoints, the deadman and the versions.
    CI_String info(CI_String const& indent) const override;
    ~CI_FlowSocket_U() override;
    void doClose() override;

    // CI_ExError 9 when not known; answers on a closed flow too.
    virtual NX_SockAddr getLocalAddress() const;
    // A new CI_INAddress owned by the caller; IPv4 only.
    virtual void getLocalAddress(CI_Address*& addr) const;
    // CI_ExErrorCI_EFLOWCLOSED when closed, CI_ExError 107 when not known.
    virtual NX_SockAddr getRemoteAddress() const;
    virtual void getRemoteAddress(CI_Address*& addr) const;

protected:
    CI_FlowSocket_U();
    // No socket and no addresses.
    CI_FlowSocket_U(CI_FlowSocket_U const& other);

    si_sock_t _socket;
    NX_SockAddr* _localAddress;
    NX_SockAddr* _remoteAddress;
};

#endif
