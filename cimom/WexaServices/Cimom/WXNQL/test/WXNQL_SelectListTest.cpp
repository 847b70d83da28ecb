// The select list: parsing its entries and rules, the result table it
// builds from an evaluation table made here, the aggregates, and the XML
// table it writes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CQLTestClasses.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNQL_ClassInfo.h"
#include "WXNQL_DataRow.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_DelegatorSymbol.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Query.h"
#include "WXNQL_SelectList.h"
#include "WXNQL_Symbol.h"
#include "WXNQL_SymbolTable.h"
#include "WXNQL_TableHeader.h"
#include "WexaBaseException.h"

namespace {

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

typedef WXNSmrPtr<IWexaValue> Value;

// The library writes its failures to the server log.
class LogEnvironment : public ::testing::Environment {
public:
    void SetUp() override { log.reset(new cqltest::ServerLog()); }
    void TearDown() override { log.reset(); }
    std::unique_ptr<cqltest::ServerLog> log;
};
LogEnvironment* const logEnvironment =
    static_cast<LogEnvironment*>(::testing::AddGlobalTestEnvironment(new LogEnvironment()));

Value u32(unsigned int v) { return Value(new CWexaValue(v, CWexaType::uint32)); }
Value s32(int v) { return Value(new CWexaValue(v, CWexaType::sint32)); }
Value s16(short v) { return Value(new CWexaValue(v, CWexaType::sint16)); }
Value text(const char* s) { return Value(new CWexaValue(WXNString(s))); }

// A value whose text cannot be read: makes the row writer fail.
class FailingValue : public CWexaValue {
public:
    FailingValue() : CWexaValue(WXNString("x")) {}
    WXNString getAsString() const override
    {
        throw WexaBaseException("test", "FailingValue", "", "unreadable", 1);
    }
};

struct Prop {
    const char* name;
    Value value;
};

WXNSmrPtr<IWexaObject> instance(const char* className, const char* key,
                                const std::vector<Prop>& props)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> list(new CWexaBaseObject::PropertyList());
    for (const Prop& p : props)
        list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(p.name, p.value, false)));
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject("root/test", className, key, list));
}

// An evaluation table with one column per class; each row holds one
// instance per column (null for none).
WXNSmrPtr<WXNQL_DataTable> table(const std::vector<const char*>& columns,
                                 const std::vector<std::vector<WXNSmrPtr<IWexaObject> > >& rows)
{
    WXNSmrPtr<WXNQL_DataTable> t(new WXNQL_DataTable());
    for (size_t i = 0; i < columns.size(); ++i)
        t->addColumn(WXNSmrPtr<WXNQL_TableHeader>(new WXNQL_TableHeader(columns[i], "", "")),
                     static_cast<WXNuint32>(i), false);
    for (const auto& cells : rows) {
        WXNSmrPtr<WXNQL_DataRow> row(new WXNQL_DataRow());
        t->addRow(row);
        for (size_t i = 0; i < cells.size(); ++i)
            row->addCell(static_cast<WXNuint32>(i), cells[i]);
    }
    t->setServerAddressInfo("host", "5988");
    return t;
}

WXNSmrPtr<WXNQL_SelectList> parseList(const char* query)
{
    WXNQL_SymbolTable symbols(nullptr);
    WXNQL_Lexer lexer(query, false);
    WXNQL_ProjectionMap projMap(new WXNQL_ClassInfoMap(hashKeyWXNString, 150));
    WXNSmrPtr<WXNQL_Executable> list =
        WXNQL_SelectList::parse(symbols, lexer, projMap, query, "CQL");
    WXNSmrPtr<WXNQL_SelectList> result(nullptr);
    ForceCopySmrPtr(result, list);
    return result;
}

WXNSmrPtr<WXNQL_SelectedEntry> entryAt(const WXNSmrPtr<WXNQL_SelectList>& list, uint64_t i)
{
    return list->getSelectedEntries()->at(i);
}

// Runs the list over the table; the table afterwards is the result table.
std::string run(const char* query, WXNSmrPtr<WXNQL_DataTable>& t, bool withXml = false,
                WXNQL_SymbolTable* symbols = nullptr)
{
    WXNSmrPtr<WXNQL_SelectList> list = parseList(query);
    WXNQL_SymbolTable empty(nullptr);
    std::ostringstream xml;
    list->execute(symbols ? *symbols : empty, t, withXml ? &xml : nullptr, "root/test");
    return xml.str();
}

// The names of the properties of a cell, in order, as "a,b".
std::string propertyNames(const WXNSmrPtr<IWexaObject>& cell)
{
    std::string names;
    for (size_t i = 0; i < cell->getNumberOfProperties(true); ++i)
        names += (i ? "," : "") + str(cell->getPropertyAt(i, true)->getName());
    return names;
}

std::string typeOf(const Value& v)
{
    return v.IsNull() ? "null" : str(v->getType()->getName());
}

// ---- parsing -----------------------------------------------------------

