// The statement front end: symbols, the statement and clause parsers,
// class resolution, terms and functions, ORDER BY and statement execution
// over instances served by an in-memory source.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>
#include <vector>

#include "CQLTestClasses.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "QueryLengthSetting.h"
#include "WXNLog.h"
#include "WXNQL_Arithmetic.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_DelegatorSymbol.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Expression.h"
#include "WXNQL_ExpressionVisitor.h"
#include "WXNQL_Factor.h"
#include "WXNQL_FromClause.h"
#include "WXNQL_Function.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_OrderByClause.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Query.h"
#include "WXNQL_SelectList.h"
#include "WXNQL_SelectedEntry.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_TableHeader.h"
#include "WXNQL_Term.h"

namespace {

typedef WXNSmrPtr<IWexaValue> Value;
typedef WXNSmrPtr<IWexaObject> Obj;
typedef WXNSmrPtr<WXNQL_DataRow> Row;
typedef WXNSmrPtr<WXNQL_DataTable> Table;

const char* const NS = "root/cb";

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

// Evaluation and gathering log; the test process has no server log.
class Quiet : public qumo::log::ILogDestination {
public:
    void log(const char*, Severity, uint32_t, const char*) override {}
    Severity getSeverity() const override { return LOGSEV_TRACE; }
    void setSeverity(Severity) override {}
};

// Classes A (Key, Name, Size, Flag), B (Key, Name, Other, A) and C (Key) of NS,
// served through the process-wide provider manager.
class Classes : public ::testing::Environment {
public:
    void SetUp() override
    {
        WXNLog::Initialize(WXNLog::CIMOMLOG, new Quiet(), "quiet");
        cqltest::Repository* repository = new cqltest::Repository();
        repository->add(NS, "A")
            .property("Key", CWexaType::string)
            .property("Name", CWexaType::string)
            .property("Size", CWexaType::uint32)
            .property("Flag", CWexaType::boolean);
        repository->add(NS, "B")
            .property("Key", CWexaType::string)
            .property("Name", CWexaType::string)
            .property("Other", CWexaType::sint32)
            .property("A", CWexaType::string);
        repository->add(NS, "C").property("Key", CWexaType::string);
        _installed.reset(new cqltest::InstalledRepository(repository));
    }
    void TearDown() override { _installed.reset(); }

private:
    std::unique_ptr<cqltest::InstalledRepository> _installed;
};
const ::testing::Environment* const classes = ::testing::AddGlobalTestEnvironment(new Classes());

Value text(const char* s)
{
    return Value(new CWexaValue(WXNString(s)));
}
Value u32(unsigned int v)
{
    return Value(new CWexaValue(v, CWexaType::uint32));
}

// An instance of cls keyed by key, with the named values (null: NULL).
Obj inst(const char* cls, const char* key, std::vector<std::pair<const char*, Value> > props = {})
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> list(new CWexaBaseObject::PropertyList());
    list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Key", text(key), true)));
    for (auto& p : props)
        list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(p.first, p.second, false)));
    return Obj(new CWexaBaseObject(NS, cls, key, list));
}

std::string keyOf(const Obj& o)
{
    if (o.IsNull())
        return "-";
    WXNSmrPtr<IWexaProperty> p = o->getPropertyByName("Key", true);
    if (p.IsNull() || p->getValue().IsNull())
        return "?";
    return str(p->getValue()->getAsString());
}

// The rows of a table as "a1,b1;a2,-" (null cells as "-").
std::string rowsOf(const Table& table)
{
    std::string out;
    WXNValSlistIterator<Row> it(*table->getRows());
    while (it()) {
        if (!out.empty())
            out += ";";
        for (WXNuint32 c = 0; c < table->getColumnCount(); ++c)
            out += (c ? "," : "") + keyOf(it.key()->getCell(c));
    }
    return out;
}

