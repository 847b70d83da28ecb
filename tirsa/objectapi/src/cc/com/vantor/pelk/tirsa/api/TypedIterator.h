// com::vantor::pelk::tirsa::api::TypedIterator: the forward-only iterator
// that every generated view's getInstances hands out, yielding counted
// references of the view type (R is RcoRef of the view). Owned by the caller
// through the view's IteratorRef; one thread uses it at a time.
#ifndef COM_VANTOR_PELK_TIRSA_API_TYPEDITERATOR_H
#define COM_VANTOR_PELK_TIRSA_API_TYPEDITERATOR_H

#include "com/vantor/pelk/tirsa/api/Iterator.h"

namespace com::vantor::pelk::tirsa::api {

template <class R>
class TypedIterator : public Iterator {
public:
    ~TypedIterator() override {}
    bool hasNext() const override = 0;
    virtual R next() const = 0;
};

}  // namespace com::vantor::pelk::tirsa::api

#endif
