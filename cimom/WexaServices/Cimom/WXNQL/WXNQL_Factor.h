// WXNQL_Factor: the leaf of a condition: a literal, a property or class
// reference (p, p[i], S::p, A.p, A.p[i], A.S::p, A.*), a negation, a
// function call or a parenthesised search condition (a lone comparison
// is held as itself; a condition with AND, OR or NOT whole, and its value
// for a row is its truth, null when unknown). The name strings are shared
// pointers: the parser may hand one string to several fields, and the
// query's later passes may replace them (setters) or change them in place.
#ifndef WXNQL_FACTOR_H
#define WXNQL_FACTOR_H

#include <atomic>

#include "WXNQL_ClassInfo.h"
#include "WXNQL_Evaluatable.h"
#include "WXNQL_Operator.h"

class WXNQL_Lexer;

class WXNQL_Factor : public WXNQL_Evaluatable {
public:
    // Array indexes besides an element number.
    enum { NoIndex = -1, AllElements = -2, EmptyIndexList = -3 };

    // No chain or scope, no index.
    WXNQL_Factor(const WXNSmrPtr<WXNQL_Evaluatable>& evaluatable,
                 const WXNSmrPtr<WXNString>& className, const WXNSmrPtr<WXNString>& propertyName,
                 const WXNSmrPtr<IWexaValue>& literal, WXNQL_Operator op, bool isSelectAll);
    WXNQL_Factor(const WXNSmrPtr<WXNQL_Evaluatable>& evaluatable,
                 const WXNSmrPtr<WXNString>& className, const WXNSmrPtr<WXNString>& propertyName,
                 const WXNSmrPtr<IWexaValue>& literal, WXNQL_Operator op,
                 const WXNSmrPtr<WXNString>& chain, const WXNSmrPtr<WXNString>& propertyScope,
                 WXNsint32 arrayIndexList);
    ~WXNQL_Factor() override;

    static WXNSmrPtr<WXNQL_Evaluatable> parse(WXNQL_SymbolTable& symbolTable, WXNQL_Lexer& lexer,
                                              const WXNQL_ProjectionMap& projMap,
                                              const WXNString& queryString,
                                              const WXNString& queryLanguage);

    WXNSmrPtr<WXNQL_Evaluatable> getEvaluatable() const;
    // Copies sharing the factor's strings; null when unset.
    WXNSmrPtr<WXNString> getClassName() const;
    WXNSmrPtr<WXNString> getPropertyName() const;
    WXNSmrPtr<WXNString> getChain() const;
    WXNSmrPtr<WXNString> getPropertyScope() const;
    WXNSmrPtr<IWexaValue> getLiteral() const;
    WXNQL_Operator getOperator() const;
    WXNsint32 getArrayIndexList() const;
    bool isSelectAll() const;
    void setClassName(const WXNSmrPtr<WXNString>& className);
    void setPropertyName(const WXNSmrPtr<WXNString>& propertyName);

    // A.firstref or A.secondref (any case) with a non-empty class name.
    bool isClassReference() const;
    // A named property (or A.*) of a class, the empty class name included.
    bool isPropertyReference() const;

    WXNSmrPtr<IWexaValue> evaluate(WXNQL_SymbolTable& symbolTable,
                                   WXNSmrPtr<WXNQL_DataRow>& row) const override;
    using WXNQL_Evaluatable::evaluate;
    void accept(WXNSmrPtr<WXNQL_ExpressionVisitor>& visitor) override;

private:
    const WXNSmrPtr<WXNQL_Evaluatable> _evaluatable;
    WXNSmrPtr<WXNString> _idClassName;
    WXNSmrPtr<WXNString> _idPropertyName;
    const WXNSmrPtr<IWexaValue> _literal;
    const WXNQL_Operator _operator;
    WXNSmrPtr<WXNString> _chain;
    WXNSmrPtr<WXNString> _property_scope;
    WXNsint32 _array_index_list;
    bool _isSelectAll;
    // Where the property was found in the last object read: objects of one
    // class are mostly built alike. Only a hint, so shared without a lock.
    mutable std::atomic<size_t> _position;
};

#endif
