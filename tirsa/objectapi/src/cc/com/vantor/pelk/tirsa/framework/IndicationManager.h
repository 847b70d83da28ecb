// com::vantor::pelk::tirsa::framework::IndicationManager: the process-wide
// manager through which framework providers raise indications and keep
// subscriptions of their own. It is bound to one indication session when
// initialize creates it; it builds creation, deletion, modification and
// alert indications of that session and hands them to the indication queue,
// so callers never wait for the delivery. It shuts down when the
// meta-session runs its shutdown handlers or when shutdown() is called;
// indications still queued then are dropped and every cached subscription
// of the indication session is disabled.
//
// Any thread may call it. One recursive section guards the manager, its
// handler and all sending. Lock order: a framework session's lock first,
// then the section; so the send operations populate the source instance
// before they take the section. Receivers (called on the queue's tasks) must
// not wait for a framework session lock or call into this manager while it
// shuts down: shutdown holds the section, and often a session's write lock,
// while it waits for the tasks.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONMANAGER_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_INDICATIONMANAGER_H

#include <cstdint>
#include <string>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationReceiver.h"

namespace com::vantor::pelk::bexl::mt {
class CriticalSection;
}
namespace com::vantor::pelk::tirsa::api {
class PropertySet;
}

namespace com::vantor::pelk::tirsa::framework {

// Shuts the indication manager down when the meta-session shuts down. It
// leaves the meta-session's list when it is destroyed.
class IndicationManagerShutdown : public api::MetaSession::Shutdown {
public:
    static const char* const CLASS_NAME;  // "IndicationManagerShutdown"

    // Registered with the meta-session by whoever makes it (add()).
    explicit IndicationManagerShutdown(const api::SessionRef& session);
    IndicationManagerShutdown(const IndicationManagerShutdown&) = delete;
    IndicationManagerShutdown& operator=(const IndicationManagerShutdown&) = delete;
    ~IndicationManagerShutdown() override;

    void run() override;
    std::string name() const override;  // "IndicationManagerShutdown"
    api::SessionRef getSession() const override;

    bool getShutdown() const { return _shutdown; }
    void setShutdown(bool shutdown) { _shutdown = shutdown; }

private:
    bool _shutdown;
    api::SessionRef _mySession;
};

class IndicationManager {
public:
    static const char* const CLASS_NAME;  // "IndicationManager"

    IndicationManager(const IndicationManager&) = delete;
    IndicationManager& operator=(const IndicationManager&) = delete;
    // Its failures reach shutdown, which logs them.
    virtual ~IndicationManager() noexcept(false);

    // Creates the manager, its queue and its shutdown handler; asserts that
    // there is none yet.
    static void initialize(const api::SessionRef& indicationSession);
    // LogicException "Indication Manager is already shutdown" after
    // shutdown; asserts that a manager exists.
    static IndicationManager& getInstance();
    // Destroys the manager, if there is one; logs and swallows its errors.
    static void shutdown();
    // Sets the subscription's state to disabled (4).
    static void disableSubscription(const api::InstanceRef& subscription);

    // A listener destination "Framework_ListenerDestination_<n>" for the
    // receiver, a CQL filter "Framework_IndicationFilter_<n>" and the
    // subscription joining them, n counting from 1 per manager; enabled
    // when asked.
    api::InstanceRef createSubscription(const api::ind::IndicationReceiverRef& receiverRef,
                                        const std::string& filter, bool enabled);
    // Each populates the source instance and queues a new indication.
    void sendInstCreation(const api::InstanceRef& sourceInstance);
    void sendInstDeletion(const api::InstanceRef& sourceInstance);
    // previousInstance may be null.
    void sendInstModification(const api::InstanceRef& sourceInstance,
                              const api::InstanceRef& previousInstance);
    // A new alert of the indication session, not sent.
    api::InstanceRef createAlertIndication(const api::PropertySet& properties);
    api::InstanceRef createAlertIndication();
    // Queues an alert of the indication session as it is.
    void sendAlertIndication(const api::InstanceRef& alertIndication);
    api::SessionRef getSession() const { return _mySession; }
    // Stops the queue, then disables every cached subscription of the
    // indication session.
    void disableAllSubscriptions();

protected:
    explicit IndicationManager(const api::SessionRef& indicationSession);

private:
    friend class IndicationManagerShutdown;
    enum class Kind { Creation, Deletion, Modification };
    void sendInstIndication(Kind kind, const api::InstanceRef& sourceInstance,
                            const api::InstanceRef& previousInstance);

    api::SessionRef _mySession;
    uint64_t _mySubscriptionNum;

    static IndicationManager* _pSingleton;
    static CI_AutoPtr_U<IndicationManagerShutdown> _pShutdown;
    static bexl::mt::CriticalSection& _criticalSection;
};

// Logs the entry to and exit from the scope that holds it.
class FunctionTracker {
public:
    // A null name is written "<unknown>".
    explicit FunctionTracker(const char* functionName);
    FunctionTracker(const FunctionTracker&) = delete;
    FunctionTracker& operator=(const FunctionTracker&) = delete;
    ~FunctionTracker();

private:
    std::string _functionName;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
