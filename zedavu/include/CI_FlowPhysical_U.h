// CI_FlowPhysical_U: the bottom of a flow stack, owning a system handle.
//
// It keeps the open state, the deadman (an absolute time, or a relative one
// counted afresh from the start of each waiting operation), close requests
// and the versions that a negotiation stores. Every wait runs in slices of
// at most 30 seconds, so that a close request from another thread is
// carried out by the owning thread at the latest one slice later.
//
// Thread-safety: reading, writing, opening and closing belong to the thread
// that uses the stack. forceClose may come from any thread: it only records
// the request, which the next isOpen carries out, whatever thread asks;
// closes take turns under the flow's own lock, so a request is carried out
// once. setDeadman and the destructor take the stack lock.
#ifndef CI_FLOWPHYSICAL_U_H
#define CI_FLOWPHYSICAL_U_H

#include <atomic>
#include <cstdint>
#include <mutex>

#include "CI_Flow_U.h"
#include "CI_String.h"
#include "dv_si_types.h"

class CI_Exception;
class CI_Time;

class CI_FlowPhysical_U : public CI_Flow_U {
public:
    dv_bool_t forceClose(CI_Exception const& reason) override;
    dv_bool_t forceClose() override;
    dv_bool_t isComplete() const override;
    CI_String className() const override;
    void setDeadman(CI_Time const& deadman) override;
    CI_Time const* getDeadman() const override;
    ~CI_FlowPhysical_U() override;
    uint8_t sessionVersion() const override;
    uint8_t negotiationVersion() const override;

    // Acceptors: a new open flow for the next client, owned by the caller.
    virtual CI_FlowPhysical_U* awaitConnection() const = 0;
    // Called once the negotiation has stored its outcome.
    virtual void completeNegotiation();
    virtual void doOpen() = 0;
    virtual void doClose() = 0;

    // CI_ExErrorCI_ENOTSUP when already open.
    void open();
    // Never raises a CI_ExError: a failure is logged with the flow context.
    // The handle is given up whatever the failure: it is never closed twice.
    void close();
    // Carries out a pending close request first.
    dv_bool_t isOpen() const;
    // CI_ExErrorCI_EFLOWCLOSED (with the recorded reason) unless open.
    void isOpen(char const* routine, unsigned line, char const* file) const;
    dv_bool_t isAcceptor() const;
    dv_bool_t selectRead(int fd, CI_Time const& limit) const;
    dv_bool_t selectWrite(int fd, CI_Time const& limit) const;
    // Waits until fd is ready (true) or limit passes first (false); the
    // deadman passing raises CI_ExErrorCI_EDEADMAN.
    dv_bool_t doSelect(int fd, int forRead, CI_Time const& limit) const;
    void checkErr(dv_err_t err, dv_err_t chained = 0, CI_String const& p1 = CI_String(),
                  CI_String const& p2 = CI_String(), CI_String const& p3 = CI_String(),
                  CI_String const& p4 = CI_String(), CI_String const& p5 = CI_String(),
                  CI_String const& p6 = CI_String()) const;
    [[noreturn]] void checkThrow(dv_err_t err, dv_err_t chained = 0,
                                 CI_String const& p1 = CI_String(),
                                 CI_String const& p2 = CI_String(),
                                 CI_String const& p3 = CI_String(),
                                 CI_String const& p4 = CI_String(),
                                 CI_String const& p5 = CI_String(),
                                 CI_String const& p6 = CI_String()) const;

    // The outcome of a negotiation: the versions agreed and whether the peer
    // sends keep-alives. completeNegotiation follows.
    void storeNegotiation(uint8_t sessionVersion, uint8_t negotiationVersion,
                          dv_bool_t expectKeepAlives);
    dv_bool_t closeRequested() const { return _closeRequest.load(); }

    // Sends what fd takes now (0 when it takes nothing): never blocks past
    // the caller's wait, and a peer that has gone is an error, not a signal.
    // A failure is raised with the flow context of operation.
    size_t sendNow(int fd, char const* bytes, size_t count, char const* operation) const;

protected:
    CI_FlowPhysical_U();
    // Copies the configuration and the deadman; starts closed, versions 0/1.
    CI_FlowPhysical_U(CI_FlowPhysical_U const& other);

    uint8_t _sessionVersion;
    uint8_t _negotiationVersion;
    dv_bool_t _expectKeepAlives;
    CI_Time* _deadman;
    std::atomic<dv_bool_t> _closeRequest;
    std::atomic<dv_bool_t> _isOpen;
    CI_Exception* _reason;

private:
    // close with _closeLock held.
    void closeHeld();

    // Guards _reason against a request from another thread.
    mutable std::mutex _reasonLock;
    // Held while a close is carried out.
    mutable std::mutex _closeLock;
};

#endif
