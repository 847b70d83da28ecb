#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"

#include <atomic>
#include <exception>
#include <memory>
#include <vector>

#include "dv_si_mutex.h"
#include "com/vantor/pelk/bexl/type/SecurityContext.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Transaction.h"
#include "com/vantor/pelk/tirsa/api/ind/Raised.h"
#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/OoppSeam.h"
#include "com/vantor/pelk/tirsa/oopp/SoftwareException.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/IpcException.h"
#include "com/vantor/pelk/tirsa/oopp/req/Caller.h"
#include "com/vantor/pelk/tirsa/oopp/IndicationDrain.h"
#include "com/vantor/pelk/tirsa/oopp/req/GetInstancesResponder.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/InstanceTransfer.h"
#include "com/vantor/pelk/tirsa/oopp/req/xml/ReplyText.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

namespace v1 = xml::v1;

namespace {

si_atomic_t& rsp_counter()
{
    static si_atomic_t counter = 0;
    return counter;
}

std::atomic<unsigned> servingNow{0};
std::atomic<void (*)()> idleHandler{nullptr};

// From a request's admission to the end of its receiver.
struct InService {
    InService() { servingNow.fetch_add(1); }
    ~InService()
    {
        if (servingNow.fetch_sub(1) != 1)
            return;
        if (void (*handler)() = idleHandler.load())
            handler();
    }
    InService(const InService&) = delete;
    InService& operator=(const InService&) = delete;
};

// One at a time: a second pass while one runs would find little more.
std::atomic<bool> givingBack{false};

void giveBackAfter(std::size_t requestBytes)
{
    if (requestBytes < RequestReceiver::LARGE_REQUEST || givingBack.exchange(true))
        return;
    seam::giveBackMemory();
    givingBack.store(false);
}

void closeQuietly(ipc::tcp::TcpStream& stream)
{
    try {
        if (!stream.closed())
            stream.close();
    } catch (...) {
    }
}

}  // namespace

RequestReceiver::RequestReceiver(const OOPPSessionRef& s) : oopp_session(s) {}

RequestReceiver::~RequestReceiver() noexcept = default;

void RequestReceiver::setIdleHandler(void (*handler)())
{
    idleHandler.store(handler);
}

unsigned RequestReceiver::serving()
{
    return servingNow.load();
}

int64_t RequestReceiver::responseId()
{
    return static_cast<int64_t>(static_cast<uint32_t>(dv_si_atomic_increment(&rsp_counter())));
}

ResponderRef RequestReceiver::chooseResponder(const v1::req_type& req)
{
    return assign_responder(req, oopp_session);
}

api::SessionRef RequestReceiver::findSession(const std::string& id) const
{
    return api::MetaSession::getMetaSession().findSession(id, api::MetaSession::Filter::ProviderId,
                                                          api::MetaSession::Flag::None);
}

void RequestReceiver::respond(Responder& responder, const v1::req_type& req, bool has_session, int64_t n)
{
    OOPP_LOG(TRACE, "executing...");
    // In a host, what the request raises reaches the server before its
    // answer, so that a client never hears of it after a subscription it
    // made next; it waits for nothing else. Its record is entered for the
    // call, whose provider interfaces carry no request.
    IndicationDrainRef drain;
    if (!!oopp_session && !oopp_session->isParent())
        drain = oopp_session->getIndicationDrain();
    const api::ind::RaisedRef raised(!!drain ? new api::ind::Raised : nullptr);
    std::unique_ptr<api::ind::Raised::Entered> entered(new api::ind::Raised::Entered(raised));
    if (has_session && req.trns().present()) {
        api::PropertySet props;
        convertProperties(req.trns()->prop(), props, api::SessionRef());
        api::Transaction::ConstOperationRef op(new api::Transaction::Operation(props));
        const api::Transaction::Argument arg(
            static_cast<api::Transaction::Flag>(api::Transaction::Flag_Create | api::Transaction::Flag_CalledByClient),
            op);
        api::Transaction::TransactionRef t = responder.getSession()->getTransaction(arg);
        api::Transaction::Auto guard(t);
        responder.execute();
    } else {
        responder.execute();
    }
    OOPP_LOG(TRACE, "execution completed successfully!");
    entered.reset();
    if (!!drain)
        drain->flush(*raised);
    if (GetInstancesResponder* instances = dynamic_cast<GetInstancesResponder*>(&responder))
        if (repliesWrittenDirectly()) {
            sendWired(*instances, n);
            return;
        }
    bool last = false;
    while (!last) {
        std::unique_ptr<v1::rsp_type> rsp(new v1::rsp_type(responseId(), n));
        std::size_t bytes = 0;
        std::size_t calls = 0;
        while (!last && bytes < chunk_size && calls < chunk_elements) {
            bytes += responder.collect(*rsp, last);
            ++calls;
        }
        rsp->last(last);
        v1::oopp_type root;
        root.rsp(std::move(rsp));
        std::string text;
        serialize(root, text);
        OOPP_LOG(TRACE, "sending response:\n\n" << traceDocument(text) << "\n");
        msg_stream.queue(text);
    }
    msg_stream.flush();
}