// Serves instances by class, recording what it was asked.
class Source : public WXNQL_InstanceSource {
public:
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    InstanceList enumerateInstances(const WXNString&, const WXNString& className,
                                    const PropertyList& propertyList, const WXNString& queryText,
                                    const WXNString& queryLanguage) override
    {
        std::string asked = str(className) + "[";
        if (propertyList.IsNull()) {
            asked += "*";
        } else {
            WXNValSlistIterator<WXNString> it(*propertyList);
            for (bool first = true; it(); first = false)
                asked += (first ? "" : ",") + str(it.key());
        }
        asked += "]";
        requests.push_back(asked);
        lastQuery = str(queryText) + "|" + str(queryLanguage);
        InstanceList list(new WXNValSlist<Obj>());
        for (const Obj& o : instances[str(WXNString::toUpperCase(className))])
            list->append(o);
        return list;
    }
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNString&, const WXNString&, const PropertyList&) override
    {
        return InstanceList(new WXNValSlist<Obj>());
    }
    Obj getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                    const PropertyList&) override
    {
        return Obj();
    }

    std::map<std::string, std::vector<Obj> > instances;
    std::vector<std::string> requests;
    std::string lastQuery;
};

// One parsed statement with its symbol table.
struct Parsed {
    explicit Parsed(const char* query, Source* source = nullptr)
        : text(query), symbols(new WXNQL_SymbolTable(nullptr))
    {
        symbols->setInstanceSource(source);
        WXNQL_Lexer lexer(text, false);
        statement = WXNQL_Query::parse(*symbols, lexer, false, text, "CQL", NS);
        ForceCopySmrPtr(query_, statement);
    }
    // The statement's answer table.
    Table run()
    {
        Table table(new WXNQL_DataTable());
        statement->execute(*symbols, table, nullptr, NS);
        return table;
    }
    WXNSmrPtr<WXNQL_SelectList> selectList() const
    {
        WXNSmrPtr<WXNQL_SelectList> list;
        ForceCopySmrPtr(list, query_->getSelectList());
        return list;
    }
    // The properties the symbol's class info lists, "*" first when all.
    std::string needs(const char* name) const
    {
        WXNSmrPtr<WXNQL_Symbol> symbol = symbols->lookup(name);
        if (symbol.IsNull() || symbol->getClassInfo().IsNull())
            return "none";
        std::string out = symbol->getClassInfo()->needAllProperties() ? "*" : "";
        WXNValSlistIterator<WXNString> it(*symbol->getClassInfo()->getPropertyList());
        while (it())
            out += (out.empty() ? "" : ",") + str(it.key());
        return out;
    }

    WXNString text;
    WXNSmrPtr<WXNQL_SymbolTable> symbols;
    WXNSmrPtr<WXNQL_Executable> statement;
    WXNSmrPtr<WXNQL_Query> query_;
};

// ---------------------------------------------------------------------------

WXNSmrPtr<WXNQL_Symbol> symbol(const char* name)
{
    WXNSmrPtr<WXNQL_SymbolTable> none;
    return WXNSmrPtr<WXNQL_Symbol>(new WXNQL_Symbol(WXNQL_SYMBOLTYPE_TABLE_NAME, name, false, none));
}

TEST(WXNQL_SymbolTable, LooksNamesUpThroughTheParentChain)
{
    WXNQL_SymbolTable root(nullptr);
    WXNQL_SymbolTable child(&root);
    WXNSmrPtr<WXNQL_Symbol> inRoot = symbol("R");
    WXNSmrPtr<WXNQL_Symbol> both = symbol("X");
    WXNSmrPtr<WXNQL_Symbol> childX = symbol("X");
    root.insert("R", inRoot);
    root.insert("X", both);
    child.insert("X", symbol("first"));
    child.insert("X", childX);
    EXPECT_EQ(child.lookup("R").Get(), inRoot.Get());
    EXPECT_EQ(child.lookup("X").Get(), childX.Get());
    EXPECT_EQ(child.deepLookup("X", true).Get(), childX.Get());
    EXPECT_TRUE(child.lookup("x").IsNull());
    EXPECT_TRUE(root.lookup("nothing").IsNull());
    EXPECT_EQ(child.getSymbolHashMap().entries(), 1u);
}

