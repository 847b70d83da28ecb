// CI_FlowTCP_U: the physical flow over one TCP connection.
//
// An acceptor listens on a host and port and hands out a new open flow per
// client (awaitConnection); a connector connects when it is opened. The
// host may name several addresses of either family; they are tried in turn.
// A write fails when it cannot finish within DV_TCPWRITE_TIMEOUT seconds
// (180 unless set above 1). After a negotiation that agreed on them, each
// side sends one urgent byte a minute and closes the flow when two checks
// in a row saw no sign of life from the peer.
//
// Thread-safety: the keep-alives of every TCP flow run on the one worker of
// the "Flow KeepAlives" queue; they only touch the socket's urgent data,
// the keep-alive state and forceClose. Everything else belongs to the
// thread that uses the stack. Once doClose has returned no keep-alive job
// touches the flow again.
#ifndef CI_FLOWTCP_U_H
#define CI_FLOWTCP_U_H

#include <atomic>
#include <mutex>

#include "CI_Closure.h"
#include "CI_FlowSocket_U.h"
#include "CI_Set_U.h"
#include "NX_IPAddress.h"
#include "CI_String.h"
#include "CI_Time.h"
#include "CI_TimedQueue.h"

class CI_FlowTCP_U : public CI_FlowSocket_U {
public:
    class FlowTCPClosure;
    typedef void (CI_FlowTCP_U::*KeepAliveOp)(FlowTCPClosure*, CI_TimedQueue*);

    // A keep-alive job of one flow. The queue and the flow each hold a
    // reference; the flow lets go of it in doClose.
    class FlowTCPClosure : public CI_ClosureM2<CI_FlowTCP_U, FlowTCPClosure*, CI_TimedQueue*> {
    public:
        FlowTCPClosure(CI_FlowTCP_U* flow, KeepAliveOp op, CI_TimedQueue* queue);
        // Runs the bound operation under the closure's lock while the flow
        // is there; retires the job outside that lock.
        void apply() override;

        dv_bool_t objectExists;
        dv_bool_t reportedFailure;
        CI_TimedQueue::CI_TimedQJob* myJob;
        // Set by the bound operation when the flow is closing.
        dv_bool_t retire;

    protected:
        ~FlowTCPClosure() noexcept(false) override;
    };

    CI_FlowTCP_U(CI_String const& host, int port, int acceptor, CI_FlowSocket_U::Options options,
                 int backlog);
    // Unopened, same configuration, marked NOREAD and NOWRITE.
    CI_FlowTCP_U(CI_FlowTCP_U const& other);
    ~CI_FlowTCP_U() override;

    CI_Flow_U* clone() const override;
    size_t read(char* buffer, size_t count) override;
    void write(char const* bytes, size_t count) override;
    dv_bool_t readableNow(CI_Time const& limit) const override;
    CI_String className() const override;
    CI_String info(CI_String const& indent) const override;
    CI_FlowPhysical_U* awaitConnection() const override;
    void completeNegotiation() override;
    void doOpen() override;
    void doClose() override;

    // Closes and drains the keep-alive queue, if there is one, and gives back
    // the reference of its creation.
    static void shutdown();
    // The write time-out in seconds from DV_TCPWRITE_TIMEOUT.
    static int calculateMinWriteTimeout();

    // The keep-alive queue "Flow KeepAlives"; null until the first TCP flow.
    static CI_TimedQueue* CI_FlowTCPTimeoutQueue;
    // Set while the library loads.
    static void (*_maketq)();
    static void maketq();
    static const int minWriteTimeout;

private:
    void attachQueue();
    CI_Set_U<NX_IPAddress>* _getAddresses() const;
    dv_err_t _doSocketSetup(NX_IPAddress const& address);
    void _openTCP_Socket(int family);
    dv_bool_t _shouldReuseAddr() const;
    dv_err_t _doAcceptorSetup(NX_IPAddress const& address);
    dv_err_t _doConnectorSetup(NX_IPAddress const& address);
    void setOption(si_sock_t s, int level, int option, char const* name) const;
    FlowTCPClosure* schedule(KeepAliveOp op, double first, double period,
                             CI_TimedQueue::CI_TimedQJob*& job);
    void _setupPingerClosure();
    void _setupReceiverClosure();
    void _pinger(FlowTCPClosure* closure, CI_TimedQueue* queue);
    void _receiver(FlowTCPClosure* closure, CI_TimedQueue* queue);
    [[noreturn]] void raiseOnClosedPeer(dv_err_t cause);
    void recordLife(CI_AbsTime const& when);

    CI_String _host;
    int _port;
    CI_FlowSocket_U::Options _options;
    int _OSqueue;
    CI_TimedQueue::CI_TimedQJob* _pingerJob;
    CI_TimedQueue::CI_TimedQJob* _receiverJob;
    // Set once the keep-alive jobs are scheduled, which may already run
    // them and read these on the queue's thread.
    std::atomic<FlowTCPClosure*> _pingerClosure;
    std::atomic<FlowTCPClosure*> _receiverClosure;
    CI_AbsTime _keepaliveSentTime;
    CI_AbsTime _keepaliveRecvTime;
    mutable std::atomic<dv_bool_t> _dataSeen;
    std::atomic<int> _failureCount;
    // The queue this flow holds a reference on.
    CI_TimedQueue* _queue;
    // Guards the two keep-alive times, written by the keep-alive worker.
    mutable std::mutex _timesLock;
};

#endif
