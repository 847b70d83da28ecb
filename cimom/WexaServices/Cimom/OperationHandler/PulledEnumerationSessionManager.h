// PulledEnumerationSessionManager: the open pulled enumerations of the
// server, each a PulledEnumerationSession under an enumeration context (a
// random identifier of 36 characters). An open runs the matching classic
// operation in process through the operation handler with the opener's
// security token and delivers the first batch; pulls deliver the next ones;
// a session leaves when a pull (or the open) ends its sequence, when it is
// closed, or when its operation time-out runs out. One time-out thread
// sweeps the sessions once a second while any needs it, and moves a
// session's remaining results into its cache once it reaches the
// configured provider-block age.
//
// A session answers only its opener: a pull or close by another principal
// is refused as for an unknown context, so contexts cannot be borrowed.
//
// Ownership: the operation handler owns the one manager; the table owns a
// reference to each session. The destructor stops the time-out thread
// before the table goes; the server stops it earlier, at its shutdown, since
// the process never destroys the manager and the thread logs and reads the
// settings, which exit() destroys.
//
// Thread-safety: every method may run on any request thread. The static
// table lock guards the table and the time-out bookkeeping and is always
// taken before a session's own lock, never after it.
#ifndef PULLED_ENUMERATION_SESSION_MANAGER_H
#define PULLED_ENUMERATION_SESSION_MANAGER_H

#include <cstddef>
#include <map>

#include "CI_Event.h"
#include "IMultiResponse.h"
#include "ISecurityToken.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "IWexaOperation.h"
#include "IWexaOperationHandler.h"
#include "IWexaValue.h"
#include "PulledEnumerationSession.h"
#include "WXNCriticalSection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNThread.h"

class PulledEnumerationSessionManager {
public:
    typedef PulledEnumerationSession::FilterMap FilterMap;
    typedef WXNSmrPtr<qumo::security::ISecurityToken> Token;

    static const WXNString LogPulledEnumString;  // "PulledEnumSession"

    PulledEnumerationSessionManager();
    ~PulledEnumerationSessionManager();

    // Not locked; the open calls it under the table lock.
    size_t getOpenSessionCount() const;

    // Ends the time-out thread and returns once it has ended; sessions no
    // longer time out afterwards.
    void stopTimeouts();

    // Opens a session of kind opType (1 to 7) for the Open operation wexaOp,
    // writes the first batch into response and returns the new context.
    // An open or pull whose operation asks for the total count
    // (IEndOfSequence) gets it there, once the providers have finished.
    WXNString openInstanceNames(IWexaOperationHandler& opHandler,
                                const WXNSmrPtr<IWexaOperation>& wexaOp,
                                IWexaOperation::method_t opType, unsigned int maxObjectCount,
                                unsigned int opTimeout, bool& endOfSequence,
                                const PulledEnumerationSession::PathResponse& response);
    WXNString openObjects(IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
                          IWexaOperation::method_t opType, unsigned int maxObjectCount,
                          unsigned int opTimeout, bool& endOfSequence,
                          const PulledEnumerationSession::InstanceResponse& response);
    WXNString openValues(IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
                         IWexaOperation::method_t opType, unsigned int maxObjectCount,
                         unsigned int opTimeout, bool& endOfSequence,
                         const PulledEnumerationSession::ValueResponse& response);

    // The next batch of the session of enumerationContext for the Pull
    // operation op (kind 8, 9 or 10); the session goes at the end of its
    // sequence.
    void pullInstanceNames(IWexaOperation::method_t callerType, const WXNString& enumerationContext,
                           unsigned int maxObjectCount, bool& endOfSequence,
                           const PulledEnumerationSession::PathResponse& response,
                           WXNSmrPtr<IWexaOperation>& op);
    void pullObjects(IWexaOperation::method_t callerType, const WXNString& enumerationContext,
                     unsigned int maxObjectCount, bool& endOfSequence,
                     const PulledEnumerationSession::InstanceResponse& response,
                     WXNSmrPtr<IWexaOperation>& op);