TEST(WXNQL_SymbolTable, ChainsParentsWithoutCycles)
{
    WXNQL_SymbolTable a(nullptr), b(&a), c(&b), sibling(&a), top(nullptr);
    EXPECT_TRUE(c.isParent(&c));
    EXPECT_TRUE(c.isParent(&a));
    EXPECT_FALSE(c.isParent(&sibling));
    c.setRootParent(&top);
    EXPECT_EQ(a.getParent(), &top);
    top.insert("T", symbol("T"));
    EXPECT_FALSE(c.lookup("T").IsNull());
    // A table already in the chain would close a loop: refused.
    top.setRootParent(&b);
    EXPECT_EQ(top.getParent(), nullptr);
    c.resetParent();
    EXPECT_TRUE(c.lookup("T").IsNull());
}

TEST(WXNQL_SymbolTable, ClassInfoMergesAndAliasesShareIt)
{
    WXNSmrPtr<WXNQL_ClassInfo> empty(new WXNQL_ClassInfo("A", WXNSmrPtr<WXNValSlist<WXNString> >(), true));
    WXNSmrPtr<WXNQL_SymbolTable> none;
    WXNSmrPtr<WXNQL_Symbol> cls(new WXNQL_Symbol(WXNQL_SYMBOLTYPE_TABLE_NAME, "A", "X", empty, none));
    WXNSmrPtr<WXNQL_Symbol> alias(
        new WXNQL_DelegatorSymbol(WXNQL_SYMBOLTYPE_TABLE_NAME, "X", "A", empty, cls, none));
    WXNSmrPtr<WXNQL_ClassInfo> first(new WXNQL_ClassInfo("A", WXNSmrPtr<WXNValSlist<WXNString> >(), true));
    first->addProperty("P");
    WXNSmrPtr<WXNQL_ClassInfo> second(new WXNQL_ClassInfo("A", WXNSmrPtr<WXNValSlist<WXNString> >(), false));
    second->addProperty("Q");
    second->addProperty("P");
    cls->setClassInfo(first);
    alias->setClassInfo(second);
    WXNSmrPtr<WXNQL_ClassInfo> merged = cls->getClassInfo();
    EXPECT_EQ(merged.Get(), alias->getClassInfo().Get());
    EXPECT_EQ(str(alias->getClassName()), "A");
    EXPECT_FALSE(merged->needAllProperties());
    std::vector<std::string> names;
    WXNValSlistIterator<WXNString> it(*merged->getPropertyList());
    while (it())
        names.push_back(str(it.key()));
    EXPECT_EQ(names, (std::vector<std::string>{"P", "Q", "P"}));
    WXNSmrPtr<WXNQL_ClassInfo> null;
    EXPECT_THROW(cls->setClassInfo(null), WexaBaseException);
}

// ---------------------------------------------------------------------------

struct Refusal {
    const char* query;
    int number;
    const char* message;
};

