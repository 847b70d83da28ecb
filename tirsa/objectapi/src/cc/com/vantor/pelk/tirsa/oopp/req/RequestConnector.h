// com::vantor::pelk::tirsa::oopp::req::RequestConnector: gives each request
// a new connection of its own to the peer's port. PoolRequestConnector
// keeps its connection between uses instead: a pool lends it (used) and
// takes it back at close().
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTCONNECTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTCONNECTOR_H

#include <atomic>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/ServiceConnector.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RequestConnector : public ipc::ServiceConnector<Request, ipc::tcp::TcpMechanism> {
public:
    explicit RequestConnector(const ipc::tcp::TcpConnector& c) : ServiceConnector(c) {}
    ~RequestConnector() override;
};

typedef bexl::mem::RcoRef<RequestConnector> RequestConnectorRef;

class PoolRequestConnector : public RequestConnector {
public:
    explicit PoolRequestConnector(const ipc::tcp::TcpConnector& c);
    ~PoolRequestConnector() override;

    // Lent connectors: nothing to open; close() gives the connector back
    // with its connection open; connect hands the kept connection over.
    void open() override;
    void close() override;
    void connect(Request& request) override;

    void privileged_open();
    void privileged_close();
    // A new connection, replacing the kept one.
    void privileged_connect();
    const ipc::tcp::TcpStream& get_stream() const { return stream; }
    bool is_used() const { return used.load(); }
    void reuse() { used.store(true); }

private:
    ipc::tcp::TcpStream stream;
    std::atomic<bool> used{true};
};

typedef bexl::mem::RcoRef<PoolRequestConnector> PoolRequestConnectorRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
