// The condition parser: precedence, literal typing, array forms, the
// association pair, its errors, and what it records of the classes and
// properties a query needs.
#include <gtest/gtest.h>

#include <string>

#include "IWexaType.h"
#include "QueryLengthSetting.h"
#include "WXNQL_Arithmetic.h"
#include "WXNQL_Association.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_Comparison.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionFactor.h"
#include "WXNQL_ExpressionTerm.h"
#include "WXNQL_Factor.h"
#include "WXNQL_Function.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Symbol.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_Term.h"

namespace {

typedef WXNSmrPtr<WXNQL_Evaluatable> Node;

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

const char* opText(WXNQL_Operator op)
{
    switch (op) {
    case WXNQL_OperatorEQUAL: return "=";
    case WXNQL_OperatorNOTEQUAL: return "<>";
    case WXNQL_OperatorLESS: return "<";
    case WXNQL_OperatorGREATER: return ">";
    case WXNQL_OperatorLIKE: return "LIKE";
    case WXNQL_OperatorPLUS: return "+";
    case WXNQL_OperatorMINUS: return "-";
    case WXNQL_OperatorMUL: return "*";
    case WXNQL_OperatorDIV: return "/";
    case WXNQL_OperatorAND: return "AND";
    case WXNQL_OperatorOR: return "OR";
    case WXNQL_OperatorNOT: return "NOT";
    case WXNQL_OperatorISNULL: return "ISNULL";
    case WXNQL_OperatorISNOTNULL: return "ISNOTNULL";
    case WXNQL_OperatorISA: return "ISA";
    case WXNQL_OperatorLEFTJOIN: return "LJ";
    default: return "?";
    }
}

// The tree as a compact S-expression; levels without an operator collapse.
std::string dump(const Node& node)
{
    if (node.IsNull())
        return "_";
    WXNQL_Evaluatable* n = node.Get();
    if (auto* e = dynamic_cast<WXNQL_Expression*>(n)) {
        if (e->getOperator() == WXNQL_OperatorNONE)
            return dump(e->getExpressionTerm());
        return "(OR " + dump(e->getExpressionTerm()) + " " + dump(e->getExpression()) + ")";
    }
    if (auto* t = dynamic_cast<WXNQL_ExpressionTerm*>(n)) {
        if (t->getOperator() == WXNQL_OperatorNONE)
            return dump(t->getExpressionFactor());
        return "(AND " + dump(t->getExpressionFactor()) + " " + dump(t->getExpressionTerm()) + ")";
    }
    if (auto* f = dynamic_cast<WXNQL_ExpressionFactor*>(n)) {
        if (f->getOperator() == WXNQL_OperatorNOT)
            return "(NOT " + dump(f->getComparison()) + ")";
        return dump(f->getComparison());
    }
    if (auto* a = dynamic_cast<WXNQL_Association*>(n)) {
        return "(ASSOC " + str(a->_associationName) + " " + str(a->_assocSource) + " " +
               str(a->_assocDestination) + " " + std::to_string(a->_joinType) + ")";
    }
    if (auto* c = dynamic_cast<WXNQL_Comparison*>(n)) {
        std::string kind = c->isArrayComp() ? "#" + std::to_string(c->isArrayComp()) : "";
        if (c->getOperator() == WXNQL_OperatorNONE)
            return dump(c->getLHSArithmeticExpression()) + kind;
        return "(" + dump(c->getLHSArithmeticExpression()) + " " + opText(c->getOperator()) + kind +
               " " + dump(c->getRHSArithmeticExpression()) + ")";
    }
    if (auto* a = dynamic_cast<WXNQL_Arithmetic*>(n)) {
        if (a->getOperator() == WXNQL_OperatorNONE)
            return dump(a->getTerm());
        return "(" + dump(a->getTerm()) + " " + opText(a->getOperator()) + " " +
               dump(a->getArithmetic()) + ")";
    }
    if (auto* t = dynamic_cast<WXNQL_Term*>(n)) {
        if (t->getOperator() == WXNQL_OperatorNONE)
            return dump(t->getFactor());
        return "(" + dump(t->getFactor()) + " " + opText(t->getOperator()) + " " +
               dump(t->getTerm()) + ")";
    }
    if (auto* fn = dynamic_cast<WXNQL_Function*>(n))
        return "fn" + std::to_string(fn->getFunctionID()) + "(" +
               dump(fn->getParameters()->first()) + ")";
    auto* f = dynamic_cast<WXNQL_Factor*>(n);
    if (f == nullptr)
        return "?";
    if (!f->getEvaluatable().IsNull()) {
        if (f->getOperator() == WXNQL_OperatorMINUS)
            return "-" + dump(f->getEvaluatable());
        return dump(f->getEvaluatable());
    }
    if (!f->getLiteral().IsNull()) {
        WXNSmrPtr<IWexaType> type = f->getLiteral()->getType();
        return str(type->getName()) + ":" + str(f->getLiteral()->getAsString());
    }
    std::string out = str(*f->getClassName());
    if (!f->getChain().IsNull())
        out = str(*f->getChain()) + "|" + out;
    out += f->getPropertyScope().IsNull() ? "." : "::";
    out += f->isSelectAll() ? "*" : str(*f->getPropertyName());
    if (f->getArrayIndexList() != -1)
        out += "[" + std::to_string(f->getArrayIndexList()) + "]";
    return out;
}

// Condition mode over the FROM classes A, B and C.
struct Parse {
    WXNQL_SymbolTable symbols{nullptr};
    WXNQL_ProjectionMap projMap{new WXNQL_ClassInfoMap(hashKeyWXNString, 150)};
    WXNString text;
    WXNString language{"CQL"};

