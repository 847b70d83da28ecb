// com::vantor::pelk::tirsa::oopp::req::RequestReceiver: serves one accepted
// connection whose peer the transport has already authenticated. It reads
// one request document within READ_TIMEOUT (through seam::readTimeoutMs), picks the responder by the
// operation element, finds the target session, runs the responder (inside
// the asker's transaction when one travels along) and sends the results in
// replies of at most chunk_elements parts, each closed once its parts reach
// chunk_size bytes; any failure becomes one failure reply. Once a request
// of LARGE_REQUEST bytes or more is answered and its connection closed,
// the allocator's free memory is given back (seam::giveBackMemory), unless
// another receiver is doing so. run() never
// throws. Made for one connection and run once, on an acceptor worker,
// once the acceptor has seen the peer's secret.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRECEIVER_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTRECEIVER_H

#include <cstddef>
#include <cstdint>
#include <string>

#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/oopp/req/Request.h"
#include "com/vantor/pelk/tirsa/oopp/req/Responder.h"

namespace com::vantor::pelk::tirsa::oopp::req {

// The responder for the first operation element present, tested in the
// order gis, gi, ci, di, cci, dci, gcs, im, sps, ga, gr, rp, sd, si; empty
// for none. The responder keeps a reference to its element of req, which
// must outlive it. The table lives in ResponderTable.cpp.
ResponderRef assign_responder(const xml::v1::req_type& req, const OOPPSessionRef& oopp_session);

class GetInstancesResponder;

class RequestReceiver : public ipc::ServiceHandler<ipc::tcp::TcpMechanism>, public OoppXmlOps {
public:
    static constexpr std::size_t chunk_size = 8192;
    static constexpr std::size_t chunk_elements = 25;
    // How long the complete request document may take, milliseconds.
    static constexpr unsigned READ_TIMEOUT = 30000;
    // Each connection has a worker of its own, so a stream of requests
    // this large (a host's indication batches) leaves what their parsing
    // freed in every one of the allocator's arenas, each keeping its peak.
    static constexpr std::size_t LARGE_REQUEST = 512 * 1024;

    explicit RequestReceiver(const OOPPSessionRef& session);
    ~RequestReceiver() noexcept override;

    void run() override;

    // The next response number of this process, from 1.
    static int64_t responseId();

    // Called on a receiver's thread, after its connection is closed, each
    // time the last request this process was serving has ended; nothing
    // while null. A handler set stays callable to the process's end.
    static void setIdleHandler(void (*handler)());
    // How many requests this process is serving now.
    static unsigned serving();

protected:
    // The responder of the request's operation (assign_responder).
    virtual ResponderRef chooseResponder(const xml::v1::req_type& req);
    // The session serving providerId, empty when there is none.
    virtual api::SessionRef findSession(const std::string& providerId) const;
    // Runs the responder and sends its replies, numbered for request n.
    virtual void respond(Responder& responder, const xml::v1::req_type& req, bool has_session,
                         int64_t n);

private:
    void sendFailure(const api::Exception& failure, int64_t n);
    void sendWired(GetInstancesResponder& responder, int64_t n);

    OOPPSessionRef oopp_session;
};

typedef bexl::mem::RcoRef<RequestReceiver> RequestReceiverRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
