// The roots of the object layer's filter trees: boolean expressions (true or
// false for an instance), value expressions (a Value for an instance), the
// property marker and the alias, the from specifier that names a class.
// Nodes are counted objects, built once by a parser and never changed, so
// one tree may be evaluated by several threads at once.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_EXPRESSION_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_EXPRESSION_H

#include <string>
#include <vector>

#include "com/vantor/pelk/bexl/mem/RcoRef.h"
#include "com/vantor/pelk/bexl/mem/RefCntObject.h"
#include "com/vantor/pelk/tirsa/api/FoundProperty.h"
#include "com/vantor/pelk/tirsa/api/InstanceRef.h"
#include "com/vantor/pelk/tirsa/api/Value.h"

namespace com::vantor::pelk::tirsa::api {
class ClassDef;
class Session;
}  // namespace com::vantor::pelk::tirsa::api

namespace com::vantor::pelk::tirsa::api::filt {

extern const char* const NAMESPACE_NAME;  // "com.vantor.pelk.tirsa.api.filt"

typedef std::string String;

class BooleanExpression : public bexl::mem::RefCntObject {
public:
    BooleanExpression(const BooleanExpression&) = delete;
    BooleanExpression& operator=(const BooleanExpression&) = delete;
    virtual bool evaluate(const ConstInstanceRef& instance) const = 0;

protected:
    BooleanExpression() = default;
    ~BooleanExpression() override = default;
};
typedef bexl::mem::ConstRcoRef<BooleanExpression> ConstBooleanExpressionRef;

class ValueExpression : public bexl::mem::RefCntObject {
public:
    ValueExpression(const ValueExpression&) = delete;
    ValueExpression& operator=(const ValueExpression&) = delete;
    virtual Value evaluate(const ConstInstanceRef& instance) const = 0;
    // The value evaluate would give, read in place where it already lives
    // (a constant, an instance's property as found, which found keeps), or
    // null when it must be built. Valid while the tree and found are.
    virtual const Value* peek(const ConstInstanceRef& instance, FoundProperty& found) const;

protected:
    ValueExpression() = default;
    ~ValueExpression() override = default;
};
typedef bexl::mem::ConstRcoRef<ValueExpression> ConstValueExpressionRef;
typedef std::vector<ConstValueExpressionRef> ValueExpressionVector;

// Marks the value expressions that denote a property.
class PropertyValue : public ValueExpression {
protected:
    PropertyValue() = default;
    ~PropertyValue() override = default;
};
typedef bexl::mem::ConstRcoRef<PropertyValue> ConstPropertyValueRef;

// A named class of a from list; as a condition: the instance's class is
// that class or one below it. The class definition belongs to the
// session's metadata.
class Alias : public BooleanExpression {
public:
    static const String ANONYMOUS_ALIAS;  // "*ANON*"

    // Not found (the class name as detail) for an unknown class, looked up
    // in every namespace of the session; invalid parameter (the alias as
    // detail) for an alias that is not an identifier.
    Alias(const String& className, const Session& session, const String& alias);

    bool evaluate(const ConstInstanceRef& instance) const override;
    const String& getAlias() const { return alias; }
    const ClassDef& getClass() const { return *classDef; }

protected:
    ~Alias() override = default;

private:
    const String alias;
    const ClassDef* classDef;
};
typedef bexl::mem::ConstRcoRef<Alias> ConstPropertyScopeRef;
typedef bexl::mem::ConstRcoRef<Alias> ConstAliasRef;

// The invalid-parameter Exception (reason, flags and location 0) that the
// filter nodes throw for bad input.
[[noreturn]] void throwInvalid(const String& detail);

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
