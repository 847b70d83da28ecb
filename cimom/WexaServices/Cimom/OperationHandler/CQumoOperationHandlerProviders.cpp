// The provider machinery of the multi-response operations: one thread per
// provider call, its transaction, its result collector, error capture and
// the end-of-stream marker, and the check an answer may still be refused
// by once it turns out empty.
#include "CQumoOperationHandler.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>

#include "CIMOMTransaction.h"
#include "CI_Thread.h"
#include "CI_Time.h"
#include "IMarker.h"
#include "IProvider.h"
#include "IQumoServer.h"
#include "IWexaAssociatorNamesOperation.h"
#include "IWexaAssociatorsOperation.h"
#include "IWexaInstanceName.h"
#include "IWexaMultiResponseOperation.h"
#include "IWexaObject.h"
#include "IWexaPropertyListOperation.h"
#include "IWexaReferenceNamesOperation.h"
#include "IWexaReferencesOperation.h"
#include "IWexaValue.h"
#include "ProducerWait.h"
#include "MultiResponseInstanceAuthCollector.h"
#include "MultiResponseInstanceNameAuthCollector.h"
#include "MultiResponseRefResolvingValueCollector.h"
#include "MultiResponseValueInstanceAuthCollector.h"
#include "MultiResponseWriter.h"
#include "OperationHandlerSupport.h"
#include "WexaOperationBase.h"

typedef OperationHandlerSupport Support;
typedef WXNSmrPtr<WXNValSlist<WXNString> > PropertyList;

class CQumoOperationHandler::endOfStreamMarker : public qumo::IMarker {
public:
    endOfStreamMarker() : _event(0) {}
    ~endOfStreamMarker() noexcept override {}
    bool isMarker() const override { return true; }
    // Runs on the reader's thread, possibly under the collection's lock:
    // it only sets the event.
    void process() const override { _event.set(); }
    bool wait(unsigned int seconds) const
    {
        return _event.timedWait(CI_RelTime(static_cast<int32_t>(seconds), 0)) != 0;
    }

private:
    mutable CI_ManualEvent _event;
};

namespace {

const WXNString ClosureSource("MultiResponseClosureFunc");

// What one provider thread needs besides the provider itself.
struct ProviderCall {
    WXNSmrPtr<IWexaOperation> op;
    qumo::IProvider* provider;
    qumo::IQumoServer* server;
    WXNString providerName;
    WXNString operationName;
};

WexaBaseException internalError(const char* what)
{
    return WexaBaseException("", "", ClosureSource, CQumoOperationHandler::InternalErrorStr + what,
                             1);
}

void recordOnThread(IWexaOperation& op, const WexaBaseException& e)
{
    Support::log(ClosureSource, e, WexaTraceLog::WEXA_TRACE);
    op.setErrorContext(e);
}

// The watchdog of a provider transaction whose results a client pulls at
// its own pace counts the provider's own time: it is paused while the
// provider waits inside an add for the session's bounded collection to
// have room, until the client makes some. A provider held up by a slow or
// idle client is not a hung one. Adds may come from several threads of one
// provider; the watchdog runs again once none waits.
class WatchdogPause final : public qumo::ProducerWait::Listener {
public:
    void waiting() override { enter(); }
    void resumed() override { leave(); }

    WatchdogPause(const WXNSmrPtr<WexaTransactionInfo>& record, int seconds)
        : _record(record), _seconds(seconds), _start(Clock::now()), _waited(0)
    {
    }

    void enter()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (_inAdd++ != 0 || _record.IsNull())
            return;
        _pausedAt = Clock::now();
        _record->restartTimer(-1);
    }

    // Re-arms the watchdog with what is left of the provider's own time,
    // at least a second.
    void leave()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        if (--_inAdd != 0 || _record.IsNull())
            return;
        const Clock::time_point now = Clock::now();
        _waited += now - _pausedAt;
        const long long own =
            std::chrono::duration_cast<std::chrono::seconds>(now - _start - _waited).count();
        _record->restartTimer(own < _seconds ? _seconds - static_cast<int>(own) : 1);
    }

    // Once the provider call has returned, the record is let go, so that
    // the end of the transaction ends its watchdog; a straggling add
    // leaves the watchdog alone.
    void stop()
    {
        std::lock_guard<std::mutex> guard(_mutex);
        _record = WXNSmrPtr<WexaTransactionInfo>();
    }