struct ParseCase {
    const char* query;
    int code;                // -1: accepted
    const char* message;     // the error text, or the first entry as "class|property|alias|fid"
};

TEST(SelectListParse, AcceptsAndRefusesAsTheRulesSay)
{
    const char* firstNumber =
        "The number of entries specified after the FIRST keyword is not a valid number.";
    const char* mixing = "Combining Aggregate and NonAggregate expressions is not allowed.";
    const ParseCase cases[] = {
        {"FROM c", 7, "'SELECT' expected"},
        {"SELECT FIRST x c.p FROM c", 15, firstNumber},
        {"SELECT FIRST -1 c.p FROM c", 15, firstNumber},
        {"SELECT FIRST 2 MIN(c.p) FROM c", 15,
         "Strictly aggregate entries cannot be combined with the FIRST keyword."},
        {"SELECT MIN(c.p), c.q FROM c", 15, mixing},
        {"SELECT c.q, MIN(c.p) FROM c", 15, mixing},
        {"SELECT c.p + 1 FROM c", 15, "Missing an alias for the column in SELECT clause"},
        {"SELECT c.p AS 5 FROM c", 15, "Alias expected after 'AS' keyword in 'SELECT' clause"},
        {"SELECT c.p + 1 AS total FROM c", -1, "||TOTAL|0"},
        {"SELECT OBJECTPATH(c) FROM c", -1, "C|NONE||1"},
        {"SELECT c.p AS x FROM c", -1, "C|p|X|0"},
        {"SELECT MIN(c.p) FROM c", -1, "C|p||2"},
        {"SELECT INSTANCEOF(c.r) FROM c", -1, "C|r||7"},
        {"SELECT FIRST 2 c.p, OBJECTPATH(c) FROM c", -1, "C|p||0"},
    };
    for (const ParseCase& c : cases) {
        SCOPED_TRACE(c.query);
        if (c.code >= 0) {
            try {
                parseList(c.query);
                ADD_FAILURE() << "accepted";
            } catch (const WXNQL_ParseException& e) {
                EXPECT_EQ(c.code, e.getCode());
                EXPECT_EQ(c.message, str(e.getMessage()));
                if (std::string(c.message) == mixing) {
                    EXPECT_EQ(0u, e.getLineNr());
                }
            }
            continue;
        }
        WXNSmrPtr<WXNQL_SelectedEntry> e = entryAt(parseList(c.query), 0);
        EXPECT_EQ(c.message, str(e->getClassName()) + "|" + str(e->getPropertyName()) + "|" +
                                 str(e->getAlias()) + "|" + std::to_string(e->GetFunctionID()));
        EXPECT_EQ(e->GetFunctionID() >= 2 && e->GetFunctionID() <= 6, e->isEntryAggregate());
    }
}

TEST(SelectListParse, ListFlags)
{
    WXNSmrPtr<WXNQL_SelectList> first = parseList("SELECT FIRST 5 c.p FROM c");
    EXPECT_TRUE(first->isFirstUsed());
    EXPECT_EQ(5u, first->getFirstEntries());
    EXPECT_FALSE(first->AreAllEntriesAggregates());

    WXNSmrPtr<WXNQL_SelectList> aggregates = parseList("SELECT MIN(c.p), MAX(c.q) AS M FROM c");
    EXPECT_TRUE(aggregates->AreAllEntriesAggregates());
    EXPECT_EQ("M", str(entryAt(aggregates, 1)->getAlias()));

    // The last entry decides the select-all flag.
    EXPECT_FALSE(parseList("SELECT *, c.p FROM c")->isSelectAll());
    EXPECT_TRUE(parseList("SELECT c.p, * FROM c")->isSelectAll());
    EXPECT_TRUE(entryAt(parseList("SELECT * FROM c"), 0)->isSelectAll());
}

// ---- result table ------------------------------------------------------

TEST(SelectListResult, PropertyEntriesKeepTheSelectedPropertiesOncePerRow)
{
    WXNSmrPtr<WXNQL_DataTable> t = table(
        {"C"}, {{instance("C", "1", {{"p", u32(1)}, {"q", u32(2)}, {"r", u32(3)}})},
                {instance("C", "2", {{"p", u32(4)}, {"q", u32(5)}, {"r", u32(6)}})},
                {instance("C", "3", {{"p", u32(7)}, {"q", u32(8)}, {"r", u32(9)}})}});
    run("SELECT c.q, c.p, c.q FROM c", t);
    ASSERT_EQ(1u, t->getColumnCount());
    EXPECT_EQ("C", str(t->getColumnHeader(0)->getName()));
    ASSERT_EQ(3u, t->getRowCount());
    for (WXNuint32 i = 0; i < 3; ++i) {
        WXNSmrPtr<WXNQL_DataRow> row = t->getRow(i);
        ASSERT_EQ(1u, row->getCellCount());
        EXPECT_EQ("q,p", propertyNames(row->getCell(0u)));
        EXPECT_FALSE(row->getCell(0u)->getInstanceName().IsNull());
        EXPECT_EQ(t.Get(), row->getParentTable());
    }
    EXPECT_EQ(4u, t->getRow(1)->getCell(0u)->getPropertyByName("p", true)->getValue()->getAsUInt());
}

