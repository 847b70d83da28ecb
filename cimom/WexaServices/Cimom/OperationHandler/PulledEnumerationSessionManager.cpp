#include "PulledEnumerationSessionManager.h"

#include <chrono>

#include "AuthenticationHelper.h"
#include "CGUIDHelper.h"
#include "IEndOfSequence.h"
#include "IFilterQuery.h"
#include "IFilterQueryLanguage.h"
#include "IWexaAssociators.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaClassOriginatedOperation.h"
#include "IWexaDeeplyInheritedOperation.h"
#include "IWexaEnumerateInstanceNamesOperation.h"
#include "IWexaEnumerateInstancesOperation.h"
#include "IExecQueryOperation.h"
#include "IWexaPropertyListOperation.h"
#include "IWexaReferenceNamesOperation.h"
#include "IWexaReferences.h"
#include "IWexaReferencesOperation.h"
#include "LocalAssociatorNamesOperation.h"
#include "LocalAssociatorsOperation.h"
#include "LocalEnumerateInstanceNamesOperation.h"
#include "LocalEnumerateInstancesOperation.h"
#include "LocalExecQueryOperation.h"
#include "LocalReferenceNamesOperation.h"
#include "LocalReferencesOperation.h"
#include "PullInstancesWithPathOperationBase.h"
#include "QumoConfigManager.h"
#include "WXNCIMStatus.h"
#include "WXNLog.h"

const WXNString PulledEnumerationSessionManager::LogPulledEnumString("PulledEnumSession");
WXNCriticalSection& PulledEnumerationSessionManager::sessionMapLock = *new WXNCriticalSection();

