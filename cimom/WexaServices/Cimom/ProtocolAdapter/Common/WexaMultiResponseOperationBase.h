// WexaMultiResponseOperationBase<T>: the base of every operation whose
// result is a stream of elements of type T. It joins WexaOperationBase to
// one multi-response collection, created with the operation and never
// replaced: writers handed out by getResponse share it, so it outlives the
// operation while a producer still holds one. The operation's status lives
// in the collection; the error context is kept as WexaOperationBase keeps
// it.
//
// Thread-safety: every call that reaches the collection is serialised by
// the collection's own lock; this class takes no lock of its own.
#ifndef WEXA_MULTI_RESPONSE_OPERATION_BASE_H
#define WEXA_MULTI_RESPONSE_OPERATION_BASE_H

#include "IWexaMultiResponseOperation.h"
#include "MultiResponseCollection.h"
#include "MultiResponseWriter.h"
#include "WXNSmrPtr.h"
#include "WexaBaseException.h"
#include "WexaOperationBase.h"

template <class T>
class WexaMultiResponseOperationBase : public virtual IWexaMultiResponseOperation<T>,
                                       public WexaOperationBase {
public:
    // bounds: how many undelivered elements the collection holds before a
    // writer waits for the reader; 0 means no limit.
    WexaMultiResponseOperationBase(IWexaOperationHandlerContext* opHandlerContext,
                                   unsigned int bounds)
        : WexaOperationBase(opHandlerContext),
          response(qumo::MultiResponseCollection<T>::newCollection(bounds, -1))
    {
    }

    // The collection keeps the first non-zero code; the error context is
    // left as it is.
    void setErrorCode(int code) override { response->setErrorCode(code); }

    // A code of 0 is recorded as 1: a failure must never read as success.
    void setErrorContext(const WexaBaseException& e) override
    {
        storeErrorContext(e);
        const int code = e.getCode();
        setErrorCode(code != 0 ? code : 1);
    }

    // The reader is done: what is still queued is dropped and later
    // additions are discarded.
    void signalProcessCompletion() override { response->signalConsumerDone(); }

    // The collection's code, which is 0 once any entry has been added.
    int getErrorCode() const override { return response->getErrorCode(); }

    WXNSmrPtr<qumo::IMultiResponse<T> > getResponse() override
    {
        return WXNSmrPtr<qumo::IMultiResponse<T> >(new qumo::MultiResponseWriter<T>(response));
    }

    void allowComplete() override { response->allowComplete(); }
    bool hasNext() override { return response->hasNext(); }
    T next() override { return response->next(); }
    void readAhead(unsigned int count) override { response->allowAhead(count); }
    void endReadAhead() override { response->endAhead(); }
    bool bounded() const override { return response->bound() != 0; }

protected:
    WXNSmrPtr<qumo::MultiResponseCollection<T> > response;

private:
    WexaMultiResponseOperationBase(const WexaMultiResponseOperationBase&) = delete;
    WexaMultiResponseOperationBase& operator=(const WexaMultiResponseOperationBase&) = delete;
};

#endif
