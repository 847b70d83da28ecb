// com::vantor::pelk::tirsa::oopp::ipc::Connector: the connecting end
// towards one peer address; every connect() makes a new connection.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_CONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_CONNECTOR_H

#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class A, class S>
class Connector : public virtual bexl::mem::RefCntObject {
public:
    typedef A AddressType;
    typedef S StreamType;

    explicit Connector(const A& address) : addr(address) {}
    Connector(const Connector& other) : bexl::mem::RefCntObject(), addr(other.addr) {}
    Connector& operator=(const Connector& other)
    {
        addr = other.addr;
        return *this;
    }
    ~Connector() override = default;

    virtual void open() = 0;
    virtual void close() = 0;

    A getAddress() const { return addr; }

protected:
    A addr;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