TEST(WXNQL_Parse, RefusesMalformedStatements)
{
    const Refusal cases[] = {
        {"SELECT * WHERE A.Key = 'x'", 8, "'FROM' expected"},
        {"SELECT * FROM", 2, "Unexpected token '' found in FROM clause. Expected class name"},
        {"SELECT * FROM (SELECT * FROM A)", 2,
         "Unexpected token '('. Nested queries are not supported in the current version"},
        {"SELECT * FROM 12", 2, "Unexpected token '12' found in FROM clause. Expected class name"},
        {"SELECT * FROM A AS", 16, "Alias expected after 'AS' keyword in 'FROM' clause"},
        {"SELECT * FROM A d", 2, "unexpected token 'd' found"},
        {"SELECT * FROM A ORDER A.Size ASC", 19,
         "Invalid ORDER BY clause.  ORDER specified without corresponding BY keyword."},
        {"SELECT * FROM A ORDER BY A.Size", 2,
         "Unexpected token '' found.  Expected [ASC | DESC] following ORDER BY clause."},
        {"SELECT * FROM A ORDER BY A.Size ASC, A.Name ASC", 2, "unexpected token ',' found"},
        {"SELECT COUNT(A.Size) FROM A ORDER BY A.Size ASC", 15,
         "Cannot combine ORDER BY clause with strictly aggregate functions."},
        {"SELECT * FROM A FORMAT CSV", 2, "'AS' expected"},
        {"SELECT * FROM A FORMAT AS WEXAOBJECT", 2, "'WEXAOBJECT', 'XML', 'HTML' or 'CSV' expected"},
        {"SELECT * FROM A FORMAT AS XML WHERE A.Size = 1", 2, "unexpected token 'WHERE' found"},
        {"SELECT * FROM A FORMAT AS XML ORDER BY A.Size ASC", 2, "unexpected token 'ORDER' found"},
        {"SELECT * FROM A WHERE FOO(A.Size) = 1", 17, "Invalid function defined"},
        {"SELECT * FROM A WHERE FOO(A.Size, 2) = 1", 17, "Invalid function defined"},
        {"SELECT * FROM A WHERE FOO(A.Size = 1", 0, "')' expected"},
        {"SELECT * FROM A WHERE count(A.Size, A.Key) = 1", 17,
         "Incorrect number of arguments specified for the following method - 'count'"},
        {"SELECT * FROM A WHERE OBJECTPATH(d.Name) = 'x'", 17,
         "Invalid argument specified to OBJECTPATH function. Only classnames allowed."},
        {"SELECT * FROM A WHERE A.Size = 1 DISTINCT", 2, "unexpected token 'DISTINCT' found"},
        // Where a value was to come: the token before it, what was found.
        {"SELECT * FROM A WHERE", 2,
         "the query ends after 'WHERE': a value expected (a literal, a property, a function or an expression in "
         "parentheses)"},
        {"SELECT * FROM A WHERE A.Size = AND A.Key = 'x'", 2,
         "unexpected token 'AND' found after '=': a value expected (a literal, a property, a function or an "
         "expression in parentheses)"},
    };
    for (const Refusal& c : cases) {
        try {
            Parsed parsed(c.query);
            ADD_FAILURE() << "accepted: " << c.query;
        } catch (const WXNQL_ParseException& e) {
            EXPECT_EQ(e.getCode(), c.number) << c.query;
            EXPECT_EQ(str(e.getMessage()), c.message) << c.query;
            EXPECT_EQ(e.getCIMErrorCode(), 16u) << c.query;
        }
    }
}

TEST(WXNQL_Parse, EntersFromClassesAndAliasesInCapitals)
{
    Parsed parsed("select * from cim_disk as d, B FORMAT AS csv");
    WXNSmrPtr<WXNQL_Symbol> cls = parsed.symbols->lookup("CIM_DISK");
    WXNSmrPtr<WXNQL_Symbol> alias = parsed.symbols->lookup("D");
    ASSERT_FALSE(cls.IsNull());
    ASSERT_FALSE(alias.IsNull());
    EXPECT_FALSE(cls->isAlias());
    EXPECT_TRUE(alias->isAlias());
    EXPECT_EQ(str(cls->getAlias()), "D");
    EXPECT_EQ(str(alias->getClassName()), "CIM_DISK");
    EXPECT_TRUE(parsed.symbols->isSymbolTableUpdated());
    EXPECT_TRUE(parsed.symbols->lookup("cim_disk").IsNull());
    EXPECT_EQ(parsed.needs("D"), "*");
    WXNSmrPtr<WXNQL_FromClause> from;
    ForceCopySmrPtr(from, parsed.query_->getFromClause());
    ASSERT_FALSE(from.IsNull());
    EXPECT_EQ(from->getFromSpecifierList()->entries(), 2u);
    EXPECT_EQ(str(from->getFromSpecifierList()->first()->getTableName()), "CIM_DISK");
    EXPECT_EQ(str(from->getFromSpecifierList()->first()->getAlias()), "D");
    ASSERT_FALSE(parsed.query_->getFormatClause().IsNull());
    EXPECT_EQ(parsed.query_->getFormatClause()->getFormatID(), WXNQL_FormatClause::CSV);
}

TEST(WXNQL_Parse, NestedStatementLeavesTrailingTokensToTheCaller)
{
    WXNQL_SymbolTable symbols(nullptr);
    WXNString text("SELECT * FROM A WHERE A.Size = 1 trailing");
    WXNQL_Lexer lexer(text, false);
    WXNQL_Query::parse(symbols, lexer, true, text, "CQL", NS);
    EXPECT_EQ(str(lexer.getCurrent().getValue()), "trailing");
}

// ---------------------------------------------------------------------------

