// The value nodes of a filter tree: constants, properties (plain, scoped by
// a class, aliased, of an embedded instance), array elements and index
// ranges, functions and arithmetic. Immutable once built.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_VALUEEXPRESSIONS_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_VALUEEXPRESSIONS_H

#include "com/vantor/pelk/tirsa/api/filt/Expression.h"

namespace com::vantor::pelk::tirsa::api::filt {

class SimpleProperty : public PropertyValue {
public:
    static const char* const CLASS_NAME;
    explicit SimpleProperty(const String& propName);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const Value* peek(const ConstInstanceRef& instance, FoundProperty& found) const override;
    const String& getPropertyName() const { return propName; }

protected:
    ~SimpleProperty() override = default;
    Value getPropertyValue(const ConstInstanceRef& instance) const;

private:
    const String propName;
};

// The inner property for instances of the scope's class (or below), a null
// value of no type for any other instance.
class ScopedProperty : public PropertyValue {
public:
    static const char* const CLASS_NAME;
    ScopedProperty(const ConstPropertyScopeRef& scope, const ConstPropertyValueRef& property);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const ConstPropertyValueRef& getProperty() const { return property; }
    const ClassDef& getPropertyScope() const;

protected:
    ~ScopedProperty() override = default;
    const ConstPropertyScopeRef scope;

private:
    const ConstPropertyValueRef property;
};

class AliasedProperty : public ScopedProperty {
public:
    AliasedProperty(const ConstPropertyScopeRef& alias, const ConstPropertyValueRef& property);
    const String& getAlias() const;

protected:
    ~AliasedProperty() override = default;
};
typedef bexl::mem::ConstRcoRef<AliasedProperty> ConstAliasedPropertyRef;

// A property of the instance that a reference property refers to.
class EmbeddedProperty : public SimpleProperty {
public:
    static const char* const CLASS_NAME;
    EmbeddedProperty(const String& propName, const ConstPropertyValueRef& embeddedProperty);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const Value* peek(const ConstInstanceRef&, FoundProperty&) const override { return nullptr; }
    const ConstPropertyValueRef& getEmbeddedProperty() const { return embeddedProperty; }

protected:
    ~EmbeddedProperty() override = default;

private:
    const ConstPropertyValueRef embeddedProperty;
};

// Selected elements of an array, in ascending index order; the wildcard
// form is the whole array. Never null.
class ArrayProperty : public PropertyValue {
public:
    static const char* const CLASS_NAME;
    ArrayProperty(const ConstPropertyValueRef& property, const ValueExpressionVector& indexes);
    explicit ArrayProperty(const ConstPropertyValueRef& property);
    Value evaluate(const ConstInstanceRef& instance) const override;

protected:
    ~ArrayProperty() override = default;

private:
    const ValueExpressionVector arrayIndexExpressions;
    const ConstPropertyValueRef propertyVal;
    const bool isWildcardExpression;
};

// The indexes (uint32 array) of a range of an array; open bounds when null.
class IndexRangeValue : public PropertyValue {
public:
    IndexRangeValue(const ConstPropertyValueRef& property, const ConstValueExpressionRef& start,
                    const ConstValueExpressionRef& end);
    IndexRangeValue(const IndexRangeValue&) = delete;
    IndexRangeValue& operator=(const IndexRangeValue&) = delete;
    Value evaluate(const ConstInstanceRef& instance) const override;

protected:
    ~IndexRangeValue() override = default;

private:
    const ConstPropertyValueRef propertyVal;
    const ConstValueExpressionRef rangeStartExp;
    const ConstValueExpressionRef rangeEndExp;
};

class ConstantValue : public ValueExpression {
public:
    explicit ConstantValue(const Value& constant);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const Value* peek(const ConstInstanceRef&, FoundProperty&) const override { return &constant; }
    const Value& getValue() const { return constant; }

protected:
    ~ConstantValue() override = default;

private:
    const Value constant;
};

class FunctionExpression : public ValueExpression {
public:
    static const char* const CLASS_NAME;
    explicit FunctionExpression(const ValueExpressionVector& parameters);
    Value evaluate(const ConstInstanceRef& instance) const override;
    virtual Value invokeMethod(const Value::ValueArray& parameters) const = 0;
    virtual String getIdentifier() const = 0;
    const ValueExpressionVector& getParameters() const { return subexpressions; }

protected:
    ~FunctionExpression() override = default;

private:
    const ValueExpressionVector subexpressions;
};

typedef Value (*ArithmeticFunction)(const Value& lhs, const Value& rhs);

// Evaluates the right operand first, then the left one.
class ArithmeticExpression : public ValueExpression {
public:
    static const char* const CLASS_NAME;
    ArithmeticExpression(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs,
                         ArithmeticFunction operation);
    Value evaluate(const ConstInstanceRef& instance) const override;
    const ConstValueExpressionRef& first() const { return lhs; }
    const ConstValueExpressionRef& second() const { return rhs; }

protected:
    ~ArithmeticExpression() override = default;

private:
    const ConstValueExpressionRef lhs;
    const ConstValueExpressionRef rhs;
    const ArithmeticFunction operation;
};

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
