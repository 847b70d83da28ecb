// The boolean nodes of a filter tree: AND, OR, NOT, comparisons, the null
// test, the class test of a reference, ANY and EVERY over an array, and the
// container that turns a condition into a value. Immutable once built.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_BOOLEANEXPRESSIONS_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_BOOLEANEXPRESSIONS_H

#include "com/vantor/pelk/tirsa/api/filt/Expression.h"

namespace com::vantor::pelk::tirsa::api::filt {

typedef std::vector<ConstBooleanExpressionRef> BooleanExpressionVector;

class AndExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    explicit AndExpression(const BooleanExpressionVector& subexpressions);
    bool evaluate(const ConstInstanceRef& instance) const override;
    const BooleanExpressionVector& getSubExpressions() const { return subexpressions; }

protected:
    ~AndExpression() override = default;

private:
    const BooleanExpressionVector subexpressions;
};

class OrExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    explicit OrExpression(const BooleanExpressionVector& subexpressions);
    bool evaluate(const ConstInstanceRef& instance) const override;
    const BooleanExpressionVector& getSubExpressions() const { return subexpressions; }

protected:
    ~OrExpression() override = default;

private:
    const BooleanExpressionVector subexpressions;
};

class NotExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    explicit NotExpression(const ConstBooleanExpressionRef& subexpression);
    bool evaluate(const ConstInstanceRef& instance) const override;
    const ConstBooleanExpressionRef& getSubExpression() const { return subexpression; }

protected:
    ~NotExpression() override = default;

private:
    const ConstBooleanExpressionRef subexpression;
};

typedef bool (*CompareFunction)(const Value& lhs, const Value& rhs);

// Two operands and a comparison function that gets two values of one type:
// values of different numeric types meet in their common type first.
class CompareExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    CompareExpression(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs,
                      CompareFunction compare);
    bool evaluate(const ConstInstanceRef& instance) const override;
    const ConstValueExpressionRef& first() const { return lhs; }
    const ConstValueExpressionRef& second() const { return rhs; }

protected:
    ~CompareExpression() override = default;
    // The comparison of two values of one type; LIKE replaces it to match
    // with its pattern compiled once.
    virtual bool compareSame(const Value& l, const Value& r) const { return compare(l, r); }

private:
    friend class AnyExpression;
    friend class EveryExpression;
    bool convertAndCompare(const Value& l, const Value& r) const;
    bool compareValues(const Value& l, const Value& r) const;
    // Both operands' values, read in place where they live (a property as
    // found, held beside), else built into lv and rv.
    struct Operands {
        Value lv, rv;
        FoundProperty lfound, rfound;
        const Value* l = nullptr;
        const Value* r = nullptr;
    };
    void operands(const ConstInstanceRef& instance, Operands& out) const;

    const ConstValueExpressionRef lhs;
    const ConstValueExpressionRef rhs;
    const CompareFunction compare;
};
typedef bexl::mem::ConstRcoRef<CompareExpression> ConstCompareExpressionRef;

class IsExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    IsExpression(ConstValueExpressionRef valueExpression, bool isNot);
    ~IsExpression() override = default;
    bool evaluate(const ConstInstanceRef& instance) const override;

private:
    const ConstValueExpressionRef valueExpression;
    const bool isNot;
};

class IsaExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    // Not found with the class name as detail when the session has no
    // such class in any namespace.
    IsaExpression(const ConstValueExpressionRef& valueExpression, const String& className,
                  const Session& session);
    IsaExpression(const ConstValueExpressionRef& valueExpression, const ClassDef* classDef);
    bool evaluate(const ConstInstanceRef& instance) const override;
    const ClassDef& getClass() const { return *classDef; }
    const ConstValueExpressionRef& getSubexpression() const { return valueExpression; }

protected:
    ~IsaExpression() override = default;

private:
    const ConstValueExpressionRef valueExpression;
    const ClassDef* classDef;
};

class AnyExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    explicit AnyExpression(const ConstCompareExpressionRef& expression);
    bool evaluate(const ConstInstanceRef& instance) const override;

protected:
    ~AnyExpression() override = default;

private:
    const ConstCompareExpressionRef expression;
};

class EveryExpression : public BooleanExpression {
public:
    static const char* const CLASS_NAME;
    explicit EveryExpression(const ConstCompareExpressionRef& expression);
    bool evaluate(const ConstInstanceRef& instance) const override;

protected:
    ~EveryExpression() override = default;

private:
    const ConstCompareExpressionRef expression;
};

class BooleanValueContainer : public ValueExpression {
public:
    static const char* const CLASS_NAME;
    explicit BooleanValueContainer(const ConstBooleanExpressionRef& booleanExpression);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const ConstBooleanExpressionRef& getBooleanExpression() const { return booleanExpression; }

protected:
    ~BooleanValueContainer() override = default;

private:
    const ConstBooleanExpressionRef booleanExpression;
};

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
