// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpStream: a TCP
// connection over the class library's flows, a plain head over one TCP
// flow. Owns the head: destroying the stream deletes the flow chain and
// releases the socket. recv gives 0 once the peer has closed.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPSTREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPSTREAM_H

#include <memory>

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

class CI_FlowHead_U;
class CI_FlowPhysical_U;

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpStream : public TcpStreamImpl {
public:
    // Takes the head (with its connected flow below) over.
    explicit UrtTcpStream(CI_FlowHead_U* head);
    UrtTcpStream(const UrtTcpStream&) = delete;
    UrtTcpStream& operator=(const UrtTcpStream&) = delete;
    ~UrtTcpStream() override;

    void open() override;
    void close() override;
    bool closed() const override;
    std::size_t recv(char* buffer, std::size_t n) override;
    std::size_t send(const char* bytes, std::size_t n) override;

private:
    CI_FlowPhysical_U* physical() const;

    std::unique_ptr<CI_FlowHead_U> flow;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
