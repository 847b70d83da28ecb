// WXNQL_Association: an association join, written as two comparisons that
// share their left class: A.firstref = OBJECTPATH(B) AND
// A.secondref = OBJECTPATH(C). Over a table it adds a column of the
// destination objects associated with each source object through A
// (inner, or left outer keeping unmatched sources with a null cell). The
// names are upper-cased identifiers. Holds references to the query's text
// and language (its own copies).
#ifndef WXNQL_ASSOCIATION_H
#define WXNQL_ASSOCIATION_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_Association : public WXNQL_Evaluatable {
public:
    WXNQL_Association(const WXNString& assocSource, const WXNString& assocDestination,
                      const WXNString& associationName, WXNQL_JoinType joinType,
                      const WXNString& queryString, const WXNString& queryLanguage);
    ~WXNQL_Association() override;

    // Folds two adjacent association comparisons into one node; any other
    // expression factor is returned as it is.
    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    void evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataTable>& table,
                  const WXNString& nameSpace) const override;
    using WXNQL_Evaluatable::evaluate;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

    const WXNString _assocSource;
    const WXNString _assocDestination;
    const WXNString _associationName;
    const WXNQL_JoinType _joinType;
    const WXNString _queryString;
    const WXNString _queryLanguage;
};

#endif
