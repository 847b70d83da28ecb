// WXNQL_SelectedEntry: one entry of a select list: the asterisk, a property
// reference (c.p, a bare p, c.*), a function call or an expression with an
// alias. Built by parse, completed once by the statement's class
// resolution, then only read but for the cached aggregate value; held
// through WXNSmrPtr by the select list, which one thread runs at a time.
#ifndef WXNQL_SELECTED_ENTRY_H
#define WXNQL_SELECTED_ENTRY_H

#include "IWexaValue.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_FunctionID.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValMap.h"
#include "WXNValSlist.h"

class WXNQL_DataRow;
class WXNQL_Lexer;
class WXNQL_SymbolTable;

class WXNQL_SelectedEntry {
public:
    typedef WXNSmrPtr<WXNValSlist<WXNSmrPtr<WXNString> > > ClassNameList;

    WXNQL_SelectedEntry(const WXNString& className, const WXNString& propertyName,
                        const WXNString& alias, const WXNSmrPtr<WXNQL_Evaluatable>& expression,
                        const ClassNameList& classNameList, bool selectAll, bool isAggregate,
                        WXNQL_FunctionID functionID);
    ~WXNQL_SelectedEntry();

    // Reads one entry from the current token; leaves the lexer on the first
    // token after it (after its alias when AS was given).
    static WXNSmrPtr<WXNQL_SelectedEntry> parse(WXNQL_SymbolTable& symbolTable,
                                                WXNQL_Lexer& lexer,
                                                const WXNQL_ProjectionMap& projMap,
                                                const WXNString& queryString,
                                                const WXNString& queryLanguage);

    // A property entry reads the row's property; any other entry evaluates
    // its expression on the row. Null when there is no value.
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const;

    const WXNString& getClassName() const { return _className; }
    const WXNString& getPropertyName() const { return _propertyName; }
    const WXNString& getAlias() const { return _alias; }
    WXNSmrPtr<WXNQL_Evaluatable> getExpression() const { return _expression; }
    // Shared, not copied: class resolution and execution rewrite its elements.
    ClassNameList getClassNameList() const { return _classNameList; }
    bool isSelectAll() const { return _selectAll; }
    bool isProperty() const { return !_className.isNull(); }
    bool isEntryAggregate() const { return _isEntryAggregate; }
    WXNQL_FunctionID GetFunctionID() const { return _functionID; }
    WXNSmrPtr<IWexaValue> GetAggregateValue() const { return _aggregateValue; }
    void SetAggregateValue(const WXNSmrPtr<IWexaValue>& value) { _aggregateValue = value; }

    // Class resolution completes an entry written as a bare identifier.
    void setClassName(const WXNString& className) { _className = className; }
    void setPropertyName(const WXNString& propertyName) { _propertyName = propertyName; }

private:
    WXNQL_SelectedEntry(const WXNQL_SelectedEntry&) = delete;
    WXNQL_SelectedEntry& operator=(const WXNQL_SelectedEntry&) = delete;

    WXNString _className;
    WXNString _propertyName;
    WXNString _alias;
    WXNSmrPtr<WXNQL_Evaluatable> _expression;
    ClassNameList _classNameList;
    bool _selectAll;
    bool _isEntryAggregate;
    WXNSmrPtr<IWexaValue> _aggregateValue;
    WXNQL_FunctionID _functionID;
};

#endif
