// WXNQL_TableHeader: the header of one column of a query table: the class
// name, the alias the FROM clause gave it (empty when none) and a scope.
// A plain value, shared through WXNSmrPtr by the tables.
#ifndef WXNQL_TABLE_HEADER_H
#define WXNQL_TABLE_HEADER_H

#include "WXNString.h"

class WXNQL_TableHeader {
public:
    WXNQL_TableHeader();
    WXNQL_TableHeader(const WXNString& name, const WXNString& alias, const WXNString& scope);
    ~WXNQL_TableHeader();

    WXNString getName() const;
    WXNString getAlias() const;
    WXNString getScope() const;

private:
    WXNString _name;
    WXNString _alias;
    WXNString _scope;
};

#endif
