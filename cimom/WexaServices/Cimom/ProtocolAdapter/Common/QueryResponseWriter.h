// qumo::QueryResponseWriter: one producer's sink on a query response
// collection. Constructing it registers a writer (and fails when the
// collection takes no more); destroying it unregisters it. Close does
// nothing: a writer is finished by releasing it.
//
// Ownership: holds the pointer it was given. Made on the owner's pointer it
// keeps the collection alive; made by getWriter it does not, and once the
// collection is gone its operations raise WXNSmrPtr's null-pointer error
// and its release does nothing. Thread-safety: one writer serves one
// producer thread; the collection locks.
#ifndef QUMO_QUERY_RESPONSE_WRITER_H
#define QUMO_QUERY_RESPONSE_WRITER_H

#include "IQueryResponse.h"
#include "QueryResponseCollection.h"
#include "WXNSmrPtr.h"

namespace qumo {

class QueryResponseWriter : public IQueryResponse {
public:
    explicit QueryResponseWriter(const WXNSmrPtr<QueryResponseCollection>& collection);
    ~QueryResponseWriter() override;

    void Close() override;
    bool add(QueryRow row, bool throwOnAbort) override;
    void setErrorCode(int code) override;
    WXNSmrPtr<WXNValSlist<WXNString> > getColumnNames() const override;

private:
    QueryResponseWriter(const QueryResponseWriter&) = delete;
    QueryResponseWriter& operator=(const QueryResponseWriter&) = delete;

    WXNSmrPtr<QueryResponseCollection> collection;
};

}  // namespace qumo

#endif
