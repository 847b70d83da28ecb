// com::vantor::pelk::tirsa::oopp::req::RequestAcceptor: the listener of an
// out-of-process session. An accepted connection first shows the secret
// of the current start (up to its time-out) on one of 128 threads of its
// own, apart from the workers, so that peers that send nothing never hold
// a worker; one beyond the 128 connections not yet admitted is closed at
// once. An admitted connection gets a RequestReceiver, run on one of 64
// workers; up to 2048 more admitted connections wait for a worker, and one
// beyond is closed unanswered. close() may come from another thread: it
// ends the accept loop first, then drops the connections that wait for a
// worker and waits for those being served while the workers answer within
// a second. finish() ends the loop as well and then serves every
// connection taken to its end: for a caller that tears the sessions down
// next and holds nothing a request needs (the session registry's lock).
// Either may come again.
#ifndef COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTACCEPTOR_H
#define COM_VANTOR_PELK_TIRSA_OOPP_REQ_REQUESTACCEPTOR_H

#include <atomic>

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
    static constexpr unsigned max_admitting = 128;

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
    void finish();
    HandlerRef makeServiceHandler() override;
    void activateServiceHandler(const HandlerRef& handler) override;

    // Accepted connections whose secret has not yet been read and whose
    // receiver has not yet been handed to a worker.
    unsigned waitingForSecret() const { return unadmitted.load(); }

private:
    // Waits for the peer's secret, then hands the receiver to a worker.
    class AdmissionTask : public bexl::mt::Task {
    public:
        AdmissionTask(RequestAcceptor& acceptor, const HandlerRef& receiver);
        ~AdmissionTask() noexcept override;
        void run() override;

    private:
        RequestAcceptor& acceptor;
        HandlerRef handler;
    };

    void startReceiver(const HandlerRef& handler);

    bexl::mt::ThreadPool workers;
    // Destroyed before the workers: its tasks hand receivers to them.
    bexl::mt::ThreadPool admitting;
    std::atomic<unsigned> unadmitted{0};
    OOPPSessionRef oopp_session;
};

typedef bexl::mem::RcoRef<RequestAcceptor> RequestAcceptorRef;

}  // namespace com::vantor::pelk::tirsa::oopp::req

#endif