TEST(SelectListResult, AllPropertiesOfAClassMarkedSo)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"p", u32(1)}, {"q", u32(2)}})}});
    WXNQL_SymbolTable symbols(nullptr);
    WXNSmrPtr<WXNQL_ClassInfo> info(new WXNQL_ClassInfo("C", WXNSmrPtr<WXNValSlist<WXNString> >(), true));
    symbols.insert("C", WXNSmrPtr<WXNQL_Symbol>(new WXNQL_Symbol(
                            WXNQL_SYMBOLTYPE_TABLE_NAME, "C", "", info,
                            WXNSmrPtr<WXNQL_SymbolTable>(nullptr))));
    run("SELECT c.* FROM c", t, false, &symbols);
    ASSERT_EQ(1u, t->getRowCount());
    EXPECT_EQ("p,q", propertyNames(t->getRow(0)->getCell(0u)));
}

TEST(SelectListResult, AsteriskOverAJoinPacksThePresentInstances)
{
    WXNSmrPtr<IWexaObject> a1 = instance("A", "1", {{"x", u32(1)}});
    WXNSmrPtr<IWexaObject> b1 = instance("B", "1", {{"y", u32(2)}, {"z", u32(3)}});
    WXNSmrPtr<WXNQL_DataTable> t = table({"A", "B"}, {{a1, b1}, {WXNSmrPtr<IWexaObject>(), b1}});
    run("SELECT * FROM a, b", t);
    ASSERT_EQ(2u, t->getColumnCount());
    EXPECT_EQ("B", str(t->getColumnHeader(1)->getName()));
    ASSERT_EQ(2u, t->getRowCount());
    ASSERT_EQ(2u, t->getRow(0)->getCellCount());
    EXPECT_EQ("x", propertyNames(t->getRow(0)->getCell(0u)));
    EXPECT_EQ("y,z", propertyNames(t->getRow(0)->getCell(1u)));
    ASSERT_EQ(1u, t->getRow(1)->getCellCount());
    EXPECT_EQ("B", str(t->getRow(1)->getCell(0u)->getClassName()));
}

TEST(SelectListResult, ObjectPathGoesIntoTheValuesObject)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"p", u32(1)}})}, {instance("C", "2", {{"p", u32(2)}})}});
    run("SELECT c.p, OBJECTPATH(c) FROM c", t);
    ASSERT_EQ(2u, t->getColumnCount());
    EXPECT_EQ("VALUES", str(t->getColumnHeader(1)->getName()));
    ASSERT_EQ(2u, t->getRowCount());
    for (WXNuint32 i = 0; i < 2; ++i) {
        WXNSmrPtr<IWexaObject> values = t->getRow(i)->getCell(1u);
        ASSERT_FALSE(values.IsNull());
        EXPECT_EQ("VALUES", str(values->getClassName()));
        EXPECT_EQ("OBJECTPATH_C_NONE", propertyNames(values));
        Value path = values->getPropertyByName("OBJECTPATH_C_NONE", true)->getValue();
        ASSERT_FALSE(path.IsNull());
        EXPECT_EQ("C", str(path->getReference()->getClassname()));
    }
}

TEST(SelectListResult, ExpressionEntriesAndMissingProperties)
{
    // An expression entry adds no column; every input row gives an empty row.
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"p", u32(1)}})}, {instance("C", "2", {{"p", u32(2)}})}});
    run("SELECT c.p + 1 AS x FROM c", t);
    EXPECT_EQ(0u, t->getColumnCount());
    ASSERT_EQ(2u, t->getRowCount());
    EXPECT_EQ(0u, t->getRow(0)->getCellCount());

    // A property the instances lack, or a row without the instance, drops
    // neither that row nor the later ones.
    WXNSmrPtr<WXNQL_DataTable> u = table(
        {"C", "D"}, {{instance("C", "1", {{"q", u32(1)}}), instance("D", "1", {{"d", u32(1)}})},
                     {WXNSmrPtr<IWexaObject>(), instance("D", "2", {{"d", u32(2)}})},
                     {instance("C", "3", {{"p", u32(3)}}), instance("D", "3", {{"d", u32(3)}})}});
    run("SELECT c.p, d.d FROM c, d", u);
    ASSERT_EQ(3u, u->getRowCount());
    EXPECT_EQ("", propertyNames(u->getRow(0)->getCell(0u)));
    EXPECT_EQ("d", propertyNames(u->getRow(0)->getCell(1u)));
    EXPECT_EQ(1u, u->getRow(1)->getCellCount());
    EXPECT_EQ("p", propertyNames(u->getRow(2)->getCell(0u)));
}

