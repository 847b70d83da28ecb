// WXNValSlist: the value list every server-side interface passes around.
//
// Doubly linked despite its name. The list owns copies of its elements;
// a list of WXNSmrPtr shares the objects, a list of raw pointers never
// deletes what they point to. Positional access walks from the head.
// No locking: a list shared between threads is guarded by its owner.
#ifndef WXNVALSLIST_H
#define WXNVALSLIST_H

#include <cstdint>

#include "WXNBoundsException.h"

template <class T> class WXNSmrPtr;
template <class T> class WXNValSlist;
template <class T> class WXNValSlistIterator;

template <class T>
class WXNValSlistItem {
public:
    explicit WXNValSlistItem(const T& data) : _previous(nullptr), _next(nullptr), _data(data) {}
    explicit WXNValSlistItem(T&& data)
        : _previous(nullptr), _next(nullptr), _data(static_cast<T&&>(data)) {}

    WXNValSlistItem* _previous;
    WXNValSlistItem* _next;
    T _data;
};

template <class T>
class WXNValSlist {
public:
    enum SortOrder { NotSorted = 0, Ascending = 1, Descending = 2 };

    WXNValSlist() : _head(nullptr), _last(nullptr), _entries(0), _sortOrder(NotSorted) {}

    WXNValSlist(const WXNValSlist& other)
        : _head(nullptr), _last(nullptr), _entries(0), _sortOrder(other._sortOrder)
    {
        append(other);
    }

    // Without it the compiler's copy would share items between two owners.
    WXNValSlist& operator=(const WXNValSlist& other)
    {
        if (this != &other) {
            clear();
            _sortOrder = other._sortOrder;
            append(other);
        }
        return *this;
    }

    ~WXNValSlist()
    {
        try {
            clear();
        } catch (...) {
        }
    }

    void append(const T& value) { _link(new Item(value)); }
    void append(T&& value) { _link(new Item(static_cast<T&&>(value))); }

    void append(const WXNValSlist& other)
    {
        // Count first, so appending a list to itself ends.
        uint64_t n = other._entries;
        const Item* item = other._head;
        for (uint64_t i = 0; i < n && item != nullptr; ++i, item = item->_next)
            append(item->_data);
    }

    void prepend(const T& value) { _linkFirst(new Item(value)); }
    void prepend(T&& value) { _linkFirst(new Item(static_cast<T&&>(value))); }

    bool insertAt(uint64_t index, const T& value)
    {
        if (index > _entries)
            throw WXNBoundsException();
        _sortOrder = NotSorted;
        if (index == 0) {
            prepend(value);
        } else if (index == _entries) {
            append(value);
        } else {
            Item* before = itemAt(index - 1);
            Item* item = new Item(value);
            item->_previous = before;
            item->_next = before->_next;
            before->_next->_previous = item;
            before->_next = item;
            ++_entries;
        }
        _sortOrder = NotSorted;
        return true;
    }

    T& at(uint64_t index)
    {
        if (index >= _entries)
            throw WXNBoundsException();
        return itemAt(index)->_data;
    }
    const T& at(uint64_t index) const
    {
        if (index >= _entries)
            throw WXNBoundsException();
        return itemAt(index)->_data;
    }
    T& operator[](uint64_t index) { return at(index); }
    const T& operator[](uint64_t index) const { return at(index); }

    T& first()
    {
        if (_head == nullptr)
            throw WXNBoundsException();
        return _head->_data;
    }
    const T& first() const
    {
        if (_head == nullptr)
            throw WXNBoundsException();
        return _head->_data;
    }
    T& last()
    {
        if (_last == nullptr)
            throw WXNBoundsException();
        return _last->_data;
    }
    const T& last() const
    {
        if (_last == nullptr)
            throw WXNBoundsException();
        return _last->_data;
    }

    T removeAt(uint64_t index)
    {
        if (_entries == 0 || index >= _entries)
            throw WXNBoundsException();
        Item* item;
        if (index == 0)
            item = _head;
        else if (index == _entries - 1)
            item = _last;
        else
            item = itemAt(index);
        unlink(item);
        T value(item->_data);
        delete item;
        return value;
    }
    T removeFirst() { return removeAt(0); }
    T removeLast() { return removeAt(_entries - 1); }

