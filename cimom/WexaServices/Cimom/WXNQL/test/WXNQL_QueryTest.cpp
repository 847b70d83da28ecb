// The query library's parser and evaluation, with instances handed in by a
// source in the test (class look-ups are covered with real registrations in
// the operation handler's query tests).
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMStatus.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Exception.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_ParseException.h"
#include "WXNQL_Query.h"
#include "WXNQL_SymbolTable.h"

namespace {

std::string str(const WXNString& s)
{
    return s.data() == nullptr ? std::string() : std::string(s.data(), s.length());
}

WXNSmrPtr<IWexaProperty> prop(const char* name, WXNSmrPtr<IWexaValue> value, bool key = false)
{
    return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key));
}

WXNSmrPtr<IWexaValue> text(const char* s)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(s)));
}

// A disk with key Name, Size (uint32), Label (string, may be null) and
// Online (boolean).
WXNSmrPtr<IWexaObject> disk(const char* name, unsigned int size, const char* label, bool online)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> props(new CWexaBaseObject::PropertyList());
    props->append(prop("Name", text(name), true));
    props->append(prop("Size", WXNSmrPtr<IWexaValue>(new CWexaValue(size, CWexaType::uint32))));
    props->append(prop("Label", label ? text(label) : WXNSmrPtr<IWexaValue>()));
    props->append(prop("Online", WXNSmrPtr<IWexaValue>(new CWexaValue(online, CWexaType::boolean))));
    return WXNSmrPtr<IWexaObject>(new CWexaBaseObject("root/test", "Test_Disk", name, props));
}

class Disks : public WXNQL_InstanceSource {
public:
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    InstanceList enumerateInstances(const WXNString& nameSpace, const WXNString& className) override
    {
        asked.push_back(str(nameSpace) + ":" + str(className));
        if (fail)
            throw WXNQL_Exception("Disks", "fetch refused", WXNQL_Exception::FETCH,
                                  CIM_ERR_ACCESS_DENIED);
        InstanceList list(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        list->append(disk("d1", 100, "boot", true));
        list->append(disk("d2", 250, "Data", false));
        list->append(disk("d3", 4000, nullptr, true));
        return list;
    }
    std::vector<std::string> asked;
    bool fail = false;
};

WXNSmrPtr<WXNQL_Executable> parse(WXNQL_SymbolTable& symbols, const char* query,
                                  const char* language = "CQL")
{
    WXNQL_Lexer lexer(query, false);
    return WXNQL_Query::parse(symbols, lexer, false, query, language, "root/test");
}

// Names of the result instances, in order, or "error <cim code>".
std::string run(const char* query, const char* language = "CQL")
{
    try {
        WXNQL_SymbolTable symbols(nullptr);
        WXNSmrPtr<WXNQL_Executable> statement = parse(symbols, query, language);
        Disks disks;
        symbols.setInstanceSource(&disks);
        WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
        statement->execute(symbols, table, nullptr, "root/test");
        std::string names;
        WXNValSlistIterator<WXNSmrPtr<WXNQL_DataRow> > rows(*table->getRows());
        while (rows()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaObject> > cells(*rows.key()->getAllCells());
            while (cells())
                names += (names.empty() ? "" : " ") +
                         str(cells.key()->getPropertyByName("Name", true)->getValue()->getAsString());
        }
        return names;
    } catch (const WXNQL_Exception& e) {
        return "error " + std::to_string(e.getCIMErrorCode());
    }
}

}  // namespace