private:
    typedef std::chrono::steady_clock Clock;

    std::mutex _mutex;
    WXNSmrPtr<WexaTransactionInfo> _record;
    const int _seconds;
    const Clock::time_point _start;
    Clock::time_point _pausedAt;
    Clock::duration _waited;
    int _inAdd = 0;
};

// The provider's side of the results: an add that waits for room pauses
// the watchdog while it waits.
template <class T>
class WatchdogPausingResponse : public qumo::IMultiResponse<T> {
public:
    WatchdogPausingResponse(const WXNSmrPtr<qumo::IMultiResponse<T> >& target,
                            const std::shared_ptr<WatchdogPause>& pause)
        : _target(target), _pause(pause)
    {
    }

    bool add(T item, bool throwOnAbort) override
    {
        qumo::ProducerWait::Scope scope(*_pause);
        return _target->add(std::move(item), throwOnAbort);
    }
    void setErrorCode(int code) override { _target->setErrorCode(code); }
    void Close() override { _target->Close(); }

private:
    const WXNSmrPtr<qumo::IMultiResponse<T> > _target;
    const std::shared_ptr<WatchdogPause> _pause;
};

// The writer handed to the provider's collector: the pausing one while a
// watchdog runs, else the writer itself.
template <class T>
WXNSmrPtr<qumo::IMultiResponse<T> > providerSide(const WXNSmrPtr<qumo::IMultiResponse<T> >& writer,
                                                 const std::shared_ptr<WatchdogPause>& pause)
{
    if (!pause)
        return writer;
    return WXNSmrPtr<qumo::IMultiResponse<T> >(new WatchdogPausingResponse<T>(writer, pause));
}

// The end of an answer that may still be refused once it turns out empty:
// it counts the writers handed to the providers and the dispatcher's own
// hold, and when the last of them lets go with no result handed on and no
// status recorded, it runs the check (which may record one) before it lets
// the operation's collection complete. Until then the reader waits, so no
// entry can be written before the verdict.
template <class T>
class EmptyEnd : public std::enable_shared_from_this<EmptyEnd<T> > {
public:
    EmptyEnd(const WXNSmrPtr<IWexaMultiResponseOperation<T> >& op, std::function<void()> check)
        : _op(op), _check(std::move(check))
    {
        ForceCopySmrPtr(_status, op);
    }

    // The provider's writer over its own, counted until it closes.
    WXNSmrPtr<qumo::IMultiResponse<T> > writer(const WXNSmrPtr<qumo::IMultiResponse<T> >& own);

    void opened() { _open.fetch_add(1, std::memory_order_relaxed); }
    void resultHanded() { _answered.store(true, std::memory_order_relaxed); }

    // The dispatcher has handed out every writer. Without started, a
    // failure leaves the dispatch: its status, not the check's, is the
    // answer.
    void dispatched(bool started)
    {
        if (!started)
            _abandoned.store(true, std::memory_order_relaxed);
        release();
    }

    // Never throws: it also runs as a writer is destroyed.
    void release()
    {
        if (_open.fetch_sub(1, std::memory_order_acq_rel) != 1)
            return;
        try {
            if (!_answered.load(std::memory_order_relaxed) &&
                !_abandoned.load(std::memory_order_relaxed) &&
                (_status.IsNull() || _status->getErrorCode() == 0))
                _check();
        } catch (const WexaBaseException& e) {
            Support::record(*_op, e);
        } catch (...) {
            Support::record(*_op, Support::unknownError());
        }
        try {
            _op->allowComplete();
        } catch (const WexaBaseException& e) {
            Support::log(ClosureSource, e, WexaTraceLog::WEXA_ERROR);
        } catch (...) {
            Support::trace(ClosureSource, "Unknown exception");
        }
    }

private:
    const WXNSmrPtr<IWexaMultiResponseOperation<T> > _op;
    // Where the operation keeps the status a provider recorded.
    WXNSmrPtr<WexaOperationBase> _status;
    const std::function<void()> _check;
    std::atomic<int> _open{1};
    std::atomic<bool> _answered{false};
    std::atomic<bool> _abandoned{false};
};

