// qumo::MultiResponseWriter: one producer's handle on a multi-response
// collection. Constructing it registers a writer, which fails once the
// collection is complete; Close, or the destructor, unregisters it once.
// Results, markers and statuses pass straight to the collection.
//
// Ownership: shares the collection until destroyed. Thread-safety: a writer
// belongs to one producer thread at a time; the collection does the locking.
#ifndef QUMO_MULTIRESPONSEWRITER_H
#define QUMO_MULTIRESPONSEWRITER_H

#include <utility>

#include "IMarker.h"
#include "IMultiResponse.h"
#include "MultiResponseCollection.h"
#include "WXNLog.h"
#include "WXNSmrPtr.h"
#include "WexaBaseException.h"

namespace qumo {

template <class T>
class MultiResponseWriter : public IMultiResponse<T> {
public:
    explicit MultiResponseWriter(const WXNSmrPtr<MultiResponseCollection<T> >& collection)
        : collection(collection), _closed(false)
    {
        this->collection->registerWriter();
    }

    // A failing unregistration passes to the caller and leaves the writer
    // open.
    void Close() override
    {
        if (_closed)
            return;
        collection->unregisterWriter();
        _closed = true;
    }

    // A destructor cannot pass the failure on: it is logged.
    ~MultiResponseWriter() override
    {
        try {
            Close();
        } catch (const WexaBaseException& e) {
            _logCloseFailure(e);
        } catch (...) {
            _logCloseFailure(WexaBaseException("", "MultiResponseWriter::~MultiResponseWriter", "",
                                               "Unknown exception", 0));
        }
    }

    bool add(T item, bool throwOnAbort) override
    {
        return collection->add(std::move(item), throwOnAbort);
    }
    void setErrorCode(int code) override { collection->setErrorCode(code); }
    virtual bool add(WXNSmrPtr<IMarker> marker, bool throwOnAbort)
    {
        return collection->add(marker, throwOnAbort);
    }

private:
    MultiResponseWriter(const MultiResponseWriter&) = delete;
    MultiResponseWriter& operator=(const MultiResponseWriter&) = delete;

    static void _logCloseFailure(const WexaBaseException& e)
    {
        try {
            WXNLog::log("MultiResponseWriter::~MultiResponseWriter", e, WexaTraceLog::WEXA_ERROR,
                        WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
        } catch (...) {
        }
    }

    WXNSmrPtr<MultiResponseCollection<T> > collection;
    bool _closed;
};

}  // namespace qumo

#endif
