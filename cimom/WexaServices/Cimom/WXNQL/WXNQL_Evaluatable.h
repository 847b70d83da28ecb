// WXNQL_Evaluatable: the base of every node of a condition tree. A node
// gives its value for one row, narrows or joins a whole table in place, and
// lets a visitor walk its subtree. Nodes are made by the parser, held
// through WXNSmrPtr and never change once the query is parsed, so every
// evaluation is const. One thread evaluates a query.
#ifndef WXNQL_EVALUATABLE_H
#define WXNQL_EVALUATABLE_H

#include "IWexaValue.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"

class WXNQL_SymbolTable;
class WXNQL_DataRow;
class WXNQL_DataTable;
class WXNQL_ExpressionVisitor;

class WXNQL_Evaluatable {
public:
    virtual ~WXNQL_Evaluatable() = 0;

    // The node's value on the row; null when there is none. Base: null.
    virtual WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                           WXNSmrPtr<WXNQL_DataRow>& row) const;
    // Applies the node's condition to the table, fetching classes into it
    // as they are named. Base: nothing.
    virtual void evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                          const WXNString& nameSpace) const;
    // Moves the rows the node keeps from table to tableResult. Base: nothing.
    virtual void evaluateOR(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                            WXNSmrPtr<WXNQL_DataTable>& tableResult,
                            const WXNString& nameSpace) const;
    // Post-order walk of the subtree. Base: nothing.
    virtual void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor);
};

#endif
