#include "com/vantor/pelk/tirsa/oopp/req/RequestAcceptor.h"

#include <exception>

#include "com/vantor/pelk/tirsa/oopp/OOPPSession.h"
#include "com/vantor/pelk/tirsa/oopp/req/src/OoppLog.h"

namespace com::vantor::pelk::tirsa::oopp::req {

RequestAcceptor::ServiceHandlerTask::ServiceHandlerTask(const RequestReceiverRef& receiver)
    : bexl::mt::Task(receiver.get(), false, "ServiceHandlerTask", "Task"), handler(receiver)
{
}

RequestAcceptor::ServiceHandlerTask::~ServiceHandlerTask() noexcept = default;

RequestAcceptor::AdmissionTask::AdmissionTask(RequestAcceptor& a, const HandlerRef& receiver)
    : bexl::mt::Task(nullptr, "AdmissionTask"), acceptor(a), handler(receiver)
{
}

RequestAcceptor::AdmissionTask::~AdmissionTask() noexcept = default;

void RequestAcceptor::AdmissionTask::run()
{
    // The transport logs and closes a connection without the secret.
    bool admitted = false;
    try {
        admitted = handler->getStream().getStream().admitted();
    } catch (const std::exception&) {
    }
    // Counted until handed on, so that a connection is always either
    // waiting for its secret or with the workers.
    struct Uncount {
        std::atomic<unsigned>& n;
        ~Uncount() { n.fetch_sub(1); }
    } uncount{acceptor.unadmitted};
    if (admitted)
        acceptor.startReceiver(handler);
    handler.clear();
}

RequestAcceptor::RequestAcceptor(const OOPPSessionRef& session, const ipc::tcp::TcpAcceptor& a)
    : ServiceAcceptor(a),
      workers("RequestAcceptor ThreadPool", max_threads, min_threads, max_threads, min_threads, max_idle_secs,
              max_pending_tasks),
      admitting("RequestAcceptor admission", max_admitting, 0, 0, 0, 0, max_admitting),
      oopp_session(session)
{
}

RequestAcceptor::~RequestAcceptor() noexcept = default;

void RequestAcceptor::open()
{
    ServiceAcceptor::open();
}

void RequestAcceptor::close()
{
    // No connection is taken any more before the workers go.
    ServiceAcceptor::close();
    admitting.shutdown(false, true);
    workers.shutdown(false, true);
    oopp_session.clear();
}

void RequestAcceptor::finish()
{
    ServiceAcceptor::close();
    // Every connection taken is served to its end, however long the
    // workers take to get to it.
    admitting.shutdown(true, true);
    workers.shutdown(true, true);
    oopp_session.clear();
}

RequestAcceptor::HandlerRef RequestAcceptor::makeServiceHandler()
{
    return HandlerRef(new RequestReceiver(oopp_session));
}

namespace {

const char* const TOO_MANY_UNADMITTED = "too many connections waiting to show their secret, closing connection";

template <class H>
void closeConnection(const H& handler)
{
    try {
        handler->getStream().getStream().close();
    } catch (const std::exception&) {
    }
}

}  // namespace

void RequestAcceptor::activateServiceHandler(const HandlerRef& handler)
{
    if (unadmitted.fetch_add(1) >= max_admitting) {
        unadmitted.fetch_sub(1);
        OOPP_LOG(WARNING, TOO_MANY_UNADMITTED);
        closeConnection(handler);
        return;
    }
    AdmissionTask* task = new AdmissionTask(*this, handler);
    bool queued = false;
    try {
        queued = admitting.add(task, true, false);
    } catch (...) {
        unadmitted.fetch_sub(1);
        delete task;
        throw;
    }
    if (queued)
        return;
    unadmitted.fetch_sub(1);
    delete task;
    OOPP_LOG(WARNING, TOO_MANY_UNADMITTED);
    closeConnection(handler);
}

void RequestAcceptor::startReceiver(const HandlerRef& handler)
{
    ServiceHandlerTask* task = new ServiceHandlerTask(handler);
    bool queued = false;
    try {
        queued = workers.add(task, true, false);
    } catch (const std::exception&) {
        // Closing: the workers take no more.
        delete task;
        closeConnection(handler);
        return;
    }
    if (queued)
        return;
    delete task;
    OOPP_LOG(ERROR, "failed to activate service handler: "
                        << " too many concurrent connections, dropping request and closing connection");
    closeConnection(handler);
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