// Instances of one class, handed out by the query's instance source.
class Instances : public WXNQL_InstanceSource {
public:
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString& className) override
    {
        return WXNSmrPtr<IWexaClass>(new cqltest::Class(className.data(), WXNSmrPtr<IWexaClass>()));
    }
    InstanceList enumerateInstances(const WXNString& nameSpace, const WXNString& className,
                                    const PropertyList& propertyList, const WXNString& queryText,
                                    const WXNString& queryLanguage) override
    {
        asked.push_back(str(nameSpace) + ":" + str(className) + ":" +
                        (propertyList.IsNull() ? std::string("*")
                                               : std::to_string(propertyList->entries())) +
                        ":" + str(queryText) + ":" + str(queryLanguage));
        InstanceList list(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        list->append(instance("C", "1", {{"p", u32(1)}, {"q", u32(2)}}));
        list->append(instance("C", "2", {{"p", u32(3)}, {"q", u32(4)}}));
        return list;
    }
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNString&, const WXNString&, const PropertyList&) override
    {
        return InstanceList();
    }
    WXNSmrPtr<IWexaObject> getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                                       const PropertyList&) override
    {
        return WXNSmrPtr<IWexaObject>();
    }
    std::vector<std::string> asked;
};

// Class C with the alias D, as the FROM clause enters them.
void enterClassWithAlias(WXNQL_SymbolTable& symbols)
{
    WXNSmrPtr<WXNValSlist<WXNString> > properties(new WXNValSlist<WXNString>());
    properties->append("p");
    WXNSmrPtr<WXNQL_ClassInfo> info(new WXNQL_ClassInfo("C", properties, false));
    WXNSmrPtr<WXNQL_SymbolTable> none(nullptr);
    WXNSmrPtr<WXNQL_Symbol> table(
        new WXNQL_Symbol(WXNQL_SYMBOLTYPE_TABLE_NAME, "C", "D", info, none));
    symbols.insert("C", table);
    symbols.insert("D", WXNSmrPtr<WXNQL_Symbol>(new WXNQL_DelegatorSymbol(
                            WXNQL_SYMBOLTYPE_TABLE_NAME, "D", "C", info, table, none)));
}

TEST(SelectListResult, FetchesClassesTheTableLacks)
{
    Instances source;
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setInstanceSource(&source);
    enterClassWithAlias(symbols);
    WXNSmrPtr<WXNQL_DataTable> t(new WXNQL_DataTable());
    // One class named by its alias and by its name gives one cell per row.
    run("SELECT d.p, c.q FROM c AS d", t, false, &symbols);
    ASSERT_EQ(1u, source.asked.size());
    EXPECT_EQ("root/test:C:1:SELECT d.p, c.q FROM c AS d:CQL", source.asked[0]);
    ASSERT_EQ(1u, t->getColumnCount());
    ASSERT_EQ(2u, t->getRowCount());
    ASSERT_EQ(1u, t->getRow(1)->getCellCount());
    EXPECT_EQ("p,q", propertyNames(t->getRow(1)->getCell(0u)));
    EXPECT_EQ(3u, t->getRow(1)->getCell(0u)->getPropertyByName("p", true)->getValue()->getAsUInt());
}