// The replies of an enumeration, each written into the stream's queue
// from the instances' kept wire forms: the bytes serialize gives for the
// same reply, without a tree of copies. A reply holding what the wire
// cannot carry fails as serialize fails it, on those instances alone.
void RequestReceiver::sendWired(GetInstancesResponder& responder, int64_t n)
{
    bool last = false;
    std::vector<transfer::WireRef> parts;
    parts.reserve(chunk_elements);
    while (!last) {
        const int64_t id = responseId();
        parts.clear();
        std::size_t bytes = 0;
        std::size_t calls = 0;
        while (!last && bytes < chunk_size && calls < chunk_elements) {
            bytes += responder.collectWire(parts, last);
            ++calls;
        }
        std::string& out = msg_stream.composing();
        const std::size_t from = out.size();
        transfer::writeWired(*this, id, n, last, parts, out);
        msg_stream.composed(from);
    }
    msg_stream.flush();
}

void RequestReceiver::run()
{
    ipc::tcp::TcpStream& stream = msg_stream.getStream();
    // The acceptor has had the transport take the peer's secret; a peer
    // without it has been logged and dropped there, and nothing of it is
    // read here.
    bool admitted = false;
    try {
        admitted = stream.admitted();
    } catch (...) {
    }
    if (!admitted) {
        closeQuietly(stream);
        oopp_session.clear();
        return;
    }
    const InService inService;
    api::Exception failure = SoftwareException("");
    bool failed = false;
    int64_t n = 0;
    std::string providerId;
    std::string text;
    const auto logFailure = [&](const char* what, const std::string& why) {
        OOPP_LOG(ERROR, what << n << "[" << providerId << "]"
                             << ": " << why);
        OOPP_LOG(ERROR, "oopp-xml message: " << traceDocument(text));
    };
    try {
        OOPP_LOG(TRACE, "waiting to receive request... " << static_cast<const void*>(this));
        bool complete = false;
        try {
            stream.setReadDeadline(static_cast<unsigned>(seam::readTimeoutMs(READ_TIMEOUT)));
            complete = msg_stream.recv(text) && !text.empty();
            stream.setReadDeadline(0);
        } catch (const ipc::IpcException&) {
            complete = false;
        }
        if (!complete) {
            OOPP_LOG(WARNING, "did not get a request, closing stream and aborting...");
            closeQuietly(stream);
            oopp_session.clear();
            return;
        }
        OOPP_LOG(TRACE, "received request:\n\n" << traceDocument(text) << "\n");
        std::unique_ptr<v1::oopp_type> root;
        deserialize(text, root);
        if (!root->req().present())
            throw SoftwareException("unexpected incoming oopp-xml message. no request found");
        const v1::req_type req(root->req().get());
        root.reset();
        n = req.id();
        ResponderRef responder = chooseResponder(req);
        if (!responder)
            throw SoftwareException("could not identify a responder for incoming request: " + std::to_string(n));
        bool has_session = false;
        if (req.tgt().present()) {
            providerId = req.tgt().get();
            api::SessionRef target = findSession(providerId);
            if (!target)
                throw SoftwareException("couldn't find (expected) session for provider: " + providerId);
            OOPP_LOG(TRACE, "set session in responder: " << target->getConfigSessionId());
            responder->setSession(target);
            has_session = true;
        }
        // A request made for a caller is served as that caller: on the
        // server with the token it lent, in a host passing the handle on.
        std::unique_ptr<bexl::type::SecurityContextScope> asCaller;
        std::unique_ptr<caller::Serving> serving;
        if (req.clr().present() && oopp_session->isParent()) {
            const bexl::mem::ConstRcoRef<bexl::mem::RefCntObject> token =
                caller::borrowed(req.clr().get(), oopp_session.get());
            if (!token)
                throw SoftwareException("request for an unknown caller: " + std::to_string(n));
            asCaller = std::make_unique<bexl::type::SecurityContextScope>();
            const bexl::mem::RcoRef<bexl::type::SecurityContext> context = bexl::type::SecurityContext::current();
            if (!context || !!context->token())
                throw SoftwareException("request for a caller in a thread of another: " + std::to_string(n));
            context->token(token);
        } else if (req.clr().present()) {
            serving = std::make_unique<caller::Serving>(req.clr().get());
        }
        respond(*responder, req, has_session, n);
    } catch (const ipc::IpcException& e) {
        logFailure("RequestReceiver: ipc exception, failed processing request: ", e.what());
    } catch (const api::Exception& e) {
        logFailure("RequestReceiver: failed processing request: ", e.what());
        failure = e;
        failed = true;
    } catch (const std::exception& e) {
        logFailure("RequestReceiver: failed processing request: ", e.what());
        failure = SoftwareException(e.what());
        failed = true;
    } catch (...) {
        OOPP_LOG(ERROR, "RequestReceiver: failed processing request: " << n << "[" << providerId << "]"
                                                                       << ": unknown exception");
        OOPP_LOG(ERROR, "oopp-xml message: " << traceDocument(text));
        failure = SoftwareException("Unknown exception occurred");
        failed = true;
    }
    if (failed)
        sendFailure(failure, n);
    OOPP_LOG(TRACE, "completed running, closing stream and releasing oopp_session");
    oopp_session.clear();
    closeQuietly(stream);
    const std::size_t requestBytes = text.size();
    std::string().swap(text);
    giveBackAfter(requestBytes);
}

void RequestReceiver::sendFailure(const api::Exception& failure, int64_t n)
{
    try {
        v1::rsp_type rsp(responseId(), n);
        rsp.fail(true);
        rsp.exp(convertException(failure));
        rsp.last(true);
        v1::oopp_type root;
        root.rsp(rsp);
        std::string text;
        serialize(root, text);
        msg_stream.send(text);
    } catch (const std::exception& e) {
        OOPP_LOG(ERROR, "RequestReceiver: exception while trying to report exception: " << e.what());
    } catch (...) {
        OOPP_LOG(ERROR, "RequestReceiver: unknown exception while trying to report exception");
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
