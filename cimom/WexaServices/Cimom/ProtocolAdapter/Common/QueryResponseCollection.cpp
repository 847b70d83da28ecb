#include "QueryResponseCollection.h"

#include <stdint.h>

#include "AdapterUtils.h"
#include "QueryResponseWriter.h"
#include "WexaBaseException.h"
#include "WexaTraceLog.h"

namespace qumo {

WXNSmrPtr<QueryResponseCollection> QueryResponseCollection::newCollection(int bounds)
{
    return WXNSmrPtr<QueryResponseCollection>(new QueryResponseCollection(bounds));
}

QueryResponseCollection::QueryResponseCollection(int bounds)
    : columnNames(new WXNValSlist<WXNString>()),
      responses(
          MultiResponseCollection<QueryRow>::newCollection(static_cast<uint32_t>(bounds), -1)),
      _smartThis(this)
{
}

QueryResponseCollection::~QueryResponseCollection()
{
    // Writers share _smartThis's record: clearing it leaves them null
    // instead of deleting this collection a second time.
    _smartThis.Set(nullptr);
}

WXNSmrPtr<WXNValSlist<WXNString> > QueryResponseCollection::getColumnNames() const
{
    return columnNames;
}

void QueryResponseCollection::setColumnNames(WXNSmrPtr<WXNValSlist<WXNString> > columnNames)
{
    this->columnNames = columnNames;
}

const char* QueryResponseCollection::_rowMismatch(const QueryRow& row) const
{
    if (columnNames.IsNull())
        return "setColumnNames() must be called before call to add()";
    if (row.IsNull())
        return "NULL rows are not permitted";
    if (row->entries() != columnNames->entries())
        return "row column count does not match number defined by setColumnNames()";
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > property(*row);
    WXNValSlistIterator<WXNString> name(*columnNames);
    while (++property && ++name) {
        if (property.key()->getName() != name.key())
            return "row column names do not match those defined by setColumnNames()";
    }
    return nullptr;
}

bool QueryResponseCollection::add(QueryRow row, bool throwOnAbort)
{
    const char* mismatch = _rowMismatch(row);
    if (mismatch != nullptr) {
        AdapterUtils::log("qumo::QueryResponseCollection::add()", mismatch,
                          WexaTraceLog::WEXA_ERROR);
        return false;
    }
    return responses->add(row, throwOnAbort);
}

void QueryResponseCollection::setErrorCode(int code)
{
    responses->setErrorCode(code);
}

bool QueryResponseCollection::hasNext()
{
    return responses->hasNext();
}

QueryRow QueryResponseCollection::next()
{
    return responses->next();
}

int QueryResponseCollection::getErrorCode() const
{
    return responses->getErrorCode();
}

WXNSmrPtr<IQueryResponse> QueryResponseCollection::getWriter()
{
    if (responses->isComplete())
        throw WexaBaseException("", "qumo::MultiResponseCollection::getWriter", "",
                                "may only be if collection is incomplete.", 0);
    return WXNSmrPtr<IQueryResponse>(new QueryResponseWriter(_smartThis));
}

void QueryResponseCollection::allowComplete()
{
    responses->allowComplete();
}

void QueryResponseCollection::registerWriter()
{
    responses->registerWriter();
}

void QueryResponseCollection::unregisterWriter()
{
    responses->unregisterWriter();
}

}  // namespace qumo