// One provider's writer of an EmptyEnd: results pass to its own writer,
// and the first one that is taken tells the end that the answer has one.
template <class T>
class EmptyEndWriter : public qumo::IMultiResponse<T> {
public:
    EmptyEndWriter(const WXNSmrPtr<qumo::IMultiResponse<T> >& own, std::shared_ptr<EmptyEnd<T> > end)
        : _own(own), _end(std::move(end))
    {
        _end->opened();
    }
    ~EmptyEndWriter() override
    {
        try {
            Close();
        } catch (const WexaBaseException& e) {
            Support::log(ClosureSource, e, WexaTraceLog::WEXA_ERROR);
        } catch (...) {
            Support::trace(ClosureSource, "Unknown exception");
        }
    }

    bool add(T item, bool throwOnAbort) override
    {
        const bool taken = _own->add(std::move(item), throwOnAbort);
        if (taken && !_handed.load(std::memory_order_relaxed)) {
            _handed.store(true, std::memory_order_relaxed);
            _end->resultHanded();
        }
        return taken;
    }
    void setErrorCode(int code) override { _own->setErrorCode(code); }
    void Close() override
    {
        if (_closed)
            return;
        _closed = true;
        try {
            _own->Close();
        } catch (...) {
            _end->release();
            throw;
        }
        _end->release();
    }

    // Where this provider's end marker goes: nowhere when it handed nothing
    // on, since the reader has nothing of it to reach.
    WXNSmrPtr<qumo::IMultiResponse<T> > markerWriter() const
    {
        return _handed.load(std::memory_order_relaxed) ? _own : WXNSmrPtr<qumo::IMultiResponse<T> >();
    }

private:
    const WXNSmrPtr<qumo::IMultiResponse<T> > _own;
    const std::shared_ptr<EmptyEnd<T> > _end;
    // Adds may come from several threads of one provider.
    std::atomic<bool> _handed{false};
    bool _closed = false;
};

template <class T>
WXNSmrPtr<qumo::IMultiResponse<T> > EmptyEnd<T>::writer(const WXNSmrPtr<qumo::IMultiResponse<T> >& own)
{
    return WXNSmrPtr<qumo::IMultiResponse<T> >(new EmptyEndWriter<T>(own, this->shared_from_this()));
}

// The writer a provider's end marker goes into; null for none.
template <class T>
WXNSmrPtr<qumo::IMultiResponse<T> > markerWriterOf(const WXNSmrPtr<qumo::IMultiResponse<T> >& writer)
{
    const EmptyEndWriter<T>* const checked = dynamic_cast<const EmptyEndWriter<T>*>(writer.Get());
    return checked != nullptr ? checked->markerWriter() : writer;
}

PropertyList propertyListOf(const WXNSmrPtr<IWexaOperation>& op)
{
    WXNSmrPtr<IWexaPropertyListOperation> withList;
    ForceCopySmrPtr(withList, op);
    return withList.IsNull() ? PropertyList() : withList->getPropertyList();
}

// The provider operation of each method code, with its collector.
void callEnumerateInstances(const ProviderCall& c,
                            const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > >& writer,
                            const WXNSmrPtr<IWexaTransaction>& transaction)
{
    qumo::MultiResponseInstanceAuthCollector collector(writer, c.op, c.server);
    c.provider->enumerateInstances(collector, c.op->getNameSpace(), c.op->getClassName(),
                                   transaction, propertyListOf(c.op));
}

void callEnumerateInstanceNames(
    const ProviderCall& c,
    const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > >& writer,
    const WXNSmrPtr<IWexaTransaction>& transaction)
{
    qumo::MultiResponseInstanceNameAuthCollector collector(writer, c.op, c.server);
    c.provider->enumerateInstanceNames(collector, c.op->getNameSpace(), c.op->getClassName(),
                                       transaction);
}

