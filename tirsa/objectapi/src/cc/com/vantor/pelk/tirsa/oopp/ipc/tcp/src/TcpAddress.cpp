#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpAddress.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

const Address Address::ANY(Address::Abstract);

namespace tcp {

const char* const TcpAddress::ANY_ADDRESS = "*";

bool TcpAddress::operator==(const Address& other) const
{
    if (other.getType() != Tcp)
        return false;
    const TcpAddress* t = dynamic_cast<const TcpAddress*>(&other);
    return t != nullptr && t->host == host && t->port == port;
}

}  // namespace tcp
}  // namespace com::vantor::pelk::tirsa::oopp::ipc
