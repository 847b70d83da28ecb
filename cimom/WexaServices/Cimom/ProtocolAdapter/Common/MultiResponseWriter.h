// qumo::MultiResponseWriter: one producer's handle on a multi-response
// collection. Constructing it registers a writer, which fails once the
// collection is complete; Close, or the destructor, unregisters it once.
//
// Ownership: shares the collection. Thread-safety: one writer belongs to
// one producer thread; the collection does the locking.
#ifndef QUMO_MULTIRESPONSEWRITER_H
#define QUMO_MULTIRESPONSEWRITER_H

#include "IMultiResponse.h"
#include "MultiResponseCollection.h"
#include "WXNSmrPtr.h"

namespace qumo {

template <class T>
class MultiResponseWriter : public IMultiResponse<T> {
public:
    explicit MultiResponseWriter(const WXNSmrPtr<MultiResponseCollection<T> >& collection)
        : collection(collection), _closed(false)
    {
        this->collection->registerWriter();
    }

    void Close() override
    {
        if (_closed)
            return;
        collection->unregisterWriter();
        _closed = true;
    }

    // A failing unregistration cannot leave a destructor; the collection
    // then stays incomplete only if its count was already broken.
    ~MultiResponseWriter() override
    {
        try {
            Close();
        } catch (...) {
        }
    }

    bool add(T item, bool throwOnAbort) override { return collection->add(item, throwOnAbort); }
    void setErrorCode(int code) override { collection->setErrorCode(code); }

private:
    MultiResponseWriter(const MultiResponseWriter&);
    MultiResponseWriter& operator=(const MultiResponseWriter&);

    WXNSmrPtr<MultiResponseCollection<T> > collection;
    bool _closed;
};

}  // namespace qumo

#endif