// Disks and volumes with their class definitions, for whole statements.
class Storage : public WXNQL_InstanceSource {
public:
    Storage() : classes(new cqltest::Repository()), installed(classes)
    {
        classes->add("root/test", "Disk")
            .property("Name", CWexaType::string)
            .property("Size", CWexaType::uint32);
        classes->add("root/test", "Volume")
            .property("Id", CWexaType::string)
            .property("Disk", CWexaType::string);
        classes->add("root/test", "Shelf")
            .property("Name", CWexaType::string)
            .property("Slots", arrayOf("uint32"))
            .property("Labels", arrayOf("string"))
            .property("Count", CWexaType::uint32);
    }
    static WXNSmrPtr<IWexaType> arrayOf(const char* name)
    {
        return WXNSmrPtr<IWexaType>(new CWexaType(name, true, false, true, false, false));
    }
    WXNSmrPtr<IWexaClass> getClass(const WXNString& nameSpace, const WXNString& className) override
    {
        return classes->getClass(nameSpace, className);
    }
    InstanceList enumerateInstances(const WXNString&, const WXNString& className,
                                    const PropertyList&, const WXNString&,
                                    const WXNString&) override
    {
        InstanceList list(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        if (className.equalsIgnoreCase("Disk")) {
            list->append(instance("Disk", "a", {{"Name", text("a")}, {"Size", u32(10)}}));
            list->append(instance("Disk", "b", {{"Name", text("b")}, {"Size", u32(30)}}));
        } else if (className.equalsIgnoreCase("Shelf")) {
            // NULL elements absent and of their type, in the middle and at
            // the ends; an empty text; a NULL count and a NULL array.
            WXNSmrPtr<WXNValSlist<Value> > slots(new WXNValSlist<Value>());
            slots->append(Value());
            slots->append(u32(2));
            slots->append(Value(new CWexaValue(CWexaType::uint32)));
            slots->append(u32(4));
            slots->append(Value());
            WXNSmrPtr<WXNValSlist<Value> > labels(new WXNValSlist<Value>());
            labels->append(text("x"));
            labels->append(Value(new CWexaValue(CWexaType::string)));
            labels->append(text(""));
            list->append(instance("Shelf", "a",
                                  {{"Name", text("a")},
                                   {"Slots", Value(new CWexaValue(slots, CWexaType::uint32))},
                                   {"Labels", Value(new CWexaValue(labels, CWexaType::string))},
                                   {"Count", Value(new CWexaValue(CWexaType::uint32))}}));
            list->append(instance("Shelf", "b",
                                  {{"Name", text("b")},
                                   {"Slots", Value(new CWexaValue(WXNSmrPtr<WXNValSlist<Value> >(),
                                                                  CWexaType::uint32))},
                                   {"Labels", Value(new CWexaValue(WXNSmrPtr<WXNValSlist<Value> >(
                                                                       new WXNValSlist<Value>()),
                                                                   CWexaType::string))},
                                   {"Count", u32(2)}}));
        } else {
            list->append(instance("Volume", "v", {{"Id", text("v")}, {"Disk", text("b")}}));
        }
        return list;
    }
    InstanceList associators(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                             const WXNString&, const WXNString&, const PropertyList&) override
    {
        return InstanceList();
    }
    WXNSmrPtr<IWexaObject> getInstance(const WXNString&, const WXNSmrPtr<IWexaInstanceName>&,
                                       const PropertyList&) override
    {
        return WXNSmrPtr<IWexaObject>();
    }
    cqltest::Repository* classes;
    cqltest::InstalledRepository installed;
};

// Each row of the answer as its cells' classes and property names,
// "Class(p,q) Class(r)", rows joined by " | ".
std::string answer(const char* query)
{
    Storage source;
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setInstanceSource(&source);
    WXNQL_Lexer lexer(query, false);
    WXNSmrPtr<WXNQL_Executable> statement =
        WXNQL_Query::parse(symbols, lexer, false, query, "CQL", "root/test");
    WXNSmrPtr<WXNQL_DataTable> t(new WXNQL_DataTable());
    statement->execute(symbols, t, nullptr, "root/test");
    std::string rows;
    for (WXNuint32 r = 0; r < t->getRowCount(); ++r) {
        rows += r ? " | " : "";
        WXNSmrPtr<WXNQL_DataRow> row = t->getRow(r);
        for (WXNuint32 c = 0; c < row->getCellCount(); ++c)
            rows += (c ? " " : "") + str(row->getCell(c)->getClassName()) + "(" +
                    propertyNames(row->getCell(c)) + ")";
    }
    return rows;
}

TEST(SelectListStatement, AnswersOfWholeStatements)
{
    const struct {
        const char* query;
        const char* rows;
    } cases[] = {
        {"SELECT * FROM Disk", "Disk(Name,Size) | Disk(Name,Size)"},
        {"SELECT Size FROM Disk WHERE Size > 20", "Disk(Size)"},
        {"SELECT Disk.* FROM Disk WHERE Name = 'a'", "Disk(Name,Size)"},
        {"SELECT d.Name FROM Disk AS d WHERE d.Size < 20", "Disk(Name)"},
        {"SELECT v.Id, d.Size FROM Disk AS d, Volume AS v WHERE v.Disk = d.Name",
         "Volume(Id) Disk(Size)"},
        {"SELECT COUNT(Disk.Size) AS n, SUM(Disk.Size) AS total FROM Disk", "VALUES(N,TOTAL)"},
        {"SELECT Name, OBJECTPATH(Disk) FROM Disk WHERE Size = 10", "Disk(Name) VALUES(OBJECTPATH_DISK_NONE)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        try {
            EXPECT_EQ(c.rows, answer(c.query));
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << str(e.getType()) << ": " << str(e.getMessage());
        }
    }
}

// ---- aggregates in the result table ------------------------------------

struct AggregateCase {
    const char* query;
    std::vector<Value> values;  // p of each row
    const char* name;           // the values object's property
    const char* type;           // its type, "null" for none
    const char* text;
};

TEST(SelectListAggregates, ComputedOverAllRows)
{
    const AggregateCase cases[] = {
        {"SELECT MIN(c.p) AS lo FROM c", {u32(5), u32(3), Value(), u32(7)}, "LO", "uint32", "3"},
        {"SELECT MIN(c.p) FROM c", {u32(5)}, "MIN_C_p", "uint64", "5"},
        {"SELECT MAX(c.p) FROM c", {s32(-5), s32(-3), Value()}, "MAX_C_p", "sint32", "-3"},
        {"SELECT COUNT(c.p) FROM c", {u32(1), Value(), u32(2), u32(3)}, "COUNT_C_p", "uint64", "3"},
        {"SELECT COUNT(c.p) FROM c", {}, "COUNT_C_p", "uint64", "0"},
        {"SELECT AVG(c.p) FROM c", {s32(1), s32(2), Value()}, "AVG_C_p", "real64", "1.500000000000000E+00"},
        {"SELECT SUM(c.p) FROM c", {s16(7), s16(-2), s16(100)}, "SUM_C_p", "sint64", "105"},
        {"SELECT SUM(c.p) FROM c", {Value(), Value()}, "SUM_C_p", "null", ""},
    };
    for (const AggregateCase& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::vector<WXNSmrPtr<IWexaObject> > > rows;
        for (const Value& v : c.values)
            rows.push_back({instance("C", "k", {{"p", v}})});
        WXNSmrPtr<WXNQL_DataTable> t = table({"C"}, rows);
        run(c.query, t);
        ASSERT_EQ(1u, t->getColumnCount());
        EXPECT_EQ("VALUES", str(t->getColumnHeader(0)->getName()));
        ASSERT_EQ(1u, t->getRowCount());
        WXNSmrPtr<IWexaObject> values = t->getRow(0)->getCell(0u);
        WXNSmrPtr<IWexaProperty> p = values->getPropertyByName(c.name, true);
        ASSERT_FALSE(p.IsNull());
        EXPECT_TRUE(p->isKey());
        EXPECT_EQ(c.type, typeOf(p->getValue()));
        if (!p->getValue().IsNull()) {
            EXPECT_EQ(c.text, str(p->getValue()->getAsString()));
        }
    }
}

TEST(SelectListAggregates, EachFunctionCountsItsOwnValues)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"a", s32(2)}, {"b", s32(1)}})},
                      {instance("C", "2", {{"a", Value()}, {"b", s32(2)}})},
                      {instance("C", "3", {{"a", s32(4)}, {"b", Value()}})}});
    run("SELECT AVG(c.a), SUM(c.b), MIN(c.a), MAX(c.b) AS hi FROM c", t);
    WXNSmrPtr<IWexaObject> values = t->getRow(0)->getCell(0u);
    EXPECT_EQ("AVG_C_a,SUM_C_b,MIN_C_a,HI", propertyNames(values));
    EXPECT_EQ(3.0, values->getPropertyByName("AVG_C_a", true)->getValue()->getAsDouble());
    EXPECT_EQ(3, values->getPropertyByName("SUM_C_b", true)->getValue()->getAsInt64());
    // The values object is of the namespace the query ran in.
    EXPECT_EQ("root/test", str(IWexaObject::getLocalNameSpace(values)));
}

