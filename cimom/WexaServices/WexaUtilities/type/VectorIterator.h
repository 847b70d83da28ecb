// qumo::VectorIterator: walks a caller's std::vector in place, handing out
// copies. The vector must outlive the iterator and stay unchanged meanwhile.
#ifndef QUMO_VECTORITERATOR_H
#define QUMO_VECTORITERATOR_H

#include <vector>

#include "Iterator.h"
#include "WXNString.h"
#include "WexaBaseException.h"

namespace qumo {

template <class T>
class VectorIterator : public Iterator<T> {
public:
    explicit VectorIterator(const std::vector<T>& vector)
        : _end(vector.end()), _current(vector.begin()) {}

    bool hasNext() const override { return _current != _end; }

    T next() override
    {
        if (_current == _end)
            throw WexaBaseException(WXNString(), WXNString("qumo::VectorIterator::next()"),
                                    WXNString(),
                                    WXNString("No elements remaining to be retrieved."), -1);
        return *_current++;
    }

private:
    typename std::vector<T>::const_iterator _end;
    typename std::vector<T>::const_iterator _current;
};

} // namespace qumo

#endif // QUMO_VECTORITERATOR_H
