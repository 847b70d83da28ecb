// WXNQL_Comparison: left [op right] of a condition, with the ANY or EVERY
// qualifier of an array comparison. Gives a boolean value for one row, or
// null when it cannot decide (a NULL side, for most operators).
#ifndef WXNQL_COMPARISON_H
#define WXNQL_COMPARISON_H

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_Comparison : public WXNQL_Evaluatable {
public:
    // Where ANY or EVERY stood.
    enum WXNQL_ARRAY_COMP {
        ArrayCompNone = 0,
        ArrayCompAnyLeft = 1,
        ArrayCompAnyRight = 2,
        ArrayCompEveryLeft = 3,
        ArrayCompEveryRight = 4
    };

    // right is null for IS [NOT] NULL and for a comparison without operator.
    WXNQL_Comparison(const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic1,
                     const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic2, WXNQL_Operator op);
    ~WXNQL_Comparison() override;

    // Enters the descent at the comparison level (select-list entries).
    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getLHSArithmeticExpression() const;
    WXNSmrPtr<WXNQL_Evaluatable> getRHSArithmeticExpression() const;
    WXNQL_Operator getOperator() const;
    WXNQL_ARRAY_COMP isArrayComp() const;
    void setArrayComp(WXNQL_ARRAY_COMP kind);
    // LEFTJOIN, RIGHTJOIN and FULLOUTERJOIN give their outer join; every
    // other operator an inner join.
    WXNQL_JoinType getJoinType() const;

    // True when both sides each name one class by firstref/secondref or
    // OBJECTPATH and the operator is = (inner) or the left join. Each class
    // name is written as soon as its side passes; the join type only with
    // a true answer.
    WXNboolean isComparisonAnAssociation(WXNQL_JoinType& joinType, WXNString& assocSource,
                                         WXNString& assocDestination) const;

    // Parser checks; each throws WXNQL_Exception WXNQL_INVALID_DATA_TYPE.
    // Fails when exactly one side is a complete array ([*] or []).
    static void validateScalarArray(const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic1,
                                    const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic2);
    // Fails when the side opposite ANY or EVERY is a complete array.
    static void validateAnyArray(const WXNSmrPtr<WXNQL_Evaluatable>& arithmetic);

    // The value for the row; ISA looks classes up in nameSpace.
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataRow>& row,
                                   const WXNString& nameSpace) const;
    // As above with the empty namespace.
    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    using WXNQL_Evaluatable::evaluate;
    // The truth of evaluate's value read as a boolean, kept in value; false
    // when that value would be null (undecided). Throws as evaluate does.
    // Makes no value of its own for an ordering or null test of a row.
    bool decide(WXNQL_SymbolTable& symbolTable, WXNSmrPtr<WXNQL_DataRow>& row,
                const WXNString& nameSpace, bool& value) const;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    WXNSmrPtr<IWexaValue> _evaluateArray(const WXNSmrPtr<IWexaValue>& left,
                                         const WXNSmrPtr<IWexaValue>& right) const;

    const WXNSmrPtr<WXNQL_Evaluatable> _arithmetic1;
    const WXNSmrPtr<WXNQL_Evaluatable> _arithmetic2;
    const WXNQL_Operator _operator;
    WXNQL_ARRAY_COMP eArrayComp;
};

#endif