TEST(WXNQL_Resolution, BindsUnqualifiedNamesToTheOneDefiningClass)
{
    Parsed parsed("SELECT Size, Other FROM A, B WHERE Flag = TRUE AND Flag = FALSE");
    WXNSmrPtr<WXNQL_SelectList> list = parsed.selectList();
    ASSERT_FALSE(list.IsNull());
    std::vector<std::string> entries;
    WXNValSlistIterator<WXNSmrPtr<WXNQL_SelectedEntry> > it(*list->getSelectedEntries());
    while (it())
        entries.push_back(str(it.key()->getClassName()) + "." + str(it.key()->getPropertyName()));
    EXPECT_EQ(entries, (std::vector<std::string>{"A.Size", "B.Other"}));
    // Flag, written twice in WHERE, is needed once.
    EXPECT_EQ(parsed.needs("A"), "Size,Flag");
    EXPECT_EQ(parsed.needs("B"), "Other");
}

TEST(WXNQL_Resolution, NamesOfClassesAndAliasesDenoteTheClass)
{
    Parsed parsed("SELECT x FROM A AS X WHERE A.Key = 'k'");
    WXNSmrPtr<WXNQL_SelectedEntry> entry = parsed.selectList()->getSelectedEntries()->first();
    EXPECT_EQ(str(entry->getClassName()), "x");
    EXPECT_EQ(str(entry->getPropertyName()), "");
}

TEST(WXNQL_Resolution, RefusesNamesThatBindToNoneOrSeveralClasses)
{
    const Refusal cases[] = {
        {"SELECT Name FROM A, B", 12, "property 'Name' found in more than one class"},
        {"SELECT Missing FROM A, B", 12, "property 'Missing' not found in any class"},
        {"SELECT name FROM A", 12, "property 'name' not found in any class"},
        {"SELECT A.Key FROM A WHERE Missing = 1", 12, "property 'Missing' not found in any class"},
        {"SELECT A.Key FROM A ORDER BY Missing ASC", 12, "property 'Missing' not found in any class"},
    };
    for (const Refusal& c : cases) {
        try {
            Parsed parsed(c.query);
            ADD_FAILURE() << "accepted: " << c.query;
        } catch (const WXNQL_ParseException& e) {
            EXPECT_EQ(e.getCode(), c.number) << c.query;
            EXPECT_EQ(str(e.getMessage()), c.message) << c.query;
            EXPECT_EQ(e.getLineNr(), 0u) << c.query;
        }
    }
    try {
        Parsed parsed("SELECT C.Key FROM A");
        ADD_FAILURE() << "accepted";
    } catch (const WXNQL_Exception& e) {
        EXPECT_EQ(e.getCode(), WXNQL_Exception::WXNQL_UNDEFINED_SYMBOL);
        EXPECT_EQ(str(e.getMessage()), "Invalid symbol specified in the select clause -'C'");
        EXPECT_EQ(e.getCIMErrorCode(), 16u);
    }
}

// ---------------------------------------------------------------------------

// The value of an arithmetic expression parsed after FROM (condition mode),
// over a row of A whose Size is NULL, Name 'abc', Other a uint64 42 and
// Small a uint8 100.
std::string evaluateArithmetic(const char* expression, Row row = Row())
{
    Table table(new WXNQL_DataTable());
    if (row.IsNull()) {
        table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader("A", "", "")), 0, false);
        row = new WXNQL_DataRow();
        table->addRow(row);
        row->addCell(0, inst("A", "a1",
                             {{"Size", Value()},
                              {"Name", text("abc")},
                              {"Other", Value(new CWexaValue(WXNuint64(42), CWexaType::uint64))},
                              {"Small", Value(new CWexaValue((unsigned char)100, CWexaType::uint8))}}));
    }
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setSymbolTableUpdatedFlag(true);
    WXNQL_ProjectionMap projMap(new WXNQL_ClassInfoMap(hashKeyWXNString, 150));
    WXNString query(expression);
    WXNString language("CQL");
    WXNQL_Lexer lexer(query, false);
    WXNSmrPtr<WXNQL_Evaluatable> node =
        WXNQL_Arithmetic::parse(symbols, lexer, projMap, query, language);
    EXPECT_EQ(lexer.getCurrent().getType(), TokenEOF) << expression;
    Value v = node->evaluate(symbols, row);
    if (v.IsNull())
        return "null";
    const std::string type = str(v->getType()->getName());
    if (type == "real64" || type == "real32") {
        char shown[64];
        snprintf(shown, sizeof shown, "%g", v->getAsDouble());
        return type + ":" + shown;
    }
    return type + ":" + str(v->getAsString());
}

