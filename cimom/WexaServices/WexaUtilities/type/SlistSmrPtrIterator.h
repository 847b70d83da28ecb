// qumo::SlistSmrPtrIterator: walks a shared list of counted pointers and
// hands out constant references to the objects. A null list has no
// elements; a null element raises WXNSmrPtr's null-pointer exception when
// it is reached. The iterator keeps the list alive while it walks it.
#ifndef QUMO_SLISTSMRPTRITERATOR_H
#define QUMO_SLISTSMRPTRITERATOR_H

#include "Iterator.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"
#include "WexaBaseException.h"

namespace qumo {

template <class T>
class SlistSmrPtrIterator : public Iterator<const T&> {
public:
    typedef WXNValSlist<WXNSmrPtr<T> > List;

    explicit SlistSmrPtrIterator(const WXNSmrPtr<List>& list)
        : _list(list), _iterator(nullptr), _hasNext(false)
    {
        if (!_list.IsNull()) {
            _iterator = new WXNValSlistIterator<WXNSmrPtr<T> >(*_list.Get());
            _hasNext = (*_iterator)();
        }
    }

    bool hasNext() const override { return _hasNext; }

    const T& next() override
    {
        if (!_hasNext)
            throw WexaBaseException(WXNString(), WXNString("qumo::SListIterator::next()"),
                                    WXNString(),
                                    WXNString("No elements remaining to be retrieved."), -1);
        const T& object = *_iterator->key();
        _hasNext = (*_iterator)();
        return object;
    }

private:
    WXNSmrPtr<List> _list;
    WXNSmrPtr<WXNValSlistIterator<WXNSmrPtr<T> > > _iterator;
    bool _hasNext;
};

} // namespace qumo

#endif // QUMO_SLISTSMRPTRITERATOR_H
