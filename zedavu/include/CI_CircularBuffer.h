// CI_CircularBuffer: the most recent entries of a stream, in a fixed ring,
// for any number of independent readers.
//
// Every entry gets a sequence number (32-bit, wrapping). A reader keeps the
// number of the next entry it wants; get delivers everything from there on,
// waits while there is nothing new, and reports how many entries were
// overwritten before the reader got to them. Writers never wait for readers.
// After close, add fails and readers fail once they have drained what is
// left (CI_ExWarningCI_EOBJCLOSED).
//
// The object is reference counted (create with new, release with detach);
// its own mutex guards every field, and entries are copied in and out under
// it, so any number of threads may add and get.
#ifndef CI_CIRCULARBUFFER_H
#define CI_CIRCULARBUFFER_H

#include "CI_Condition.h"
#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_Lockable.h"
#include "CI_Mutex.h"
#include "CI_Sequence_U.h"
#include "CI_String.h"
#include "dv_si_types.h"

template <class T>
class CI_CircularBuffer : public CI_Lockable {
public:
    // A ring of size default-constructed entries; size 0 is a fatal
    // assertion ("_size > 0").
    explicit CI_CircularBuffer(unsigned int size);

    // Appends, overwriting the oldest entry when the ring is full.
    virtual void add(T const& entry);
    virtual dv_bool_t isClosed() const;
    // Waits for an entry at or after pos, then appends every available entry
    // from pos on to seq, oldest first; pos ends past the last one delivered
    // and missed counts the entries lost before this reader could read them.
    virtual void get(unsigned int& pos, CI_Sequence_U<T>& seq, unsigned int& missed);
    // Fails further additions and wakes every reader.
    virtual void close();

protected:
    ~CI_CircularBuffer() noexcept(false) override;

    unsigned int _size;
    T* _data;
    unsigned int _next;   // entries added so far, modulo 2^32
    dv_bool_t _closed;
    CI_Condition _addition;
};

template <class T>
CI_CircularBuffer<T>::CI_CircularBuffer(unsigned int size)
    : _size(size), _data(nullptr), _next(0), _closed(0),
      _addition(static_cast<CI_Mutex const&>(*this))
{
    if (_size == 0)
        throwFromConstructor(CI_ExFatal(static_cast<unsigned>(__LINE__), CI_String(__FILE__),
                                        CI_EASSERTFAIL, CI_String("_size > 0")));
    _data = new T[_size];
}

template <class T>
CI_CircularBuffer<T>::~CI_CircularBuffer() noexcept(false)
{
    delete[] _data;
}

template <class T>
void CI_CircularBuffer<T>::add(T const& entry)
{
    CI_Locked_ guard(static_cast<CI_Mutex const&>(*this));
    if (_closed)
        CI_ExWarningCI_EOBJCLOSED().throwThis();
    _data[_next % _size] = entry;
    ++_next;
    _addition.broadcast();
}

template <class T>
dv_bool_t CI_CircularBuffer<T>::isClosed() const
{
    CI_Locked_ guard(static_cast<CI_Mutex const&>(*this));
    return _closed;
}

template <class T>
void CI_CircularBuffer<T>::get(unsigned int& pos, CI_Sequence_U<T>& seq, unsigned int& missed)
{
    CI_Locked_ guard(static_cast<CI_Mutex const&>(*this));
    while (pos == _next) {
        if (_closed)
            CI_ExWarningCI_EOBJCLOSED().throwThis();
        _addition.wait();
    }
    // Unsigned arithmetic keeps this right across the wrap of _next.
    unsigned int n = _next - pos;
    if (n > _size) {
        missed = n - _size;
        pos = _next - _size;
    } else {
        missed = 0;
    }
    while (pos != _next) {
        seq.addhi(_data[pos % _size]);
        ++pos;
    }
}

template <class T>
void CI_CircularBuffer<T>::close()
{
    CI_Locked_ guard(static_cast<CI_Mutex const&>(*this));
    _closed = 1;
    _addition.broadcast();
}

// The exception log's instance is compiled once, in the library.
extern template class CI_CircularBuffer<CI_String>;

#endif
