// com::vantor::pelk::tirsa::oopp::ipc::Address: the kind of a transport
// address. Plain value.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_ADDRESS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_ADDRESS_H

namespace com::vantor::pelk::tirsa::oopp::ipc {

class Address {
public:
    enum Type { Tcp = 0, Abstract = 1 };

    static const Address ANY;  // of type Abstract

    explicit Address(Type t) : type(t) {}
    Address(const Address& other) = default;
    Address& operator=(const Address& other) = default;
    virtual ~Address() = default;

    Type getType() const { return type; }

protected:
    Type type;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
