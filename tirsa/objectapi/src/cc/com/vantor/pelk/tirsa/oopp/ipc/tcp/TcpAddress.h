// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpAddress: a host text and a
// port. Equality compares the texts as they stand: names are not resolved.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPADDRESS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPADDRESS_H

#include <string>

#include "com/vantor/pelk/tirsa/oopp/ipc/Address.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

class TcpAddress : public Address {
public:
    static const char* const ANY_ADDRESS;  // "*"

    TcpAddress() : Address(Tcp), port(0) {}
    TcpAddress(const std::string& h, int p) : Address(Tcp), host(h), port(p) {}
    TcpAddress(const TcpAddress& other) = default;
    TcpAddress& operator=(const TcpAddress& other) = default;

    std::string getHost() const { return host; }
    void setHost(const std::string& h) { host = h; }
    int getPort() const { return port; }
    void setPort(int p) { port = p; }
    bool hasHost() const { return !host.empty(); }
    bool hasPort() const { return port != 0; }

    bool operator==(const Address& other) const;
    bool operator!=(const Address& other) const { return !operator==(other); }

private:
    std::string host;
    int port;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
