#include "WXNQL_OrderByHelper.h"

#include "WXNQL_DataRow.h"

WXNQL_OrderByHelper::WXNQL_OrderByHelper(const WXNSmrPtr<IWexaValue>& key,
                                         const WXNSmrPtr<WXNQL_DataRow>& row)
    : _key(key), _row(row)
{
}

WXNQL_OrderByHelper::WXNQL_OrderByHelper(const WXNQL_OrderByHelper& other)
    : _key(other._key), _row(other._row)
{
}

WXNQL_OrderByHelper& WXNQL_OrderByHelper::operator=(const WXNQL_OrderByHelper& other)
{
    _key = other._key;
    _row = other._row;
    return *this;
}

WXNQL_OrderByHelper::~WXNQL_OrderByHelper() {}

// A null key (no value on the row) sorts before every value, so NULLs come
// first in ascending order and last in descending order; two null keys are
// equal. Values compare by their own ordering.
bool WXNQL_OrderByHelper::operator<(const WXNQL_OrderByHelper& other) const
{
    if (_key.IsNull() || other._key.IsNull())
        return _key.IsNull() && !other._key.IsNull();
    return _key < other._key;
}

bool WXNQL_OrderByHelper::operator>(const WXNQL_OrderByHelper& other) const
{
    if (_key.IsNull() || other._key.IsNull())
        return !_key.IsNull() && other._key.IsNull();
    return _key > other._key;
}

bool WXNQL_OrderByHelper::operator==(const WXNQL_OrderByHelper& other) const
{
    return _key.Get() == other._key.Get() && _row.Get() == other._row.Get();
}
