#include "WXNQL_SelectedEntry.h"

#include "WXNQL_Comparison.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_FunctionFinder.h"
#include "WXNQL_IdentifierFinder.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_SymbolTable.h"

WXNQL_SelectedEntry::WXNQL_SelectedEntry(const WXNString& className,
                                         const WXNString& propertyName, const WXNString& alias,
                                         const WXNSmrPtr<WXNQL_Evaluatable>& expression,
                                         const ClassNameList& classNameList, bool selectAll,
                                         bool isAggregate, WXNQL_FunctionID functionID)
    : _className(className), _propertyName(propertyName), _alias(alias), _expression(expression),
      _classNameList(classNameList), _selectAll(selectAll), _isEntryAggregate(isAggregate),
      _functionID(functionID)
{
}

WXNQL_SelectedEntry::~WXNQL_SelectedEntry() {}

WXNSmrPtr<WXNQL_SelectedEntry> WXNQL_SelectedEntry::parse(WXNQL_SymbolTable& symbolTable,
                                                          WXNQL_Lexer& lexer,
                                                          const WXNQL_ProjectionMap& projMap,
                                                          const WXNString& queryString,
                                                          const WXNString& queryLanguage)
{
    if (lexer.getCurrent().getType() == TokenASTERISK) {
        lexer.next();
        return WXNSmrPtr<WXNQL_SelectedEntry>(new WXNQL_SelectedEntry(
            WXNString(), WXNString(), WXNString(), WXNSmrPtr<WXNQL_Evaluatable>(),
            ClassNameList(), true, false, WXNQL_FUNCTIONID_UNKNOWN));
    }

    WXNSmrPtr<WXNQL_Evaluatable> expression =
        WXNQL_Comparison::parse(symbolTable, lexer, projMap, queryString, queryLanguage);

    WXNQL_IdentifierFinder* identifiers = new WXNQL_IdentifierFinder();
    WXNSmrPtr<WXNQL_ExpressionVisitor> identifierVisitor(identifiers);
    if (!expression.IsNull())
        expression->accept(identifierVisitor);
    ClassNameList classNameList = identifiers->getClassNameList();
    WXNString className;
    WXNString propertyName;
    const bool isPropertyReference = identifiers->isPropertyReference();
    if (isPropertyReference) {
        if (!identifiers->getClassName().IsNull())
            className = *identifiers->getClassName();
        if (!identifiers->getPropertyName().IsNull())
            propertyName = *identifiers->getPropertyName();
    }

    if (!isPropertyReference && lexer.getCurrent().getType() != TokenAS) {
        throw WXNQL_ParseException(15, "Missing an alias for the column in SELECT clause",
                                   lexer.getCurrentLineNr());
    }
    WXNString alias;
    if (lexer.getCurrent().getType() == TokenAS) {
        lexer.next();
        if (lexer.getCurrent().getType() != TokenID) {
            throw WXNQL_ParseException(15, "Alias expected after 'AS' keyword in 'SELECT' clause",
                                       lexer.getCurrentLineNr());
        }
        alias = WXNString::toUpperCase(lexer.getCurrent().getValue());
        lexer.next();
    }

    WXNQL_FunctionFinder* functions = new WXNQL_FunctionFinder();
    WXNSmrPtr<WXNQL_ExpressionVisitor> functionVisitor(functions);
    if (!expression.IsNull())
        expression->accept(functionVisitor);
    const WXNQL_FunctionID functionID = functions->getFunctionID();

    return WXNSmrPtr<WXNQL_SelectedEntry>(new WXNQL_SelectedEntry(
        className, propertyName, alias, expression, classNameList, false,
        WXNQL_isAggregateFunction(functionID), functionID));
}

WXNSmrPtr<IWexaValue> WXNQL_SelectedEntry::evaluate(WXNQL_SymbolTable& symbolTable,
                                                    WXNSmrPtr<WXNQL_DataRow>& row) const
{
    if (row.IsNull())
        return WXNSmrPtr<IWexaValue>();
    if (isProperty())
        return row->getPropertyValueByName(_className, _propertyName);
    if (_expression.IsNull())
        return WXNSmrPtr<IWexaValue>();
    return _expression->evaluate(symbolTable, row);
}