namespace {

const char* const ContextNotFound = "Context Not Found : ";
const char* const ForContext = " for enumeration context ";

// Log lines that cannot be written must not change what a request gets.
void logText(const WXNString& source, const WXNString& text, WexaTraceLog::Severity severity)
{
    try {
        WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

void trace(const WXNString& text)
{
    logText(PulledEnumerationSessionManager::LogPulledEnumString, text, WexaTraceLog::WEXA_TRACE);
}

void logException(const char* source, const WexaBaseException& e,
                  WexaTraceLog::Severity severity = WexaTraceLog::WEXA_TRACE)
{
    try {
        WXNLog::log(source, e, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    } catch (...) {
    }
}

WexaBaseException refusal(const char* where, const WXNString& message, int code)
{
    return WexaBaseException("", where, "", message, code);
}

// A typed view of an operation; throws the null-pointer failure when the
// operation does not have that interface.
template <class I, class S>
WXNSmrPtr<I> view(const WXNSmrPtr<S>& op)
{
    WXNSmrPtr<I> typed;
    ForceCopySmrPtr(typed, op);
    return typed;
}

// Gives the operation the count of the session's results when its caller
// asked for it: only then are the providers waited for.
void countIfAsked(const WXNSmrPtr<IWexaOperation>& op, PulledEnumerationSession& session)
{
    IEndOfSequence* reply = dynamic_cast<IEndOfSequence*>(op.Get());
    if (reply != nullptr && reply->getTotalCountAsked())
        reply->setTotalCount(session.countAll());
}

}  // namespace

// ---------------------------------------------------------------------------
// Life cycle.

PulledEnumerationSessionManager::PulledEnumerationSessionManager()
    : _timeoutThreadRunning(false),
      _timeoutThread(nullptr),
      _entriesNeedingTimeout(0),
      _stopping(false),
      _wakeUp(0)
{
}

PulledEnumerationSessionManager::~PulledEnumerationSessionManager()
{
    // The time-out thread refers to the manager: stop it before anything goes.
    stopTimeouts();
}

void PulledEnumerationSessionManager::stopTimeouts()
{
    PulledEnumTimeoutThread* thread;
    {
        WXNCriticalSectionGuard guard(sessionMapLock, true);
        _stopping = true;
        thread = _timeoutThread;
        _timeoutThread = nullptr;
    }
    _wakeUp.set();
    if (thread != nullptr) {
        // Its last log line is written before it ends, not after the
        // caller has gone on to end the process.
        thread->wait(-1);
        delete thread;
    }
}

void PulledEnumerationSessionManager::_reapTimeoutThread()
{
    if (_timeoutThread == nullptr)
        return;
    // It has left its loop under this lock and takes it no more.
    _timeoutThread->wait(-1);
    delete _timeoutThread;
    _timeoutThread = nullptr;
}

size_t PulledEnumerationSessionManager::getOpenSessionCount() const
{
    return _openSessionsMap.size();
}

unsigned int PulledEnumerationSessionManager::_setting(const char* key)
{
    unsigned int value = 0;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    if (config != nullptr)
        config->getUint32("QUMO", key, value);
    return value;
}

WXNString PulledEnumerationSessionManager::_newContext() const
{
    // A clash of 128 random bits is all but impossible; a few tries bound
    // the loop should the random source keep failing.
    for (int attempt = 0; attempt < 8; ++attempt) {
        WXNString context = CGUIDHelper::GenerateGUID();
        if (!context.isNull() && _openSessionsMap.find(context) == _openSessionsMap.end())
            return context;
    }
    throw refusal("openImpl", "Cannot create an enumeration context", CIM_ERR_FAILED);
}

WXNSmrPtr<PulledEnumerationSession> PulledEnumerationSessionManager::_findSession(
    const WXNString& context, const Token& caller, const char* where) const
{
    SessionMap::const_iterator entry = _openSessionsMap.find(context);
    bool known = entry != _openSessionsMap.end();
    if (known) {
        WXNSmrPtr<IWexaOperation> local = entry->second->getOperation();
        known = AuthenticationHelper::sameCaller(local.IsNull() ? Token() : local->getAuthorization(), caller);
    }
    if (!known) {
        const WXNString message = ContextNotFound + context;
        trace(message);
        throw refusal(where, message, CIM_ERR_INVALID_ENUMERATION_CONTEXT);
    }
    return entry->second;
}

void PulledEnumerationSessionManager::_forget(const WXNString& context,
                                              WXNSmrPtr<PulledEnumerationSession>& session)
{
    {
        WXNCriticalSectionGuard guard(sessionMapLock, true);
        SessionMap::iterator entry = _openSessionsMap.find(context);
        // A sweep may have removed it meanwhile.
        if (entry != _openSessionsMap.end() && entry->second == session)
            _remove(entry, "Removing session " + context);
    }
    // The last reference drains the providers outside the lock.
    session = WXNSmrPtr<PulledEnumerationSession>();
}

void PulledEnumerationSessionManager::_remove(SessionMap::iterator entry, const WXNString& logText)
{
    WXNSmrPtr<PulledEnumerationSession> session = entry->second;
    _openSessionsMap.erase(entry);
    trace(logText);
    if (session->isCounted()) {
        session->setCounted(false);
        --_entriesNeedingTimeout;
    }
}

// ---------------------------------------------------------------------------
// Open.

WXNString PulledEnumerationSessionManager::openInstanceNames(
    IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
    IWexaOperation::method_t opType, unsigned int maxObjectCount, unsigned int opTimeout,
    bool& endOfSequence, const PulledEnumerationSession::PathResponse& response)
{
    return openImpl(this, opHandler, wexaOp, opType, maxObjectCount, opTimeout, endOfSequence,
                    response);
}

WXNString PulledEnumerationSessionManager::openObjects(
    IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
    IWexaOperation::method_t opType, unsigned int maxObjectCount, unsigned int opTimeout,
    bool& endOfSequence, const PulledEnumerationSession::InstanceResponse& response)
{
    return openImpl(this, opHandler, wexaOp, opType, maxObjectCount, opTimeout, endOfSequence,
                    response);
}

WXNString PulledEnumerationSessionManager::openValues(
    IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
    IWexaOperation::method_t opType, unsigned int maxObjectCount, unsigned int opTimeout,
    bool& endOfSequence, const PulledEnumerationSession::ValueResponse& response)
{
    return openImpl(this, opHandler, wexaOp, opType, maxObjectCount, opTimeout, endOfSequence,
                    response);
}

template <class T>
WXNString PulledEnumerationSessionManager::openImpl(
    PulledEnumerationSessionManager* mgr, IWexaOperationHandler& opHandler,
    const WXNSmrPtr<IWexaOperation>& wexaOp, IWexaOperation::method_t opType,
    unsigned int maxObjectCount, unsigned int opTimeout, bool& endOfSequence,
    const WXNSmrPtr<qumo::IMultiResponse<T> >& response)
{
    WXNString context;
    WXNString opName;
    WXNSmrPtr<PulledEnumerationSession> session;
    {
        WXNCriticalSectionGuard guard(sessionMapLock, true);
        const unsigned int maxSessions = _setting("MaxPulledEnumSessions");
        if (maxSessions != 0 && mgr->getOpenSessionCount() >= maxSessions) {
            WexaBaseException e = refusal("openImpl",
                                          "Server limit exceeded. Cannot open any more sessions",
                                          CIM_ERR_SERVER_LIMITS_EXCEEDED);
            logException("openImpl", e);
            throw e;
        }
        // The context first: when none can be made, nothing has started yet.
        context = mgr->_newContext();
        FilterMap filterMap;
        WXNSmrPtr<IWexaOperation> localOp =
            mgr->_startOperation(opHandler, wexaOp, opType, opName, filterMap);
        session = new PulledEnumerationSession(opType, localOp, opTimeout, filterMap);
        mgr->_openSessionsMap[context] = session;
        if (opTimeout != 0 || _setting("PullOpsMaxProviderBlockTimeout") != 0) {
            session->setCounted(true);
            ++mgr->_entriesNeedingTimeout;
            if (!mgr->_timeoutThreadRunning && !mgr->_stopping) {
                mgr->_reapTimeoutThread();
                PulledEnumTimeoutThread* thread = new PulledEnumTimeoutThread(*mgr);
                if (thread->start() == 0) {
                    mgr->_timeoutThreadRunning = true;
                    mgr->_timeoutThread = thread;
                } else {
                    delete thread;  // the next counted open tries again
                }
            }
        }
    }
    try {
        session->pull(maxObjectCount, response, endOfSequence);
        countIfAsked(wexaOp, *session);
    } catch (const WexaBaseException& e) {
        trace(e.getMessage() + ForContext + context);
        WexaBaseException copy(e);
        mgr->_forget(context, session);
        throw copy;
    } catch (...) {
        mgr->_forget(context, session);
        throw;
    }
    // Nothing is left to pull: the session goes at once.
    if (endOfSequence)
        mgr->_forget(context, session);
    trace("Created enumeration Context " + context + " for " + opName + " operation");
    return context;
}

WXNSmrPtr<IWexaOperation> PulledEnumerationSessionManager::_startOperation(
    IWexaOperationHandler& opHandler, const WXNSmrPtr<IWexaOperation>& wexaOp,
    IWexaOperation::method_t opType, WXNString& opName, FilterMap& filterMap) const
{
    const WXNString nameSpace = wexaOp->getNameSpace();
    const WXNString className = wexaOp->getClassName();
    const Token token = wexaOp->getAuthorization();
    WXNSmrPtr<WexaOperationBase> local;
    switch (opType) {
    case IWexaOperation::ENUMERATE_INSTANCES: {
        opName = "OpenEnumerateInstances";
        WXNSmrPtr<qumo::LocalEnumerateInstancesOperation> op(
            new qumo::LocalEnumerateInstancesOperation(
                nameSpace, className, token, 3,
                view<IWexaDeeplyInheritedOperation>(wexaOp)->getDeepInheritance(),
                view<IWexaClassOriginatedOperation>(wexaOp)->getClassOrigin(),
                view<IWexaPropertyListOperation>(wexaOp)->getPropertyList()));
        filterMap = view<IFilterQuery>(wexaOp)->getFilterMap();
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleEnumerateInstances(view<IWexaEnumerateInstancesOperation>(local));
        break;
    }
    case IWexaOperation::ENUMERATE_INSTANCENAMES: {
        opName = "OpenEnumerateInstancePaths";
        WXNSmrPtr<qumo::LocalEnumerateInstanceNamesOperation> op(
            new qumo::LocalEnumerateInstanceNamesOperation(nameSpace, className, token, 3));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleEnumerateInstanceNames(view<IWexaEnumerateInstanceNamesOperation>(local));
        break;
    }
    case IWexaOperation::ASSOCIATORS: {
        opName = "OpenAssociatorInstances";
        WXNSmrPtr<IWexaAssociators> assoc = view<IWexaAssociators>(wexaOp);
        WXNSmrPtr<IWexaInstanceName> source = assoc->getSourceInstance();
        WXNSmrPtr<qumo::LocalAssociatorsOperation> op(new qumo::LocalAssociatorsOperation(
            nameSpace, source, token, source->isClass() ? 0 : 3, assoc->getAssociationClass(),
            assoc->getResultClass(), assoc->getRole(), assoc->getResultRole(),
            view<IWexaClassOriginatedOperation>(wexaOp)->getClassOrigin(),
            view<IWexaPropertyListOperation>(wexaOp)->getPropertyList()));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleAssociators(view<IWexaAssociatorsOperation>(local));
        break;
    }
    case IWexaOperation::ASSOCIATORNAMES: {
        opName = "OpenAssociatorInstancePaths";
        WXNSmrPtr<IWexaAssociators> assoc = view<IWexaAssociators>(wexaOp);
        WXNSmrPtr<IWexaInstanceName> source = assoc->getSourceInstance();
        WXNSmrPtr<qumo::LocalAssociatorNamesOperation> op(new qumo::LocalAssociatorNamesOperation(
            nameSpace, source, token, source->isClass() ? 0 : 3, assoc->getAssociationClass(),
            assoc->getResultClass(), assoc->getRole(), assoc->getResultRole()));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleAssociatorNames(view<IWexaAssociatorNamesOperation>(local));
        break;
    }
    case IWexaOperation::REFERENCES: {
        opName = "OpenReferenceInstances";
        WXNSmrPtr<IWexaReferences> refs = view<IWexaReferences>(wexaOp);
        WXNSmrPtr<IWexaInstanceName> source = refs->getSourceInstance();
        WXNSmrPtr<qumo::LocalReferencesOperation> op(new qumo::LocalReferencesOperation(
            nameSpace, source, token, source->isClass() ? 0 : 3, refs->getResultClass(),
            refs->getRole(), view<IWexaClassOriginatedOperation>(wexaOp)->getClassOrigin(),
            view<IWexaPropertyListOperation>(wexaOp)->getPropertyList()));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleReferences(view<IWexaReferencesOperation>(local));
        break;
    }
    case IWexaOperation::REFERENCENAMES: {
        opName = "OpenReferenceInstancePaths";
        WXNSmrPtr<IWexaReferences> refs = view<IWexaReferences>(wexaOp);
        WXNSmrPtr<IWexaInstanceName> source = refs->getSourceInstance();
        WXNSmrPtr<qumo::LocalReferenceNamesOperation> op(new qumo::LocalReferenceNamesOperation(
            nameSpace, source, token, source->isClass() ? 0 : 3, refs->getResultClass(),
            refs->getRole()));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleReferenceNames(view<IWexaReferenceNamesOperation>(local));
        break;
    }
    case IWexaOperation::EXEC_QUERY: {
        opName = "OpenQueryInstances";
        WXNSmrPtr<qumo::LocalExecQueryOperation> op(new qumo::LocalExecQueryOperation(
            nameSpace, view<IFilterQueryLanguage>(wexaOp)->getFilterQueryLanguage(),
            view<IFilterQuery>(wexaOp)->getFilterQuery(), token, 0));
        op->setProviderTimeout(-1);
        CopySmrPtr(local, op);
        opHandler.handleExecQuery(view<IExecQueryOperation>(local));
        break;
    }
    default:
        break;
    }
    WXNSmrPtr<IWexaOperation> result;
    CopySmrPtr(result, local);
    return result;
}

// ---------------------------------------------------------------------------
// Pull and close.

void PulledEnumerationSessionManager::pullInstanceNames(
    IWexaOperation::method_t callerType, const WXNString& enumerationContext,
    unsigned int maxObjectCount, bool& endOfSequence,
    const PulledEnumerationSession::PathResponse& response, WXNSmrPtr<IWexaOperation>& op)
{
    pullImpl(this, callerType, enumerationContext, maxObjectCount, endOfSequence, response, op);
}

void PulledEnumerationSessionManager::pullObjects(
    IWexaOperation::method_t callerType, const WXNString& enumerationContext,
    unsigned int maxObjectCount, bool& endOfSequence,
    const PulledEnumerationSession::InstanceResponse& response, WXNSmrPtr<IWexaOperation>& op)
{
    pullImpl(this, callerType, enumerationContext, maxObjectCount, endOfSequence, response, op);
}

void PulledEnumerationSessionManager::_checkPullKind(IWexaOperation::method_t callerType,
                                                     const PulledEnumerationSession& session,
                                                     const WXNString& context,
                                                     WXNSmrPtr<IWexaOperation>& op)
{
    const IWexaOperation::method_t kind = session.getOpType();
    const char* refusedText = nullptr;
    switch (callerType) {
    case IWexaOperation::PULLINSTANCEPATHS:
        if (kind != IWexaOperation::ENUMERATE_INSTANCENAMES &&
            kind != IWexaOperation::ASSOCIATORNAMES && kind != IWexaOperation::REFERENCENAMES)
            refusedText = "Cannot use PulledInstancePaths with enumeration context ";
        break;
    case IWexaOperation::PULLINSTANCES:
        if (kind != IWexaOperation::EXEC_QUERY)
            refusedText = "Cannot use PullInstances with enumeration context ";
        break;
    case IWexaOperation::PULLINSTANCESWITHPATH: {
        if (kind != IWexaOperation::ENUMERATE_INSTANCES && kind != IWexaOperation::ASSOCIATORS &&
            kind != IWexaOperation::REFERENCES) {
            refusedText = "Cannot use PulledInstancesWithPath with enumeration context ";
            break;
        }
        // The pulled instances are written as the open asked.
        WXNSmrPtr<PullInstancesWithPathOperationBase> pullOp;
        ForceCopySmrPtr(pullOp, op);
        const WXNSmrPtr<IWexaOperation> local = session.getOperation();
        if (pullOp.IsNull())
            break;
        pullOp->setPropertyList(view<IWexaPropertyListOperation>(local)->getPropertyList());
        // The open's class keeps DeepInheritance's narrowing and the
        // ancestor search on every pull. Reference and associator opens
        // have no DeepInheritance: their instances are written whole,
        // without an ancestor walk.
        pullOp->setClassName(local->getClassName());
        if (kind == IWexaOperation::ENUMERATE_INSTANCES)
            pullOp->setDeepInheritance(
                view<IWexaDeeplyInheritedOperation>(local)->getDeepInheritance());
        else
            pullOp->setDeepInheritance(true);
        pullOp->setClassOrigin(view<IWexaClassOriginatedOperation>(local)->getClassOrigin());
        break;
    }
    default: {
        WexaBaseException e = refusal("pullImpl", "reached default case", CIM_ERR_FAILED);
        logException("pullImpl", e);
        throw e;
    }
    }
    if (refusedText != nullptr) {
        WexaBaseException e = refusal("pullImpl", refusedText + context,
                                      CIM_ERR_INVALID_ENUMERATION_CONTEXT);
        logException("pullImpl", e, WexaTraceLog::WEXA_ERROR);
        throw e;
    }
}

template <class T>
void PulledEnumerationSessionManager::pullImpl(PulledEnumerationSessionManager* mgr,
                                               IWexaOperation::method_t callerType,
                                               const WXNString& enumerationContext,
                                               unsigned int maxObjectCount, bool& endOfSequence,
                                               const WXNSmrPtr<qumo::IMultiResponse<T> >& response,
                                               WXNSmrPtr<IWexaOperation>& op)
{
    WXNSmrPtr<PulledEnumerationSession> session;
    {
        WXNCriticalSectionGuard guard(sessionMapLock, true);
        session = mgr->_findSession(enumerationContext, op->getAuthorization(), "pullImpl");
        trace("Pull enumeration Context " + enumerationContext);
        _checkPullKind(callerType, *session, enumerationContext, op);
    }
    try {
        session->pull(maxObjectCount, response, endOfSequence);
        countIfAsked(op, *session);
        if (endOfSequence)
            mgr->_forget(enumerationContext, session);
    } catch (const WexaBaseException& e) {
        trace(e.getMessage() + ForContext + enumerationContext);
        throw WexaBaseException(e);
    }
}

void PulledEnumerationSessionManager::close(const WXNString& enumerationContext,
                                            const Token& caller)
{
    WXNSmrPtr<PulledEnumerationSession> session;
    {
        WXNCriticalSectionGuard guard(sessionMapLock, true);
        session = _findSession(enumerationContext, caller, "close");
        if (!session->lock()) {
            const WXNString message =
                "Pull operation in progress for enumeration context " + enumerationContext;
            trace(message);
            throw refusal("close", message, CIM_ERR_PULL_CANNOT_BE_ABANDONED);
        }
        _remove(_openSessionsMap.find(enumerationContext), "Removing session " + enumerationContext);
        session->unlock();
    }
    // Dropping the last reference here drains the providers outside the lock.
    session = WXNSmrPtr<PulledEnumerationSession>();
}

// ---------------------------------------------------------------------------
// The time-out thread.

PulledEnumerationSessionManager::PulledEnumTimeoutThread::PulledEnumTimeoutThread(
    PulledEnumerationSessionManager& mgr)
    : WXNThread("PulledEnumTimeoutThread", false), _mgr(mgr)
{
}

PulledEnumerationSessionManager::PulledEnumTimeoutThread::~PulledEnumTimeoutThread() {}

void PulledEnumerationSessionManager::PulledEnumTimeoutThread::execute()
{
    trace("Starting PulledEnumeration Timeout thread");
    _mgr._runTimeouts();
    // The manager's stop waits for this thread to end.
    trace("Terminating PulledEnumeration Timeout thread");
}

void PulledEnumerationSessionManager::_runTimeouts()
{
    for (;;) {
        {
            WXNCriticalSectionGuard guard(sessionMapLock, true);
            if (!_stopping)
                _sweep();
            if (_entriesNeedingTimeout == 0 || _stopping) {
                _timeoutThreadRunning = false;
                return;
            }
        }
        _wakeUp.timedWait(CI_RelTime(1, 0));
    }
}

void PulledEnumerationSessionManager::_sweep()
{
    // A session's time-out is a time, not a count of sweeps: a sweep that
    // comes just after a request must not cut its time short.
    const std::chrono::steady_clock::time_point now = std::chrono::steady_clock::now();
    SessionMap::iterator entry = _openSessionsMap.begin();
    while (entry != _openSessionsMap.end()) {
        WXNSmrPtr<PulledEnumerationSession> session = entry->second;
        const WXNString context = entry->first;
        SessionMap::iterator following = entry;
        ++following;
        try {
            const unsigned int age = session->age();
            const unsigned int blockAge = _setting("PullOpsMaxProviderBlockTimeout");
            // A session that a pull holds at that second (its client may be
            // slow to read) is tried again at the next sweep.
            if (blockAge != 0 && age >= blockAge && !session->cachingStarted() &&
                session->tryStartCaching())
                trace("Caching started for session " + context);
            if (session->expiredAt(now))
                _remove(entry, "Removing session " + context + " because of a timeout");
            // A removed session nobody pulls is destroyed here, under the lock.
            session = WXNSmrPtr<PulledEnumerationSession>();
        } catch (const WexaBaseException& e) {
            // One failing session must not stop the sweeps of the others.
            logException("PulledEnumTimeoutThread", e, WexaTraceLog::WEXA_ERROR);
        } catch (...) {
            logText(LogPulledEnumString, "Unknown exception in session " + context,
                    WexaTraceLog::WEXA_ERROR);
        }
        entry = following;
    }
}
