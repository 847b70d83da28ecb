// The exception log ring: the last logged exception texts of the process,
// kept for diagnostics and written to standard error on a fatal signal.
//
// Get takes the ring's lock; unsafeGet does not, so that the fatal-signal
// path can read the ring while another thread holds the lock.
#ifndef CI_CIRCULARLOGBUFFER_H
#define CI_CIRCULARLOGBUFFER_H

#include "CI_CircularBuffer.h"
#include "CI_LockablePtr_U.h"
#include "CI_String.h"

class CI_CircularLogBuffer : public CI_CircularBuffer<CI_String> {
public:
    explicit CI_CircularLogBuffer(unsigned int size);

    // The entry at pos: true and pos advanced, or false (item none) when
    // nothing is new. A reader that fell more than a ring behind is moved up
    // and told how many it missed. A closed ring with nothing new throws
    // CI_ExWarningCI_EOBJCLOSED.
    bool Get(unsigned int &pos, CI_String &item, unsigned int &missed);
    bool unsafeGet(unsigned int &pos, CI_String &item, unsigned int &missed);

    unsigned int capacity() const { return _size; }
};

class CI_CircularLogBuffer_Ptr : public CI_LockablePtr_U<CI_CircularLogBuffer> {
public:
    // doAttach false adopts a reference the caller already holds.
    CI_CircularLogBuffer_Ptr(CI_CircularLogBuffer *p, int doAttach);
    ~CI_CircularLogBuffer_Ptr();
    CI_CircularLogBuffer_Ptr &operator=(const CI_CircularLogBuffer_Ptr &other);
};

#endif // CI_CIRCULARLOGBUFFER_H
