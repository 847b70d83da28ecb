// CI_HTable_: the linear-hashing storage engine behind CI_HashTable_U and
// CI_HashSet_U. E is CI_KVPair or CI_ElemWrap: the core needs only E's
// hash and operator==, both of which look at the key.
//
// Elements are stored by value in buckets (CI_Vector_U of E) reached through
// a directory of bucket pointers. When the average bucket load would exceed
// the threshold, one bucket (the one at the split pointer) is split in two,
// so growth cost is spread over the insertions. Buckets are never merged and
// the directory never shrinks before destruction.
//
// A cursor walks the buckets in order and survives removal, through the
// cursor, of the element it stands on. Inserting or removing by value during
// a traversal may make it skip or repeat elements.
//
// Not copyable; not thread-safe (the owner serialises access).
#ifndef CI_HTABLE__H
#define CI_HTABLE__H

#include <stddef.h>

#include "CI_ContainerFail.h"
#include "CI_Vector_U.h"
#include "dv_si_types.h"

#define CI_SIZE_T_1 (static_cast<size_t>(1))

template <class E>
class CI_HTable_ {
public:
    typedef CI_Vector_U<E> bucket_t;

    struct cursor {
        cursor() : bidx(0), eidx(~static_cast<size_t>(0)) {}
        size_t bidx;  // bucket index
        size_t eidx;  // element index within the bucket
    };

    // The size hint is not used; the threshold is at least 2.
    CI_HTable_(size_t sizeHint, size_t maxAvgBucketSize);
    CI_HTable_(CI_HTable_ const&) = delete;
    CI_HTable_& operator=(CI_HTable_ const&) = delete;
    ~CI_HTable_();

    // Null when added; else the stored element with an equal key, unchanged.
    E* insert(E const& e);
    E* locate(E const& e) const;
    // As locate, by a bare key with hash h (CI_hash of it): E::keyIs(k) must
    // agree with E's equality. Spares building an element for a lookup.
    template <class K>
    E* locateKey(K const& k, unsigned int h) const
    {
        bucket_t const* bk = _buckets->data()[bucketOf(h)];
        E* d = const_cast<E*>(bk->data());
        for (size_t i = bk->size(); i-- > 0;)
            if (d[i].keyIs(k))
                return d + i;
        return nullptr;
    }
    // Copies the removed element to prev when prev is not null.
    dv_bool_t remove(E const& e, E* prev);
    void removeAll();
    size_t size() const { return _size; }
    size_t threshold() const { return _threshold; }

    // Layout, for diagnostics: the directory size, the level and the split
    // pointer.
    size_t bucketCount() const { return _buckets ? _buckets->size() : 0; }
    size_t level() const { return _k; }
    size_t pivot() const { return _pivot; }

    // Places c so that the next step lands on e, or when e is absent on the
    // first element of the buckets after e's.
    void setCursor(E const& e, cursor& c) const;
    dv_bool_t isBound(cursor const& c) const;
    dv_bool_t stepCursor(cursor& c) const;
    // The element at c; a position outside the table throws CI_EIDXTOOLARGE.
    E* locate(cursor const& c) const { return &(*(*_buckets)[c.bidx])[c.eidx]; }
    // Removes the element at c; the next step visits whatever took its slot.
    void remove(cursor& c);

private:
    size_t bucketOf(unsigned int h) const
    {
        size_t b = h & ((CI_SIZE_T_1 << (_k - 1)) - 1);
        if (b < _pivot)
            b = h & ((CI_SIZE_T_1 << _k) - 1);
        return b;
    }
    // Index of e within bucket b, or -1 when absent.
    size_t find(E const& e, size_t b) const;
    void removeAt(size_t b, size_t i);
    void addBucket();

    size_t _size;
    CI_Vector_U<bucket_t*>* _buckets;
    size_t _pivot;
    size_t _k;
    size_t _threshold;
};

template <class E>
CI_HTable_<E>::CI_HTable_(size_t, size_t maxAvgBucketSize)
    : _size(0), _buckets(nullptr), _pivot(0), _k(1),
      _threshold(maxAvgBucketSize < 2 ? 2 : maxAvgBucketSize)
{
    _buckets = new CI_Vector_U<bucket_t*>(1);
    try {
        _buckets->addhi(new bucket_t(0));
    } catch (...) {
        delete _buckets;
        throw;
    }
}

template <class E>
CI_HTable_<E>::~CI_HTable_()
{
    for (size_t i = _buckets->size(); i-- > 0;)
        delete (*_buckets)[i];
    delete _buckets;
}