    explicit Parse(bool conditionMode = true)
    {
        for (const char* c : {"A", "B", "C"}) {
            WXNSmrPtr<WXNQL_ClassInfo> info(
                new WXNQL_ClassInfo(c, WXNSmrPtr<WXNValSlist<WXNString> >(), false));
            symbols.insert(c, WXNSmrPtr<WXNQL_Symbol>(new WXNQL_Symbol(
                                  WXNQL_SYMBOLTYPE_TABLE_NAME, c, WXNString(), info,
                                  WXNSmrPtr<WXNQL_SymbolTable>())));
        }
        symbols.setSymbolTableUpdatedFlag(conditionMode);
    }

    // The tree, or "<parse|query> <code>: <message>".
    std::string where(const char* condition, int* nextToken = nullptr)
    {
        text = condition;
        try {
            WXNQL_Lexer lexer(text, false);
            Node node = WXNQL_Expression::parse(symbols, lexer, projMap, text, language);
            if (nextToken != nullptr)
                *nextToken = lexer.getCurrent().getType();
            return dump(node);
        } catch (const WXNQL_ParseException& e) {
            return "parse " + std::to_string(e.getCode()) + ": " + str(e.getMessage());
        } catch (const WXNQL_Exception& e) {
            return "query " + std::to_string(e.getCode()) + ": " + str(e.getMessage());
        }
    }

    // Select-list entries: comparisons separated by commas.
    std::string select(const char* entries)
    {
        text = entries;
        std::string out;
        try {
            WXNQL_Lexer lexer(text, false);
            while (lexer.getCurrent().getType() != TokenEOF) {
                out += dump(WXNQL_Comparison::parse(symbols, lexer, projMap, text, language)) + " ";
                if (lexer.getCurrent().getType() == TokenCOMMA)
                    lexer.next(false);
            }
        } catch (const WXNQL_ParseException& e) {
            return "parse " + std::to_string(e.getCode()) + ": " + str(e.getMessage());
        }
        return out;
    }

