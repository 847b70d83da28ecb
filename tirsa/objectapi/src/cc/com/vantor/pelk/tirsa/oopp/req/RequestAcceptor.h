// com::vantor::pelk::tirsa::oopp::req::RequestAcceptor: the listener of an
// out-of-process session. Each accepted connection gets a RequestReceiver,
// run on one of 64 workers; up to 2048 more connections wait for a worker,
// and one beyond is closed unanswered. close() may come from another
// thread and ends the accept loop.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTACCEPTOR_H

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mt/Task.h"
#include "com/vantor/pelk/bexl/mt/ThreadPool.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/ServiceAcceptor.h"
#include "com/vantor/pelk/tirsa/oopp/ipc/tcp/TcpMechanism.h"
#include "com/vantor/pelk/tirsa/oopp/req/RequestReceiver.h"

namespace com::vantor::pelk::tirsa::oopp::req {

class RequestAcceptor : public ipc::ServiceAcceptor<RequestReceiver, ipc::tcp::TcpMechanism> {
public:
    static constexpr unsigned max_threads = 64;
    static constexpr unsigned min_threads = 4;
    static constexpr unsigned max_idle_secs = 300;
    static constexpr unsigned max_pending_tasks = 2048;

    // Runs one receiver; keeps it alive while the task exists.
    class ServiceHandlerTask : public bexl::mt::Task {
    public:
        explicit ServiceHandlerTask(const RequestReceiverRef& receiver);
        ~ServiceHandlerTask() noexcept override;

    private:
        RequestReceiverRef handler;
    };

    RequestAcceptor(const OOPPSessionRef& session, const ipc::tcp::TcpAcceptor& a);
    ~RequestAcceptor() noexcept override;

    void open() override;
    void close() override;
    HandlerRef makeServiceHandler() override;
    void activateServiceHandler(const HandlerRef& handler) override;

private:
    bexl::mt::ThreadPool workers;
    OOPPSessionRef oopp_session;
};

typedef bexl::mem::RcoRef<RequestAcceptor> RequestAcceptorRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