void callAssociators(const ProviderCall& c,
                     const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > >& writer,
                     const WXNSmrPtr<IWexaAssociatorsOperation>& assoc,
                     const WXNSmrPtr<IWexaTransaction>& transaction)
{
    WXNSmrPtr<IWexaOperationHandler> handler = c.server->getOperationHandler();
    qumo::MultiResponseRefResolvingValueCollector collector(writer, c.op, *handler, c.server);
    c.provider->associators(collector, c.op->getNameSpace(), assoc->getSourceInstance(),
                            transaction, assoc->getAssociationClass(), assoc->getResultClass(),
                            assoc->getRole(), assoc->getResultRole(), assoc->getPropertyList());
}

void callAssociatorNames(const ProviderCall& c,
                         const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > >& writer,
                         const WXNSmrPtr<IWexaAssociatorNamesOperation>& assoc,
                         const WXNSmrPtr<IWexaTransaction>& transaction)
{
    qumo::MultiResponseInstanceNameAuthCollector collector(writer, c.op, c.server);
    c.provider->associatorNames(collector, c.op->getNameSpace(), assoc->getSourceInstance(),
                                transaction, assoc->getAssociationClass(),
                                assoc->getResultClass(), assoc->getRole(), assoc->getResultRole());
}

void callReferences(const ProviderCall& c,
                    const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > >& writer,
                    const WXNSmrPtr<IWexaReferencesOperation>& refs,
                    const WXNSmrPtr<IWexaTransaction>& transaction)
{
    qumo::MultiResponseValueInstanceAuthCollector collector(writer, c.op, c.server);
    c.provider->references(collector, c.op->getNameSpace(), refs->getSourceInstance(), transaction,
                           refs->getResultClass(), refs->getRole(), refs->getPropertyList());
}

void callReferenceNames(const ProviderCall& c,
                        const WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > >& writer,
                        const WXNSmrPtr<IWexaReferenceNamesOperation>& refs,
                        const WXNSmrPtr<IWexaTransaction>& transaction)
{
    qumo::MultiResponseInstanceNameAuthCollector collector(writer, c.op, c.server);
    c.provider->referenceNames(collector, c.op->getNameSpace(), refs->getSourceInstance(),
                               transaction, refs->getResultClass(), refs->getRole());
}

}  // namespace

template <class T>
void CQumoOperationHandler::_insertMarkerAndWait(const WXNSmrPtr<qumo::IMultiResponse<T> >& resp,
                                                 const WXNString& providerName,
                                                 const WXNString& operationName, int timeout)
{
    WXNSmrPtr<qumo::MultiResponseWriter<T> > writer;
    ForceCopySmrPtr(writer, resp);
    WXNSmrPtr<endOfStreamMarker> marker(new endOfStreamMarker());
    WXNSmrPtr<qumo::IMarker> queued;
    CopySmrPtr(queued, marker);
    const WXNString text = "for provider " + providerName + " for operation " + operationName;
    Support::trace(moduleName, "inserting end of data marker " + text);
    // The writer is always the collection's own; a foreign sink has no
    // reader to wait for.
    if (writer.IsNull())
        return;
    writer->add(queued, true);
    const unsigned int limit = timeout > 0 ? static_cast<unsigned int>(timeout) : 600u;
    if (marker->wait(limit))
        Support::trace(moduleName, "Consumed end of data marker " + text);
    else
        Support::trace(moduleName, "timed out on marker consumption " + text);
}

