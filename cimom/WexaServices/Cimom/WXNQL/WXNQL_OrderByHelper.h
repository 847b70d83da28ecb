// WXNQL_OrderByHelper: a sort key with its row, the element that ORDER BY
// sorts. A null key sorts before every value. A plain value, copied freely.
#ifndef WXNQL_ORDER_BY_HELPER_H
#define WXNQL_ORDER_BY_HELPER_H

#include "IWexaValue.h"
#include "WXNSmrPtr.h"

class WXNQL_DataRow;

class WXNQL_OrderByHelper {
public:
    WXNQL_OrderByHelper(const WXNSmrPtr<IWexaValue>& key, const WXNSmrPtr<WXNQL_DataRow>& row);
    WXNQL_OrderByHelper(const WXNQL_OrderByHelper& other);
    WXNQL_OrderByHelper& operator=(const WXNQL_OrderByHelper& other);
    ~WXNQL_OrderByHelper();

    bool operator<(const WXNQL_OrderByHelper& other) const;
    bool operator>(const WXNQL_OrderByHelper& other) const;
    bool operator<=(const WXNQL_OrderByHelper& other) const { return !(*this > other); }
    bool operator>=(const WXNQL_OrderByHelper& other) const { return !(*this < other); }
    // Identity of the pair, for the list's look-ups.
    bool operator==(const WXNQL_OrderByHelper& other) const;

    const WXNSmrPtr<IWexaValue>& GetKey() const { return _key; }
    const WXNSmrPtr<WXNQL_DataRow>& GetRow() const { return _row; }

private:
    WXNSmrPtr<IWexaValue> _key;
    WXNSmrPtr<WXNQL_DataRow> _row;
};

#endif
