// com::vantor::pelk::tirsa::oopp::ipc::ServiceConnector: gives a handler a
// connection of its own towards the peer, made with the connector.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICECONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_IPC_SERVICECONNECTOR_H

#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcTraits.h"

namespace com::vantor::pelk::tirsa::oopp::ipc {

template <class H, class M, class T = IpcTraits<M>>
class ServiceConnector : public virtual bexl::mem::RefCntObject {
public:
    typedef typename T::Connector ConnectorType;

    explicit ServiceConnector(const ConnectorType& c) : connector(c) {}
    ~ServiceConnector() override = default;

    virtual void open() { connector.open(); }
    virtual void close() { connector.close(); }
    virtual void connect(H& handler) { handler.setStream(connector.connect()); }

    const ConnectorType& getConnector() const { return connector; }

protected:
    ConnectorType connector;
};

}  // namespace com::vantor::pelk::tirsa::oopp::ipc

#endif