    std::string recorded(const char* key)
    {
        WXNSmrPtr<WXNQL_ClassInfo> info;
        if (!projMap->find(key, info))
            info = symbols.lookup(key).IsNull() ? info : symbols.lookup(key)->getClassInfo();
        if (info.IsNull())
            return "none";
        std::string out = info->needAllProperties() ? "*" : "";
        WXNValSlistIterator<WXNString> it(*info->getPropertyList());
        while (it())
            out += str(it.key()) + " ";
        return out;
    }
};

TEST(ConditionParser, PrecedenceAndRightNesting)
{
    const std::pair<const char*, const char*> cases[] = {
        {"a = 1 AND b = 2 OR c = 3", "(OR (AND (.a = uint8:1) (.b = uint8:2)) (.c = uint8:3))"},
        {"NOT a = 1 OR b = 2", "(OR (NOT (.a = uint8:1)) (.b = uint8:2))"},
        {"p AND q AND r", "(AND .p (AND .q .r))"},
        {"NOT (a = 1)", "(NOT (.a = uint8:1))"},
        {"a - b - c = 0", "((.a - (.b - .c)) = uint8:0)"},
        {"a * b + c = 0", "(((.a * .b) + .c) = uint8:0)"},
        {"x IS NOT NULL", "(.x ISNOTNULL _)"},
        {"x IS NULL", "(.x ISNULL _)"},
        {"x ISA CIM_Foo", "(.x ISA string:CIM_Foo)"},
        {"A.Name LIKE 'dis'", "(A.Name LIKE string:dis)"},
        {"S::p = 1 AND a.S::q[2] = 1 AND A.p[*] = B.q[]",
         "(AND (S::p = uint8:1) (AND (A|S::q[2] = uint8:1) (A|A.p[-2] = B|B.q[-3])))"},
        {"ANY p[] = 5 AND 5 = EVERY p[*]", "(AND (.p[-3] =#1 uint8:5) (uint8:5 =#4 .p[-2]))"},
        {"p[3] = 1", "(.p[3] = uint8:1)"},
        {"A.firstref = OBJECTPATH(B) AND a.SecondRef = OBJECTPATH(c)", "(ASSOC A B C 0)"},
        {"x = 1 AND A.firstref = OBJECTPATH(B) AND A.secondref = OBJECTPATH(C)",
         "(AND (.x = uint8:1) (ASSOC A B C 0))"},
    };
    for (const auto& c : cases) {
        Parse p;
        EXPECT_EQ(c.second, p.where(c.first)) << c.first;
    }
}

TEST(ConditionParser, ParenthesesHoldAWholeSearchCondition)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(a = 1 OR b = 2)", "(OR (.a = uint8:1) (.b = uint8:2))"},
        {"a = 1 AND (b = 2 OR c = 3)", "(AND (.a = uint8:1) (OR (.b = uint8:2) (.c = uint8:3)))"},
        {"NOT (a = 1 OR b = 2)", "(NOT (OR (.a = uint8:1) (.b = uint8:2)))"},
        {"(NOT a = 1)", "(NOT (.a = uint8:1))"},
        {"((a = 1 OR b = 2) AND c = 3)", "(AND (OR (.a = uint8:1) (.b = uint8:2)) (.c = uint8:3))"},
        {"(a + 1) * 2 = 4", "(((.a + uint8:1) * uint8:2) = uint8:4)"},
        {"x = 1 AND (A.firstref = OBJECTPATH(B) AND A.secondref = OBJECTPATH(C) OR y = 2)",
         "parse 14: Invalid syntax specified for an Association"},
    };
    for (const auto& c : cases) {
        Parse p;
        EXPECT_EQ(c.second, p.where(c.first)) << c.first;
    }
    // A lone comparison stays the factor's own node, as the array checks
    // and the association halves read it.
    Parse p;
    p.text = "(a = 1)";
    WXNQL_Lexer lexer(p.text, false);
    Node factor = WXNQL_Factor::parse(p.symbols, lexer, p.projMap, p.text, p.language);
    const WXNQL_Factor* f = dynamic_cast<const WXNQL_Factor*>(factor.Get());
    ASSERT_NE(nullptr, f);
    EXPECT_NE(nullptr, dynamic_cast<const WXNQL_Comparison*>(f->getEvaluatable().Get()));
}

TEST(ConditionParser, LiteralsAreTypedBySizeAndSign)
{
    const std::pair<const char*, const char*> cases[] = {
        {"x = 200", "(.x = uint8:200)"},
        {"x = -200", "(.x = -sint16:200)"},
        {"x = -5", "(.x = -sint32:5)"},
        {"x = 3 - 5", "(.x = (uint8:3 - sint32:5))"},
        {"x = 300", "(.x = uint16:300)"},
        {"x = -40000", "(.x = -sint32:40000)"},
        {"x = 70000", "(.x = uint32:70000)"},
        {"x = 3000000000", "(.x = uint32:3000000000)"},
        {"x = -3000000000", "(.x = -sint64:3000000000)"},
        {"x = 5000000000", "(.x = uint64:5000000000)"},
        {"x = 18446744073709551615", "(.x = uint64:18446744073709551615)"},
        {"x = TRUE", "(.x = string:TRUE)"},
        {"x = 2.5", "(.x = real64:2.500000000000000E+00)"},
    };
    for (const auto& c : cases) {
        Parse p;
        EXPECT_EQ(c.second, p.where(c.first)) << c.first;
    }
}

