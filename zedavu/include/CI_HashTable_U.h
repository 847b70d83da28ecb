// CI_HashTable_U: the class library's hash table of K to V, a CI_Table_U over
// the linear-hashing core CI_HTable_ of CI_KVPair elements.
//
// K needs CI_hash and CI_keyEq (see CI_Hash.h); K and V must be
// default-constructible and assignable. Pairs are copied in and out. A
// traversal visits pairs in bucket order, which depends on the hash values
// and the history of splits, not on the order of insertion.
//
// Not thread-safe: the owner serialises access, iterators included.
#ifndef CI_HASHTABLE_U_H
#define CI_HASHTABLE_U_H

#include <new>
#include <stddef.h>

#include "CI_ContainerFail.h"
#include "CI_HTable_.h"
#include "CI_KVPair.h"
#include "CI_Table_U.h"
#include "dv_si_types.h"

template <class K, class V>
class CI_HashTable_U : public CI_Table_U<K, V> {
public:
    typedef CI_KVPair<K, V> pair_t;
    typedef CI_HTable_<pair_t> rep_t;

    explicit CI_HashTable_U(size_t sizeHint = 0, size_t maxAvgBucketSize = 16)
        : CI_Table_U<K, V>(sizeHint), _rep(sizeHint, maxAvgBucketSize)
    {
    }
    CI_HashTable_U(CI_HashTable_U const& o)
        : CI_Table_U<K, V>(o.size()), _rep(o.size(), o._rep.threshold())
    {
        this->assign(o);
    }
    CI_HashTable_U& operator=(CI_HashTable_U const& o)
    {
        this->assign(o);
        return *this;
    }
    ~CI_HashTable_U() override { _rep.removeAll(); }

    dv_bool_t get(K const& k, V& v) const override
    {
        pair_t const* p = _rep.locateKey(k, CI_hash(k));
        if (!p)
            return 0;
        v = p->_value;
        return 1;
    }
    dv_bool_t get(K const& k, V& v, K& storedKey) const override
    {
        pair_t const* p = _rep.locateKey(k, CI_hash(k));
        if (!p)
            return 0;
        v = p->_value;
        storedKey = p->_key;
        return 1;
    }
    dv_bool_t contains(K const& k) const override
    {
        return _rep.locateKey(k, CI_hash(k)) != nullptr;
    }
    dv_bool_t add(K const& k, V const& v) override
    {
        pair_t* p = _rep.insert(pair_t(k, v));
        if (!p)
            return 0;
        p->_value = v;
        return 1;
    }
    dv_bool_t remove(K const& k, V& v) override
    {
        pair_t prev;
        if (!_rep.remove(pair_t(k), &prev))
            return 0;
        v = prev._value;
        return 1;
    }
    dv_bool_t remove(K const& k) override { return _rep.remove(pair_t(k), nullptr); }
    void removeAll() override { _rep.removeAll(); }
    size_t size() const override { return _rep.size(); }
    dv_bool_t isEmpty() const override { return _rep.size() == 0; }

    // The core, for diagnostics (its layout accessors).
    rep_t const& rep() const { return _rep; }

    class Iterator : public CI_TableIterIF_<K, V> {
    public:
        explicit Iterator(CI_HashTable_U const& t) : _c(), _table(&t) {}

        K const& key() const override { return bound()._key; }
        V const& value() const override { return bound()._value; }
        void seek(K const& k, int) override { _table->_rep.setCursor(pair_t(k), _c); }

    protected:
        pair_t& bound() const
        {
            if (!_table->_rep.isBound(_c))
                CI_ContainerUnboundIter_();
            return *_table->_rep.locate(_c);
        }

        typename rep_t::cursor _c;
        CI_HashTable_U const* _table;

    private:
        dv_bool_t getNext() override { return _table->_rep.stepCursor(_c); }
        void destroyThis() override { this->~Iterator(); }
    };

    class Modifier : public Iterator, public CI_TableModfIF_<K, V> {
    public:
        explicit Modifier(CI_HashTable_U& t) : Iterator(t) {}

        void remove() override
        {
            this->bound();
            // Built from a modifiable table (see initModifier).
            const_cast<CI_HashTable_U*>(this->_table)->_rep.remove(this->_c);
        }
        void setValue(V const& v) override { this->bound()._value = v; }

    private:
        void destroyThis() override { this->~Modifier(); }
    };

private:
    void initIterator(void* space, CI_TableIterIF_<K, V>*& rep,
                      CI_TableModfIF_<K, V>*& mrep) const override
    {
        static_assert(sizeof(Iterator) <= CI_ITER_REP_SPACE_, "iterator too large");
        rep = new (space) Iterator(*this);
        mrep = nullptr;
    }
    void initModifier(void* space, CI_TableIterIF_<K, V>*& rep,
                      CI_TableModfIF_<K, V>*& mrep) override
    {
        static_assert(sizeof(Modifier) <= CI_ITER_REP_SPACE_, "modifier too large");
        Modifier* m = new (space) Modifier(*this);
        rep = m;
        mrep = m;
    }

    rep_t _rep;
};

#endif
