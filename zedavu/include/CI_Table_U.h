// Tables (key to value) of the class library, seen through their abstract
// interface, and their public iterator and modifier.
//
// CI_Table_U is the interface; CI_HashTable_U its implementation. A
// CI_TableIterator_U asks the table to build its concrete iterator inside
// the iterator object itself (_repSpace), so iterating never allocates. A
// CI_TableModifier_U can also remove, or replace the value of, the pair it
// stands on; after remove it stands on nothing until the next next().
// key, value, remove and setValue on an iterator that stands on nothing
// (before the first next, after next returned false) throw CI_ExError
// CI_EUNBOUNDITER.
//
// Not thread-safe: the owner of a table serialises access, iterators
// included.
#ifndef CI_TABLE_U_H
#define CI_TABLE_U_H

#include <stddef.h>

#include "CI_ContainerFail.h"
#include "dv_si_types.h"

// Room for a concrete iterator or modifier inside the public one.
#define CI_ITER_REP_SPACE_ 47

template <class K, class V> class CI_Table_U;
template <class K, class V> class CI_TableIterator_U;
template <class K, class V> class CI_TableModifier_U;

template <class K, class V>
class CI_TableIterIF_ {
public:
    virtual K const& key() const = 0;
    virtual V const& value() const = 0;
    // The next next() stands on the pair with key k.
    virtual void seek(K const& k, int gtOnly = 0) = 0;
    virtual ~CI_TableIterIF_() {}

private:
    virtual dv_bool_t getNext() = 0;
    // Runs the destructor in place, without releasing memory.
    virtual void destroyThis() = 0;

    friend class CI_TableIterator_U<K, V>;
};

template <class K, class V>
class CI_TableModfIF_ {
public:
    virtual void remove() = 0;
    virtual void setValue(V const& v) = 0;
    virtual ~CI_TableModfIF_() {}

private:
    virtual void destroyThis() = 0;

    friend class CI_TableModifier_U<K, V>;
};

template <class K, class V>
class CI_Table_U {
public:
    explicit CI_Table_U(size_t = 0) {}

    // True and v the stored value when an equal key is stored.
    virtual dv_bool_t get(K const& k, V& v) const = 0;
    // As get; storedKey receives the stored key object.
    virtual dv_bool_t get(K const& k, V& v, K& storedKey) const = 0;
    virtual dv_bool_t contains(K const& k) const
    {
        V v;
        return get(k, v);
    }
    // False when added; true when an equal key was stored and its value
    // replaced (the stored key stays).
    virtual dv_bool_t add(K const& k, V const& v) = 0;
    virtual dv_bool_t remove(K const& k, V& v) = 0;
    virtual dv_bool_t remove(K const& k)
    {
        V v;
        return remove(k, v);
    }
    virtual void removeAll();
    virtual size_t size() const = 0;
    virtual void sizeHint(size_t) {}
    virtual dv_bool_t isEmpty() const { return size() == 0; }
    virtual ~CI_Table_U() {}

protected:
    // Replaces the contents with t's pairs, in t's iteration order.
    virtual void assign(CI_Table_U const& t);

private:
    virtual void initIterator(void* space, CI_TableIterIF_<K, V>*& rep,
                              CI_TableModfIF_<K, V>*& mrep) const = 0;
    virtual void initModifier(void* space, CI_TableIterIF_<K, V>*& rep,
                              CI_TableModfIF_<K, V>*& mrep) = 0;

    friend class CI_TableIterator_U<K, V>;
    friend class CI_TableModifier_U<K, V>;
};

template <class K, class V>
class CI_TableIterator_U : public CI_TableIterIF_<K, V> {
public:
    explicit CI_TableIterator_U(CI_Table_U<K, V> const& t) : _rep(nullptr), _mrep(nullptr)
    {
        t.initIterator(_repSpace, _rep, _mrep);
    }
    CI_TableIterator_U(CI_TableIterator_U const&) = delete;
    CI_TableIterator_U& operator=(CI_TableIterator_U const&) = delete;
    ~CI_TableIterator_U() override
    {
        if (_rep)
            _rep->destroyThis();
    }

    K const& key() const override { return _rep->key(); }
    V const& value() const override { return _rep->value(); }
    void seek(K const& k, int gtOnly = 0) override { _rep->seek(k, gtOnly); }

    // True when the iterator now stands on a pair.
    virtual dv_bool_t next() { return _rep->getNext(); }
    virtual dv_bool_t next(K& k)
    {
        if (!_rep->getNext())
            return 0;
        k = _rep->key();
        return 1;
    }
    virtual dv_bool_t next(K& k, V& v)
    {
        if (!_rep->getNext())
            return 0;
        k = _rep->key();
        v = _rep->value();
        return 1;
    }

protected:
    // For the modifier, which builds its own representation.
    CI_TableIterator_U() : _rep(nullptr), _mrep(nullptr) {}

    CI_TableIterIF_<K, V>* _rep;
    CI_TableModfIF_<K, V>* _mrep;
    alignas(void*) char _repSpace[CI_ITER_REP_SPACE_];

private:
    dv_bool_t getNext() override { return _rep->getNext(); }
    void destroyThis() override
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
};

template <class K, class V>
class CI_TableModifier_U : public CI_TableIterator_U<K, V>, public CI_TableModfIF_<K, V> {
public:
    explicit CI_TableModifier_U(CI_Table_U<K, V>& t)
    {
        t.initModifier(this->_repSpace, this->_rep, this->_mrep);
    }
    ~CI_TableModifier_U() override
    {
        if (this->_mrep)
            this->_mrep->destroyThis();
        this->_mrep = nullptr;
        this->_rep = nullptr;
    }

    // Removes the pair it stands on; next() then moves to the pair after it.
    void remove() override { this->_mrep->remove(); }
    void setValue(V const& v) override { this->_mrep->setValue(v); }

private:
    void destroyThis() override
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
};

template <class K, class V>
void CI_Table_U<K, V>::removeAll()
{
    CI_TableModifier_U<K, V> m(*this);
    while (m.next())
        m.remove();
}

template <class K, class V>
void CI_Table_U<K, V>::assign(CI_Table_U const& t)
{
    if (&t == this)
        return;
    removeAll();
    sizeHint(t.size());
    CI_TableIterator_U<K, V> it(t);
    while (it.next())
        add(it.key(), it.value());
}

#endif
