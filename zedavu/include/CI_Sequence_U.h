// CI_Sequence_U: a ring buffer of T that grows at either end, used as a
// double-ended queue. T must be default-constructible and assignable.
//
// Element i (0 = low end) lives at array index _start + i, wrapped once by
// the capacity. The capacity grows by ×1.2 + 1.5, unless the sequence was
// made no-grow: then a full sequence refuses additions with CI_ESEQFULL.
// Storage is never given back before destruction. Violated preconditions
// and out-of-range indexes throw CI_ExFatal (CI_EPRECONDFAIL,
// CI_EIDXTOOLARGE) and leave the sequence as it was.
//
// Not thread-safe: one thread at a time, or the lock of the owning object.
#ifndef CI_SEQUENCE_U_H
#define CI_SEQUENCE_U_H

#include <stddef.h>

#include "CI_ContainerFail.h"
#include "dv_si_types.h"

template <class T>
class CI_Sequence_U {
public:
    explicit CI_Sequence_U(size_t hint = 0, dv_bool_t noGrow = 0);
    // Capacity the source's size (a no-grow copy keeps the source's capacity).
    CI_Sequence_U(CI_Sequence_U const& o);
    CI_Sequence_U& operator=(CI_Sequence_U const& o);
    virtual ~CI_Sequence_U();

    void addhi(T const& e);
    void addlo(T const& e);
    T remhi();
    T remlo();
    void erasehi(size_t n);
    void erasehi() { erasehi(_size); }
    void eraselo(size_t n);

    // The element at that end, left in place.
    T gethi() const;
    T getlo() const;

    size_t size() const { return _size; }
    size_t capacity() const { return _dSize; }
    dv_bool_t isEmpty() const { return _size == 0; }
    dv_bool_t isFull() const { return _noGrow && _size == _dSize; }

    T& operator[](size_t i)
    {
        if (i >= _size)
            CI_ContainerIndexFail_(i, _size);
        return _data[at(i)];
    }
    T const& operator[](size_t i) const
    {
        if (i >= _size)
            CI_ContainerIndexFail_(i, _size);
        return _data[at(i)];
    }

private:
    // Array index of element i (i < capacity).
    size_t at(size_t i) const
    {
        size_t x = _start + i;
        return x >= _dSize ? x - _dSize : x;
    }
    void expand();
    void contract() {}
    void resize(size_t nSize);
    static void copy(T* to, T const* from, size_t capacity, size_t start, size_t count);
    static void makeEmpty(T* p) { *p = T(); }
    void swapWith(CI_Sequence_U& o);

    T* _data;
    size_t _dSize;
    size_t _start;
    size_t _size;
    dv_bool_t _noGrow;
};

template <class T>
CI_Sequence_U<T>::CI_Sequence_U(size_t hint, dv_bool_t noGrow)
    : _data(hint ? new T[hint] : nullptr), _dSize(hint), _start(0), _size(0),
      _noGrow(noGrow ? 1 : 0)
{
}

template <class T>
CI_Sequence_U<T>::CI_Sequence_U(CI_Sequence_U const& o)
    : _data(nullptr), _dSize(o._noGrow ? o._dSize : o._size), _start(0), _size(0),
      _noGrow(o._noGrow)
{
    if (_dSize != 0) {
        _data = new T[_dSize];
        try {
            copy(_data, o._data, o._dSize, o._start, o._size);
        } catch (...) {
            delete[] _data;
            throw;
        }
    }
    _size = o._size;
}

template <class T>
void CI_Sequence_U<T>::swapWith(CI_Sequence_U& o)
{
    T* d = _data;
    _data = o._data;
    o._data = d;
    size_t x = _dSize;
    _dSize = o._dSize;
    o._dSize = x;
    x = _start;
    _start = o._start;
    o._start = x;
    x = _size;
    _size = o._size;
    o._size = x;
    dv_bool_t g = _noGrow;
    _noGrow = o._noGrow;
    o._noGrow = g;
}