    bool removeObject(const T& value)
    {
        for (Item* item = _head; item != nullptr; item = item->_next) {
            if (item->_data == value) {
                unlink(item);
                delete item;
                return true;
            }
        }
        return false;
    }

    bool contains(const T& value) const { return findItem(value) != nullptr; }

    T* findItem(const T& value) const
    {
        for (Item* item = _head; item != nullptr; item = item->_next) {
            if (item->_data == value)
                return &item->_data;
        }
        return nullptr;
    }

    void clear()
    {
        Item* item = _head;
        _head = _last = nullptr;
        _entries = 0;
        while (item != nullptr) {
            Item* next = item->_next;
            delete item;
            item = next;
        }
    }

    uint64_t entries() const { return _entries; }
    bool isEmpty() const { return _entries == 0; }

    // Compared as sets: order and multiplicities do not count.
    bool operator==(const WXNValSlist& other) const
    {
        if (_entries != other._entries)
            return false;
        for (const Item* item = other._head; item != nullptr; item = item->_next) {
            if (!contains(item->_data))
                return false;
        }
        return true;
    }
    bool operator!=(const WXNValSlist& other) const { return !(*this == other); }

    void sort(SortOrder order)
    {
        if (order != Ascending && order != Descending) {
            _sortOrder = NotSorted;
            return;
        }
        _sortOrder = order;
        mergeSort(order);
    }

    T& Min()
    {
        if (_head == nullptr)
            throw WXNBoundsException("WXNValSlist::Min", "Empty List", 0);
        Item* best = _head;
        for (Item* item = _head->_next; item != nullptr; item = item->_next) {
            if (item->_data < best->_data)
                best = item;
        }
        return best->_data;
    }

    T& Max()
    {
        if (_head == nullptr)
            throw WXNBoundsException("WXNValSlist::Max", "Empty List", 0);
        Item* best = _head;
        for (Item* item = _head->_next; item != nullptr; item = item->_next) {
            if (item->_data > best->_data)
                best = item;
        }
        return best->_data;
    }

private:
    typedef WXNValSlistItem<T> Item;

    void _link(Item* item)
    {
        if (_last == nullptr) {
            _head = _last = item;
        } else {
            item->_previous = _last;
            _last->_next = item;
            _last = item;
            _sortOrder = NotSorted;
        }
        ++_entries;
    }

    void _linkFirst(Item* item)
    {
        if (_head == nullptr) {
            _head = _last = item;
        } else {
            item->_next = _head;
            _head->_previous = item;
            _head = item;
            _sortOrder = NotSorted;
        }
        ++_entries;
    }
    friend class WXNValSlistIterator<T>;

    Item* itemAt(uint64_t index) const
    {
        Item* item = _head;
        while (index-- > 0)
            item = item->_next;
        return item;
    }

    void unlink(Item* item)
    {
        if (item->_previous != nullptr)
            item->_previous->_next = item->_next;
        else
            _head = item->_next;
        if (item->_next != nullptr)
            item->_next->_previous = item->_previous;
        else
            _last = item->_previous;
        item->_previous = item->_next = nullptr;
        --_entries;
    }

    // Bottom-up merge of runs 1, 2, 4, ...; on a tie the right-hand element
    // goes first, which callers have come to expect.
    void mergeSort(SortOrder order)
    {
        for (uint64_t run = 1; run < _entries; run *= 2) {
            Item* rest = _head;
            _head = _last = nullptr;
            while (rest != nullptr) {
                Item* left = rest;
                Item* right = split(left, run);
                rest = split(right, run);
                uint64_t nl = 0, nr = 0;
                for (Item* i = left; i != nullptr; i = i->_next) ++nl;
                for (Item* i = right; i != nullptr; i = i->_next) ++nr;
                while (nl > 0 || nr > 0) {
                    bool takeLeft;
                    try {
                        if (nr == 0)
                            takeLeft = true;
                        else if (nl == 0)
                            takeLeft = false;
                        else if (order == Ascending)
                            takeLeft = left->_data < right->_data;
                        else
                            takeLeft = left->_data > right->_data;
                    } catch (...) {
                        // A failed comparison (a null counted pointer) must
                        // not lose the items not yet merged.
                        appendChain(left);
                        appendChain(right);
                        appendChain(rest);
                        throw;
                    }
                    Item* taken;
                    if (takeLeft) {
                        taken = left;
                        left = left->_next;
                        --nl;
                    } else {
                        taken = right;
                        right = right->_next;
                        --nr;
                    }
                    taken->_previous = _last;
                    taken->_next = nullptr;
                    if (_last == nullptr)
                        _head = taken;
                    else
                        _last->_next = taken;
                    _last = taken;
                }
            }
            if (_last != nullptr)
                _last->_next = nullptr;
        }
    }