TEST(SelectListAggregates, NonNumericPropertyIsRefused)
{
    struct {
        const char* query;
        std::vector<Value> values;
        const char* message;
    } cases[] = {
        {"SELECT MIN(c.p) FROM c", {text("a")}, "Property data type must be numeric for function MIN"},
        {"SELECT SUM(c.p) FROM c", {Value(), u32(1), text("a")},
         "Property data type must be numeric for function SUM"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        std::vector<std::vector<WXNSmrPtr<IWexaObject> > > rows;
        for (const Value& v : c.values)
            rows.push_back({instance("C", "k", {{"p", v}})});
        WXNSmrPtr<WXNQL_DataTable> t = table({"C"}, rows);
        try {
            run(c.query, t);
            ADD_FAILURE() << "accepted";
        } catch (const WXNQL_Exception& e) {
            EXPECT_EQ(WXNQL_Exception::WXNQL_INVALID_DATA_TYPE, e.getCode());
            EXPECT_EQ(16u, e.getCIMErrorCode());
            EXPECT_EQ(c.message, str(e.getMessage()));
        }
    }
}

TEST(SelectListAggregates, MinAndMaxOfValueLists)
{
    WXNValSlist<Value> values;
    EXPECT_THROW(Min(values), WexaBaseException);
    values.append(u32(4));
    values.append(u32(2));
    values.append(u32(9));
    values.append(u32(2));
    EXPECT_EQ(values.at(1).Get(), Min(values).Get());  // the first of equal values
    EXPECT_EQ(values.at(2).Get(), Max(values).Get());
    values.append(Value());
    EXPECT_THROW(Min(values), WexaBaseException);
}

// ---- XML table ---------------------------------------------------------

std::string cell(const char* name, const char* type, int isArray, int pos)
{
    return std::string("<TABLECELL.DECLARATION NAME=\"") + name + "\" TYPE=\"" + type +
           "\" ISARRAY=\"" + std::to_string(isArray) + "\" CELLPOS=\"" + std::to_string(pos) +
           "\"></TABLECELL.DECLARATION>\n";
}

std::string frame(const std::string& header, const std::string& rows)
{
    return "\n<IRETURNVALUE>\n<TABLE>\n<TABLEROW.DECLARATION>\n" + header +
           "</TABLEROW.DECLARATION>\n" + rows + "</TABLE>\n</IRETURNVALUE>\n";
}

TEST(SelectListXml, PropertyCellsNullsAndEscaping)
{
    WXNSmrPtr<WXNQL_DataTable> t = table(
        {"C"}, {{instance("C", "1", {{"p", u32(7)}, {"s", text("a&b<c")}})},
                {instance("C", "2", {{"p", Value()}, {"s", text("plain")}})}});
    std::string xml = run("SELECT c.p, c.s AS x FROM c", t, true);
    EXPECT_EQ(frame(cell("C.p", "uint32", 0, 0) + cell("X", "string", 0, 1),
                    "<TABLEROW>\n<VALUE>7</VALUE>\n<VALUE>a&amp;b&lt;c</VALUE>\n</TABLEROW>\n"
                    "<TABLEROW>\n<VALUE.NULL></VALUE.NULL>\n<VALUE>plain</VALUE>\n</TABLEROW>\n"),
              xml);
}

TEST(SelectListXml, ArraysReferencesAndFirst)
{
    WXNSmrPtr<WXNValSlist<Value> > elements(new WXNValSlist<Value>());
    elements->append(u32(1));
    elements->append(Value());
    elements->append(u32(3));
    Value array(new CWexaValue(elements, CWexaType::uint32));
    WXNSmrPtr<WXNQL_DataTable> t = table({"C"}, {{instance("C", "1", {{"a", array}})},
                                                 {instance("C", "2", {{"a", array}})},
                                                 {instance("C", "3", {{"a", array}})}});
    std::string xml = run("SELECT FIRST 1 c.a FROM c", t, true);
    EXPECT_NE(std::string::npos, xml.find(cell("C.a", "uint32", 1, 0)));
    EXPECT_NE(std::string::npos,
              xml.find("<TABLEROW>\n<VALUE.ARRAY>\n<VALUE>1</VALUE>\n<VALUE.NULL></VALUE.NULL>\n"
                       "<VALUE>3</VALUE>\n</VALUE.ARRAY>\n</TABLEROW>\n</TABLE>"));
    EXPECT_EQ(std::string::npos, xml.find("<TABLEROW>", xml.find("<TABLEROW>") + 1));

    WXNSmrPtr<WXNQL_DataTable> u = table({"C"}, {{instance("C", "1", {{"p", u32(1)}})}});
    EXPECT_EQ(frame(cell("C.p", "uint32", 0, 0), ""), run("SELECT FIRST 0 c.p FROM c", u, true));

    WXNSmrPtr<WXNQL_DataTable> v = table({"C"}, {{instance("C", "1", {{"p", u32(1)}})}});
    xml = run("SELECT OBJECTPATH(c) AS path FROM c", v, true);
    EXPECT_NE(std::string::npos, xml.find("<VALUE.REFERENCE>"));
    EXPECT_NE(std::string::npos, xml.find("</VALUE.REFERENCE>\n</TABLEROW>"));
}

TEST(SelectListXml, AsteriskWritesEveryPropertyOfEachColumn)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"A", "B"}, {{instance("A", "1", {{"x", u32(1)}}),
                            instance("B", "1", {{"y", text("t")}, {"z", Value()}})},
                           {WXNSmrPtr<IWexaObject>(), instance("B", "2", {{"y", text("u")}, {"z", u32(5)}})}});
    EXPECT_EQ(frame(cell("A.x", "uint32", 0, 0) + cell("B.y", "string", 0, 1) +
                        cell("B.z", "String", 0, 2),
                    "<TABLEROW>\n<VALUE>1</VALUE>\n<VALUE>t</VALUE>\n<VALUE.NULL></VALUE.NULL>\n"
                    "</TABLEROW>\n<TABLEROW>\n<VALUE>u</VALUE>\n<VALUE>5</VALUE>\n</TABLEROW>\n"),
              run("SELECT * FROM a, b", t, true));
}

