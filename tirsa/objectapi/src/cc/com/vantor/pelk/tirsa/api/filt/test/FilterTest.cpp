// The filter trees, the CQL compiler and its filter cache, over sessions of
// the test provider: one table per behaviour, the cache under threads and
// at its limit, and 10,000 enumerated items selected by compiled queries
// exactly as plain C++ predicates select them.
#include "FilterSupport.h"

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cmath>
#include <set>
#include <thread>

#include <pthread.h>

#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/base/AssociationOps.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/filt/cql/CqlFilterFactory.h"

namespace tirsatest::filt {
namespace {

using provider::Probe;
namespace base = com::vantor::pelk::tirsa::api::base;
namespace meta = com::vantor::pelk::tirsa::api::meta;

Probe& probe()
{
    static provider::KeepLoaded* loaded = new provider::KeepLoaded;
    return loaded->probe();
}

std::string where(const std::string& clause)
{
    return "SELECT * FROM CIM_X WHERE " + clause;
}

filt::ConstBooleanExpressionRef predicateOf(const std::string& query)
{
    filt::ConstSelectFilterRef select;
    filt::ConstFromFilterRef from;
    filt::ConstBooleanExpressionRef predicate;
    cql::CqlQueryParser::parse(query, few().ses(), select, from, predicate);
    return predicate;
}

// The expected outcome of a row: a tree ("FROM ..."), a whole failure
// ("E<family>:..."), or the message of the query's bad-query failure.
std::string expected(const std::string& query, const std::string& expect)
{
    if (expect.compare(0, 9, "FROM CIM_") == 0
        || (expect.size() > 1 && expect[0] == 'E' && std::isdigit(static_cast<unsigned char>(expect[1]))))
        return expect;
    return "E4:" + query + ": " + expect;
}

struct ParseRow {
    std::string query;
    std::string expect;
};

void runParseTable(const std::vector<ParseRow>& rows)
{
    for (const ParseRow& row : rows)
        EXPECT_EQ(expected(row.query, row.expect),
                  outcome([&] { return describeQuery(row.query, few().ses()); }))
            << row.query;
}

std::string nested(unsigned n, const std::string& open, const std::string& inner,
                   const std::string& close)
{
    std::string out;
    for (unsigned i = 0; i < n; ++i)
        out += open;
    out += inner;
    for (unsigned i = 0; i < n; ++i)
        out += close;
    return out;
}

// ---- the statement and the tokenizer

TEST(CqlQueryParser, StatementTable)
{
    const std::string any = "FROM CIM_X *ANON*";
    runParseTable({
        {"select * from CIM_X where Name = 'a'", any + " WHERE EQ(Name,'a') SELECT"},
        {"", ", expecting SELECT"},
        {"   ", "E4:   : , expecting SELECT"},
        {"SELECT", "SELECT list missing"},
        {"SELECT Name", "SELECT list missing"},
        {"SELECT Name Caption", "FROM clause could not be located"},
        {"SELECT * FROM", "Unexpected end of from-specifier list"},
        {"SELECT * FROM WHERE Name = 'a'", "Unexpected end of from-specifier list"},
        {"SELECT * FROM CIM_X AS", "Missing expected alias in FROM specifier for class CIM_X"},
        {"SELECT * FROM CIM_X AS WHERE Name = 'a'",
         "Missing expected alias in FROM specifier for class CIM_X"},
        {"SELECT * FROM CIM_X x y",
         "Found more than one alias in the FROM-specifier for class CIM_X(x, y)"},
        {"SELECT * FROM CIM_X x", "FROM CIM_X x SELECT"},
        {"SELECT * FROM CIM_X AS x", "FROM CIM_X x SELECT"},
        {"SELECT * FROM CIM_X AS 1x", "Invalid alias: 1x"},
        {"SELECT * FROM CIM_Nope AS 1x", "E6:CIM_Nope"},
        {"SELECT * FROM , CIM_X", "Unexpected \",\" found in FROM clause"},
        {"SELECT * FROM CIM_A, CIM_B",
         "TIRSA CQL does not support multiple classes in the 'FROM' statement"},
        {"SELECT * FROM CIM_A, CIM_Nope", "E6:CIM_Nope"},
        {"SELECT * FROM CIM_X WHERE", "Found WHERE token, but missing boolean expression for predicate"},
        {"SELECT * FROM CIM_X", any + " SELECT"},
        {"SELECT COUNT(*) FROM CIM_X", "Unrecognized or unsupported CQL function COUNT"},
        {"SELECT count FROM CIM_X", any + " SELECT @*ANON*/count"},
        {"SELECT *, Name FROM CIM_X", "invalid select list"},
        {"SELECT Name, FROM CIM_X", "Unexpected end of SELECT list"},
        {"SELECT Name,, Caption FROM CIM_X", any + " SELECT @*ANON*/Name @*ANON*/Caption"},
        {"SELECT Name Caption FROM CIM_X", any + " SELECT @*ANON*/Name @*ANON*/Caption"},
        {"SELECT Name* FROM CIM_X", "invalid select list"},
        {"SELECT .* FROM CIM_X", ".*, could not find from-specifier for alias"},
        {"SELECT x.* FROM CIM_X AS y", "x.*, could not find from-specifier for alias"},
        {"SELECT cim_x.* FROM CIM_X AS y", "FROM CIM_X y SELECT @y/*"},
        {"SELECT y.* FROM CIM_X AS y", "FROM CIM_X y SELECT @y/*"},
        {"SELECT y.Name FROM CIM_X AS y", "FROM CIM_X y SELECT @y/Name"},
        {"SELECT z.Name FROM CIM_X AS y", "z.Name, invalid or unrecognized aliased property declaration"},
        {"SELECT Name FROM CIM_X", any + " SELECT @*ANON*/Name"},
        {"SELECT y.*,Name FROM CIM_X AS y", "FROM CIM_X y SELECT @y/* @y/Name"},
        // Tokens.
        {where("Values[*]=5"), any + " WHERE EQ(Values,5:UINT64) SELECT"},
        {where("Values[ * ] = 5"), any + " WHERE EQ(Values,5:UINT64) SELECT"},
        {where("Name<>Caption"), any + " WHERE NE(Name,Caption) SELECT"},
        {where("Name<=Caption"), any + " WHERE LE(Name,Caption) SELECT"},
        {where("Name>=Caption"), any + " WHERE GE(Name,Caption) SELECT"},
        {where("Name=<Caption"), "Multiple comparison operators found in expression, Name = < Caption"},
        {where("Name = 'a  b'"), any + " WHERE EQ(Name,'a  b') SELECT"},
        {where("Name = 'a\tb'"), any + " WHERE EQ(Name,'a\tb') SELECT"},
        {where("Name = 'it\\'s'"), any + " WHERE EQ(Name,'it\\'s') SELECT"},
        {where("Name = 'abc"), "'abc, quote mismatch in string literal"},
        // References.
        {where("Values[1 + 2] = 5"), any + " WHERE EQ(ARRAY,5:UINT64) SELECT"},
        {where("x] = 1"), "x], invalid or unsupported array property declaration"},
        {where("Count * [*] = 5"), "[*], invalid or unrecognized property declaration"},
        {where("[1] = 5"), ", invalid or unrecognized property declaration"},
        {where("Values[1 = 2"), "No expressions could be found in string "},
        {where("Count = 1 AND Values[1 = 2"), any + " WHERE EQ(Count,1:UINT64) SELECT"},
        {where("CIM_Y::Name = 'a'"), "E6:CIM_Y"},
        {where("CIM_A::Name = 'a'"), any + " WHERE EQ(CIM_A::Name,'a') SELECT"},
        {where("e.Name = 'a'"), any + " WHERE EQ(e.Name,'a') SELECT"},
        {where("cim_x.Link.Name = 'a'"), any + " WHERE EQ(@*ANON*/Link.Name,'a') SELECT"},
        {where("a.b.c = 'a'"), any + " WHERE EQ(a.b.c,'a') SELECT"},
    });
}

// ---- the WHERE clause

TEST(CqlQueryParser, PredicateTable)
{
    const std::string any = "FROM CIM_X *ANON* WHERE ";
    auto tree = [&](const std::string& t) { return any + t + " SELECT"; };
    const std::vector<std::pair<std::string, std::string>> rows = {
        {"Name = 'a' or Name = 'b' and Caption <> 'c'",
         tree("OR(EQ(Name,'a'),AND(EQ(Name,'b'),NE(Caption,'c')))")},
        {"Count = 1 OR Count = 2 OR Count = 3",
         tree("OR(EQ(Count,1:UINT64),EQ(Count,2:UINT64),EQ(Count,3:UINT64))")},
        {"NOT (Count = 1 OR Count = 2)", tree("NOT(OR(EQ(Count,1:UINT64),EQ(Count,2:UINT64)))")},
        {"NOT NOT Count = 1", "Unrecognized CQL arithmetic factor NOT Count"},
        {"((Count = 1))", tree("EQ(Count,1:UINT64)")},
        {"(Count = 1) AND (Count = 2)", tree("AND(EQ(Count,1:UINT64),EQ(Count,2:UINT64))")},
        {"Count = 1 AND", tree("EQ(Count,1:UINT64)")},
        {"AND Count = 1", "Expected boolean expression not found"},
        {"Count = 1 AND AND Count = 2", "Expected boolean expression not found"},
        {"Name IS NULL", tree("IS")},
        {"Name is not null", tree("IS")},
        {"Link.Name IS NULL", tree("IS")},
        {"Count + 1 IS NULL", "Invalid comparison expression, Count + 1 IS NULL"},
        {"Link ISA CIM_A", tree("ISA(Link,CIM_A)")},
        {"Link ISA CIM_Nope", "CIM_Nope, class not found"},
        {"5 > ANY Values", tree("ANY")},
        {"EVERY Values >= 2", tree("EVERY")},
        {"Count = ANY Values", tree("ANY")},
        {"ANY Values = ANY Others",
         "Expression contains two array comparison tokens (ANY/EVERY), ANY Values = ANY Others"},
        {"Count = Small = Tiny", "Multiple comparison operators found in expression, Count = Small = Tiny"},
        {"Count =", "Invalid comparison expression, Count ="},
        {"= Count", "Invalid comparison expression, = Count"},
        {"Flag", "Invalid comparison expression, Flag"},
        {"Name LIKE 'ab.*'", tree("LIKE(Name,'ab.*')")},
        {"Name LIKE Caption", "Right side for operator LIKE in expression must be constant Name LIKE Caption"},
        {"Name LIKE 5",
         "Right side for operator LIKE in expression must be type string. Type found: UINT64, Name LIKE 5"},
        {"Name LIKE 'a(b'", "Right side for operator LIKE in expression is invalid, Name LIKE 'a(b'"},
        // Patterns whose compilation would cost far more than their size.
        {"Name LIKE 'a++'", "Right side for operator LIKE in expression is invalid, Name LIKE 'a++'"},
        {"Name LIKE 'a{2}*'", "Right side for operator LIKE in expression is invalid, Name LIKE 'a{2}*'"},
        {"Name LIKE 'a{256}'", "Right side for operator LIKE in expression is invalid, Name LIKE 'a{256}'"},
        {"Name LIKE '((a{255}){255})'", "Right side for operator LIKE in expression is invalid, Name LIKE '((a{255}){255})'"},
        {"Name LIKE 'a{1,256}'", "Right side for operator LIKE in expression is invalid, Name LIKE 'a{1,256}'"},
        {"Name LIKE '((((((((((((((a+)+)+)+)+)+)+)+)+)+)+)+)+)+)'",
         "Right side for operator LIKE in expression is invalid, Name LIKE '((((((((((((((a+)+)+)+)+)+)+)+)+)+)+)+)+)+)'"},
        // Back-references make matching exponential in the text.
        {"Name LIKE '(a*)(a*)(a*)\\3\\2\\1b'",
         "Right side for operator LIKE in expression is invalid, Name LIKE '(a*)(a*)(a*)\\3\\2\\1b'"},
        {"Name LIKE '(x)\\1'", "Right side for operator LIKE in expression is invalid, Name LIKE '(x)\\1'"},
        // Bounded patterns, nested bounds among them.
        {"Name LIKE '(a{9}b){9}'", tree("LIKE(Name,'(a{9}b){9}')")},
        {"Name LIKE '(a{2}){3}'", tree("LIKE(Name,'(a{2}){3}')")},
        {"Name LIKE '[0-9]{10,20}'", tree("LIKE(Name,'[0-9]{10,20}')")},
        {"Name LIKE 'a{1,255}'", tree("LIKE(Name,'a{1,255}')")},
        {"Name LIKE 'a{,9}b{3,}'", tree("LIKE(Name,'a{,9}b{3,}')")},
        {"Name LIKE '\\(x\\)\\{2\\}[\\1]'", tree("LIKE(Name,'\\(x\\)\\{2\\}[\\1]')")},
        // Brackets inside a literal are text, never an index to regroup.
        {"Name LIKE '(a{9}b)c{9}[+*]+'", tree("LIKE(Name,'(a{9}b)c{9}[+*]+')")},
        {"Name = 'disk[1]'", tree("EQ(Name,'disk[1]')")},
        {"Name LIKE 'x[0-9]+'", tree("LIKE(Name,'x[0-9]+')")},
        {"Name = 'a]b' OR Name = 'c[d'", tree("OR(EQ(Name,'a]b'),EQ(Name,'c[d'))")},
        {"Name = '[' AND Count = 1", tree("AND(EQ(Name,'['),EQ(Count,1:UINT64))")},
        {"Name = 'x [ y' AND Count = 1", tree("AND(EQ(Name,'x [ y'),EQ(Count,1:UINT64))")},
        {"Values[1] = 2 AND Name = 'p[2]'", tree("AND(EQ(ARRAY,2:UINT64),EQ(Name,'p[2]'))")},
        {"Count = -5", "Unexpected operator at beginning of expression - 5"},
        {"Count = 0 - 5", tree("EQ(Count,(0:UINT64-5:UINT64))")},
        {"Count = Small - Tiny - Short", tree("EQ(Count,(Small-(Tiny-Short)))")},
        {"Count = (Small - Tiny) - Short", tree("EQ(Count,((Small-Tiny)-Short))")},
        {"Count = Small + Tiny * Short", tree("EQ(Count,(Small+(Tiny*Short)))")},
        {"Count = Small / Tiny / Short", tree("EQ(Count,(Small/(Tiny/Short)))")},
        {"Weight = 1.5", tree("EQ(Weight,1.500000:REAL64)")},
        {"Weight = .5", tree("EQ(Weight,0.500000:REAL64)")},
        {"Weight = 5.", tree("EQ(Weight,5.000000:REAL64)")},
        {"Weight = 1.2.3", "E4:1.2.3: Malformed floating point literal"},
        {"Count = 12abc", "E4:12abc: Unexpected character found in numeric literal"},
        {"Flag = TRUE", tree("EQ(Flag,true:BOOLEAN)")},
        {"Flag = false", tree("EQ(Flag,false:BOOLEAN)")},
        {"Name = NULL", tree("EQ(Name,NULL)")},
        {"Name = 'it\\'s'", tree("EQ(Name,'it\\'s')")},
        {"Name = '", "E4:': Mismatched quotes in literal string token"},
        {"When = 00000001020304.000005:000", tree("EQ(When,00000001020304.000005:000:DATETIME)")},
        {"Count = COUNT(Small)", "Unrecognized or unsupported CQL function count"},
        {"Count = f(Small, Tiny)", "Unrecognized or unsupported CQL function f"},
        {"Count = f(Small, 1.2.3)", "E4:1.2.3: Malformed floating point literal"},
        {"Count = f(Small = 1)", "Multiple comparison operators found in expression, Count = f ( Small = 1 )"},
        {"Count = (5)", tree("EQ(Count,5:UINT64)")},
        {"Count = ((5))", "( 5 ), invalid CQL function declaration"},
        {"Count = 1 + ((5))", tree("EQ(Count,(1:UINT64+5:UINT64))")},
        {"Count = ()", "Expected value expression not found"},
        {"Count = (f)", tree("EQ(Count,f)")},
        {"Tags[ 'x  y' ] = 1", tree("EQ(ARRAY,1:UINT64)")},
        // Literals that do not read, and the nesting bound.
        {"Count = 18446744073709551615", tree("EQ(Count,18446744073709551615:UINT64)")},
        {"Count = 18446744073709551616", "E4:18446744073709551616: Numeric literal out of range"},
        {"Count = .", "E4:.: Malformed floating point literal"},
        {nested(256, "( ", "Count = 1", " )"), tree("EQ(Count,1:UINT64)")},
        {nested(257, "( ", "Count = 1", " )"), "Expression nesting too deep"},
        {nested(128, "NOT ( ", "Count = 1", " )"), tree(nested(128, "NOT(", "EQ(Count,1:UINT64)", ")"))},
        {nested(129, "NOT ( ", "Count = 1", " )"), "Expression nesting too deep"},
        {"Count = 1" + nested(256, " - 1", "", ""), tree("EQ(Count," + nested(256, "(1:UINT64-", "1:UINT64", ")") + ")")},
        {"Count = 1" + nested(257, " - 1", "", ""), "Expression nesting too deep"},
        // An index holds no bracket of its own, so brackets never nest deep.
        {"Count = " + nested(300, "Values[", "0", "]"), tree("EQ(Count,ARRAY)")},
        {"Count = " + nested(64, "f(", "0", ")"), "Unrecognized or unsupported CQL function f"},
        {"Count = " + nested(65, "f(", "0", ")"), "Expression nesting too deep"},
        {"Count = e" + nested(300, ".e", "", ""), "Expression nesting too deep"},
    };
    std::vector<ParseRow> table;
    for (const auto& row : rows)
        table.push_back({where(row.first), row.second});
    runParseTable(table);
}

// Runs body on a thread with the platform's 2 MB stack.
void onPlatformStack(const std::function<void()>& body)
{
    pthread_attr_t attr;
    pthread_attr_init(&attr);
    pthread_attr_setstacksize(&attr, 2 * 1024 * 1024);
    pthread_t thread;
    std::function<void()> run = body;
    ASSERT_EQ(0, pthread_create(&thread, &attr,
                                [](void* arg) -> void* {
                                    (*static_cast<std::function<void()>*>(arg))();
                                    return nullptr;
                                },
                                &run));
    pthread_join(thread, nullptr);
    pthread_attr_destroy(&attr);
}

TEST(CqlQueryParser, DeepestQueriesCompileAndRunOnAPlatformStack)
{
    const std::vector<std::string> deepest = {
        where(nested(256, "( ", "Count = 1", " )")),
        where(nested(128, "NOT ( ", "Count = 1", " )")),
        where("Count = 1" + nested(256, " - 1", "", "")),
        where("Link" + nested(255, ".Link", "", "") + " IS NULL"),
        where("Count = " + nested(64, "f(", "0", ")")),
    };
    std::vector<std::string> results(deepest.size());
    onPlatformStack([&] {
        for (std::size_t i = 0; i < deepest.size(); ++i)
            results[i] = outcome([&] {
                return std::string(predicateOf(deepest[i])->evaluate(few().at(3)) ? "true" : "false");
            });
    });
    EXPECT_EQ("false", results[0]);
    EXPECT_EQ("false", results[1]) << "an even number of NOTs";
    EXPECT_EQ("false", results[2]);
    EXPECT_EQ("true", results[3]) << "item 3 links to an instance without Link";
    EXPECT_EQ("E4:" + deepest[4] + ": Unrecognized or unsupported CQL function f", results[4]);
}

// ---- alias roots

TEST(Alias, Table)
{
    struct Row {
        const char* cls;
        std::string alias;
        std::string expect;
    };
    const std::vector<Row> rows = {
        {"CIM_X", "*ANON*", "CIM_X *ANON*"},
        {"CIM_X", "_a1", "CIM_X _a1"},
        {"cim_x", "Za_9", "CIM_X Za_9"},
        {"CIM_X", "1x", "E4:1x"},
        {"CIM_X", "", "E4:"},
        {"CIM_X", "a-b", "E4:a-b"},
        {"CIM_Nope", "1x", "E6:CIM_Nope"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expect, outcome([&] {
                      filt::ConstAliasRef a(new filt::Alias(row.cls, few().ses(), row.alias));
                      return describe(*a);
                  }))
            << row.cls << " " << row.alias;
    filt::ConstAliasRef x(new filt::Alias("CIM_X", few().ses(), filt::Alias::ANONYMOUS_ALIAS));
    filt::ConstAliasRef a(new filt::Alias("CIM_A", few().ses(), filt::Alias::ANONYMOUS_ALIAS));
    EXPECT_TRUE(x->evaluate(few().at(3))) << "a subclass instance";
    EXPECT_FALSE(a->evaluate(few().at(0))) << "a superclass instance";
    EXPECT_TRUE(a->evaluate(few().at(3)));
}

// ---- boolean expressions, evaluated

struct EvalRow {
    unsigned item;
    std::string clause;
    std::string expect;
};

void runEvalTable(const std::vector<EvalRow>& rows)
{
    for (const EvalRow& row : rows)
        EXPECT_EQ(row.expect, outcome([&] {
                      return std::string(predicateOf(where(row.clause))->evaluate(few().at(row.item))
                                             ? "true"
                                             : "false");
                  }))
            << row.clause << " on item " << row.item;
}

TEST(BooleanExpressions, Table)
{
    const std::string noSuch = "E6:Property \"NoSuch\" not found.";
    runEvalTable({
        {2, "Count = 1 AND NoSuch = 1", "false"},
        {2, "Count = 2 OR NoSuch = 1", "true"},
        {2, "Count = 2 AND NoSuch = 1", noSuch},
        {2, "NOT Count = 2", "false"},
        {2, "Values = 3", "true"},
        {2, "Values = 4", "false"},
        {4, "Values = 4", "false"},
        {2, "Values = 3.0", "true"},
        {2, "Name = 5", "false"},
        {2, "When = 'x'", "false"},
        {0, "Link = 'x'", "false"},
        {2, "Name = 'item-2'", "true"},
        {2, "Name = 'ITEM-2'", "false"},
        {2, "Count < 3", "true"},
        {2, "Count <= 2", "true"},
        {2, "Count > 2", "false"},
        {2, "Count >= 2", "true"},
        {2, "Count <> 2", "false"},
        {10, "Short > Big", "true"},
        {10, "Short = 130", "true"},
        {2, "Flag = 1", "E4:Raw types are not currently supported for API Filter arithmetic operations"},
        {2, "Flag = TRUE", "true"},
        {0, "Caption IS NULL", "true"},
        {1, "Caption IS NULL", "true"},
        {2, "Caption IS NULL", "false"},
        {0, "Caption IS NOT NULL", "false"},
        {2, "Caption IS NOT NULL", "true"},
        {2, "Link.Name IS NULL", "true"},
        {0, "Link.Name IS NULL", "false"},
        {2, "Count ISA CIM_A", "E4:ISA subexpression does not evaluate to reference value type"},
        {0, "Link ISA CIM_A", "true"},
        {0, "Link ISA CIM_X", "true"},
        {1, "Link ISA CIM_A", "false"},
        {2, "Link ISA CIM_A", "E12:Property \"Link\" not found."},
        {4, "ANY Values = 1", "false"},
        {4, "EVERY Values = 1", "true"},
        {3, "ANY Values = 4", "true"},
        {3, "EVERY Values >= 3", "true"},
        {3, "EVERY Values > 3", "false"},
        {3, "5 > ANY Values", "true"},
        {5, "5 > ANY Values", "false"},
        {2, "ANY Count = 1", "E13:Instance does not contain an array value."},
        {0, "Small = Tiny", "false"},
        {19, "Small = Tiny", "E4:String representation exceeds capacity of numeric type."},
        {0, "Ratio = Count", "true"},
        {4, "Ratio = Count", "false"},
        {4, "Ratio = 1", "true"},
        {3, "Weight = 1.5", "true"},
        {1, "Values = Others", "false"},
        {0, "Values = Others", "E6:Instance does not contain a value."},
        {3, "CIM_A::Count = 3", "true"},
        {0, "CIM_A::Count = 3", "E6:Instance does not contain a value."},
        {0, "CIM_A::Name = 'x'", "false"},
    });
    // An empty AND is true, an empty OR false.
    const filt::ConstBooleanExpressionRef none(new filt::AndExpression({}));
    EXPECT_TRUE(none->evaluate(few().at(0)));
    const filt::ConstBooleanExpressionRef noneOr(new filt::OrExpression({}));
    EXPECT_FALSE(noneOr->evaluate(few().at(0)));
    EXPECT_EQ("E6:NULL Class definition supplied to IsaExpression constructor", outcome([] {
                  filt::ConstBooleanExpressionRef e(new filt::IsaExpression(
                      filt::ConstValueExpressionRef(new filt::SimpleProperty("Link")), nullptr));
                  return std::string("made");
              }));
    EXPECT_EQ("E6:CIM_Nope", outcome([] {
                  filt::ConstBooleanExpressionRef e(new filt::IsaExpression(
                      filt::ConstValueExpressionRef(new filt::SimpleProperty("Link")), "CIM_Nope",
                      few().ses()));
                  return std::string("made");
              }));
}

// ---- value expressions, evaluated

TEST(ValueExpressions, Table)
{
    // The second operand of "Count = <expression>", evaluated on the item.
    auto value = [](unsigned item, const std::string& expr) {
        return outcome([&] {
            const filt::ConstBooleanExpressionRef p = predicateOf(where("Count = " + expr));
            const filt::CompareExpression& cmp = dynamic_cast<const filt::CompareExpression&>(*p);
            return describe(cmp.second()->evaluate(few().at(item)));
        });
    };
    const std::vector<EvalRow> rows = {
        {0, "CIM_A::Count", "null:UNKNOWN"},
        {3, "CIM_A::Count", "3:UINT32"},
        {0, "Link.Count", "0:UINT32"},
        {2, "Link.Count", "E12:Property \"Link\" not found."},
        {3, "Values[2,0,2]", "{[3],[5]}:UINT32[]"},
        {3, "Values[7]", ":UINT32[]"},
        {3, "Values[1..10]", "{[4],[5]}:UINT32[]"},
        {3, "Values[5..]", ":UINT32[]"},
        {3, "Values[..1]", "{[3],[4]}:UINT32[]"},
        {3, "Values[2..1]", "E4:Invalid array range: start index greater than end index"},
        {3, "Values[7..1]", ":UINT32[]"},
        {3, "Values[..]", "{[3],[4],[5]}:UINT32[]"},
        {3, "Values[]", ":UINT32[]"},
        {3, "Values[1 + 1]", "{[5]}:UINT32[]"},
        {3, "Values[1,]", "{[4]}:UINT32[]"},
        {4, "Values[0]", ":UINT32[]"},
        {4, "Values[0..2]", ":UINT32[]"},
        {3, "Values[Count]", ":UINT32[]"},
        {3, "Values[Tiny]", "E13:Attempt to convert a value to an incompatible type: SINT8 ==> UINT64."},
        {2, "NoSuchA + NoSuchB", "E6:Property \"NoSuchB\" not found."},
        {2, "Count * 3", "6:UINT64"},
        {2, "Count / 4", "0.500000:REAL64"},
        {3, "Weight + 1", "2.500000:REAL64"},
        {2, "Small - Tiny", "112:SINT32"},
    };
    for (const EvalRow& row : rows)
        EXPECT_EQ(row.expect, value(row.item, row.clause)) << row.clause << " on item " << row.item;
}

// ---- operators and the result type

Value v8(int n)
{
    return Value(static_cast<int8_t>(n), Type::TYPE_SINT8);
}
Value u8(unsigned n)
{
    return Value(static_cast<uint8_t>(n), Type::TYPE_UINT8);
}
Value u16(unsigned n)
{
    return Value(static_cast<uint16_t>(n), Type::TYPE_UINT16);
}
Value s32(int32_t n)
{
    return Value(n, Type::TYPE_SINT32);
}
Value u64(Value::uint64 n)
{
    return Value(n, Type::TYPE_UINT64);
}
Value interval(int64_t t)
{
    return Value(api::DateTime(t, true), Type::TYPE_DATETIME);
}
Value stamp(int64_t t)
{
    return Value(api::DateTime(t, false), Type::TYPE_DATETIME);
}
std::string dt(const Value& v)
{
    const api::DateTime& d = v.getDateTime();
    return std::to_string(d.getTime()) + (d.isInterval() ? " interval" : " stamp");
}

TEST(Operators, ArithmeticTable)
{
    struct Row {
        Value l, r;
        FILT_VALUE_OPERATION op;
        std::string expect;
    };
    const std::string raw = "E4:Raw types are not currently supported for API Filter arithmetic operations";
    Value bools(Type::TYPE_BOOLEAN_ARRAY);
    bools.getArray().push_back(Value(true, Type::TYPE_BOOLEAN));
    Value ints(Type::TYPE_UINT32_ARRAY);
    ints.getArray().push_back(Value(1u, Type::TYPE_UINT32));
    const std::vector<Row> rows = {
        {u8(250), u8(10), FILT_OPERATION_PLUS, "260:SINT32"},
        {u8(1), u8(2), FILT_OPERATION_MINUS, "-1:SINT32"},
        {v8(100), v8(3), FILT_OPERATION_MULT, "44:SINT8"},
        {u8(20), u8(20), FILT_OPERATION_MULT, "144:UINT8"},
        {u16(300), u16(300), FILT_OPERATION_MULT, "24464:UINT16"},
        {u8(200), v8(1), FILT_OPERATION_PLUS, "-55:SINT32"},
        {s32(2147483647), s32(1), FILT_OPERATION_PLUS, "-2147483648:SINT32"},
        {u64(0), u64(1), FILT_OPERATION_MINUS, "18446744073709551615:UINT64"},
        {u64(7), u64(2), FILT_OPERATION_DIV, "3.500000:REAL64"},
        {u64(1), u64(0), FILT_OPERATION_DIV, "inf:REAL64"},
        {Value("x", Type::TYPE_STRING), u64(2), FILT_OPERATION_DIV, "0.000000:REAL64"},
        {Value("x", Type::TYPE_STRING), u64(2), FILT_OPERATION_PLUS, "2:SINT64"},
        {Value("x", Type::TYPE_STRING), Value("y", Type::TYPE_STRING), FILT_OPERATION_PLUS, raw},
        {Value(true, Type::TYPE_BOOLEAN), u64(2), FILT_OPERATION_PLUS, raw},
        {bools, u64(2), FILT_OPERATION_MULT, raw},
        {ints, u64(2), FILT_OPERATION_PLUS,
         "E4:Array types are not currently supported for API Filter arithmetic operations"},
        {ints, u64(2), FILT_OPERATION_DIV,
         "E4:Array types are not currently supported for API Filter arithmetic operations"},
        {u64(2), interval(1), FILT_OPERATION_PLUS,
         "E4:Datetime values can only be applied to other Datetime values in Filtering arithmetic operations."},
        {interval(5), s32(2), FILT_OPERATION_MULT, "DT:10 interval"},
        {interval(5), Value(1.5, Type::TYPE_REAL64), FILT_OPERATION_MULT, "DT:7 interval"},
        {stamp(50), stamp(20), FILT_OPERATION_MINUS, "DT:30 stamp"},
        {stamp(50), interval(20), FILT_OPERATION_PLUS, "DT:70 stamp"},
        {stamp(50), s32(2), FILT_OPERATION_MULT,
         "E4:Filtering multiplication operation not supported for non-interval DateTime values."},
        {stamp(50), Value(1.5, Type::TYPE_REAL64), FILT_OPERATION_PLUS,
         "E4:Filtering addition operation of Left-hand DateTime value not compatible with right-hand value type."},
        {stamp(50), Value("x", Type::TYPE_STRING), FILT_OPERATION_MINUS,
         "E4:Filtering subtraction operation of Left-hand DateTime value not compatible with right-hand value type."},
        {interval(5), Value("x", Type::TYPE_STRING), FILT_OPERATION_MULT,
         "E4:Filtering multiplication operation of Left-hand DateTime value not compatible with right-hand value type."},
        {Value(Type::TYPE_UINT64), u64(1), FILT_OPERATION_PLUS, "E6:Instance does not contain a value."},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expect, outcome([&] {
                      const Value out = operate(row.l, row.r, row.op);
                      return out.getType() == Type::TYPE_DATETIME ? "DT:" + dt(out) : describe(out);
                  }))
            << describe(row.l) << " op" << row.op << " " << describe(row.r);
    const Value nan = operate(u64(0), u64(0), FILT_OPERATION_DIV);
    EXPECT_TRUE(std::isnan(nan.getReal64()));
}

TEST(Operators, ResultTypeTable)
{
    struct Row {
        Type::TypeE l, r;
        std::string expect;
    };
    const std::string raw = "E4:Raw types are not currently supported for API Filter arithmetic operations";
    const std::vector<Row> rows = {
        {Type::TYPE_UINT8, Type::TYPE_SINT8, "SINT8"},
        {Type::TYPE_UINT16, Type::TYPE_UINT32, "UINT32"},
        {Type::TYPE_SINT8, Type::TYPE_UINT64, "SINT64"},
        {Type::TYPE_UINT32, Type::TYPE_REAL32, "REAL32"},
        {Type::TYPE_SINT64, Type::TYPE_REAL32, "REAL64"},
        {Type::TYPE_DATETIME, Type::TYPE_STRING, "DATETIME"},
        {Type::TYPE_UINT8, Type::TYPE_DATETIME,
         "E4:Datetime values can only be applied to other Datetime values in Filtering arithmetic operations."},
        {Type::TYPE_BOOLEAN, Type::TYPE_UINT8, raw},
        {Type::TYPE_UINT8, Type::TYPE_BOOLEAN_ARRAY, raw},
        {Type::TYPE_CHAR16, Type::TYPE_UINT8, raw},
        {Type::TYPE_UINT16_ARRAY, Type::TYPE_SINT32_ARRAY, "SINT32"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expect, outcome([&] { return std::string(Type::typeName(getResultType(row.l, row.r))); }))
            << Type::typeName(row.l) << " " << Type::typeName(row.r);
}

TEST(Operators, LikeAndComparisonTable)
{
    struct Row {
        Value text;
        std::string pattern;
        bool matches;
    };
    const auto s = [](const char* t) { return Value(t, Type::TYPE_STRING); };
    Value tags(Type::TYPE_STRING_ARRAY);
    tags.getArray().push_back(s("abc"));
    const std::vector<Row> rows = {
        {s("xabcx"), "abc", true},   {s("abc"), "abc", true},       {s("abcd"), "abc", true},
        {s("ABC"), "abc", false},    {s("ab"), "abc", false},       {s("xabc"), "^abc", false},
        {s("abcx"), "^abc", true},   {s("abcx"), "abc$", false},    {s("xabc"), "abc$", true},
        {s("xabc$y"), "abc\\$", true}, {s("abc"), "^abc$", true},   {s("xabc"), "^abc$", false},
        {s("a%c"), "a%c", true},     {s("abc"), "a_c", false},      {s(""), "", false},
        {s("abc"), "", false},       {u64(5), "5", false},          {tags, "abc", false},
        {s("abc"), "a(b", false},    {s("xyz"), ".*yz", true},      {s("aaa"), "a++", false},
        {s("ab"), "a{1}b", true},
        // Nested and ranged bounds match as written; a back-reference never.
        {s("aaaaaa"), "^(a{2}){3}$", true}, {s("aaaaa"), "^(a{2}){3}$", false},
        {s("x12345678901"), "^x[0-9]{10,20}$", true}, {s("x123"), "^x[0-9]{10,20}$", false},
        {s("aa"), "^(a)\\1$", false},      {s("aa"), "^(a)a$", true},
    };
    for (const Row& row : rows) {
        const Value pattern = s(row.pattern.c_str());
        EXPECT_EQ(row.matches, filt::likeMatch(row.text, pattern)) << describe(row.text) << " " << row.pattern;
        // The node compiles its constant pattern once and answers the same.
        const filt::ConstCompareExpressionRef node(new filt::LikeComparison(
            filt::ConstValueExpressionRef(new filt::ConstantValue(row.text)),
            filt::ConstValueExpressionRef(new filt::ConstantValue(pattern))));
        if (row.text.isArray())
            EXPECT_TRUE(node->evaluate(few().at(0))) << "an array meets the pattern element by element";
        else
            EXPECT_EQ(row.matches, node->evaluate(few().at(0))) << describe(row.text) << " " << row.pattern;
    }
    EXPECT_EQ("E6:Instance does not contain a value.", outcome([&] {
                  return std::to_string(filt::likeMatch(Value(Type::TYPE_STRING), s("a")));
              }));
    const filt::ConstValueExpressionRef nul(new filt::ConstantValue(Value(Type::TYPE_UINT64)));
    const filt::ConstValueExpressionRef five(new filt::ConstantValue(u64(5)));
    const filt::ConstValueExpressionRef nul2(new filt::ConstantValue(Value(Type::TYPE_UINT64)));
    EXPECT_TRUE(filt::ConstBooleanExpressionRef(new filt::LessThanComparison(nul, five))->evaluate(few().at(0)));
    EXPECT_TRUE(filt::ConstBooleanExpressionRef(new filt::EqualComparison(nul, nul2))->evaluate(few().at(0)));
    EXPECT_FALSE(filt::ConstBooleanExpressionRef(new filt::EqualComparison(nul, five))->evaluate(few().at(0)));
}

// ---- query filters and the registry

TEST(QueryFilter, ProjectionTable)
{
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    struct Row {
        std::string query;
        unsigned item;
        std::string expect;
    };
    const std::vector<Row> rows = {
        {"SELECT * FROM CIM_A WHERE NoSuch = 1", 0, "rejected"},
        {"SELECT * FROM CIM_X", 3, "same"},
        {"SELECT * FROM CIM_X WHERE Count = 3", 3, "same"},
        {"SELECT * FROM CIM_X WHERE Count = 4", 3, "rejected"},
        {"SELECT cim_x.* FROM CIM_X", 3,
         "CIM_A Big Caption Count Flag Huge Link Name Ratio Reals Short Small Tiny Values Weight When"},
        {"SELECT NoSuch FROM CIM_X", 3, "CIM_A Name"},
        {"SELECT cOUNT FROM CIM_X", 3, "CIM_A Count Name"},
        {"SELECT cim_x.Link.Name FROM CIM_X", 0, "CIM_X Link Name"},
        {"SELECT Link.Name FROM CIM_X", 0,
         "E4:SELECT Link.Name FROM CIM_X: Link.Name, invalid or unrecognized aliased property declaration"},
        {"SELECT Values[1] FROM CIM_X", 3, "E1:Could not obtain property name"},
    };
    for (const Row& row : rows)
        EXPECT_EQ(row.expect, outcome([&] {
                      const api::ConstInstanceRef in = few().at(row.item);
                      const api::ConstInstanceRef out =
                          factory->getFilter(row.query, few().ses())->evaluate(in);
                      if (!out)
                          return std::string("rejected");
                      if (out.get() == in.get())
                          return std::string("same");
                      std::vector<std::string> names;
                      CI_AutoPtr_U<api::ConstPropertyIterator> all = out->getProperties(false);
                      while (all->hasNext()) {
                          const api::Property& p = all->next();
                          names.push_back(p.getName());
                          if (!(p.getValue() == in->getProperty(p.getName()).getValue()))
                              names.back() += "(changed)";
                      }
                      std::sort(names.begin(), names.end());
                      std::string text = out->getClass().getName();
                      for (const std::string& n : names)
                          text += " " + n;
                      return text;
                  }))
            << row.query;
    EXPECT_EQ("E14:No filter factory available for WQL query language.",
              outcome([] { return std::string(filt::FilterFactory::getInstance("WQL") ? "found" : "null"); }));
    EXPECT_EQ("E14:No filter factory available for  query language.",
              outcome([] { return std::string(filt::FilterFactory::getInstance("") ? "found" : "null"); }));
    EXPECT_EQ(factory.get(), filt::FilterFactory::getInstance("dmtf:cql").get());
}

// An indication class and instance that no query names: the projection
// keeps its identifier and time.
struct NoteDefs {
    NoteDefs()
        : note("Note", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          time("IndicationTime", Type::TYPE_DATETIME, nullptr, &note, nullptr, Value(Type::TYPE_DATETIME)),
          id("IndicationIdentifier", Type::TYPE_STRING, nullptr, &time, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Indication::classDef(), "root/tirsatest:TST_Note", nullptr, &id, nullptr, nullptr,
              nullptr, &make, nullptr, 0)
    {
    }
    static api::InstanceRef make(const api::SessionRef& session, const api::ClassDef& type,
                                 const api::PropertySet&, const api::PropertySet&);
    const meta::PropertyDef note, time, id;
    const meta::ClassDef cls;
};

class Note : public base::IndicationOps {
public:
    Note(const api::SessionRef& session, const api::ClassDef& type, bool filled)
        : InstanceOps(session), IndicationOps(session), cls(type)
    {
        if (!filled)
            return;
        privilegedSetProperty("IndicationIdentifier", Value("n-1", Type::TYPE_STRING));
        privilegedSetProperty("IndicationTime", Value(api::DateTime(5, false), Type::TYPE_DATETIME));
        privilegedSetProperty("Note", Value("hello", Type::TYPE_STRING));
    }
    void send() override {}
    const api::ClassDef& getClass() const override { return cls; }

protected:
    ~Note() override {}
    void privilegedPopulate() override {}

private:
    const api::ClassDef& cls;
};

// A keyed class and an instance of it that lacks the key.
struct KeyedDefs {
    KeyedDefs()
        : yes(true, Type::TYPE_BOOLEAN), key(api::getKeyQualifierDef(), yes),
          note("Note", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value(Type::TYPE_STRING)),
          id("Id", Type::TYPE_STRING, &key, &note, nullptr, Value(Type::TYPE_STRING)),
          cls(&api::Instance::classDef(), "TST_Keyed", nullptr, &id)
    {
    }
    const Value yes;
    const meta::Qualifier key;
    const meta::PropertyDef note, id;
    const meta::ClassDef cls;
};

class Keyless : public base::InstanceOps {
public:
    Keyless(const api::SessionRef& session, const api::ClassDef& type) : InstanceOps(session), cls(type)
    {
        privilegedSetProperty("Note", Value("hello", Type::TYPE_STRING));
    }
    const api::ClassDef& getClass() const override { return cls; }

protected:
    ~Keyless() override {}
    void privilegedPopulate() override {}

private:
    const api::ClassDef& cls;
};

api::InstanceRef NoteDefs::make(const api::SessionRef& session, const api::ClassDef& type,
                               const api::PropertySet&, const api::PropertySet&)
{
    return api::InstanceRef(new Note(session, type, false));
}

std::string projectedNames(const api::ConstInstanceRef& out)
{
    std::set<std::string> names;
    CI_AutoPtr_U<api::ConstPropertyIterator> all = out->getProperties(false);
    while (all->hasNext())
        names.insert(all->next().getName());
    std::string text;
    for (const std::string& n : names)
        text += (text.empty() ? "" : " ") + n;
    return text;
}

TEST(QueryFilter, ProjectionKeepsIndicationStampsAndNeedsKeys)
{
    static const NoteDefs defs;
    const api::ConstInstanceRef note(new Note(few().ref(), defs.cls, true));
    const filt::ConstAliasRef x(new filt::Alias("CIM_X", few().ses(), filt::Alias::ANONYMOUS_ALIAS));
    auto select = [&](const char* name) {
        return filt::ConstSelectFilterRef(new filt::SelectFilter({filt::ConstAliasedPropertyRef(
            new filt::AliasedProperty(x, filt::ConstPropertyValueRef(new filt::SimpleProperty(name))))}));
    };
    EXPECT_EQ("IndicationIdentifier IndicationTime Note", projectedNames(select("note")->evaluate(note)));
    EXPECT_EQ("IndicationIdentifier IndicationTime", projectedNames(select("Other")->evaluate(note)));
    static const KeyedDefs keyed;
    const api::ConstInstanceRef keyless(new Keyless(few().ref(), keyed.cls));
    EXPECT_EQ("E4:Input instance argument must contain all the key properties",
              outcome([&] { return projectedNames(select("Count")->evaluate(keyless)); }));
}

// ---- the filter cache

std::string numbered(unsigned k)
{
    return where("Count = " + std::to_string(k));
}

TEST(CqlFilterFactory, CachesCompiledFiltersPerTextAndSession)
{
    Probe& p = probe();
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const std::string q = where("Name  =   'cache-1'");
    const long before = p.classLookups.load();
    filt::FilterFactory::ConstQueryFilterRef one = factory->getFilter(q, few().ses());
    EXPECT_EQ(before + 1, p.classLookups.load()) << "compiled once";
    EXPECT_EQ(one.get(), factory->getFilter(q, few().ses()).get());
    EXPECT_EQ(before + 1, p.classLookups.load()) << "the second call is a hit";
    EXPECT_EQ(q, one->getQuery());
    EXPECT_EQ("DMTF:CQL", one->getQueryLanguage());
    EXPECT_NE(one.get(), factory->getFilter(where("Name = 'cache-1'"), few().ses()).get())
        << "blanks count";
    const std::string bad = where("Count =");
    for (int i = 0; i < 2; ++i) {
        const long at = p.classLookups.load();
        EXPECT_EQ("E4:" + bad + ": Invalid comparison expression, Count =",
                  outcome([&] { return factory->getFilter(bad, few().ses())->getQuery(); }));
        EXPECT_EQ(at + 1, p.classLookups.load()) << "a failed text is compiled again";
    }
}

TEST(CqlFilterFactory, SixteenThreadsCompileEachTextOnce)
{
    Probe& p = probe();
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const unsigned texts = 1000, threads = 16;
    std::vector<std::vector<const filt::QueryFilter*>> seen(threads, std::vector<const filt::QueryFilter*>(texts));
    std::vector<filt::FilterFactory::ConstQueryFilterRef> hold(texts);
    const long before = p.classLookups.load();
    std::atomic<int> failures{0};
    std::vector<std::thread> pool;
    for (unsigned t = 0; t < threads; ++t)
        pool.emplace_back([&, t] {
            try {
                for (unsigned n = 0; n < texts; ++n) {
                    const unsigned k = (n * 7 + t * 61) % texts;
                    filt::FilterFactory::ConstQueryFilterRef f =
                        factory->getFilter(numbered(100000 + k), few().ses());
                    seen[t][k] = f.get();
                    if (t == 0)
                        hold[k] = f;
                }
            } catch (...) {
                ++failures;
            }
        });
    for (std::thread& t : pool)
        t.join();
    EXPECT_EQ(0, failures.load());
    EXPECT_EQ(before + static_cast<long>(texts), p.classLookups.load()) << "each text compiled once";
    for (unsigned t = 1; t < threads; ++t)
        EXPECT_EQ(seen[0], seen[t]) << "thread " << t << " got the same filters";
}

TEST(CqlFilterFactory, EvictsTheHeadAtItsLimit)
{
    Probe& p = probe();
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const std::string first = numbered(900000);
    const filt::FilterFactory::ConstQueryFilterRef kept = factory->getFilter(first, few().ses());
    // Whatever the cache held before, these fill it to its limit.
    std::string last;
    filt::FilterFactory::ConstQueryFilterRef lastFilter;
    for (unsigned k = 1; k <= 65535; ++k) {
        last = numbered(900000 + k);
        lastFilter = factory->getFilter(last, few().ses());
    }
    const long before = p.classLookups.load();
    factory->getFilter(numbered(1900000), few().ses());
    EXPECT_EQ(before + 1, p.classLookups.load());
    EXPECT_EQ(kept.get(), factory->getFilter(first, few().ses()).get())
        << "the first text, never used again, stays";
    EXPECT_EQ(before + 1, p.classLookups.load());
    EXPECT_NE(lastFilter.get(), factory->getFilter(last, few().ses()).get())
        << "the text used last before the new one was evicted";
    EXPECT_EQ(before + 2, p.classLookups.load());
}

TEST(CqlFilterFactory, ASessionThatGoesTakesItsFilters)
{
    Probe& p = probe();
    provider::TempDir dir;
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const std::string q = where("Count = 7");
    const provider::bio::Properties settings = provider::providerSettings("filtgone", dir.file("c"));
    const int destroyed = p.sessionsDestroyed.load();
    {
        api::SessionRef s = api::Session::getSession("filtgone", settings);
        factory->getFilter(q, *s);
        const long at = p.classLookups.load();
        factory->getFilter(q, *s);
        EXPECT_EQ(at, p.classLookups.load());
        EXPECT_NE(factory->getFilter(q, *s).get(), factory->getFilter(q, few().ses()).get())
            << "one text, two sessions, two filters";
    }
    api::Session::releaseSessions(false);
    // The provider session of the fixture stays held.
    api::SessionRef again = api::Session::getSession("filtgone", settings);
    ASSERT_GT(p.sessionsDestroyed.load(), destroyed) << "the first session went";
    const long at = p.classLookups.load();
    factory->getFilter(q, *again);
    EXPECT_EQ(at + 1, p.classLookups.load()) << "compiled again for the new session";
}

// ---- end to end: 10,000 items, 30 queries, C++ predicates

typedef std::function<bool(const api::Instance&)> Predicate;

// A property's value, or null; copied, to outlive the property as found.
std::unique_ptr<Value> prop(const api::Instance& x, const char* name)
{
    const api::FoundProperty p = x.findProperty(name);
    return p != nullptr ? std::make_unique<Value>(p.getValue()) : nullptr;
}
uint32_t count(const api::Instance& x)
{
    return prop(x, "Count")->getUint32();
}
bool has(const api::Instance& x, const char* name)
{
    const std::unique_ptr<Value> v = prop(x, name);
    return v != nullptr && v->isAssigned();
}
std::vector<Value> arr(const api::Instance& x, const char* name)
{
    const std::unique_ptr<Value> v = prop(x, name);
    return v != nullptr && v->isAssigned() ? v->getArray() : std::vector<Value>();
}

TEST(CqlEndToEnd, TenThousandItemsSelectedAsByPlainPredicates)
{
    Items many("filt2", 10000);
    ASSERT_EQ(10000u, many.size());
    filt::FilterFactory::FilterFactoryRef factory = filt::FilterFactory::getInstance("DMTF:CQL");
    const std::vector<std::pair<std::string, Predicate>> queries = {
        {"Count < 5000", [](const api::Instance& x) { return count(x) < 5000; }},
        {"Count >= 9990 OR Count <= 3", [](const api::Instance& x) { return count(x) >= 9990 || count(x) <= 3; }},
        {"Small = 7", [](const api::Instance& x) { return prop(x, "Small")->getUint8() == 7; }},
        {"Tiny < 0 AND Tiny + 50 > 0", [](const api::Instance& x) { return prop(x, "Tiny")->getSint8() < 0 && prop(x, "Tiny")->getSint8() > -50; }},
        {"Short > Count", [](const api::Instance& x) { return prop(x, "Short")->getUint16() > count(x); }},
        {"Big > 0", [](const api::Instance& x) { return prop(x, "Big")->getSint64() > 0; }},
        {"Huge >= 1099511627776000", [](const api::Instance& x) { return prop(x, "Huge")->getUint64() >= 1099511627776000ULL; }},
        {"Ratio > 2000.5", [](const api::Instance& x) { return prop(x, "Ratio")->getReal32() > 2000.5f; }},
        {"Weight = Count / 2", [](const api::Instance&) { return true; }},
        {"Flag = TRUE AND NOT Count > 100", [](const api::Instance& x) { return prop(x, "Flag")->getBoolean() && count(x) <= 100; }},
        {"Name = 'item-42'", [](const api::Instance& x) { return count(x) == 42; }},
        {"Name LIKE '^item-1.*5$'", [](const api::Instance& x) {
             const std::string n = prop(x, "Name")->getString();
             return n.compare(0, 6, "item-1") == 0 && n.back() == '5';
         }},
        {"Caption IS NOT NULL AND Caption LIKE 'p3'", [](const api::Instance& x) { return has(x, "Caption") && prop(x, "Caption")->getString() == "cap3"; }},
        {"Caption IS NULL", [](const api::Instance& x) { return !has(x, "Caption"); }},
        {"Caption IS NOT NULL AND Count < 20", [](const api::Instance& x) { return has(x, "Caption") && count(x) < 20; }},
        {"Link IS NOT NULL AND Link ISA CIM_A", [](const api::Instance& x) { return count(x) % 3 == 0; }},
        {"Link IS NOT NULL AND Link.Count = 4", [](const api::Instance& x) { return count(x) % 3 != 2 && count(x) % 10 == 4; }},
        {"Link.Name IS NULL", [](const api::Instance& x) { return count(x) % 3 == 2; }},
        {"ANY Values = 9", [](const api::Instance& x) {
             for (const Value& v : arr(x, "Values"))
                 if (v.getUint32() == 9)
                     return true;
             return false;
         }},
        {"EVERY Others < 0", [](const api::Instance& x) {
             for (const Value& v : arr(x, "Others"))
                 if (v.getSint64() >= 0)
                     return false;
             return true;
         }},
        {"ANY Tags = 't4'", [](const api::Instance& x) {
             for (const Value& v : arr(x, "Tags"))
                 if (v.getString() == "t4")
                     return true;
             return false;
         }},
        {"Values[0] = 3", [](const api::Instance& x) { const auto a = arr(x, "Values"); return !a.empty() && a[0].getUint32() == 3; }},
        {"Values[1..2] = 0", [](const api::Instance& x) {
             const auto a = arr(x, "Values");
             for (std::size_t k = 1; k < a.size() && k <= 2; ++k)
                 if (a[k].getUint32() == 0)
                     return true;
             return false;
         }},
        {"Values[2,0] = 5", [](const api::Instance& x) {
             const auto a = arr(x, "Values");
             return (a.size() > 0 && a[0].getUint32() == 5) || (a.size() > 2 && a[2].getUint32() == 5);
         }},
        {"Count * 2 + 1 = 101 OR (Count - 1) * 3 = 30", [](const api::Instance& x) { return count(x) == 50 || count(x) == 11; }},
        {"CIM_A::Name = 'item-8'", [](const api::Instance& x) { return count(x) == 8; }},
        {"cim_x.Count < 10 AND CIM_B::Name = 'item-4'", [](const api::Instance& x) { return count(x) == 4; }},
        {"When > 00000000000130.000000:000", [](const api::Instance& x) { return count(x) > 90; }},
        {"Reals IS NOT NULL AND Reals = 0.25", [](const api::Instance& x) { return count(x) == 1; }},
        {"Small < Short AND Small > 250", [](const api::Instance& x) {
             return prop(x, "Small")->getUint8() < prop(x, "Short")->getUint16() && prop(x, "Small")->getUint8() > 250;
         }},
    };
    ASSERT_EQ(30u, queries.size());
    for (const auto& q : queries) {
        const std::string text = "SELECT * FROM CIM_X WHERE " + q.first;
        SCOPED_TRACE(text);
        filt::FilterFactory::ConstQueryFilterRef f = factory->getFilter(text, many.ses());
        std::set<unsigned> got, want;
        for (unsigned i = 0; i < many.size(); ++i) {
            const api::ConstInstanceRef& one = many.at(i);
            const api::ConstInstanceRef out = f->evaluate(one);
            if (out) {
                EXPECT_EQ(out.get(), one.get()) << "* keeps the instance";
                got.insert(count(*one));
            }
            if (q.second(*one))
                want.insert(count(*one));
        }
        EXPECT_EQ(want, got) << text;
        EXPECT_FALSE(want.empty()) << text << " selects something";
    }
    // A named select list: the named properties and the key, nothing else.
    filt::FilterFactory::ConstQueryFilterRef f =
        factory->getFilter("SELECT Count, Tags FROM CIM_X WHERE Count = 77", many.ses());
    const api::ConstInstanceRef out = f->evaluate(many.at(77));
    ASSERT_TRUE(out);
    EXPECT_NE(out.get(), many.at(77).get());
    std::set<std::string> names;
    CI_AutoPtr_U<api::ConstPropertyIterator> props = out->getProperties(false);
    while (props->hasNext())
        names.insert(props->next().getName());
    EXPECT_EQ((std::set<std::string>{"Count", "Name", "Tags"}), names);
    EXPECT_EQ(77u, count(*out));
}

}  // namespace
}  // namespace tirsatest::filt