    // Ends the session for its caller; returns once the session's provider
    // calls have finished when this was its last holder.
    void close(const WXNString& enumerationContext, const Token& caller);

private:
    typedef std::map<WXNString, WXNSmrPtr<PulledEnumerationSession> > SessionMap;

    class PulledEnumTimeoutThread : public WXNThread {
    public:
        explicit PulledEnumTimeoutThread(PulledEnumerationSessionManager& mgr);
        ~PulledEnumTimeoutThread() override;
        // Sweeps until no session needs it or the manager stops it.
        void execute() override;

    private:
        PulledEnumerationSessionManager& _mgr;
    };

    PulledEnumerationSessionManager(const PulledEnumerationSessionManager&);
    PulledEnumerationSessionManager& operator=(const PulledEnumerationSessionManager&);

    template <class T>
    static WXNString openImpl(PulledEnumerationSessionManager* mgr,
                              IWexaOperationHandler& opHandler,
                              const WXNSmrPtr<IWexaOperation>& wexaOp,
                              IWexaOperation::method_t opType, unsigned int maxObjectCount,
                              unsigned int opTimeout, bool& endOfSequence,
                              const WXNSmrPtr<qumo::IMultiResponse<T> >& response);
    template <class T>
    static void pullImpl(PulledEnumerationSessionManager* mgr, IWexaOperation::method_t callerType,
                         const WXNString& enumerationContext, unsigned int maxObjectCount,
                         bool& endOfSequence, const WXNSmrPtr<qumo::IMultiResponse<T> >& response,
                         WXNSmrPtr<IWexaOperation>& op);

    WXNSmrPtr<IWexaOperation> _startOperation(IWexaOperationHandler& opHandler,
                                              const WXNSmrPtr<IWexaOperation>& wexaOp,
                                              IWexaOperation::method_t opType, WXNString& opName,
                                              FilterMap& filterMap) const;
    // Under the table lock: a new context that is no key of the table.
    WXNString _newContext() const;
    // Under the table lock: the session of the context when the caller is
    // its opener; otherwise refused as an unknown context.
    WXNSmrPtr<PulledEnumerationSession> _findSession(const WXNString& context, const Token& caller,
                                                     const char* where) const;
    // Takes the lock and removes the context when it still holds session,
    // then drops the caller's reference (which may drain the session).
    void _forget(const WXNString& context, WXNSmrPtr<PulledEnumerationSession>& session);
    // Under the table lock: takes the entry out and uncounts the session.
    void _remove(SessionMap::iterator entry, const WXNString& logText);
    // Checks the pull kind against the session and copies the open's
    // options and class name into a PullInstancesWithPath operation
    // (DeepInheritance true for reference and associator sessions).
    static void _checkPullKind(IWexaOperation::method_t callerType,
                               const PulledEnumerationSession& session,
                               const WXNString& context, WXNSmrPtr<IWexaOperation>& op);
    // The time-out thread's loop; returns once it has decided to stop.
    void _runTimeouts();
    // Under the table lock: waits for a thread that has left its loop.
    void _reapTimeoutThread();
    void _sweep();
    static unsigned int _setting(const char* key);

    SessionMap _openSessionsMap;
    // Never destroyed: a time-out thread may still sweep while the process
    // ends.
    static WXNCriticalSection& sessionMapLock;
    bool _timeoutThreadRunning;
    // The last thread started, joined before the next starts or the
    // manager stops: none outlives the manager's stop.
    PulledEnumTimeoutThread* _timeoutThread;
    unsigned int _entriesNeedingTimeout;
    // Set by stopTimeouts: the time-out thread stops at its next turn and
    // no other starts.
    bool _stopping;
    CI_ManualEvent _wakeUp;
};

#endif
