// The roots, the alias and the boolean nodes of the filter trees.
#include "com/vantor/pelk/tirsa/api/filt/BooleanExpressions.h"

#include <cstdint>
#include <exception>
#include <limits>

#include "com/vantor/pelk/bexl/log/Log.h"
#include "com/vantor/pelk/bexl/log/Module.h"
#include "com/vantor/pelk/bexl/sys/StackTrack.h"
#include "com/vantor/pelk/bexl/type/RegExp.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/filt/Operators.h"
#include "FiltInternal.h"

namespace com::vantor::pelk::tirsa::api::filt {

using bexl::sys::StackTrack;
typedef Type T;

const char* const NAMESPACE_NAME = "com.vantor.pelk.tirsa.api.filt";

namespace {
// Obtained when the library is loaded, so that it is listed among the modules.
bexl::log::Module& com_vantor_pelk_bexl_log_module =
    bexl::log::Module::getInstance(NAMESPACE_NAME, bexl::log::GET_BEXL_LOG_LOGGER_VAR());
}  // namespace

void throwInvalid(const String& detail)
{
    throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0, 0, detail);
}

const Value* ValueExpression::peek(const ConstInstanceRef&, FoundProperty&) const
{
    return nullptr;
}

// ---- Alias

const String Alias::ANONYMOUS_ALIAS = "*ANON*";

Alias::Alias(const String& className, const Session& session, const String& aliasText)
    : alias(aliasText), classDef(session.findClass(className, true))
{
    StackTrack mark("Alias()", "Alias", NAMESPACE_NAME, __LINE__);
    if (classDef == nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0, className);
    if (alias == ANONYMOUS_ALIAS)
        return;
    static const bexl::type::RegExp identifier("^[A-Za-z_][A-Za-z0-9_]*$");
    if (!identifier.matches(alias))
        throwInvalid(alias);
}

bool Alias::evaluate(const ConstInstanceRef& instance) const
{
    return instance->getClass().isA(*classDef);
}

// ---- AND, OR, NOT

const char* const AndExpression::CLASS_NAME = "AndExpression";
const char* const OrExpression::CLASS_NAME = "OrExpression";
const char* const NotExpression::CLASS_NAME = "NotExpression";

AndExpression::AndExpression(const BooleanExpressionVector& subs) : subexpressions(subs) {}

bool AndExpression::evaluate(const ConstInstanceRef& instance) const
{
    for (const ConstBooleanExpressionRef& sub : subexpressions)
        if (!sub->evaluate(instance))
            return false;
    return true;
}

OrExpression::OrExpression(const BooleanExpressionVector& subs) : subexpressions(subs) {}

bool OrExpression::evaluate(const ConstInstanceRef& instance) const
{
    for (const ConstBooleanExpressionRef& sub : subexpressions)
        if (sub->evaluate(instance))
            return true;
    return false;
}

NotExpression::NotExpression(const ConstBooleanExpressionRef& sub) : subexpression(sub) {}

bool NotExpression::evaluate(const ConstInstanceRef& instance) const
{
    return !subexpression->evaluate(instance);
}

// ---- comparisons

const char* const CompareExpression::CLASS_NAME = "CompareExpression";

namespace {

// The operand's value, read in place where it lives (found keeps it), else
// built into store.
const Value& operand(const ConstValueExpressionRef& e, const ConstInstanceRef& instance,
                     Value& store, FoundProperty& found)
{
    if (const Value* in = e->peek(instance, found))
        return *in;
    store = e->evaluate(instance);
    return store;
}

bool isText(T::TypeE type)
{
    const T::TypeE base = T::baseType(type);
    return base == T::TYPE_DATETIME || base == T::TYPE_STRING || base == T::TYPE_REFERENCE;
}

template <class N>
bool fits(bool isSigned, int64_t s, uint64_t u)
{
    if (isSigned)
        return s >= static_cast<int64_t>(std::numeric_limits<N>::min())
               && (s < 0 || static_cast<uint64_t>(s) <= static_cast<uint64_t>(std::numeric_limits<N>::max()));
    return u <= static_cast<uint64_t>(std::numeric_limits<N>::max());
}

template <class N>
bool directInteger(Value& out, bool isSigned, int64_t s, uint64_t u, T::TypeE type)
{
    if (!fits<N>(isSigned, s, u))
        return false;
    out = Value(isSigned ? static_cast<N>(s) : static_cast<N>(u), type);
    return true;
}

// The value in the common type where that needs no text: integers that the
// type holds, integers into reals (the text round trip gives the same).
bool convertDirect(const Value& v, T::TypeE common, Value& out)
{
    if (v.isNull() || !isIntegerType(v.getType().getType()))
        return false;
    int64_t s = 0;
    uint64_t u = 0;
    const bool isSigned = readInteger(v, s, u);
    switch (common) {
    case T::TYPE_SINT8:
        return directInteger<Value::sint8>(out, isSigned, s, u, common);
    case T::TYPE_UINT8:
        return directInteger<Value::uint8>(out, isSigned, s, u, common);
    case T::TYPE_SINT16:
        return directInteger<Value::sint16>(out, isSigned, s, u, common);
    case T::TYPE_UINT16:
        return directInteger<Value::uint16>(out, isSigned, s, u, common);
    case T::TYPE_SINT32:
        return directInteger<Value::sint32>(out, isSigned, s, u, common);
    case T::TYPE_UINT32:
        return directInteger<Value::uint32>(out, isSigned, s, u, common);
    case T::TYPE_SINT64:
        return directInteger<Value::sint64>(out, isSigned, s, u, common);
    case T::TYPE_UINT64:
        return directInteger<Value::uint64>(out, isSigned, s, u, common);
    case T::TYPE_REAL32:
        out = Value(isSigned ? static_cast<float>(s) : static_cast<float>(u), common);
        return true;
    case T::TYPE_REAL64:
        out = Value(isSigned ? static_cast<double>(s) : static_cast<double>(u), common);
        return true;
    default:
        return false;
    }
}

Value convertTo(const Value& v, T::TypeE common)
{
    Value out;
    if (convertDirect(v, common, out))
        return out;
    const String text = v.toString();
    try {
        return Value(text, common);
    } catch (const Exception&) {
        throw;
    } catch (const std::exception& e) {
        // The number reader's range and format failures.
        StackTrack mark("convertAndCompare()", CompareExpression::CLASS_NAME, NAMESPACE_NAME,
                        __LINE__);
        throwInvalid(e.what());
    }
}

}  // namespace