TEST(WXNQL_Term, MultipliesAndDividesNumbersFromTheLeft)
{
    const std::pair<const char*, const char*> cases[] = {
        {"8 / 4 / 2", "sint32:1"},
        {"8 / 4 * 2", "sint32:4"},
        {"3 * 4", "sint32:12"},
        {"7 / 2", "sint32:3"},
        {"7.0 / 2", "real64:3.5"},
        {"7 / 2.0", "real64:3.5"},
        {"2 * A.Size", "null"},
        {"A.Name * 2", "null"},
        {"A.Other / 2", "uint64:21"},
        {"A.Other * -1.5", "uint64:18446744073709551574"},
        {"A.Small * A.Small", "sint32:10000"},
        {"-2147483648 / -1", "sint64:2147483648"},
        {"1.0E300 * 1.0E300", "real64:inf"},
        {"2 * 'abc'", "null"},
        {"7 / 0", "null"},
        {"0 / 0", "null"},
        {"7.0 / 0", "real64:inf"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(evaluateArithmetic(c.first), c.second) << c.first;
}

TEST(WXNQL_Term, ALongChainIsRefusedNotRunOutOfStack)
{
    // Longer than the length bound lets through by default.
    QueryLengthSetting longText(4u << 20);
    std::string chain = "1";
    for (int i = 0; i < 100000; ++i)
        chain += " * 1";
    try {
        evaluateArithmetic(chain.c_str());
        ADD_FAILURE() << "accepted";
    } catch (const WXNQL_ParseException& e) {
        EXPECT_EQ(e.getCode(), 2);
    }
    EXPECT_EQ(evaluateArithmetic("2 * 2 * 2 * 2 * 2 * 2 * 2 * 2"), "sint32:256");
}

TEST(WXNQL_Function, EvaluatesObjectPathAndRefusesAggregatesOnARow)
{
    Table table(new WXNQL_DataTable());
    table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader("A", "", "")), 0, false);
    table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader("B", "", "")), 1, false);
    Row row(new WXNQL_DataRow());
    table->addRow(row);
    row->addCell(0, inst("A", "a1"));
    EXPECT_EQ(evaluateArithmetic("OBJECTPATH(B)", row), "null");
    EXPECT_NE(evaluateArithmetic("objectpath(A)", row).find("a1"), std::string::npos);
    try {
        evaluateArithmetic("MAX(A.Size)", row);
        ADD_FAILURE() << "evaluated";
    } catch (const WXNQL_Exception& e) {
        EXPECT_EQ(e.getCode(), WXNQL_Exception::WXNQL_INTERNAL_ERROR);
        EXPECT_EQ(str(e.getMessage()), "Invalid function specified");
    }
}

TEST(WXNQL_Function, ObjectPathArgumentNamesItsClassInCapitals)
{
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setSymbolTableUpdatedFlag(true);
    WXNQL_ProjectionMap projMap(new WXNQL_ClassInfoMap(hashKeyWXNString, 150));
    WXNString query("objectpath(cim_disk)");
    WXNQL_Lexer lexer(query, false);
    WXNSmrPtr<WXNQL_Evaluatable> node = WXNQL_Function::parse(symbols, lexer, projMap, query, "CQL");
    WXNQL_Function* function = dynamic_cast<WXNQL_Function*>(node.Get());
    ASSERT_NE(function, nullptr);
    EXPECT_EQ(function->getFunctionID(), WXNQL_FUNCTIONID_OBJECTPATH);
    ASSERT_EQ(function->getParameters()->entries(), 1u);
    // Down the argument's tree to its one factor.
    std::vector<std::string> names;
    struct Names : WXNQL_ExpressionVisitor {
        std::vector<std::string>* out;
        void visitFactor(const WXNQL_Factor& f) override
        {
            out->push_back(str(*f.getClassName()) + "." + str(*f.getPropertyName()));
        }
    };
    Names* visitor = new Names();
    visitor->out = &names;
    WXNSmrPtr<WXNQL_ExpressionVisitor> v(visitor);
    node->accept(v);
    EXPECT_EQ(names, (std::vector<std::string>{"CIM_DISK.NONE"}));
}

