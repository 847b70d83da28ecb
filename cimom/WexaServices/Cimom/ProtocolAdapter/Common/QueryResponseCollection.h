// qumo::QueryResponseCollection: the result of a query that answers in
// rows with named columns. It checks each row against the column names and
// queues it on a multi-response collection, which does the bounding, the
// counting of writers, the status and the blocking.
//
// Ownership: exists only through newCollection, whose pointer is the
// owner's count; the collection dies with the last pointer of that count.
// Writers made by getWriter hold a second, separate count (_smartThis) that
// does not keep the collection alive: once it is gone they hold null, and
// releasing them does nothing. They must not be released on another thread
// while the collection is being destroyed.
//
// Thread-safety: add, setErrorCode, hasNext, next and the writer counting
// may be called from any thread. The column names are not guarded: set
// them before the first row is added and do not replace them afterwards.
#ifndef QUMO_QUERY_RESPONSE_COLLECTION_H
#define QUMO_QUERY_RESPONSE_COLLECTION_H

#include "IQueryResponse.h"
#include "MultiResponseCollection.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

class QueryResponseCollection {
public:
    // bounds is taken as an unsigned count of rows that may wait unread (0:
    // no bound; -1 gives 4294967295).
    static WXNSmrPtr<QueryResponseCollection> newCollection(int bounds);

    virtual ~QueryResponseCollection();
    // The collection's own list, not a copy; an empty list until set.
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getColumnNames() const;
    // Takes the list as it is, null included.
    virtual void setColumnNames(WXNSmrPtr<WXNValSlist<WXNString> > columnNames);
    // A row that does not fit the column names is logged and refused with
    // false, whatever throwOnAbort says; a row that fits is queued, or
    // refused by the queue as IMultiResponse::add describes.
    virtual bool add(QueryRow row, bool throwOnAbort);
    virtual void setErrorCode(int code);

    bool hasNext();
    QueryRow next();
    int getErrorCode() const;
    // A new registered writer; throws WexaBaseException once the collection
    // is complete.
    WXNSmrPtr<IQueryResponse> getWriter();
    void allowComplete();
    void registerWriter();
    void unregisterWriter();

private:
    explicit QueryResponseCollection(int bounds);
    QueryResponseCollection(const QueryResponseCollection&) = delete;
    QueryResponseCollection& operator=(const QueryResponseCollection&) = delete;

    // Null when the row fits the column names, else why it does not.
    const char* _rowMismatch(const QueryRow& row) const;

    WXNSmrPtr<WXNValSlist<WXNString> > columnNames;
    WXNSmrPtr<MultiResponseCollection<QueryRow> > responses;
    WXNSmrPtr<QueryResponseCollection> _smartThis;
};

}  // namespace qumo

#endif
