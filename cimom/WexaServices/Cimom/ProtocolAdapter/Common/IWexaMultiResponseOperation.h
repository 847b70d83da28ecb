// IWexaMultiResponseOperation<T>: an operation whose results stream to the
// reader as elements of type T. The operation handler takes one writer per
// producer with getResponse and calls allowComplete once after registering
// them; the reader drains the stream with hasNext and next. No data.
// Thread-safety: the implementation routes every call through its locked
// result collection.
#ifndef IWEXA_MULTI_RESPONSE_OPERATION_H
#define IWEXA_MULTI_RESPONSE_OPERATION_H

#include "IMultiResponse.h"
#include "IWexaOperation.h"
#include "WXNSmrPtr.h"

template <class T> class IWexaMultiResponseOperation : public virtual IWexaOperation {
public:
    // A new writer on the result stream, registered with it; one per call.
    virtual WXNSmrPtr<qumo::IMultiResponse<T> > getResponse() = 0;
    // No further writer will be requested; may be called once.
    virtual void allowComplete() = 0;
    // Waits until an element is available or the stream is complete.
    virtual bool hasNext() = 0;
    virtual T next() = 0;
    // The reader is about to read up to count elements: the producers may
    // run that far beyond a bounded stream's bound until it has, or until
    // endReadAhead. Streams without a bound ignore both.
    virtual void readAhead(unsigned int count) { (void)count; }
    virtual void endReadAhead() {}
    // Whether the stream has a bound, which readAhead moves.
    virtual bool bounded() const { return false; }
    ~IWexaMultiResponseOperation() override {}
};

#endif