TEST(SelectListXml, ExpressionsAndAggregates)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"p", s32(1)}})}, {instance("C", "2", {{"p", s32(5)}})}});
    EXPECT_EQ(frame(cell("X", "sint32", 0, 0) + cell("Y", "string", 0, 1),
                    "<TABLEROW>\n<VALUE>2</VALUE>\n<VALUE>k</VALUE>\n</TABLEROW>\n"
                    "<TABLEROW>\n<VALUE>6</VALUE>\n<VALUE>k</VALUE>\n</TABLEROW>\n"),
              run("SELECT c.p + 1 AS x, 'k' AS y FROM c", t, true));

    // COUNT counts every row here, null or not; the others compute once.
    WXNSmrPtr<WXNQL_DataTable> u = table(
        {"C"}, {{instance("C", "1", {{"p", u32(4)}})}, {instance("C", "2", {{"p", u32(2)}})},
                {instance("C", "3", {{"p", u32(9)}})}, {instance("C", "4", {{"p", u32(3)}})}});
    EXPECT_EQ(frame(cell("C.p", "uint32", 0, 0) + cell("C.p", "uint32", 0, 1) +
                        cell("C.p", "uint32", 0, 2),
                    "<TABLEROW>\n<VALUE>2</VALUE>\n<VALUE>4</VALUE>\n<VALUE>18</VALUE>\n"
                    "</TABLEROW>\n"),
              run("SELECT MIN(c.p), COUNT(c.p), SUM(c.p) FROM c", u, true));

    WXNSmrPtr<WXNQL_DataTable> withNull = table(
        {"C"}, {{instance("C", "1", {{"p", u32(4)}})}, {instance("C", "2", {{"p", Value()}})},
                {instance("C", "3", {{"p", u32(9)}})}, {instance("C", "4", {{"p", u32(3)}})}});
    std::string xml = run("SELECT COUNT(c.p) AS n FROM c", withNull, true);
    EXPECT_NE(std::string::npos, xml.find("<TABLEROW>\n<VALUE>4</VALUE>\n</TABLEROW>\n"));
    // The result table counts the values that are there.
    EXPECT_EQ(3u, withNull->getRow(0)->getCell(0u)->getPropertyByName("N", true)->getValue()->getAsUInt64());

    WXNSmrPtr<WXNQL_DataTable> none = table({"C"}, {});
    EXPECT_EQ(frame(cell("C.p", "String", 0, 0) + cell("C.p", "String", 0, 1),
                    "<VALUE>0</VALUE>\n<VALUE>0</VALUE>\n"),
              run("SELECT MIN(c.p), COUNT(c.p) FROM c", none, true));
}

