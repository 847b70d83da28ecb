// Sets of the class library, seen through their abstract interface, and
// their public iterator and modifier.
//
// CI_Set_U is the interface; CI_HashSet_U its implementation. The public
// iterator holds the set's concrete iterator in its own storage
// (_repSpace), so iterating never allocates; reset starts it over, on the
// same set or on another CI_HashSet_U of the same element type. A
// CI_SetModifier_U can also remove the element it stands on; it then
// stands on nothing until the next next(). element and remove on an
// iterator that stands on nothing throw CI_ExError CI_EUNBOUNDITER.
//
// Not thread-safe: the owner of a set serialises access, iterators included.
#ifndef CI_SET_U_H
#define CI_SET_U_H

#include <stddef.h>

#include "CI_ContainerFail.h"
#include "CI_Table_U.h"
#include "dv_si_types.h"

template <class T> class CI_Set_U;
template <class T> class CI_SetIterator_U;
template <class T> class CI_SetModifier_U;

template <class T>
class CI_SetIterIF_ {
public:
    virtual T const& element() const = 0;
    // The next next() stands on the element equal to e.
    virtual void seek(T const& e) = 0;
    // Every concrete iterator overrides both.
    virtual void reset()
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
    virtual void reset(CI_Set_U<T> const&)
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
    virtual ~CI_SetIterIF_() {}

private:
    virtual dv_bool_t getNext() = 0;
    virtual void destroyThis() = 0;

    friend class CI_SetIterator_U<T>;
};

template <class T>
class CI_SetModfIF_ {
public:
    virtual void remove() = 0;
    virtual ~CI_SetModfIF_() {}

private:
    virtual void destroyThis() = 0;

    friend class CI_SetModifier_U<T>;
};

template <class T>
class CI_Set_U {
public:
    explicit CI_Set_U(unsigned int = 0) {}

    // True and stored the stored element when an equal one is stored.
    virtual dv_bool_t get(T const& e, T& stored) const = 0;
    virtual dv_bool_t contains(T const& e) const
    {
        T stored;
        return get(e, stored);
    }
    // False when added; true when an equal element was stored (and has been
    // overwritten with e).
    virtual dv_bool_t add(T const& e) = 0;
    virtual dv_bool_t remove(T const& e) = 0;
    virtual void removeAll();
    virtual size_t size() const = 0;
    virtual void sizeHint(size_t) {}
    virtual dv_bool_t isEmpty() const { return size() == 0; }
    virtual ~CI_Set_U() {}

protected:
    // Replaces the contents with s's elements, in s's iteration order.
    virtual void assign(CI_Set_U const& s);

private:
    virtual void initIterator(void* space, CI_SetIterIF_<T>*& rep,
                              CI_SetModfIF_<T>*& mrep) const = 0;
    virtual void initModifier(void* space, CI_SetIterIF_<T>*& rep, CI_SetModfIF_<T>*& mrep) = 0;

    friend class CI_SetIterator_U<T>;
    friend class CI_SetModifier_U<T>;
};

template <class T>
class CI_SetIterator_U : public CI_SetIterIF_<T> {
public:
    explicit CI_SetIterator_U(CI_Set_U<T> const& s) : _rep(nullptr), _mrep(nullptr)
    {
        s.initIterator(_repSpace, _rep, _mrep);
    }
    CI_SetIterator_U(CI_SetIterator_U const&) = delete;
    CI_SetIterator_U& operator=(CI_SetIterator_U const&) = delete;
    ~CI_SetIterator_U() override
    {
        if (_rep)
            _rep->destroyThis();
    }

    T const& element() const override { return _rep->element(); }
    void seek(T const& e) override { _rep->seek(e); }
    void reset() override { _rep->reset(); }
    void reset(CI_Set_U<T> const& s) override { _rep->reset(s); }

    virtual dv_bool_t next() { return _rep->getNext(); }
    virtual dv_bool_t next(T& e)
    {
        if (!_rep->getNext())
            return 0;
        e = _rep->element();
        return 1;
    }

protected:
    CI_SetIterator_U() : _rep(nullptr), _mrep(nullptr) {}

    CI_SetIterIF_<T>* _rep;
    CI_SetModfIF_<T>* _mrep;
    alignas(void*) char _repSpace[CI_ITER_REP_SPACE_];

private:
    dv_bool_t getNext() override { return _rep->getNext(); }
    void destroyThis() override
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
};

template <class T>
class CI_SetModifier_U : public CI_SetIterator_U<T>, public CI_SetModfIF_<T> {
public:
    explicit CI_SetModifier_U(CI_Set_U<T>& s)
    {
        s.initModifier(this->_repSpace, this->_rep, this->_mrep);
    }
    ~CI_SetModifier_U() override
    {
        if (this->_mrep)
            this->_mrep->destroyThis();
        this->_mrep = nullptr;
        this->_rep = nullptr;
    }

    // Removes the element it stands on; next() then moves to the one after.
    void remove() override { this->_mrep->remove(); }

private:
    void destroyThis() override
    {
        CI_ContainerAssertFail_("this_code_should_not_be_reached", __FILE__, __LINE__);
    }
};

template <class T>
void CI_Set_U<T>::removeAll()
{
    CI_SetModifier_U<T> m(*this);
    while (m.next())
        m.remove();
}

template <class T>
void CI_Set_U<T>::assign(CI_Set_U const& s)
{
    if (&s == this)
        return;
    removeAll();
    sizeHint(s.size());
    CI_SetIterator_U<T> it(s);
    while (it.next())
        add(it.element());
}

#endif
