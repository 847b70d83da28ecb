// com::vantor::pelk::tirsa::framework::Session: the object-layer session of
// a provider written on the framework. It owns the session lock, a
// writer-preferring reader-writer lock with one upgrader that guards the
// whole instance cache, and the thread-specific key under which each thread
// records its lock state; framework code takes the lock only through
// LockHolder. Lookups and deletes of managed classes go to the provider's
// instance manager. Any thread may call it.
#ifndef COM_VANTOR_PELK_TIRSA_FRAMEWORK_SESSION_H
#define COM_VANTOR_PELK_TIRSA_FRAMEWORK_SESSION_H

#include <string>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mt/ReaderWriterLock.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/framework/TransactionSession.h"
#include "dv_si_thread.h"

namespace com::vantor::pelk::tirsa::framework {

class InstanceManager;

class Session : public TransactionSession {
public:
    static const char* const CLASS_NAME;  // "Session"
    typedef bexl::mem::RcoRef<Session> SessionRef;

    // The same session as a framework session; null when unbound or not one.
    static SessionRef getSessionRef(const api::SessionRef& session);

    si_thread_key_t getThreadKey() const { return _myThreadKey; }

    // Managed classes from the instance manager's cache, others from the
    // generic lookup; inside the session's transaction.
    api::InstanceRef findInstance(const std::string& name,
                                  const api::PropertySet& constraints) const override;
    // Under the write lock: the provider's class code (not for cached
    // associations), then the cache. A name not cached is no error.
    void deleteInstance(const std::string& name) override;

    // The provider's one instance manager, the same object throughout.
    virtual InstanceManager& getInstanceManager() = 0;
    // Only LockHolder calls these; they keep no bookkeeping of their own.
    virtual void obtainReadLock();
    virtual void obtainWriteLock();
    virtual void releaseLock();
    virtual void upgradeWriteLock();

protected:
    Session(const std::string& instName, const std::string& sessionId,
            const bexl::io::Properties& configData, const std::string& persistPath);
    ~Session() override;

private:
    bexl::mt::ReaderWriterLock _myRWLock;
    si_thread_key_t _myThreadKey;
};

}  // namespace com::vantor::pelk::tirsa::framework

#endif
