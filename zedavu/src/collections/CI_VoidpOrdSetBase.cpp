// CI_VoidpOrdSetBase: the ordered set of untyped pointers.
#include "CI_VoidpOrdSetBase.h"

#include <cstring>

#include "CI_Errors.h"
#include "CI_Exception.h"
#include "CI_fmt.h"

CI_VoidpOrdSetBase::CI_VoidpOrdSetBase(isEqual_t eq, size_t size)
    : isEqual(eq), _Set(nullptr), _length(0), _space(0)
{
    CI_ASSERT(isEqual);
    if (size != 0)
        _Set = new void*[size];
    _space = size;
}

CI_VoidpOrdSetBase::CI_VoidpOrdSetBase(CI_VoidpOrdSetBase const& other)
    : isEqual(other.isEqual), _Set(nullptr), _length(0), _space(0)
{
    *this = other;
}

CI_VoidpOrdSetBase& CI_VoidpOrdSetBase::operator=(CI_VoidpOrdSetBase const& other)
{
    if (this == &other)
        return *this;
    if (_space < other._length) {
        clear();
        resize(other._length);
    }
    isEqual = other.isEqual;
    if (other._length != 0)
        std::memcpy(_Set, other._Set, other._length * sizeof(void*));
    _length = other._length;
    return *this;
}

CI_VoidpOrdSetBase::~CI_VoidpOrdSetBase()
{
    delete[] _Set;
}

size_t CI_VoidpOrdSetBase::index(void const* p) const
{
    for (size_t i = 0; i < _length; ++i) {
        if (isEqual(_Set[i], p))
            return i;
    }
    return ~static_cast<size_t>(0);
}

dv_bool_t CI_VoidpOrdSetBase::contains(void const* p) const
{
    return index(p) != ~static_cast<size_t>(0);
}

dv_bool_t CI_VoidpOrdSetBase::insert(void* p)
{
    if (contains(p))
        return 0;
    insertForced(p);
    return 1;
}

dv_bool_t CI_VoidpOrdSetBase::insertAt(size_t i, void* p)
{
    if (contains(p))
        return 0;
    insertAtForced(i, p);
    return 1;
}

void CI_VoidpOrdSetBase::insertForced(void* p)
{
    if (_length == _space)
        resize(_space + grow());
    _Set[_length++] = p;
}

void CI_VoidpOrdSetBase::insertAtForced(size_t i, void* p)
{
    CI_PRECONDITION(i <= _length);
    if (_length == _space) {
        // One pass: the new array is filled around the gap.
        size_t space = _space + grow();
        void** set = new void*[space];
        if (i != 0)
            std::memcpy(set, _Set, i * sizeof(void*));
        if (i != _length)
            std::memcpy(set + i + 1, _Set + i, (_length - i) * sizeof(void*));
        delete[] _Set;
        _Set = set;
        _space = space;
    } else if (i != _length) {
        std::memmove(_Set + i + 1, _Set + i, (_length - i) * sizeof(void*));
    }
    _Set[i] = p;
    ++_length;
}

dv_bool_t CI_VoidpOrdSetBase::remove(void const* p)
{
    return removeAt(index(p));
}

dv_bool_t CI_VoidpOrdSetBase::removeAt(size_t i)
{
    if (i >= _length)
        return 0;
    if (i + 1 != _length)
        std::memmove(_Set + i, _Set + i + 1, (_length - i - 1) * sizeof(void*));
    --_length;
    return 1;
}

void CI_VoidpOrdSetBase::indexFail(size_t i) const
{
    CI_ExFatal(CI_EIDXTOOLARGE, CI_fmt(static_cast<unsigned long>(i)),
               CI_fmt(static_cast<unsigned long>(_length)))
        .throwThis();
}

void* CI_VoidpOrdSetBase::at(size_t i) const
{
    if (i >= _length)
        indexFail(i);
    return _Set[i];
}

void*& CI_VoidpOrdSetBase::atRef(size_t i)
{
    if (i >= _length)
        indexFail(i);
    return _Set[i];
}

dv_bool_t CI_VoidpOrdSetBase::operator==(CI_VoidpOrdSetBase const& other) const
{
    if (_length != other._length)
        return 0;
    for (size_t i = 0; i < _length; ++i) {
        if (!isEqual(_Set[i], other._Set[i]))
            return 0;
    }
    return 1;
}

void CI_VoidpOrdSetBase::apply(applyFun_t applyFun, void* data) const
{
    CI_ASSERT(applyFun);
    for (size_t i = 0; i < _length; ++i)
        applyFun(_Set[i], data);
}

void CI_VoidpOrdSetBase::filter(testFun_t testFun, CI_VoidpOrdSetBase& result, void* data) const
{
    CI_ASSERT(testFun);
    result.clear();
    result.isEqual = isEqual;
    for (size_t i = 0; i < _length; ++i) {
        if (testFun(_Set[i], data))
            result.insertForced(_Set[i]);
    }
}

void CI_VoidpOrdSetBase::resize(size_t n)
{
    if (n <= _space)
        return;
    void** set = new void*[n];
    if (_length != 0)
        std::memcpy(set, _Set, _length * sizeof(void*));
    delete[] _Set;
    _Set = set;
    _space = n;
}
