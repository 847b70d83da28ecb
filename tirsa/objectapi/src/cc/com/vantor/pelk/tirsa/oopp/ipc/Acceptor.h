// com::vantor::pelk::tirsa::oopp::ipc::Acceptor: the listening end on one
// local address; accept() hands out one stream per incoming connection.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_ACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_ACCEPTOR_H

#include "com/vantor/pelk/bexl/mem/RefCntObject.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class A, class S>
class Acceptor : public virtual bexl::mem::RefCntObject {
public:
    typedef A AddressType;
    typedef S StreamType;

    explicit Acceptor(const A& address) : addr(address) {}
    Acceptor(const Acceptor& other) : bexl::mem::RefCntObject(), addr(other.addr) {}
    Acceptor& operator=(const Acceptor& other)
    {
        addr = other.addr;
        return *this;
    }
    ~Acceptor() override = default;

    virtual bool closed() const = 0;
    virtual void open() = 0;
    virtual void close() = 0;

    A getAddress() const { return addr; }

protected:
    A addr;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
