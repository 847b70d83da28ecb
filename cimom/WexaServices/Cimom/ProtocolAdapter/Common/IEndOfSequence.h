// IEndOfSequence: the EndOfSequence reply of an Open or Pull request. The
// operation handler sets it once it has written the batch; the adapter
// reads it back to write the reply. No data; no locking (one request thread).
#ifndef IEND_OF_SEQUENCE_H
#define IEND_OF_SEQUENCE_H

class IEndOfSequence {
public:
    virtual bool getEndOfSequence() const = 0;
    // True when the open enumeration has nothing further to give.
    virtual void setEndOfSequence(bool endOfSequence) = 0;
    virtual ~IEndOfSequence() {}
};

#endif
