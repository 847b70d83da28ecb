#include "WXNQL_FromSpecifier.h"

#include "WXNQL_ClassInfo.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_DelegatorSymbol.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SymbolTable.h"

WXNQL_FromSpecifier::WXNQL_FromSpecifier(const WXNString& tableName,
                                         WXNSmrPtr<WXNQL_Executable>& subQuery,
                                         const WXNString& alias)
    : _tableName(tableName), _subQuery(subQuery), _alias(alias)
{
}

WXNQL_FromSpecifier::~WXNQL_FromSpecifier() {}

WXNSmrPtr<WXNQL_FromSpecifier> WXNQL_FromSpecifier::parse(WXNQL_SymbolTable& symbolTable,
                                                          WXNQL_Lexer& lexer, bool isSelectAll)
{
    const WXNQL_Token& current = lexer.getCurrent();
    if (current.getType() == TokenOPENPAREN)
        throw WXNQL_ParseException(
            2, "Unexpected token '('. Nested queries are not supported in the current version",
            lexer.getCurrentLineNr());
    if (current.getType() != TokenID)
        throw WXNQL_ParseException(2,
                                   "Unexpected token '" + current.getValue() +
                                       "' found in FROM clause. Expected class name",
                                   lexer.getCurrentLineNr());
    const WXNString className = WXNString::toUpperCase(current.getValue());
    lexer.next(false);
    WXNSmrPtr<WXNQL_ClassInfo> classInfo(
        new WXNQL_ClassInfo(className, WXNSmrPtr<WXNValSlist<WXNString> >(), isSelectAll));
    WXNString alias;
    if (lexer.getCurrent().getType() == TokenAS) {
        lexer.next(false);
        if (lexer.getCurrent().getType() != TokenID)
            throw WXNQL_ParseException(16, "Alias expected after 'AS' keyword in 'FROM' clause",
                                       lexer.getCurrentLineNr());
        alias = WXNString::toUpperCase(lexer.getCurrent().getValue());
        lexer.next(false);
    }
    WXNSmrPtr<WXNQL_SymbolTable> noTable;
    WXNSmrPtr<WXNQL_Symbol> symbol(
        new WXNQL_Symbol(WXNQL_SYMBOLTYPE_TABLE_NAME, className, alias, classInfo, noTable));
    symbolTable.insert(className, symbol);
    if (!alias.isNull()) {
        WXNSmrPtr<WXNQL_Symbol> aliasSymbol(new WXNQL_DelegatorSymbol(
            WXNQL_SYMBOLTYPE_TABLE_NAME, alias, className, classInfo, symbol, noTable));
        symbolTable.insert(alias, aliasSymbol);
    }
    WXNSmrPtr<WXNQL_Executable> noSubQuery;
    return WXNSmrPtr<WXNQL_FromSpecifier>(new WXNQL_FromSpecifier(className, noSubQuery, alias));
}

void WXNQL_FromSpecifier::execute(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>&,
                                  std::ostream*, const WXNString&) const
{
    if (_subQuery.IsNull())
        return;
    WXNSmrPtr<WXNQL_Symbol> symbol = symbolTable.lookup(_alias);
    WXNQL_SymbolTable* nested = symbol.IsNull() ? nullptr : symbol->getSymbolTable();
    if (nested == nullptr)
        throw WXNQL_Exception(WXNQL_Exception::WXNQL_UNDEFINED_SYMBOL,
                              "unable to locate the symbol for '" + _alias + "'");
    WXNSmrPtr<WXNQL_DataTable> result(new WXNQL_DataTable());
    _subQuery->execute(*nested, result, nullptr, "root/vantor/qumo");
}
