// com::vantor::pelk::tirsa::oopp::ipc::tcp::TcpMessageStream: the one
// framing the protocol uses, documents ended by the byte 0x04 over TCP.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPMESSAGESTREAM_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_TCP_TCPMESSAGESTREAM_H

#include "com/vantor/pelk/tirsa/oopp/ipc/MessageStream.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpStream.h"

namespace com::vantor::pelk::tirsa::oopp::ipc::tcp {

typedef MessageStream<TcpStream, 4> TcpMessageStream;

}  // namespace com::vantor::pelk::tirsa::oopp::ipc::tcp

#endif