TEST(SelectListXml, AggregateChecksOnTheFirstRow)
{
    WXNSmrPtr<WXNQL_DataTable> t =
        table({"C"}, {{instance("C", "1", {{"p", Value()}, {"s", text("a")}})}});
    struct {
        const char* query;
        const char* message;
    } cases[] = {
        {"SELECT MIN(c.p) FROM c", "Aggregate functions must contain a valid expression."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.query);
        WXNSmrPtr<WXNQL_DataTable> copy = table({"C"}, {{t->getRow(0)->getCell(0u)}});
        try {
            run(c.query, copy, true);
            ADD_FAILURE() << "accepted";
        } catch (const WXNQL_ParseException& e) {
            EXPECT_EQ(15, e.getCode());
            EXPECT_EQ(0u, e.getLineNr());
            EXPECT_EQ(c.message, str(e.getMessage()));
        }
    }
}

TEST(SelectListXml, FailingRowEndsWithTheErrorElement)
{
    WXNSmrPtr<WXNQL_DataTable> t = table(
        {"C"}, {{instance("C", "1", {{"p", text("ok")}})},
                {instance("C", "2", {{"p", Value(new FailingValue())}})},
                {instance("C", "3", {{"p", text("never")}})}});
    std::string xml = run("SELECT c.p FROM c", t, true);
    EXPECT_TRUE(logEnvironment->log->has("Caught an exception occured while streaming the data."));
    EXPECT_NE(std::string::npos,
              xml.find("<TABLEROW>\n<VALUE>ok</VALUE>\n</TABLEROW>\n<TABLEROW>\n<ERROR CODE=\"0\" "
                       "DESCRIPTION=\"Caught an exception occured while streaming the data.\" />"
                       "</TABLE>\n</IRETURNVALUE>\n"));
    EXPECT_EQ(std::string::npos, xml.find("never"));
}

// The table a whole statement writes, as the query page's ExecuteQuery
// answer carries it.
std::string tableOf(const char* query)
{
    Storage source;
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setInstanceSource(&source);
    WXNQL_Lexer lexer(query, false);
    WXNSmrPtr<WXNQL_Executable> statement = WXNQL_Query::parse(symbols, lexer, false, query, "CQL", "root/test");
    WXNSmrPtr<WXNQL_DataTable> t(new WXNQL_DataTable());
    std::ostringstream xml;
    statement->execute(symbols, t, &xml, "root/test");
    return xml.str();
}

// A NULL element of an array is a VALUE.NULL in its place, whether the
// array holds no value object there or a value of its type that holds
// nothing; so is a scalar that holds nothing, and an array that holds
// nothing; an empty text stays an empty VALUE.
TEST(SelectListXml, ANullKeepsItsPlace)
{
    const std::string null = "<VALUE.NULL></VALUE.NULL>\n";
    EXPECT_EQ(frame(cell("SHELF.Name", "string", 0, 0) + cell("SHELF.Slots", "uint32", 1, 1) +
                        cell("SHELF.Labels", "string", 1, 2) + cell("SHELF.Count", "uint32", 0, 3),
                    "<TABLEROW>\n<VALUE>a</VALUE>\n<VALUE.ARRAY>\n" + null + "<VALUE>2</VALUE>\n" + null +
                        "<VALUE>4</VALUE>\n" + null + "</VALUE.ARRAY>\n<VALUE.ARRAY>\n<VALUE>x</VALUE>\n" + null +
                        "<VALUE></VALUE>\n</VALUE.ARRAY>\n" + null + "</TABLEROW>\n<TABLEROW>\n<VALUE>b</VALUE>\n" +
                        null + "<VALUE.ARRAY>\n</VALUE.ARRAY>\n<VALUE>2</VALUE>\n</TABLEROW>\n"),
              tableOf("SELECT Name, Slots, Labels, Count FROM Shelf"));
}

}  // namespace