void CQumoOperationHandler::MultiResponseClosureFunc(IWexaOperation::method_t opType,
                                                     WXNSmrPtr<IWexaOperation> op,
                                                     WXNSmrPtr<qumo::IResponse> resp,
                                                     WXNSmrPtr<WexaProviderInfo> providerInfo,
                                                     qumo::IQumoServer* server, int timeout,
                                                     int parentThreadId)
{
    try {
        ProviderCall call;
        call.op = op;
        call.provider = providerInfo->getProvider();
        call.server = server;
        call.providerName = providerInfo->getName();
        call.operationName = call.op->getOperationName();
        std::unique_ptr<CIMOMTransaction> transaction;
        try {
            if (call.provider == nullptr)
                throw Support::error(moduleName, "Provider " + call.providerName + " is not loaded",
                                     1);
            transaction.reset(new CIMOMTransaction(*call.provider, call.op, timeout));
        } catch (...) {
            // A provider whose transaction cannot start fails the request
            // and gives up its writer at once.
            try {
                throw;
            } catch (const WexaBaseException& e) {
                Support::log(ClosureSource, e, WexaTraceLog::WEXA_TRACE);
            } catch (...) {
                Support::trace(ClosureSource, "Unknown exception");
            }
            call.op->setErrorContext(Support::unknownError());
            resp->Close();
            return;
        }
        const WXNString description = "transaction on provider " + call.providerName +
                                      " for operation " + call.operationName +
                                      " Parent Id = " + WXNString::itoa(parentThreadId);
        Support::trace(moduleName, "Started " + description);
        const WXNSmrPtr<IWexaTransaction> tx = transaction->getTransaction();

        // The provider call in its own guard; then the transaction ends, so
        // that it and its watchdog guard the provider call alone and a
        // client that stops reading cannot take the server down; then the
        // marker follows this provider's results.
        // The session manager gives the operations it pulls a provider
        // time-out of -1. Other results are never held up by the reader,
        // and their adds stay clear of the watchdog's lock.
        std::shared_ptr<WatchdogPause> pause;
        if (timeout > 0 && call.op->getProviderTimeout() == -1)
            pause = std::make_shared<WatchdogPause>(transaction->getTransactionInfo(), timeout);
        auto finish = [&](const auto& writer, const auto& providerCall) {
            try {
                providerCall(providerSide(writer, pause));
            } catch (const WexaBaseException& e) {
                recordOnThread(*call.op, e);
            }
            if (pause)
                pause->stop();
            transaction.reset();
            const auto markerWriter = markerWriterOf(writer);
            if (!markerWriter.IsNull())
                _insertMarkerAndWait(markerWriter, call.providerName, call.operationName, timeout);
        };
        try {
            switch (opType) {
            case IWexaOperation::ENUMERATE_INSTANCES: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaObject> > > w;
                ForceCopySmrPtr(w, resp);
                finish(w, [&](const auto& out) { callEnumerateInstances(call, out, tx); });
                break;
            }
            case IWexaOperation::ENUMERATE_INSTANCENAMES: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > w;
                ForceCopySmrPtr(w, resp);
                finish(w, [&](const auto& out) { callEnumerateInstanceNames(call, out, tx); });
                break;
            }
            case IWexaOperation::ASSOCIATORS: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > w;
                ForceCopySmrPtr(w, resp);
                WXNSmrPtr<IWexaAssociatorsOperation> typed;
                ForceCopySmrPtr(typed, call.op);
                if (typed.IsNull()) {
                    recordOnThread(*call.op, internalError("Associators"));
                    break;
                }
                finish(w, [&](const auto& out) { callAssociators(call, out, typed, tx); });
                break;
            }
            case IWexaOperation::ASSOCIATORNAMES: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > w;
                ForceCopySmrPtr(w, resp);
                WXNSmrPtr<IWexaAssociatorNamesOperation> typed;
                ForceCopySmrPtr(typed, call.op);
                if (typed.IsNull()) {
                    recordOnThread(*call.op, internalError("AssociatorNames"));
                    break;
                }
                finish(w, [&](const auto& out) { callAssociatorNames(call, out, typed, tx); });
                break;
            }
            case IWexaOperation::REFERENCES: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaValue> > > w;
                ForceCopySmrPtr(w, resp);
                WXNSmrPtr<IWexaReferencesOperation> typed;
                ForceCopySmrPtr(typed, call.op);
                if (typed.IsNull()) {
                    recordOnThread(*call.op, internalError("References"));
                    break;
                }
                finish(w, [&](const auto& out) { callReferences(call, out, typed, tx); });
                break;
            }
            case IWexaOperation::REFERENCENAMES: {
                WXNSmrPtr<qumo::IMultiResponse<WXNSmrPtr<IWexaInstanceName> > > w;
                ForceCopySmrPtr(w, resp);
                WXNSmrPtr<IWexaReferenceNamesOperation> typed;
                ForceCopySmrPtr(typed, call.op);
                if (typed.IsNull()) {
                    recordOnThread(*call.op, internalError("ReferenceNames"));
                    break;
                }
                finish(w, [&](const auto& out) { callReferenceNames(call, out, typed, tx); });
                break;
            }
            default:
                recordOnThread(*call.op, internalError("Unknown Operation Type"));
                break;
            }
        } catch (const WexaBaseException&) {
            throw;
        } catch (...) {
            // A foreign exception from the provider: the request must not
            // read as a success, and this provider's part is over.
            Support::trace(ClosureSource, "Unknown exception");
            call.op->setErrorContext(Support::unknownError());
            transaction.reset();
            resp->Close();
            return;
        }
        resp->Close();
        Support::trace(moduleName, "ending " + description);
    } catch (const WexaBaseException& e) {
        Support::log(ClosureSource, e, WexaTraceLog::WEXA_TRACE);
    } catch (...) {
        Support::trace(ClosureSource, "Unknown exception");
    }
}

