// CI_HashSet_U: the class library's hash set of T, a CI_Set_U over the
// linear-hashing core CI_HTable_ of CI_ElemWrap elements (maximum average
// bucket size 16).
//
// T needs CI_hash and CI_keyEq (see CI_Hash.h) and must be
// default-constructible and assignable. Elements are copied in and out. A
// traversal visits elements in bucket order, not in insertion order.
//
// Not thread-safe: the owner serialises access, iterators included.
#ifndef CI_HASHSET_U_H
#define CI_HASHSET_U_H

#include <new>
#include <stddef.h>

#include "CI_ContainerFail.h"
#include "CI_HTable_.h"
#include "CI_KVPair.h"
#include "CI_Set_U.h"
#include "dv_si_types.h"

template <class T>
class CI_HashSet_U : public CI_Set_U<T> {
public:
    typedef CI_ElemWrap<T> elem_t;
    typedef CI_HTable_<elem_t> rep_t;

    explicit CI_HashSet_U(size_t sizeHint = 0)
        : CI_Set_U<T>(static_cast<unsigned int>(sizeHint)), _rep(sizeHint, 16)
    {
    }
    CI_HashSet_U(CI_HashSet_U const& o)
        : CI_Set_U<T>(static_cast<unsigned int>(o.size())), _rep(o.size(), 16)
    {
        this->assign(o);
    }
    CI_HashSet_U& operator=(CI_HashSet_U const& o)
    {
        this->assign(o);
        return *this;
    }
    ~CI_HashSet_U() override { _rep.removeAll(); }

    dv_bool_t get(T const& e, T& stored) const override
    {
        elem_t const* p = _rep.locateKey(e, CI_hash(e));
        if (!p)
            return 0;
        stored = p->_elem;
        return 1;
    }
    dv_bool_t contains(T const& e) const override
    {
        return _rep.locateKey(e, CI_hash(e)) != nullptr;
    }
    dv_bool_t add(T const& e) override
    {
        elem_t* p = _rep.insert(elem_t(e));
        if (!p)
            return 0;
        p->_elem = e;
        return 1;
    }
    dv_bool_t remove(T const& e) override { return _rep.remove(elem_t(e), nullptr); }
    void removeAll() override { _rep.removeAll(); }
    size_t size() const override { return _rep.size(); }
    dv_bool_t isEmpty() const override { return _rep.size() == 0; }

    // The core, for diagnostics (its layout accessors).
    rep_t const& rep() const { return _rep; }

    class Iterator : public CI_SetIterIF_<T> {
    public:
        explicit Iterator(CI_HashSet_U const& s) : _c(), _set(&s) {}

        T const& element() const override { return bound()._elem; }
        void seek(T const& e) override { _set->_rep.setCursor(elem_t(e), _c); }
        void reset() override { _c = typename rep_t::cursor(); }
        void reset(CI_Set_U<T> const& s) override
        {
            CI_HashSet_U const* hs = dynamic_cast<CI_HashSet_U const*>(&s);
            if (hs == nullptr)
                CI_ContainerPrecondFail_("s is a CI_HashSet_U", __FILE__, __LINE__);
            _set = hs;
            reset();
        }

    protected:
        elem_t& bound() const
        {
            if (!_set->_rep.isBound(_c))
                CI_ContainerUnboundIter_();
            return *_set->_rep.locate(_c);
        }

        typename rep_t::cursor _c;
        CI_HashSet_U const* _set;

    private:
        dv_bool_t getNext() override { return _set->_rep.stepCursor(_c); }
        void destroyThis() override { this->~Iterator(); }
    };

    class Modifier : public Iterator, public CI_SetModfIF_<T> {
    public:
        explicit Modifier(CI_HashSet_U& s) : Iterator(s) {}

        void remove() override
        {
            this->bound();
            // Built from a modifiable set (see initModifier).
            const_cast<CI_HashSet_U*>(this->_set)->_rep.remove(this->_c);
        }

    private:
        void destroyThis() override { this->~Modifier(); }
    };

private:
    void initIterator(void* space, CI_SetIterIF_<T>*& rep, CI_SetModfIF_<T>*& mrep) const override
    {
        static_assert(sizeof(Iterator) <= CI_ITER_REP_SPACE_, "iterator too large");
        rep = new (space) Iterator(*this);
        mrep = nullptr;
    }
    void initModifier(void* space, CI_SetIterIF_<T>*& rep, CI_SetModfIF_<T>*& mrep) override
    {
        static_assert(sizeof(Modifier) <= CI_ITER_REP_SPACE_, "modifier too large");
        Modifier* m = new (space) Modifier(*this);
        rep = m;
        mrep = m;
    }

    rep_t _rep;
};

#endif
