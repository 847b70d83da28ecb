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

RequestAcceptor::RequestAcceptor(const OOPPSessionRef& session, const ipc::tcp::TcpAcceptor& a)
    : ServiceAcceptor(a),
      workers("RequestAcceptor ThreadPool", max_threads, min_threads, max_threads, min_threads, max_idle_secs,
              max_pending_tasks),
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
    oopp_session.clear();
    workers.shutdown(false, true);
    ServiceAcceptor::close();
}

RequestAcceptor::HandlerRef RequestAcceptor::makeServiceHandler()
{
    return HandlerRef(new RequestReceiver(oopp_session));
}

void RequestAcceptor::activateServiceHandler(const HandlerRef& handler)
{
    ServiceHandlerTask* task = new ServiceHandlerTask(handler);
    bool queued = false;
    try {
        queued = workers.add(task, true, false);
    } catch (...) {
        delete task;
        throw;
    }
    if (queued)
        return;
    delete task;
    OOPP_LOG(ERROR, "failed to activate service handler: "
                        << " too many concurrent connections, dropping request and closing connection");
    try {
        handler->getStream().getStream().close();
    } catch (const std::exception&) {
    }
}

}  // namespace com::vantor::pelk::tirsa::oopp::req
