// qumo::VectorCollector: a collector that keeps what it is given, in order,
// for the list forms of collector-fed operations. Built empty, used once,
// by one thread.
#ifndef QUMO_VECTOR_COLLECTOR_H
#define QUMO_VECTOR_COLLECTOR_H

#include <vector>

#include "ICollector.h"
#include "WXNSmrPtr.h"
#include "WXNValSlist.h"

namespace qumo {

template <class T>
class VectorCollector : public ICollector<T> {
public:
    typedef typename std::vector<T>::const_iterator const_iterator;

    void add(const T& item) override { _items.push_back(item); }

    const_iterator begin() const { return _items.begin(); }
    const_iterator end() const { return _items.end(); }
    size_t size() const { return _items.size(); }

    // A new list of the items in the order they came.
    WXNSmrPtr<WXNValSlist<T> > toList() const
    {
        WXNSmrPtr<WXNValSlist<T> > list(new WXNValSlist<T>());
        for (const T& item : _items)
            list->append(item);
        return list;
    }

private:
    std::vector<T> _items;
};

}  // namespace qumo

#endif