TEST(ConditionParser, ErrorsCarryTheirClassCodeAndText)
{
    const std::pair<const char*, const char*> cases[] = {
        {"(a = 1 OR b = 2", "parse 0: ')' expected"},
        {"(a = 1 AND (b = 2)", "parse 0: ')' expected"},
        {"()", "parse 2: unexpected token ')' found after '(': a value expected (a literal, a property, a function "
               "or an expression in parentheses)"},
        {"a =", "parse 2: the query ends after '=': a value expected (a literal, a property, a function or an "
                "expression in parentheses)"},
        {"(A.firstref = OBJECTPATH(B) AND A.secondref = OBJECTPATH(C))",
         "parse 14: Invalid syntax specified for an Association"},
        {"-(a = 1", "parse 0: ')' expected"},
        {"NOT NOT a = 1", "parse 2: unexpected token 'NOT' found after 'NOT': a value expected (a literal, a "
                          "property, a function or an expression in parentheses)"},
        {"+a = 1", "parse 2: unexpected token '+' found: a value expected (a literal, a property, a function or an "
                   "expression in parentheses)"},
        {"x IS NOT 5", "query 6: Invalid syntax specified for 'IS' operator"},
        {"x ISA 5", "query 6: Invalid syntax specified for 'ISA' operator"},
        {"p[a] = 1", "parse 2: Invalid array index list"},
        {"p[3 = 1", "parse 2: No closing square bracket"},
        {"p[4294967294] = 1", "parse 2: Invalid array index list"},
        {"x = 18446744073709551616", "parse 2: Invalid numeric literal '18446744073709551616'"},
        {"ANY p[2] = 5",
         "parse 2: ANY|EVERY cannot be used with direct reference to array element."},
        {"ANY p[] = ANY q[]", "query 5: ANY|EVERY cannot be on both sides of array-comp"},
        {"p[] = 5",
         "query 6: A comparison between an array property and non-array property is illegal if "
         "neither ANY or EVERY is used."},
        {"ANY p[] = q[]",
         "query 6: One side of array-comp MUST be non-complete array when ANY|EVERY is used on "
         "the other side."},
        {"A::5 = 1", "parse 2: Must be identifier after scope operator"},
        {"A.'x' = 1", "parse 2: Must be identifier after DOT"},
        {"A.firstref = OBJECTPATH(B) OR x = 1", "parse 6: 'AND' expected for an association"},
        {"A.firstref = OBJECTPATH(B) AND x = 1",
         "parse 14: Invalid syntax specified for an Association"},
        {"A.firstref = OBJECTPATH(B) AND C.secondref = OBJECTPATH(B)",
         "parse 14: Invalid syntax specified for an Association"},
    };
    for (const auto& c : cases) {
        Parse p;
        EXPECT_EQ(c.second, p.where(c.first)) << c.first;
    }
    // Nesting past the parser's bound is refused, not run into the stack;
    // the bound leaves room for long chains. The texts are longer than the
    // length bound lets through by default.
    QueryLengthSetting longTexts(4u << 20);
    const struct {
        std::string text;
        const char* answer;
    } nests[] = {
        {std::string(100000, '(') + "a = 1", "parse 2: The query nests too deeply"},
        {std::string(100000, '-') + "a = 1", "parse 2: The query nests too deeply"},
        {"a = 1" + [] {
             std::string s;
             for (int i = 0; i < 100000; ++i)
                 s += " OR a = 1";
             return s;
         }(),
         "parse 2: The query nests too deeply"},
    };
    for (const auto& n : nests) {
        Parse p;
        EXPECT_EQ(n.answer, p.where(n.text.c_str())) << n.text.substr(0, 20);
    }
    std::string chain = "a = 0";
    for (int i = 1; i < 100; ++i)
        chain += " AND a = " + std::to_string(i) + " OR b = " + std::to_string(i);
    Parse chained;
    EXPECT_EQ(0u, chained.where(chain.c_str()).find("(OR (AND (.a = uint8:0) (.a = uint8:1))"));
    std::string parens = std::string(80, '(') + "a = 1" + std::string(80, ')');
    EXPECT_EQ("(.a = uint8:1)", chained.where(parens.c_str()));
    parens = std::string(80, '(') + "a = 1 OR b = 2" + std::string(80, ')');
    EXPECT_EQ("(OR (.a = uint8:1) (.b = uint8:2))", chained.where(parens.c_str()));
    Parse p;
    EXPECT_EQ(16u, WXNQL_ParseException(14, "", 1).getCIMErrorCode());
    EXPECT_EQ(1u, WXNQL_ParseException(18, "", 1).getCIMErrorCode());
    // A tilde ends the comparison and is left to the caller.
    int next = 0;
    EXPECT_EQ(".a", p.where("a ~ 1", &next));
    EXPECT_EQ(TokenTILDA, next);
}

TEST(ConditionParser, RecordsWhatTheQueryNeeds)
{
    Parse select(false);
    EXPECT_EQ("A.p A.p .p .p B.* A|A.q[3] ", select.select("A.p, a.p, p, p, B.*, A.q[3]"));
    EXPECT_EQ("p p ", select.recorded("A"));
    EXPECT_EQ("p ", select.recorded(""));
    EXPECT_EQ("*", select.recorded("B"));
    EXPECT_EQ("parse 2: SELECT clause cannot contain array!", select.select("p[3]"));
    EXPECT_EQ("parse 2: SELECT clause cannot contain array!", select.select("S::p[3]"));

    Parse where;
    EXPECT_EQ("(AND (A.x = uint8:1) (AND B.* (C|C.v[-3] = C|C.w[-3])))",
              where.where("A.x = 1 AND B.* AND C.v[] = C.w[]"));
    EXPECT_EQ("x ", where.recorded("A"));
    EXPECT_EQ("*", where.recorded("B"));
    // The arrays a condition reads are fetched too.
    EXPECT_EQ("v w ", where.recorded("C"));
    EXPECT_EQ("none", where.recorded(""));
}

}  // namespace