    void appendChain(Item* chain)
    {
        while (chain != nullptr) {
            Item* next = chain->_next;
            chain->_previous = _last;
            chain->_next = nullptr;
            if (_last == nullptr)
                _head = chain;
            else
                _last->_next = chain;
            _last = chain;
            chain = next;
        }
    }

    // Cuts the chain after n items and returns the remainder.
    static Item* split(Item* chain, uint64_t n)
    {
        if (chain == nullptr)
            return nullptr;
        while (--n > 0 && chain->_next != nullptr)
            chain = chain->_next;
        Item* rest = chain->_next;
        chain->_next = nullptr;
        return rest;
    }

    Item* _head;
    Item* _last;
    uint64_t _entries;
    SortOrder _sortOrder;
};

// Walks two lists of counted pointers side by side, comparing the objects
// with their own operator==; the same list object is always equal to itself.
template <class T>
bool equalLists(const WXNValSlist<WXNSmrPtr<T> >& a, const WXNValSlist<WXNSmrPtr<T> >& b)
{
    if (&a == &b)
        return true;
    if (a.entries() != b.entries())
        return false;
    WXNValSlistIterator<WXNSmrPtr<T> > ia(a);
    WXNValSlistIterator<WXNSmrPtr<T> > ib(b);
    while (ia() && ib()) {
        const WXNSmrPtr<T>& pa = ia.key();
        const WXNSmrPtr<T>& pb = ib.key();
        if (pa.IsNull() && pb.IsNull())
            continue;
        if (pa.IsNull() || pb.IsNull())
            return false;
        if (!(*pa.Get() == *pb.Get()))
            return false;
    }
    return true;
}

// In-place iterator: advance with ++ or (), then read key().
template <class T>
class WXNValSlistIterator {
public:
    explicit WXNValSlistIterator(WXNValSlist<T>& list)
        : _list(list), _current(nullptr), _reachedEnd(false) {}
    // Read-only walks over a const list; remove() must not be used on one.
    explicit WXNValSlistIterator(const WXNValSlist<T>& list)
        : _list(const_cast<WXNValSlist<T>&>(list)), _current(nullptr), _reachedEnd(false) {}

    WXNValSlistIterator(const WXNValSlistIterator&) = default;
    WXNValSlistIterator& operator=(const WXNValSlistIterator&) = delete;

    bool operator++()
    {
        if (_reachedEnd)
            return false;
        _current = (_current == nullptr) ? _list._head : _current->_next;
        if (_current == nullptr)
            _reachedEnd = true;
        return _current != nullptr;
    }
    bool operator()() { return ++(*this); }

    T& key() const { return _current->_data; }

    void reset()
    {
        _current = nullptr;
        _reachedEnd = false;
    }

    bool hasNext() const
    {
        if (_reachedEnd)
            return false;
        return _current == nullptr ? _list._head != nullptr : _current->_next != nullptr;
    }

    // Takes the current element out; the next advance yields its successor.
    T remove()
    {
        Item* item = _current;
        if (item == nullptr)
            throw WXNBoundsException();
        if (_list._entries == 1) {
            _list._head = _list._last = nullptr;
            reset();
        } else if (item == _list._head) {
            _list._head = item->_next;
            _list._head->_previous = nullptr;
            reset();
        } else if (item == _list._last) {
            _list._last = item->_previous;
            _list._last->_next = nullptr;
            _current = _list._last;
        } else {
            item->_previous->_next = item->_next;
            item->_next->_previous = item->_previous;
            _current = item->_previous;
        }
        --_list._entries;
        T value(item->_data);
        delete item;
        return value;
    }

private:
    typedef WXNValSlistItem<T> Item;

    WXNValSlist<T>& _list;
    Item* _current;
    bool _reachedEnd;
};

#endif // WXNVALSLIST_H
