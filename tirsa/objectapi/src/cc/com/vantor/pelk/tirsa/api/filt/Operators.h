// The comparison and arithmetic operators of a filter tree, each a compare
// or arithmetic node bound to one function, and the type rules they share:
// getResultType (the common numeric type of two type codes) and operate
// (the arithmetic engine). Immutable once built.
#ifndef COM_VANTOR_PELK_TIRSA_API_FILT_OPERATORS_H
#define COM_VANTOR_PELK_TIRSA_API_FILT_OPERATORS_H

#include <memory>

#include "com/vantor/pelk/tirsa/api/filt/BooleanExpressions.h"
#include "com/vantor/pelk/tirsa/api/filt/ValueExpressions.h"

namespace com::vantor::pelk::bexl::type {
class RegExp;
}

enum FILT_VALUE_OPERATION {
    FILT_OPERATION_PLUS = 0,
    FILT_OPERATION_MINUS = 1,
    FILT_OPERATION_MULT = 2,
    FILT_OPERATION_DIV = 3
};

// The wider type, signed over unsigned, real over integer; a datetime on
// the left gives datetime. Invalid parameter for a datetime on the right
// only and for types without a number kind.
com::vantor::pelk::tirsa::api::Type::TypeE getResultType(
    com::vantor::pelk::tirsa::api::Type::TypeE lhsType,
    com::vantor::pelk::tirsa::api::Type::TypeE rhsType);

com::vantor::pelk::tirsa::api::Value operate(const com::vantor::pelk::tirsa::api::Value& lhs,
                                             const com::vantor::pelk::tirsa::api::Value& rhs,
                                             FILT_VALUE_OPERATION operation);
com::vantor::pelk::tirsa::api::Value add(const com::vantor::pelk::tirsa::api::Value& lhs,
                                         const com::vantor::pelk::tirsa::api::Value& rhs);
com::vantor::pelk::tirsa::api::Value subtract(const com::vantor::pelk::tirsa::api::Value& lhs,
                                              const com::vantor::pelk::tirsa::api::Value& rhs);
com::vantor::pelk::tirsa::api::Value multiply(const com::vantor::pelk::tirsa::api::Value& lhs,
                                              const com::vantor::pelk::tirsa::api::Value& rhs);
com::vantor::pelk::tirsa::api::Value divide(const com::vantor::pelk::tirsa::api::Value& lhs,
                                            const com::vantor::pelk::tirsa::api::Value& rhs);

namespace com::vantor::pelk::tirsa::api::filt {

// The LIKE match of a text against a pattern (a POSIX extended regular
// expression, unanchored unless it says "^" or ".*" first, "$" last).
bool likeMatch(const Value& lhs, const Value& rhs);
// The pattern as it is compiled: with ".*" before and after unless anchored.
String likePattern(const String& pattern);
// False for a pattern whose matching is not bounded by its size: a
// back-reference (matching exponential in the text), duplication symbols
// in a row (undefined in extended expressions), a bound above 255, or
// duplications that expand it to more than 255 nodes per character.
bool likePatternBounded(const String& pattern);

#define FILT_COMPARISON(Name)                                                              \
    class Name : public CompareExpression {                                               \
    public:                                                                               \
        Name(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs);    \
                                                                                          \
    protected:                                                                            \
        ~Name() override = default;                                                       \
    };
FILT_COMPARISON(EqualComparison)
FILT_COMPARISON(NotEqualComparison)
FILT_COMPARISON(LessThanComparison)
FILT_COMPARISON(LessThanEqualComparison)
FILT_COMPARISON(GreaterThanComparison)
FILT_COMPARISON(GreaterThanEqualComparison)
#undef FILT_COMPARISON

// A constant string pattern is compiled once, when the node is built.
class LikeComparison : public CompareExpression {
public:
    LikeComparison(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs);

protected:
    ~LikeComparison() override;
    bool compareSame(const Value& l, const Value& r) const override;

private:
    // DYNAMIC: the pattern is not a constant string and is compiled per
    // call; EMPTY and INVALID patterns match nothing.
    enum State { DYNAMIC, EMPTY, INVALID, COMPILED };
    std::unique_ptr<bexl::type::RegExp> compiled;
    State state;
};

#define FILT_ARITHMETIC(Name)                                                              \
    class Name : public ArithmeticExpression {                                            \
    public:                                                                               \
        Name(const ConstValueExpressionRef& lhs, const ConstValueExpressionRef& rhs);    \
        Name(const Name&) = delete;                                                       \
        Name& operator=(const Name&) = delete;                                            \
                                                                                          \
    protected:                                                                            \
        ~Name() override = default;                                                       \
    };
FILT_ARITHMETIC(AdditionOperation)
FILT_ARITHMETIC(SubtractionOperation)
FILT_ARITHMETIC(MultiplicationOperation)
FILT_ARITHMETIC(DivisionOperation)
#undef FILT_ARITHMETIC

}  // namespace com::vantor::pelk::tirsa::api::filt

#endif