CompareExpression::CompareExpression(const ConstValueExpressionRef& l,
                                     const ConstValueExpressionRef& r, CompareFunction f)
    : lhs(l), rhs(r), compare(f)
{
}

void CompareExpression::operands(const ConstInstanceRef& instance, Operands& out) const
{
    out.l = &operand(lhs, instance, out.lv, out.lfound);
    out.r = &operand(rhs, instance, out.rv, out.rfound);
}

bool CompareExpression::convertAndCompare(const Value& l, const Value& r) const
{
    const T::TypeE lt = l.getType().getType();
    const T::TypeE rt = r.getType().getType();
    if (lt == rt)
        return compareSame(l, r);
    if (isText(lt) || isText(rt))
        return false;
    const T::TypeE common = getResultType(lt, rt);
    // Arrays of different element types hold no number to compare.
    if (T::isArray(lt) && T::isArray(rt) && l.isAssigned() && r.isAssigned())
        return false;
    return compareSame(convertTo(l, common), convertTo(r, common));
}

bool CompareExpression::compareValues(const Value& l, const Value& r) const
{
    if (l.isArray() && !r.isArray()) {
        for (const Value& e : l.getArray())
            if (convertAndCompare(e, r))
                return true;
        return false;
    }
    if (r.isArray() && !l.isArray()) {
        for (const Value& e : r.getArray())
            if (convertAndCompare(l, e))
                return true;
        return false;
    }
    return convertAndCompare(l, r);
}

bool CompareExpression::evaluate(const ConstInstanceRef& instance) const
{
    Operands both;
    operands(instance, both);
    return compareValues(*both.l, *both.r);
}

// ---- IS NULL, ISA

const char* const IsExpression::CLASS_NAME = "IsExpression";
const char* const IsaExpression::CLASS_NAME = "IsaExpression";

IsExpression::IsExpression(ConstValueExpressionRef v, bool negate)
    : valueExpression(v), isNot(negate)
{
}

bool IsExpression::evaluate(const ConstInstanceRef& instance) const
{
    try {
        FoundProperty found;
        const Value* v = valueExpression->peek(instance, found);
        if (v != nullptr)
            return v->isNull() != isNot;
        return valueExpression->evaluate(instance).isNull() != isNot;
    } catch (const Exception& e) {
        if (e.family() != ERROR_FAMILY_NO_SUCH_PROPERTY)
            throw;
        return !isNot;
    }
}

IsaExpression::IsaExpression(const ConstValueExpressionRef& v, const String& className,
                             const Session& session)
    : valueExpression(v), classDef(session.findClass(className, true))
{
    StackTrack mark("IsaExpression()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (classDef == nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0, className);
}

IsaExpression::IsaExpression(const ConstValueExpressionRef& v, const ClassDef* cls)
    : valueExpression(v), classDef(cls)
{
    StackTrack mark("IsaExpression()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
    if (classDef == nullptr)
        throw Exception(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0, 0,
                        "NULL Class definition supplied to IsaExpression constructor");
}

bool IsaExpression::evaluate(const ConstInstanceRef& instance) const
{
    const Value v = valueExpression->evaluate(instance);
    if (v.getType() != T::TYPE_REFERENCE) {
        StackTrack mark("evaluate()", CLASS_NAME, NAMESPACE_NAME, __LINE__);
        throwInvalid("ISA subexpression does not evaluate to reference value type");
    }
    return v.getReference()->getClass().isA(*classDef);
}

// ---- ANY, EVERY

const char* const AnyExpression::CLASS_NAME = "AnyExpression";
const char* const EveryExpression::CLASS_NAME = "EveryExpression";

AnyExpression::AnyExpression(const ConstCompareExpressionRef& e) : expression(e) {}

bool AnyExpression::evaluate(const ConstInstanceRef& instance) const
{
    const CompareExpression& cmp = *expression;
    CompareExpression::Operands both;
    cmp.operands(instance, both);
    for (const Value& e : both.l->getArray())
        if (cmp.convertAndCompare(e, *both.r))
            return true;
    return false;
}

EveryExpression::EveryExpression(const ConstCompareExpressionRef& e) : expression(e) {}

bool EveryExpression::evaluate(const ConstInstanceRef& instance) const
{
    const CompareExpression& cmp = *expression;
    CompareExpression::Operands both;
    cmp.operands(instance, both);
    for (const Value& e : both.l->getArray())
        if (!cmp.convertAndCompare(e, *both.r))
            return false;
    return true;
}

// ---- condition as value

const char* const BooleanValueContainer::CLASS_NAME = "BooleanValueContainer";

BooleanValueContainer::BooleanValueContainer(const ConstBooleanExpressionRef& e)
    : booleanExpression(e)
{
}

Value BooleanValueContainer::evaluate(const ConstInstanceRef& instance) const
{
    return Value(booleanExpression->evaluate(instance), T::TYPE_BOOLEAN);
}

}  // namespace com::vantor::pelk::tirsa::api::filt
