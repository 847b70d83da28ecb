// The value nodes of the filter trees: properties, array elements and
// ranges, constants, functions and arithmetic.
#include "com/vantor/pelk/tirsa/api/filt/ValueExpressions.h"

#include <set>

#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Property.h"

namespace com::vantor::pelk::tirsa::api::filt {

using bexl::sys::StackTrack;
typedef Type T;

const char* const SimpleProperty::CLASS_NAME = "SimpleProperty";
const char* const ScopedProperty::CLASS_NAME = "ScopedProperty";
const char* const EmbeddedProperty::CLASS_NAME = "EmbeddedProperty";
const char* const ArrayProperty::CLASS_NAME = "ArrayProperty";
const char* const FunctionExpression::CLASS_NAME = "FunctionExpression";
const char* const ArithmeticExpression::CLASS_NAME = "ArithmeticExpression";

// ---- properties

SimpleProperty::SimpleProperty(const String& name) : propName(name) {}

Value SimpleProperty::getPropertyValue(const ConstInstanceRef& instance) const
{
    return instance->getProperty(propName).getValue();
}

Value SimpleProperty::evaluate(const ConstInstanceRef& instance) const
{
    return getPropertyValue(instance);
}

const Value* SimpleProperty::peek(const ConstInstanceRef& instance, FoundProperty& found) const
{
    found = instance->getProperty(propName);
    return &found.getValue();
}

ScopedProperty::ScopedProperty(const ConstPropertyScopeRef& s, const ConstPropertyValueRef& p)
    : scope(s), property(p)
{
}

Value ScopedProperty::evaluate(const ConstInstanceRef& instance) const
{
    if (!scope->evaluate(instance))
        return Value();
    return property->evaluate(instance);
}

const ClassDef& ScopedProperty::getPropertyScope() const
{
    return scope->getClass();
}

AliasedProperty::AliasedProperty(const ConstPropertyScopeRef& alias,
                                 const ConstPropertyValueRef& p)
    : ScopedProperty(alias, p)
{
}

const String& AliasedProperty::getAlias() const
{
    return scope->getAlias();
}

EmbeddedProperty::EmbeddedProperty(const String& name, const ConstPropertyValueRef& embedded)
    : SimpleProperty(name), embeddedProperty(embedded)
{
}

Value EmbeddedProperty::evaluate(const ConstInstanceRef& instance) const
{
    const ConstInstanceRef embedded(instance->getProperty(getPropertyName()).getValue().getReference());
    return embeddedProperty->evaluate(embedded);
}

// ---- arrays

ArrayProperty::ArrayProperty(const ConstPropertyValueRef& p, const ValueExpressionVector& indexes)
    : arrayIndexExpressions(indexes), propertyVal(p), isWildcardExpression(false)
{
}

ArrayProperty::ArrayProperty(const ConstPropertyValueRef& p)
    : propertyVal(p), isWildcardExpression(true)
{
}

Value ArrayProperty::evaluate(const ConstInstanceRef& instance) const
{
    Value whole = propertyVal->evaluate(instance);
    const Value::ValueArray& elements = whole.getArray();
    if (isWildcardExpression)
        return whole;
    Value result(whole.getType().getType());
    Value::ValueArray& out = result.getArray();
    if (elements.empty() || arrayIndexExpressions.empty())
        return result;
    const uint64_t last = elements.size() - 1;
    std::set<uint32_t> picked;
    for (const ConstValueExpressionRef& e : arrayIndexExpressions) {
        const Value index = e->evaluate(instance);
        if (index.isArray()) {
            for (const Value& one : index.getArray()) {
                const uint32_t i = one.getUint32();
                if (i <= last)
                    picked.insert(i);
            }
        } else {
            const uint32_t i = static_cast<uint32_t>(index.getUint64());
            if (i <= last)
                picked.insert(i);
        }
    }
    out.reserve(picked.size());
    for (uint32_t i : picked)
        out.push_back(elements[i]);
    return result;
}

IndexRangeValue::IndexRangeValue(const ConstPropertyValueRef& p, const ConstValueExpressionRef& s,
                                 const ConstValueExpressionRef& e)
    : propertyVal(p), rangeStartExp(s), rangeEndExp(e)
{
}

Value IndexRangeValue::evaluate(const ConstInstanceRef& instance) const
{
    Value result(T::TYPE_UINT32_ARRAY);
    Value::ValueArray& out = result.getArray();
    const uint64_t n = propertyVal->evaluate(instance).getArray().size();
    if (n == 0)
        return result;
    uint64_t end = n - 1;
    if (rangeEndExp) {
        const Value v = rangeEndExp->evaluate(instance);
        if (v.isAssigned())
            end = v.getUint64();
    }
    uint64_t start = 0;
    bool given = false;
    if (rangeStartExp) {
        const Value v = rangeStartExp->evaluate(instance);
        if (v.isAssigned()) {
            start = v.getUint64();
            given = true;
        }
    }
    if (given && start > n - 1)
        return result;
    if (given && start > end) {
        StackTrack mark("evaluate()", "IndexRangeValue", NAMESPACE_NAME, __LINE__);
        throwInvalid("Invalid array range: start index greater than end index");
    }
    if (end > n - 1)
        end = n - 1;
    out.reserve(static_cast<size_t>(end - start + 1));
    for (uint64_t i = start; i <= end; ++i)
        out.emplace_back(static_cast<uint32_t>(i), T::TYPE_UINT32);
    return result;
}

// ---- constants, functions, arithmetic

ConstantValue::ConstantValue(const Value& v) : constant(v) {}

Value ConstantValue::evaluate(const ConstInstanceRef&) const
{
    return constant;
}

FunctionExpression::FunctionExpression(const ValueExpressionVector& parameters)
    : subexpressions(parameters)
{
}

Value FunctionExpression::evaluate(const ConstInstanceRef& instance) const
{
    Value::ValueArray values;
    values.reserve(subexpressions.size());
    for (const ConstValueExpressionRef& e : subexpressions)
        values.push_back(e->evaluate(instance));
    return invokeMethod(values);
}

ArithmeticExpression::ArithmeticExpression(const ConstValueExpressionRef& l,
                                           const ConstValueExpressionRef& r, ArithmeticFunction f)
    : lhs(l), rhs(r), operation(f)
{
}

Value ArithmeticExpression::evaluate(const ConstInstanceRef& instance) const
{
    const Value r = rhs->evaluate(instance);
    const Value l = lhs->evaluate(instance);
    return operation(l, r);
}

}  // namespace com::vantor::pelk::tirsa::api::filt
