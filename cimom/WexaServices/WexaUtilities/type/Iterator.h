// qumo::Iterator: the read-only "ask hasNext, then take next" iterator that
// object-model accessors hand out. The template argument is what next()
// returns: a copy (qumo::Iterator<WXNString>) or a constant reference
// (qumo::Iterator<const qumo::IPropertyDef&>). An iterator belongs to one
// thread; next() on an exhausted iterator throws WexaBaseException.
#ifndef QUMO_ITERATOR_H
#define QUMO_ITERATOR_H

namespace qumo {

template <class T>
class Iterator {
public:
    virtual bool hasNext() const = 0;
    virtual T next() = 0;
    virtual ~Iterator() {}
};

} // namespace qumo

#endif // QUMO_ITERATOR_H
