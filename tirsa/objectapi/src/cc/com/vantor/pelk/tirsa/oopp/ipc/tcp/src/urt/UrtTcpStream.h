// com::vantor::pelk::tirsa::oopp::ipc::tcp::urt::UrtTcpStream: a TCP
// connection over the class library's flows, a plain head over one TCP
// flow. Owns the head: destroying the stream deletes the flow chain and
// releases the socket. recv gives 0 once the peer has closed. A stream
// made by an acceptor is admitted only once the peer's first message was
// the connection secret, taken within its time-out; until then nothing is
// read or written for the caller.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPSTREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_URT_URTTCPSTREAM_H

#include <memory>

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/ConnectionSecret.h"

#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

class CI_FlowHead_U;
class CI_FlowPhysical_U;

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt {

class UrtTcpStream : public TcpStreamImpl {
public:
    // Takes the head (with its connected flow below) over.
    explicit UrtTcpStream(CI_FlowHead_U* head);
    // An accepted connection on the local port, admitted by the secret.
    UrtTcpStream(CI_FlowHead_U* head, const ConnectionSecretRef& secret, int port);
    UrtTcpStream(const UrtTcpStream&) = delete;
    UrtTcpStream& operator=(const UrtTcpStream&) = delete;
    ~UrtTcpStream() override;

    void open() override;
    void close() override;
    bool closed() const override;
    std::size_t recv(char* buffer, std::size_t n) override;
    std::size_t send(const char* bytes, std::size_t n) override;
    bool admitted() override;
    void setReadDeadline(unsigned milliseconds) override;

private:
    enum Admission { Admitted, Pending, Rejected };

    CI_FlowPhysical_U* physical() const;
    bool admit();
    void reject();

    Admission admission = Admitted;
    ConnectionSecretRef secret;
    int port = 0;

    std::unique_ptr<CI_FlowHead_U> flow;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp::urt

#endif
