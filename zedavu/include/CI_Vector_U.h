// CI_Vector_U: a growable array of T with additions and removals at its high
// end. T must be default-constructible and assignable.
//
// Elements live at indexes 0 to size() - 1; the slots beyond are spare
// capacity holding default values. The capacity grows by ×1.2 + 1.5
// (0, 1, 2, 3, 5, 7, 9, 12, ...) and is never given back before destruction.
// Violated preconditions and out-of-range indexes throw CI_ExFatal
// (CI_EPRECONDFAIL, CI_EIDXTOOLARGE) and leave the vector as it was.
//
// Not thread-safe: one thread at a time, or the lock of the owning object.
#ifndef CI_VECTOR_U_H
#define CI_VECTOR_U_H

#include <stddef.h>

#include "CI_ContainerFail.h"
#include "dv_si_types.h"

template <class T>
class CI_Vector_U {
public:
    // An empty vector with capacity hint (no array for 0).
    explicit CI_Vector_U(size_t hint = 0);
    // Capacity and size both the source's size.
    CI_Vector_U(CI_Vector_U const& o);
    CI_Vector_U& operator=(CI_Vector_U const& o);
    virtual ~CI_Vector_U();

    void addhi(T const& e);
    T remhi();
    void erasehi(size_t n);
    void erasehi() { erasehi(_size); }

    size_t size() const { return _size; }
    size_t capacity() const { return _dSize; }
    dv_bool_t isEmpty() const { return _size == 0; }
    T* data() { return _data; }
    T const* data() const { return _data; }
    // The last element, left in place.
    T gethi() const;
    // Copies the elements into to, which must have room; returns their number.
    size_t toArray(T* to) const;

    T& operator[](size_t i)
    {
        if (i >= _size)
            CI_ContainerIndexFail_(i, _size);
        return _data[i];
    }
    T const& operator[](size_t i) const
    {
        if (i >= _size)
            CI_ContainerIndexFail_(i, _size);
        return _data[i];
    }

private:
    void expand();
    void contract() {}
    void resize(size_t nSize);
    static void copy(T* to, T const* from, size_t count);
    static void makeEmpty(T* p) { *p = T(); }

    T* _data;
    size_t _dSize;
    size_t _size;
};

template <class T>
CI_Vector_U<T>::CI_Vector_U(size_t hint)
    : _data(hint ? new T[hint] : nullptr), _dSize(hint), _size(0)
{
}

template <class T>
CI_Vector_U<T>::CI_Vector_U(CI_Vector_U const& o)
    : _data(o._size ? new T[o._size] : nullptr), _dSize(o._size), _size(0)
{
    try {
        copy(_data, o._data, o._size);
    } catch (...) {
        delete[] _data;
        throw;
    }
    _size = o._size;
}

template <class T>
CI_Vector_U<T>& CI_Vector_U<T>::operator=(CI_Vector_U const& o)
{
    if (this != &o) {
        CI_Vector_U tmp(o);
        T* d = _data;
        _data = tmp._data;
        tmp._data = d;
        size_t c = _dSize;
        _dSize = tmp._dSize;
        tmp._dSize = c;
        c = _size;
        _size = tmp._size;
        tmp._size = c;
    }
    return *this;
}

template <class T>
CI_Vector_U<T>::~CI_Vector_U()
{
    delete[] _data;
}

template <class T>
void CI_Vector_U<T>::copy(T* to, T const* from, size_t count)
{
    for (size_t i = 0; i < count; ++i)
        to[i] = from[i];
}

template <class T>
void CI_Vector_U<T>::expand()
{
    resize(static_cast<size_t>(static_cast<double>(_dSize) * 1.2 + 1.5));
}

template <class T>
void CI_Vector_U<T>::resize(size_t nSize)
{
    CI_CONTAINER_PRECOND_(nSize >= _size);
    T* nd = nullptr;
    if (nSize != 0) {
        nd = new T[nSize];
        try {
            copy(nd, _data, _size);
        } catch (...) {
            delete[] nd;
            throw;
        }
    }
    delete[] _data;
    _data = nd;
    _dSize = nSize;
}

template <class T>
void CI_Vector_U<T>::addhi(T const& e)
{
    if (_size == _dSize) {
        // e may live in this vector: keep a copy across the reallocation.
        T keep(e);
        expand();
        _data[_size] = keep;
    } else {
        _data[_size] = e;
    }
    ++_size;
}

template <class T>
T CI_Vector_U<T>::remhi()
{
    CI_CONTAINER_PRECOND_(_size > 0);
    T out(_data[_size - 1]);
    makeEmpty(&_data[_size - 1]);
    --_size;
    contract();
    return out;
}

template <class T>
void CI_Vector_U<T>::erasehi(size_t n)
{
    CI_CONTAINER_PRECOND_(n <= _size);
    for (size_t i = 0; i < n; ++i)
        makeEmpty(&_data[_size - 1 - i]);
    _size -= n;
    contract();
}

template <class T>
T CI_Vector_U<T>::gethi() const
{
    CI_CONTAINER_PRECOND_(_size > 0);
    return _data[_size - 1];
}

template <class T>
size_t CI_Vector_U<T>::toArray(T* to) const
{
    copy(to, _data, _size);
    return _size;
}

#endif