template <class E>
size_t CI_HTable_<E>::find(E const& e, size_t b) const
{
    bucket_t const& bk = *_buckets->data()[b];
    E const* d = bk.data();
    // From the end: a recently inserted key is found first.
    for (size_t i = bk.size(); i-- > 0;)
        if (d[i] == e)
            return i;
    return ~static_cast<size_t>(0);
}

template <class E>
E* CI_HTable_<E>::locate(E const& e) const
{
    size_t b = bucketOf(e.hash());
    size_t i = find(e, b);
    if (i == ~static_cast<size_t>(0))
        return nullptr;
    return _buckets->data()[b]->data() + i;
}

template <class E>
E* CI_HTable_<E>::insert(E const& e)
{
    size_t b = bucketOf(e.hash());
    size_t i = find(e, b);
    if (i != ~static_cast<size_t>(0))
        return _buckets->data()[b]->data() + i;
    _buckets->data()[b]->addhi(e);
    ++_size;
    if (_threshold * _buckets->size() < _size)
        addBucket();
    return nullptr;
}

template <class E>
void CI_HTable_<E>::addBucket()
{
    size_t k = _k;
    size_t pivot = _pivot;
    if (pivot == (CI_SIZE_T_1 << (k - 1))) {
        ++k;
        pivot = 0;
    }
    size_t t = CI_SIZE_T_1 << (k - 1);
    bucket_t* old = (*_buckets)[pivot];
    // Each half gets about half of the old bucket; sizing them so spares the
    // reallocations of growing from nothing.
    size_t half = old->size() / 2 + 2;
    bucket_t* low = new bucket_t(half);
    bucket_t* high = nullptr;
    try {
        high = new bucket_t(half);
        E const* d = old->data();
        for (size_t i = old->size(); i-- > 0;) {
            if (d[i].hash() & t)
                high->addhi(d[i]);
            else
                low->addhi(d[i]);
        }
        _buckets->addhi(high);
    } catch (...) {
        delete low;
        delete high;
        throw;
    }
    // Commit; nothing below allocates.
    _buckets->data()[pivot] = low;
    delete old;
    _k = k;
    _pivot = pivot;
    if (_buckets->size() != _pivot + (CI_SIZE_T_1 << (_k - 1)) + 1)
        CI_ContainerAssertFail_("_buckets->size() == _pivot + (CI_SIZE_T_1 << (_k-1)) + 1",
                                __FILE__, __LINE__);
    ++_pivot;
}

template <class E>
void CI_HTable_<E>::removeAt(size_t b, size_t i)
{
    bucket_t& bk = *(*_buckets)[b];
    size_t last = bk.size() - 1;
    if (i != last)
        bk[i] = bk[last];
    bk.erasehi(1);
    --_size;
}

template <class E>
dv_bool_t CI_HTable_<E>::remove(E const& e, E* prev)
{
    size_t b = bucketOf(e.hash());
    size_t i = find(e, b);
    if (i == ~static_cast<size_t>(0))
        return 0;
    if (prev)
        *prev = _buckets->data()[b]->data()[i];
    removeAt(b, i);
    return 1;
}

template <class E>
void CI_HTable_<E>::removeAll()
{
    if (_size == 0)
        return;
    for (size_t i = _buckets->size(); i-- > 0;)
        (*_buckets)[i]->erasehi();
    _size = 0;
}

template <class E>
void CI_HTable_<E>::setCursor(E const& e, cursor& c) const
{
    size_t b = bucketOf(e.hash());
    size_t i = find(e, b);
    c.bidx = b;
    // Absent: one below all ones, so the next step leaves this bucket.
    c.eidx = i - 1;
}

template <class E>
dv_bool_t CI_HTable_<E>::isBound(cursor const& c) const
{
    return _buckets && c.bidx < _buckets->size() && c.eidx < (*_buckets)[c.bidx]->size();
}

template <class E>
dv_bool_t CI_HTable_<E>::stepCursor(cursor& c) const
{
    if (!_buckets)
        return 0;
    ++c.eidx;
    size_t nb = _buckets->size();
    while (c.bidx < nb) {
        if (c.eidx < _buckets->data()[c.bidx]->size())
            return 1;
        ++c.bidx;
        c.eidx = 0;
    }
    return 0;
}

template <class E>
void CI_HTable_<E>::remove(cursor& c)
{
    bucket_t& bk = *(*_buckets)[c.bidx];
    size_t last = bk.size();
    if (c.eidx >= last)
        CI_ContainerIndexFail_(c.eidx, last);
    --last;
    removeAt(c.bidx, c.eidx);
    if (c.eidx != last)
        --c.eidx;
}

#endif
