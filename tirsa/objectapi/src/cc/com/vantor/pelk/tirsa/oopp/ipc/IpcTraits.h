// com::vantor::pelk::tirsa::oopp::ipc::IpcTraits: names a mechanism's
// address, stream, connector and acceptor types for the service templates.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_IPCTRAITS_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_IPCTRAITS_H

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class M>
struct IpcTraits {
    typedef M Mechanism;
    typedef typename M::AddressType Address;
    typedef typename M::StreamType Stream;
    typedef typename M::ConnectorType Connector;
    typedef typename M::AcceptorType Acceptor;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
