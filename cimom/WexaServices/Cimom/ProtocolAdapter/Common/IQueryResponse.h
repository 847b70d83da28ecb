// qumo::IQueryResponse: the sink a producer of query rows writes to. A row
// is a list of properties, one per column, named as getColumnNames says.
// One sink serves one producer thread; the collection behind it locks.
//
// The order of the virtual operations is a binary layout: never reorder.
#ifndef QUMO_IQUERY_RESPONSE_H
#define QUMO_IQUERY_RESPONSE_H

#include "IMultiResponse.h"
#include "IWexaProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {

// One row of a query result: property i belongs to column i.
typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > QueryRow;

class IQueryResponse : public IMultiResponse<QueryRow> {
public:
    void Close() override = 0;
    ~IQueryResponse() override {}
    bool add(QueryRow row, bool throwOnAbort) override = 0;
    void setErrorCode(int code) override = 0;
    // The names rows must carry, in column order; shared, not copied.
    virtual WXNSmrPtr<WXNValSlist<WXNString> > getColumnNames() const = 0;
};

}  // namespace qumo

#endif
