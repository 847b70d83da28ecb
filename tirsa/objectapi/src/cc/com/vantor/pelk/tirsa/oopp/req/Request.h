// com::vantor::pelk::tirsa::oopp::req::Request: the asking side of one
// exchange, the base of every request class. run() numbers the request,
// lets the subclass compose its operation element, adds the target and the
// caller's transaction, sends the document on the connection a connector
// handed over, then hands each reply to decompose until it answers false.
// A failure reply is rethrown as the peer's exception; a connection that
// ends before the last reply fails with IpcException "connection closed
// before the last reply". Nothing is ever sent twice. One thread.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUEST_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUEST_H

#include <cstdint>
#include <memory>
#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/oopp/ReceivedInstances.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/ServiceHandler.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/req/OoppXmlOps.h"

namespace com::vantor::pelk::tirsa::oopp {
class OOPPSession;
class SessionProxy;
typedef bexl::mem::RcoRef<OOPPSession> OOPPSessionRef;
typedef bexl::mem::RcoRef<SessionProxy> SessionProxyRef;
}  // namespace com::vantor::pelk::tirsa::oopp

namespace com::vantor::pelk::tirsa::oopp::req {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.oopp.req"

class Request : public ipc::ServiceHandler<ipc::tcp::TcpMechanism>, public OoppXmlOps {
public:
    explicit Request(const OOPPSessionRef& session);
    ~Request() noexcept override;

    void run() override;
    // The class name; names the request in log lines.
    virtual std::string getId() const;
    // Adds the operation element.
    virtual void compose(xml::v1::req_type& req);
    // Consumes one reply; true while more are expected.
    virtual bool decompose(const xml::v1::rsp_type& rsp);
    // Consumes one reply from its text where the request reads it without
    // a tree (more then as decompose answers, and true); false to have it
    // read the general way and handed to decompose.
    virtual bool decomposeText(const std::string& text, bool& more);

    void setProviderId(const std::string& id);
    const std::string& getProviderId() const { return providerId; }
    void setSessionProxy(const SessionProxyRef& proxy);
    const SessionProxyRef& getSessionProxy() const;
    const OOPPSessionRef& getOOPPSession() const;

    // The next request number of this process, from 1.
    static int64_t requestId();

    void set_tgt(xml::v1::req_type& req) const;
    void set_trns(xml::v1::req_type& req) const;
    // The document of the reply in the text, its rsp present; throws the
    // peer's failure.
    std::unique_ptr<xml::v1::oopp_type> get_rsp(const std::string& text) const;

protected:
    OOPPSessionRef oopp_session;
    std::string providerId;
    SessionProxyRef session;
    // What decompose built, for the trace only.
    api::Value::InstanceVector decomposed_insts;
    // Where the instances received so far were found again.
    ReceivedInstances::Cursor received_at;
};

typedef bexl::mem::RcoRef<Request> RequestRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
