#include "QueryResponseWriter.h"

#include "AdapterUtils.h"
#include "WexaBaseException.h"
#include "WexaTraceLog.h"

namespace qumo {

QueryResponseWriter::QueryResponseWriter(const WXNSmrPtr<QueryResponseCollection>& collection)
    : collection(collection)
{
    this->collection->registerWriter();
}

QueryResponseWriter::~QueryResponseWriter()
{
    QueryResponseCollection* target = collection.Get();
    if (target == nullptr)
        return;
    // Unregistering can only fail on a broken writer count; a destructor
    // must not throw, so the failure is logged.
    try {
        target->unregisterWriter();
    } catch (const WexaBaseException& e) {
        AdapterUtils::log("qumo::QueryResponseWriter::~QueryResponseWriter()", e.getMessage(),
                          WexaTraceLog::WEXA_ERROR);
    }
}

void QueryResponseWriter::Close() {}

bool QueryResponseWriter::add(QueryRow row, bool throwOnAbort)
{
    return collection->add(row, throwOnAbort);
}

void QueryResponseWriter::setErrorCode(int code)
{
    collection->setErrorCode(code);
}

WXNSmrPtr<WXNValSlist<WXNString> > QueryResponseWriter::getColumnNames() const
{
    return collection->getColumnNames();
}

}  // namespace qumo