template <class T>
CI_Sequence_U<T>& CI_Sequence_U<T>::operator=(CI_Sequence_U const& o)
{
    if (this != &o) {
        CI_Sequence_U tmp(o);
        swapWith(tmp);
    }
    return *this;
}

template <class T>
CI_Sequence_U<T>::~CI_Sequence_U()
{
    delete[] _data;
}

template <class T>
void CI_Sequence_U<T>::copy(T* to, T const* from, size_t capacity, size_t start, size_t count)
{
    size_t j = start;
    for (size_t i = 0; i < count; ++i) {
        to[i] = from[j];
        if (++j == capacity)
            j = 0;
    }
}

template <class T>
void CI_Sequence_U<T>::expand()
{
    if (_noGrow)
        CI_ContainerSeqFull_(__FILE__, __LINE__);
    resize(static_cast<size_t>(static_cast<double>(_dSize) * 1.2 + 1.5));
}

template <class T>
void CI_Sequence_U<T>::resize(size_t nSize)
{
    CI_CONTAINER_PRECOND_(nSize >= _size);
    T* nd = nullptr;
    if (nSize != 0) {
        nd = new T[nSize];
        try {
            copy(nd, _data, _dSize, _start, _size);
        } catch (...) {
            delete[] nd;
            throw;
        }
    }
    delete[] _data;
    _data = nd;
    _dSize = nSize;
    _start = 0;
}

template <class T>
void CI_Sequence_U<T>::addhi(T const& e)
{
    if (_size == _dSize) {
        // e may live in this sequence: keep a copy across the reallocation.
        T keep(e);
        expand();
        _data[at(_size)] = keep;
    } else {
        _data[at(_size)] = e;
    }
    ++_size;
}

template <class T>
void CI_Sequence_U<T>::addlo(T const& e)
{
    if (_size == _dSize) {
        T keep(e);
        expand();
        size_t s = _start == 0 ? _dSize - 1 : _start - 1;
        _data[s] = keep;
        _start = s;
    } else {
        size_t s = _start == 0 ? _dSize - 1 : _start - 1;
        _data[s] = e;
        _start = s;
    }
    ++_size;
}

template <class T>
T CI_Sequence_U<T>::remhi()
{
    CI_CONTAINER_PRECOND_(_size > 0);
    size_t last = at(_size - 1);
    T out(_data[last]);
    makeEmpty(&_data[last]);
    --_size;
    contract();
    return out;
}

template <class T>
T CI_Sequence_U<T>::remlo()
{
    CI_CONTAINER_PRECOND_(_size > 0);
    T out(_data[_start]);
    makeEmpty(&_data[_start]);
    if (++_start == _dSize)
        _start = 0;
    --_size;
    contract();
    return out;
}

template <class T>
void CI_Sequence_U<T>::erasehi(size_t n)
{
    CI_CONTAINER_PRECOND_(n <= _size);
    if (n == 0)
        return;
    size_t j = at(_size - 1);
    for (size_t i = 0; i < n; ++i) {
        makeEmpty(&_data[j]);
        j = j == 0 ? _dSize - 1 : j - 1;
    }
    _size -= n;
    contract();
}

template <class T>
void CI_Sequence_U<T>::eraselo(size_t n)
{
    CI_CONTAINER_PRECOND_(n <= _size);
    if (n == 0)
        return;
    size_t j = _start;
    _size -= n;
    _start = at(n);
    for (size_t i = 0; i < n; ++i) {
        makeEmpty(&_data[j]);
        if (++j == _dSize)
            j = 0;
    }
    contract();
}

template <class T>
T CI_Sequence_U<T>::gethi() const
{
    CI_CONTAINER_PRECOND_(_size > 0);
    return _data[at(_size - 1)];
}

template <class T>
T CI_Sequence_U<T>::getlo() const
{
    CI_CONTAINER_PRECOND_(_size > 0);
    return _data[_start];
}

#endif