TEST(WXNQL_Query, AcceptsTheSingleClassFormAndRefusesTheRest)
{
    const std::string invalid = "error " + std::to_string(CIM_ERR_INVALID_QUERY);
    const std::string feature = "error " + std::to_string(CIM_ERR_QUERY_FEATURE_NOT_SUPPORTED);
    const struct {
        const char* query;
        const char* language;
        std::string expected;
    } cases[] = {
        {"SELECT * FROM Test_Disk", "CQL", "d1 d2 d3"},
        {"select * from Test_Disk;", "wql", "d1 d2 d3"},
        {"SeLeCt Name, Size FrOm Test_Disk WhErE Size > 100", "DMTF:CQL", "d2 d3"},
        {"SELECT * FROM Test_Disk WHERE Size >= 250 AND Online = TRUE", "CQL", "d3"},
        {"SELECT * FROM Test_Disk WHERE Size < 200 OR Label = 'Data'", "CQL", "d1 d2"},
        // AND binds tighter than OR.
        {"SELECT * FROM Test_Disk WHERE Name = 'd3' OR Size = 100 AND Online = FALSE", "CQL", "d3"},
        {"SELECT * FROM Test_Disk WHERE Size <> 100", "CQL", "d2 d3"},
        {"SELECT * FROM Test_Disk WHERE Size != -1", "CQL", "d1 d2 d3"},
        {"SELECT * FROM Test_Disk WHERE Size <= 2.5e2", "CQL", "d1 d2"},
        // CQL compares texts with case, WQL without.
        {"SELECT * FROM Test_Disk WHERE Label = 'data'", "CQL", ""},
        {"SELECT * FROM Test_Disk WHERE Label = \"data\"", "WQL", "d2"},
        // A null value matches no comparison, not even <>.
        {"SELECT * FROM Test_Disk WHERE Label <> 'boot'", "CQL", "d2"},
        {"SELECT * FROM Test_Disk WHERE Missing = 'x'", "CQL", ""},
        {"SELECT * FROM Test_Disk WHERE Label = 'it''s'", "CQL", ""},
        // Refused.
        {"", "CQL", invalid},
        {"SELECT", "CQL", invalid},
        {"SELECT * Test_Disk", "CQL", invalid},
        {"SELECT * FROM", "CQL", invalid},
        {"SELECT Name, FROM Test_Disk", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE Size > ", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE Size 5", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE Label = 'open", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE Size > 12ab", "CQL", invalid},
        {"SELECT * FROM Test_Disk WHERE Online > TRUE", "CQL", invalid},
        {"SELECT * FROM Test_Disk extra", "CQL", invalid},
        {"SELECT * FROM Test_Disk # x", "CQL", invalid},
        {"DELETE FROM Test_Disk", "CQL", invalid},
        {"SELECT * FROM A, B", "CQL", feature},
        {"SELECT * FROM A JOIN B", "CQL", feature},
        {"SELECT * FROM Test_Disk AS d", "CQL", feature},
        {"SELECT d.Name FROM Test_Disk", "CQL", feature},
        {"SELECT * FROM Test_Disk WHERE NOT Size = 1", "CQL", feature},
        {"SELECT * FROM Test_Disk WHERE Label IS NULL", "CQL", feature},
        {"SELECT * FROM Test_Disk WHERE Label LIKE 'b%'", "CQL", feature},
        {"SELECT * FROM Test_Disk WHERE (Size = 1)", "CQL", feature},
        {"SELECT * FROM Test_Disk ORDER BY Name", "CQL", feature},
        {"SELECT * FROM Test_Disk", "SQL", feature},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, run(c.query, c.language)) << c.language << ": " << c.query;
}

TEST(WXNQL_Query, SelectsPropertiesNamesItsClassAndReportsFetchFailures)
{
    WXNQL_SymbolTable parent(nullptr);
    WXNQL_SymbolTable symbols(&parent);
    WXNSmrPtr<WXNQL_Executable> statement = parse(symbols, "SELECT Size FROM Test_Disk WHERE Name = 'd2'");
    ASSERT_EQ(1u, statement->getClassNames()->entries());
    EXPECT_EQ("Test_Disk", str(statement->getClassNames()->first()));
    EXPECT_EQ("Test_Disk", str(symbols.getClassNames()->first()));

    // Without a source the statement cannot run.
    WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
    EXPECT_THROW(statement->execute(symbols, table, nullptr, "root/test"), WXNQL_Exception);

    // The parent's source serves the nested table.
    Disks disks;
    parent.setInstanceSource(&disks);
    std::ostringstream out;
    statement->execute(symbols, table, &out, "root/test");
    ASSERT_EQ(1u, table->getRows()->entries());
    WXNSmrPtr<IWexaObject> cell = table->getRows()->first()->getAllCells()->first();
    EXPECT_FALSE(cell->getPropertyByName("Size", true).IsNull());
    EXPECT_TRUE(cell->getPropertyByName("Label", true).IsNull()) << "projected away";
    EXPECT_EQ("d2", str(cell->getInstanceName()->toString()).substr(str(cell->getInstanceName()->toString()).find("d2"), 2));
    EXPECT_EQ(std::vector<std::string>{"root/test:Test_Disk"}, disks.asked);
    EXPECT_NE(std::string::npos, out.str().find("d2"));

    disks.fail = true;
    try {
        statement->execute(symbols, table, nullptr, "root/test");
        FAIL() << "fetch failure not reported";
    } catch (const WXNQL_Exception& e) {
        EXPECT_EQ(CIM_ERR_ACCESS_DENIED, e.getCIMErrorCode());
        EXPECT_EQ(WXNQL_Exception::FETCH, e.getCode());
    }
    // A parse exception is one of the library's exceptions, with its code.
    try {
        parse(symbols, "SELECT");
        FAIL();
    } catch (const WXNQL_ParseException& e) {
        EXPECT_EQ(WXNQL_Exception::QUERY_SYNTAX, e.getCode());
        EXPECT_NE(std::string::npos, str(e.getMessage()).find("position"));
    }
}
