// com::vantor::pelk::tirsa::api::TypedIteratorImpl: the typed iterator over
// a session's untyped instance iterator, which it owns. Every step converts
// one instance reference with a checked cast: an instance of another class
// raises std::bad_cast, and the next step goes on with the one after it.
// An iterator made without an instance iterator is empty.
#ifndef COM_VANTOR_PELK_TIRSA_API_TYPEDITERATORIMPL_H
#define COM_VANTOR_PELK_TIRSA_API_TYPEDITERATORIMPL_H

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/TypedIterator.h"

namespace com::vantor::pelk::tirsa::api {

template <class R>
class TypedIteratorImpl : public TypedIterator<R> {
public:
    // Takes over the ownership that rep holds.
    explicit TypedIteratorImpl(CI_AutoPtr_U<InstanceIterator> rep) : _rep(rep) {}
    ~TypedIteratorImpl() override {}

    bool hasNext() const override { return _rep.get() != nullptr && _rep->hasNext(); }
    // The iteration state lives in the wrapped iterator, hence const.
    R next() const override
    {
        if (_rep.get() == nullptr)
            this->throwNoMoreElements();
        const InstanceRef inst = _rep->next();
        return R::cast(inst);
    }

private:
    TypedIteratorImpl(const TypedIteratorImpl&);
    TypedIteratorImpl& operator=(const TypedIteratorImpl&);

    CI_AutoPtr_U<InstanceIterator> _rep;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
