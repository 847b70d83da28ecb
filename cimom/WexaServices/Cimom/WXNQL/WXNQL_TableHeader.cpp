#include "WXNQL_TableHeader.h"

WXNQL_TableHeader::WXNQL_TableHeader() {}

WXNQL_TableHeader::WXNQL_TableHeader(const WXNString& name, const WXNString& alias,
                                     const WXNString& scope)
    : _name(name), _alias(alias), _scope(scope)
{
}

WXNQL_TableHeader::~WXNQL_TableHeader() {}

WXNString WXNQL_TableHeader::getName() const
{
    return _name;
}

WXNString WXNQL_TableHeader::getAlias() const
{
    return _alias;
}

WXNString WXNQL_TableHeader::getScope() const
{
    return _scope;
}
