#include "WXNQL_Condition.h"

#include <cstdlib>
#include <string>

#include "IWexaProperty.h"
#include "IWexaType.h"
#include "IWexaValue.h"

namespace {

// The whole text as a number; false when it is not one.
bool toNumber(const WXNString& text, long double& number)
{
    if (text.isNull())
        return false;
    std::string s(text.data(), text.length());
    const char* begin = s.c_str();
    char* end = nullptr;
    number = std::strtold(begin, &end);
    if (end == begin)
        return false;
    while (*end == ' ')
        ++end;
    return *end == '\0';
}

int sign(int value)
{
    return value < 0 ? -1 : (value > 0 ? 1 : 0);
}

}  // namespace

WXNQL_Condition::WXNQL_Condition(Kind kind)
    : _kind(kind), _op(Equal), _literalKind(StringLiteral), _number(0)
{
}

WXNQL_Condition::~WXNQL_Condition() {}

std::unique_ptr<WXNQL_Condition> WXNQL_Condition::comparison(const WXNString& property,
                                                             Operator op, LiteralKind kind,
                                                             const WXNString& literal)
{
    std::unique_ptr<WXNQL_Condition> c(new WXNQL_Condition(Compare));
    c->_property = property;
    c->_op = op;
    c->_literalKind = kind;
    c->_literal = literal;
    if (kind == NumberLiteral)
        toNumber(literal, c->_number);
    return c;
}

std::unique_ptr<WXNQL_Condition> WXNQL_Condition::both(std::unique_ptr<WXNQL_Condition> left,
                                                       std::unique_ptr<WXNQL_Condition> right)
{
    return joined(And, std::move(left), std::move(right));
}

std::unique_ptr<WXNQL_Condition> WXNQL_Condition::either(std::unique_ptr<WXNQL_Condition> left,
                                                         std::unique_ptr<WXNQL_Condition> right)
{
    return joined(Or, std::move(left), std::move(right));
}

std::unique_ptr<WXNQL_Condition> WXNQL_Condition::joined(Kind kind,
                                                         std::unique_ptr<WXNQL_Condition> left,
                                                         std::unique_ptr<WXNQL_Condition> right)
{
    std::unique_ptr<WXNQL_Condition> c(new WXNQL_Condition(kind));
    c->_left = std::move(left);
    c->_right = std::move(right);
    return c;
}

bool WXNQL_Condition::operatorOf(const WXNString& text, Operator& op)
{
    static const struct {
        const char* text;
        Operator op;
    } table[] = {{"=", Equal},       {"<>", NotEqual}, {"!=", NotEqual},      {"<", Less},
                 {"<=", LessOrEqual}, {">", Greater},  {">=", GreaterOrEqual}};
    for (const auto& entry : table) {
        if (text == entry.text) {
            op = entry.op;
            return true;
        }
    }
    return false;
}

bool WXNQL_Condition::matches(IWexaObject& instance, bool ignoreCase) const
{
    switch (_kind) {
    case And:
        return _left->matches(instance, ignoreCase) && _right->matches(instance, ignoreCase);
    case Or:
        return _left->matches(instance, ignoreCase) || _right->matches(instance, ignoreCase);
    case Compare:
        break;
    }
    return _compare(instance, ignoreCase);
}

bool WXNQL_Condition::_holds(int order) const
{
    switch (_op) {
    case Equal: return order == 0;
    case NotEqual: return order != 0;
    case Less: return order < 0;
    case LessOrEqual: return order <= 0;
    case Greater: return order > 0;
    case GreaterOrEqual: return order >= 0;
    }
    return false;
}

bool WXNQL_Condition::_compare(IWexaObject& instance, bool ignoreCase) const
{
    WXNSmrPtr<IWexaProperty> property = instance.getPropertyByName(_property, true);
    if (property.IsNull())
        return false;
    WXNSmrPtr<IWexaValue> value = property->getValue();
    if (value.IsNull() || !value->isAssigned())
        return false;
    WXNSmrPtr<IWexaType> type = value->getType();
    if (!type.IsNull() && type->isArray())
        return false;
    const WXNString actual = value->getAsString();
    switch (_literalKind) {
    case StringLiteral:
        return _holds(sign(actual.compareTo(_literal, ignoreCase ? 0 : 1)));
    case NumberLiteral: {
        long double number = 0;
        if (!toNumber(actual, number))
            return false;
        return _holds(number < _number ? -1 : (number > _number ? 1 : 0));
    }
    case BooleanLiteral:
        if (!actual.equalsIgnoreCase("true") && !actual.equalsIgnoreCase("false"))
            return false;
        return _holds(actual.equalsIgnoreCase(_literal) ? 0 : 1);
    }
    return false;
}
