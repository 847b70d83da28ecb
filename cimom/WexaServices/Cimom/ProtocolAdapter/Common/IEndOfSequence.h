// IEndOfSequence: the EndOfSequence reply of an Open or Pull request, and
// the number of results of the whole enumeration when the adapter asks for
// it. The operation handler sets them once it has written the batch; the
// adapter reads them back to write the reply. No data; no locking (one
// request thread).
#ifndef IEND_OF_SEQUENCE_H
#define IEND_OF_SEQUENCE_H

#include <cstdint>

class IEndOfSequence {
public:
    virtual bool getEndOfSequence() const = 0;
    // True when the open enumeration has nothing further to give.
    virtual void setEndOfSequence(bool endOfSequence) = 0;
    // Whether the handler is to count the results of the whole enumeration
    // with this request: a count costs waiting for every provider.
    virtual bool getTotalCountAsked() const = 0;
    virtual void setTotalCountAsked(bool asked) = 0;
    // That count, -1 while it is not known.
    virtual int64_t getTotalCount() const = 0;
    virtual void setTotalCount(int64_t count) = 0;
    virtual ~IEndOfSequence() {}
};

#endif
