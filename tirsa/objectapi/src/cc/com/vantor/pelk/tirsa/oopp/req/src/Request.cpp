#include "com/vantor/pelk/tirsa/oopp/req/Request.h"

#include <cstring>
#include <memory>
#include <sstream>

#include "dv_si_mutex.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/SessionProxy.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/req/Caller.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace v1 = xml::v1;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.oopp.req";

namespace {

// The transport's refusal of a message over the framing's cap.
const char* const MESSAGE_CAP = "IpcException: message exceeds ";

si_atomic_t& req_counter()
{
    static si_atomic_t counter = 0;
    return counter;
}

}  // namespace

Request::Request(const OOPPSessionRef& s) : oopp_session(s) {}

Request::~Request() noexcept = default;

std::string Request::getId() const
{
    return "Request";
}

void Request::compose(v1::req_type&) {}

bool Request::decompose(const v1::rsp_type&)
{
    return false;
}

bool Request::decomposeText(const std::string&, bool&)
{
    return false;
}

void Request::setProviderId(const std::string& id)
{
    providerId = id;
}

void Request::setSessionProxy(const SessionProxyRef& proxy)
{
    session = proxy;
}

const SessionProxyRef& Request::getSessionProxy() const
{
    return session;
}

const OOPPSessionRef& Request::getOOPPSession() const
{
    return oopp_session;
}

int64_t Request::requestId()
{
    return static_cast<int64_t>(static_cast<uint32_t>(dv_si_atomic_increment(&req_counter())));
}

void Request::set_tgt(v1::req_type& req) const
{
    if (!providerId.empty())
        req.tgt(providerId);
}

void Request::set_trns(v1::req_type& req) const
{
    if (!session || !session->supportsTransactions())
        return;
    api::Transaction::TransactionRef t =
        session->getTransaction(api::Transaction::Argument(api::Transaction::Flag_Get));
    if (!t || t->getState() == api::Transaction::State_Ended)
        return;
    v1::trns_type trns;
    const api::Transaction::ConstOperationRef& op = t->getRequestOperation();
    if (!!op)
        convertProperties(op->getProperties(), trns.prop());
    trns.id(t->name());
    req.trns(trns);
}

std::unique_ptr<v1::oopp_type> Request::get_rsp(const std::string& text) const
{
    std::unique_ptr<v1::oopp_type> root;
    deserialize(text, root);
    if (!root->rsp().present())
        throw SoftwareException("unexpected incoming oopp-xml message. no response found");
    const v1::rsp_type& rsp = root->rsp().get();
    if (rsp.fail()) {
        if (rsp.exp().present())
            convertException(rsp.exp().get()).raise();
        OOPP_LOG(WARNING, "failure reply " << rsp.id() << " to request " << rsp.req()
                                           << " carries no exception");
        throw SoftwareException("Request failed but no exception supplied");
    }
    return root;
}

void Request::run()
{
    const int64_t n = requestId();
    v1::req_type req(n);
    compose(req);
    set_tgt(req);
    set_trns(req);
    // The caller this request is made for: the server lends its token for
    // the request's run, a host passes on the handle it was given.
    std::unique_ptr<caller::Lent> lent;
    if (!oopp_session || oopp_session->isParent()) {
        lent = std::make_unique<caller::Lent>(oopp_session.get());
        if (!lent->handle().empty())
            req.clr(lent->handle());
    } else {
        const std::string handle = caller::served();
        if (!handle.empty())
            req.clr(handle);
    }
    v1::oopp_type root;
    root.ver("1.0");
    root.tirsaver("4.0");
    root.req(req);
    std::string text;
    serialize(root, text);
    OOPP_LOG(TRACE, "sending request:\n\n" << traceDocument(text) << "\n");
    msg_stream.send(text);
    // One buffer for every reply, so that each does not cost a large
    // allocation of its own; nothing read from it outlives its reply.
    std::string reply;
    for (;;) {
        reply.clear();
        bool complete = false;
        try {
            complete = msg_stream.recv(reply);
        } catch (const ipc::IpcException& e) {
            // A reset is the peer gone as well; a reply over the cap stays
            // what it is.
            if (std::strncmp(e.detail(), MESSAGE_CAP, std::strlen(MESSAGE_CAP)) == 0)
                throw;
            complete = false;
        }
        // A reply cut short, or none: the peer has gone before the last one.
        if (!complete || (reply.empty() && msg_stream.closed()))
            throw ipc::IpcException("connection closed before the last reply");
        OOPP_LOG(TRACE, "received response:\n\n" << traceDocument(reply) << "\n");
        bool more = false;
        if (!decomposeText(reply, more))
            more = decompose(get_rsp(reply)->rsp().get());
        if (!more)
            break;
    }
    msg_stream.getStream().close();
    if (traceOn() && !decomposed_insts.empty()) {
        std::ostringstream all;
        for (const api::InstanceRef& i : decomposed_insts) {
            i->displayFormatted(all, "\t");
            all << "\n";
        }
        OOPP_LOG(TRACE, "decomposed instances[" << decomposed_insts.size() << "]:\n" << all.str());
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