// ---------------------------------------------------------------------------

// Rows k1..kn of class A with the given Size values (null: NULL), sorted by
// A.Size; the keys in the sorted order.
std::string sortBySize(std::vector<Value> sizes, bool ascending)
{
    Table table(new WXNQL_DataTable());
    table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader("A", "", "")), 0, false);
    int n = 0;
    for (const Value& size : sizes) {
        Row row(new WXNQL_DataRow());
        table->addRow(row);
        row->addCell(0, inst("A", ("r" + std::to_string(++n)).c_str(), {{"Size", size}}));
    }
    WXNSmrPtr<WXNQL_Evaluatable> key(new WXNQL_Factor(
        WXNSmrPtr<WXNQL_Evaluatable>(), WXNSmrPtr<WXNString>(new WXNString("A")),
        WXNSmrPtr<WXNString>(new WXNString("Size")), Value(), WXNQL_OperatorNONE, false));
    WXNQL_OrderByClause clause(key, ascending);
    WXNQL_SymbolTable symbols(nullptr);
    clause.execute(symbols, table, nullptr, NS);
    return rowsOf(table);
}

TEST(WXNQL_OrderBy, SortsByTheKeyWithNullsFirstAscending)
{
    Value yes(new CWexaValue(true, CWexaType::boolean));
    Value no(new CWexaValue(false, CWexaType::boolean));
    EXPECT_EQ(sortBySize({u32(2), u32(1), u32(2)}, true), "r2;r3;r1");
    EXPECT_EQ(sortBySize({u32(2), u32(1), u32(2)}, false), "r3;r1;r2");
    EXPECT_EQ(sortBySize({text("b"), text("A")}, true), "r2;r1");
    EXPECT_EQ(sortBySize({Value()}, true), "r1");
    EXPECT_EQ(sortBySize({u32(5), Value(), u32(1), Value()}, true), "r4;r2;r3;r1");
    EXPECT_EQ(sortBySize({u32(5), Value(), u32(1)}, false), "r1;r3;r2");
    try {
        sortBySize({yes, no}, true);
        ADD_FAILURE() << "sorted";
    } catch (const WXNQL_Exception& e) {
        EXPECT_EQ(e.getCode(), WXNQL_Exception::WXNQL_INTERNAL_ERROR);
        EXPECT_EQ(str(e.getMessage()), "Caught an exception while sorting the data.");
    }
}

// ---------------------------------------------------------------------------

class WXNQL_Execute : public ::testing::Test {
protected:
    void SetUp() override
    {
        source.instances["A"] = {inst("A", "a1", {{"Size", u32(10)}, {"Name", text("x")}}),
                                 inst("A", "a2", {{"Size", u32(20)}, {"Name", Value()}})};
        source.instances["B"] = {inst("B", "b1"), inst("B", "b2")};
    }
    Source source;
};

TEST_F(WXNQL_Execute, SelectAllCrossesTheFromClassesInOrder)
{
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A, B", &source).run()), "a1,b1;a1,b2;a2,b1;a2,b2");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A, A", &source).run()), "a1;a2");
    EXPECT_EQ(source.requests, (std::vector<std::string>{"A[*]", "B[*]", "A[*]"}));
    EXPECT_EQ(source.lastQuery, "SELECT * FROM A, A|CQL");
    source.instances["B"].clear();
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A, B", &source).run()), "a1,-;a2,-");
}

// Each alias of a class joined with itself is a table of its own, in the
// evaluation and in the answer, whatever the select list.
TEST_F(WXNQL_Execute, AClassJoinedWithItselfThroughAliasesIsTwoTables)
{
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A AS X, A AS Y", &source).run()),
              "a1,a1;a1,a2;a2,a1;a2,a2");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A AS X, A AS Y WHERE X.Size < Y.Size", &source).run()),
              "a1,a2");
    EXPECT_EQ(rowsOf(Parsed("SELECT X.Key, Y.Key FROM A AS X, A AS Y WHERE X.Size > Y.Size",
                            &source)
                         .run()),
              "a2,a1");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A AS X, A AS Y WHERE X.Size = Y.Size", &source).run()),
              "a1,a1;a2,a2");
}

