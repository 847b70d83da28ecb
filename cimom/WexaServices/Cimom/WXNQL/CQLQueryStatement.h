// CQLQueryStatement: the query of one indication filter. validate parses
// and checks it once against the class metadata; afterwards the statement
// only answers questions about it (FROM classes, selected properties) and
// matches instances against it. validate runs once, before any other use;
// after it the statement is read-only and may be shared.
#ifndef CQL_QUERY_STATEMENT_H
#define CQL_QUERY_STATEMENT_H

#include "CQLQueryException.h"
#include "IQueryStatement.h"
#include "WXNQL_Comparison.h"
#include "WXNQL_Operator.h"

class WXNQL_Executable;
class WXNQL_Evaluatable;

enum CQLPrecisionCode {
    CQL_LHS_EQUAL_RHS = 0,
    CQL_LHS_LOWER = 1,
    CQL_RHS_LOWER = 2,
    CQL_LHS_AND_RHS_CONVERT_TO_SINT16 = 3,
    CQL_LHS_AND_RHS_CONVERT_TO_SINT32 = 4,
    CQL_LHS_AND_RHS_CONVERT_TO_SINT64 = 5
};

class CQLQueryStatement : public IQueryStatement {
public:
    // Checks and parses nothing.
    CQLQueryStatement(const WXNString& queryLang, const WXNString& queryString,
                      const WXNString& indicationNamespace, const WXNString& sourceNamespace);

    WXNString getQueryLanguage() const override;
    WXNString getQuery() const override;
    QUERY_VALIDATE validate() override;
    // Null: the statement does not narrow them.
    PropertyList getPropertyList(const WXNSmrPtr<IWexaInstanceName>& classPath) const override;
    // Null when all properties are selected or none of the class.
    PropertyList getSelectPropertyList(
        const WXNSmrPtr<IWexaInstanceName>& classPath) const override;
    PropertyList getWherePropertyList(
        const WXNSmrPtr<IWexaInstanceName>& classPath) const override;
    ClassList getClassList() const override;
    bool isMatch(const WXNSmrPtr<IWexaObject>& instance,
                 const WXNString& originNamespace) const override;
    ~CQLQueryStatement() override;

private:
    typedef WXNQL_Comparison::WXNQL_ARRAY_COMP ArrayMode;
    // A condition's value on one instance; unknown when it cannot be decided.
    enum Truth { TruthFalse, TruthTrue, TruthUnknown };

    CQLQueryStatement(const CQLQueryStatement&);
    CQLQueryStatement& operator=(const CQLQueryStatement&);

    void _checkState(const char* where) const;
    const WXNString& _sourceNamespaceOrDefault() const;
    CQLQueryExceptionCode buildClassList(ClassList& classList) const;
    CQLQueryExceptionCode buildSelectPropertyList(
        PropertyList& propertyList, const WXNSmrPtr<IWexaInstanceName>& classPath) const;
    CQLQueryExceptionCode validateSchema() const;

    // Instance matching.
    CQLQueryExceptionCode doMatch(bool& matched, const WXNSmrPtr<IWexaObject>& instance,
                                  const WXNString& originNamespace) const;
    bool isMatchFromClause(const WXNSmrPtr<IWexaObject>& instance) const;
    bool isMatchWhereClause(const WXNSmrPtr<IWexaObject>& instance) const;
    Truth isMatchExpression(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                           const WXNSmrPtr<IWexaObject>& instance) const;
    Truth isMatchExpressionTerm(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                               const WXNSmrPtr<IWexaObject>& instance) const;
    Truth isMatchExpressionFactor(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                 const WXNSmrPtr<IWexaObject>& instance) const;
    Truth isMatchComparison(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                           const WXNSmrPtr<IWexaObject>& instance) const;
    bool isMatchISA(const WXNSmrPtr<IWexaValue>& left, const WXNSmrPtr<IWexaValue>& right,
                    const WXNSmrPtr<IWexaObject>& instance) const;
    WXNSmrPtr<IWexaValue> doMatchArithmetic(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                            const WXNSmrPtr<IWexaObject>& instance) const;
    WXNSmrPtr<IWexaValue> doMatchTerm(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                      const WXNSmrPtr<IWexaObject>& instance) const;
    WXNSmrPtr<IWexaValue> doMatchFactor(const WXNSmrPtr<WXNQL_Evaluatable>& node,
                                        const WXNSmrPtr<IWexaObject>& instance) const;
    WXNSmrPtr<IWexaValue> getPropertyValueFromEmbeddedObject(
        const WXNSmrPtr<WXNString>& firstName, const WXNSmrPtr<WXNString>& propertyName,
        const WXNSmrPtr<WXNString>& scope, WXNsint32 arrayIndex,
        const WXNSmrPtr<IWexaObject>& instance) const;

    // Value comparison.
    bool doComparisonOpEqualsNotEquals(const WXNSmrPtr<IWexaValue>& left,
                                       const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op,
                                       ArrayMode mode) const;
    bool doComparisonOpGreaterLess(const WXNSmrPtr<IWexaValue>& left,
                                   const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op,
                                   ArrayMode mode) const;
    bool doComparisonOperation(const WXNSmrPtr<IWexaValue>& left,
                               const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op) const;
    bool isNumericalData(WXNString leftType, WXNString rightType) const;
    CQLPrecisionCode findPrecisionType(const WXNString& leftType, const WXNString& rightType) const;
    WXNSmrPtr<IWexaValue> convertToHighPrecision(const WXNString& lowType,
                                                 const WXNString& highType,
                                                 const WXNSmrPtr<IWexaValue>& value) const;
    bool compare(const WXNSmrPtr<IWexaValue>& left, const WXNSmrPtr<IWexaValue>& right,
                 WXNQL_Operator op) const;
    bool compareRealValues(const WXNSmrPtr<IWexaValue>& left, const WXNSmrPtr<IWexaValue>& right,
                           WXNQL_Operator op) const;
    bool doArrayComparisonOperations(const WXNSmrPtr<IWexaValue>& left,
                                     const WXNSmrPtr<IWexaValue>& right, WXNQL_Operator op,
                                     ArrayMode mode) const;
    bool doAnyEveryArrayComparisonOps(const WXNSmrPtr<IWexaValue>& array,
                                      const WXNSmrPtr<IWexaValue>& scalar, WXNQL_Operator op,
                                      ArrayMode mode) const;

    const WXNString _queryLang;
    const WXNString _queryString;
    const WXNString _indicationNamespace;
    const WXNString _sourceNamespace;
    WXNSmrPtr<WXNQL_Executable> _query;
    QUERY_VALIDATE queryValidateStatus;
    bool queryParsed;
};

#endif