template <class T>
void CQumoOperationHandler::_callProviders(IWexaOperation::method_t opType,
                                           const WXNSmrPtr<IWexaOperation>& op)
{
    _callProviders<T>(opType, op, _server._selectProviders(op));
}

template <class T>
void CQumoOperationHandler::_callProviders(IWexaOperation::method_t opType,
                                           const WXNSmrPtr<IWexaOperation>& op,
                                           ProviderList providerList,
                                           std::function<void()> onEmptyEnd)
{
    static const WXNString funcName("ProviderDispatcher");
    WXNSmrPtr<IWexaMultiResponseOperation<T> > multi;
    ForceCopySmrPtr(multi, op);
    if (multi.IsNull())
        throw Support::error(moduleName, InternalErrorStr + op->getOperationName(), 1);
    const std::shared_ptr<EmptyEnd<T> > emptyEnd =
        onEmptyEnd ? std::make_shared<EmptyEnd<T> >(multi, std::move(onEmptyEnd)) : nullptr;
    auto closeIntake = [&](bool started) {
        if (emptyEnd)
            emptyEnd->dispatched(started);
        else
            multi->allowComplete();
    };
    // Whatever happens while the threads start, the intake is closed before
    // the failure is passed on, so the reader still sees the end.
    try {
        if (!providerList.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*providerList);
            while (it()) {
                const WXNSmrPtr<WexaProviderInfo>& info = it.key();
                if (info.IsNull() || info->getProvider() == nullptr)
                    continue;
                Support::trace(funcName, "Calling provider " + info->getName() +
                                             " for operation " + op->getOperationName());
                WXNSmrPtr<qumo::IMultiResponse<T> > own = multi->getResponse();
                if (emptyEnd)
                    own = emptyEnd->writer(own);
                WXNSmrPtr<qumo::IResponse> writer;
                CopySmrPtr(writer, own);
                const int timeout = _transactionTimeout();
                const int parentThreadId = static_cast<int>(CI_Thread::getSelf()->getThreadId());
                _processClosure(new SevenArgClosure(&MultiResponseClosureFunc, opType, op, writer,
                                                    info, &_server, timeout, parentThreadId));
            }
        }
    } catch (...) {
        closeIntake(false);
        throw;
    }
    closeIntake(true);
}

template void CQumoOperationHandler::_callProviders<WXNSmrPtr<IWexaObject> >(
    IWexaOperation::method_t, const WXNSmrPtr<IWexaOperation>&);
template void CQumoOperationHandler::_callProviders<WXNSmrPtr<IWexaInstanceName> >(
    IWexaOperation::method_t, const WXNSmrPtr<IWexaOperation>&);
template void CQumoOperationHandler::_callProviders<WXNSmrPtr<IWexaValue> >(
    IWexaOperation::method_t, const WXNSmrPtr<IWexaOperation>&);
template void CQumoOperationHandler::_callProviders<WXNSmrPtr<IWexaInstanceName> >(
    IWexaOperation::method_t, const WXNSmrPtr<IWexaOperation>&, ProviderList, std::function<void()>);
template void CQumoOperationHandler::_callProviders<WXNSmrPtr<IWexaValue> >(
    IWexaOperation::method_t, const WXNSmrPtr<IWexaOperation>&, ProviderList, std::function<void()>);