TEST_F(WXNQL_Execute, AsksOnlyForTheNeededProperties)
{
    Parsed parsed("SELECT A.Name FROM A WHERE A.Size > 15", &source);
    Table result = parsed.run();
    EXPECT_EQ(source.requests, (std::vector<std::string>{"A[Name,Size]"}));
    ASSERT_EQ(result->getRowCount(), 1u);
}

TEST_F(WXNQL_Execute, FiltersAndOrders)
{
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A WHERE Size > 15", &source).run()), "a2");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A ORDER BY Size DESC", &source).run()), "a2;a1");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A ORDER BY A.Name ASC", &source).run()), "a2;a1");
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A ORDER BY A.Name DESC", &source).run()), "a1;a2");
}

TEST_F(WXNQL_Execute, NestedStatementRunsFromAndWhereOnly)
{
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setInstanceSource(&source);
    WXNString text("SELECT A.Key FROM A WHERE A.Size < 15");
    WXNQL_Lexer lexer(text, false);
    WXNSmrPtr<WXNQL_Executable> nested = WXNQL_Query::parse(symbols, lexer, true, text, "CQL", NS);
    Table table(new WXNQL_DataTable());
    nested->execute(symbols, table, nullptr, NS);
    // The condition loaded A; no projection followed.
    EXPECT_EQ(rowsOf(table), "a1");
    EXPECT_EQ(str(table->getColumnHeader(0)->getName()), "A");
}

TEST_F(WXNQL_Execute, AQualifiedPropertyNamedLikeAClassStaysAProperty)
{
    // B's property A holds the key of an A, and A is a FROM class too.
    source.instances["B"] = {inst("B", "b1", {{"A", text("a2")}}),
                             inst("B", "b2", {{"A", text("none")}})};
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A AS X, B WHERE B.A = X.Key", &source).run()),
              "a2,b1");
}

TEST_F(WXNQL_Execute, InstanceOfFetchesAReferencedInstanceThroughTheSource)
{
    // A row of A whose Ref names b1; the source serves b1, or fails.
    struct Fetching : Source {
        Obj getInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaInstanceName>& name,
                        const PropertyList&) override
        {
            asked = str(nameSpace) + ":" + str(name->getClassname());
            if (fail)
                throw WexaBaseException("test", "getInstance", "", "refused", 2);
            return inst("B", "b1");
        }
        std::string asked;
        bool fail = false;
    } fetching;
    Obj b1 = inst("B", "b1");
    Table table(new WXNQL_DataTable());
    table->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader("A", "", "")), 0, false);
    Row row(new WXNQL_DataRow());
    table->addRow(row);
    row->addCell(0, inst("A", "a1", {{"Ref", Value(new CWexaValue(b1->getInstanceName()))},
                                     {"Size", u32(3)}}));
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setSymbolTableUpdatedFlag(true);
    symbols.setInstanceSource(&fetching);
    WXNQL_ProjectionMap projMap(new WXNQL_ClassInfoMap(hashKeyWXNString, 150));
    auto evaluate = [&](const char* text) {
        WXNString query(text);
        WXNString language("CQL");
        WXNQL_Lexer lexer(query, false);
        WXNSmrPtr<WXNQL_Evaluatable> node =
            WXNQL_Function::parse(symbols, lexer, projMap, query, language);
        return node->evaluate(symbols, row);
    };
    Value fetched = evaluate("INSTANCEOF(A.Ref)");
    ASSERT_FALSE(fetched.IsNull());
    EXPECT_EQ(keyOf(fetched->getObject()), "b1");
    EXPECT_EQ(fetching.asked, std::string(NS) + ":B");
    EXPECT_TRUE(evaluate("INSTANCEOF(A.Size)").IsNull());
    fetching.fail = true;
    EXPECT_TRUE(evaluate("INSTANCEOF(A.Ref)").IsNull());
    // Over a whole class (bound by class resolution): the row's instance.
    EXPECT_EQ(rowsOf(Parsed("SELECT * FROM A WHERE INSTANCEOF(A) IS NOT NULL", &source).run()),
              "a1;a2");
}

}  // namespace
