// Chains of + - * / fold from the left, whatever the shape of the tree:
// the same condition gives the same answer through the statement's table
// evaluation and through the filter statement's instance matching.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "CQLQueryException.h"
#include "CQLQueryStatement.h"
#include "CQLTestClasses.h"
#include "CWexaBaseObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNQL_DataTable.h"
#include "WXNQL_Executable.h"
#include "WXNQL_InstanceSource.h"
#include "WXNQL_Lexer.h"
#include "WXNQL_Query.h"
#include "WXNQL_SymbolTable.h"

namespace {

const char* const NS = "root/chain";

typedef WXNSmrPtr<IWexaValue> Value;
typedef WXNSmrPtr<IWexaObject> Obj;

std::string str(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

// Class Num: A 10, B 4, C 3, D 2, Z 0 (sint32), N (sint32, no value),
// R 7.5 (real64), S 'a' (string).
class Classes : public ::testing::Environment {
public:
    void SetUp() override
    {
        _log.reset(new cqltest::ServerLog());
        cqltest::Repository* repository = new cqltest::Repository();
        repository->add(NS, "Num")
            .property("Key", CWexaType::string)
            .property("A", CWexaType::sint32)
            .property("B", CWexaType::sint32)
            .property("C", CWexaType::sint32)
            .property("D", CWexaType::sint32)
            .property("Z", CWexaType::sint32)
            .property("N", CWexaType::sint32)
            .property("R", CWexaType::real64)
            .property("S", CWexaType::string);
        _installed.reset(new cqltest::InstalledRepository(repository));
    }
    void TearDown() override
    {
        _installed.reset();
        _log.reset();
    }

private:
    std::unique_ptr<cqltest::ServerLog> _log;
    std::unique_ptr<cqltest::InstalledRepository> _installed;
};
const ::testing::Environment* const classes = ::testing::AddGlobalTestEnvironment(new Classes());

Obj numbers()
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> list(new CWexaBaseObject::PropertyList());
    auto add = [&list](const char* name, const Value& value, bool key) {
        list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, key)));
    };
    add("Key", Value(new CWexaValue(WXNString("n1"))), true);
    add("A", Value(new CWexaValue(10, CWexaType::sint32)), false);
    add("B", Value(new CWexaValue(4, CWexaType::sint32)), false);
    add("C", Value(new CWexaValue(3, CWexaType::sint32)), false);
    add("D", Value(new CWexaValue(2, CWexaType::sint32)), false);
    add("Z", Value(new CWexaValue(0, CWexaType::sint32)), false);
    add("N", Value(), false);
    add("R", Value(new CWexaValue(7.5, CWexaType::real64)), false);
    add("S", Value(new CWexaValue(WXNString("a"))), false);
    return Obj(new CWexaBaseObject(NS, "Num", "n1", list));
}

class Source : public WXNQL_InstanceSource {
public:
    WXNSmrPtr<IWexaClass> getClass(const WXNString&, const WXNString&) override
    {
        return WXNSmrPtr<IWexaClass>();
    }
    InstanceList enumerateInstances(const WXNString&, const WXNString&, const PropertyList&,
                                    const WXNString&, const WXNString&) override
    {
        InstanceList list(new WXNValSlist<Obj>());
        list->append(numbers());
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
};

// Whether the statement's WHERE keeps the one instance.
bool keptByTheQuery(const std::string& query)
{
    Source source;
    const WXNString text(query.c_str());
    WXNQL_SymbolTable symbols(nullptr);
    symbols.setInstanceSource(&source);
    WXNQL_Lexer lexer(text, false);
    WXNSmrPtr<WXNQL_Executable> statement =
        WXNQL_Query::parse(symbols, lexer, false, text, "CQL", NS);
    WXNSmrPtr<WXNQL_DataTable> table(new WXNQL_DataTable());
    statement->execute(symbols, table, nullptr, NS);
    return table->getRowCount() == 1;
}

// Whether the filter statement matches the instance.
bool matchedByTheStatement(const std::string& query)
{
    CQLQueryStatement statement("CQL", query.c_str(), NS, NS);
    EXPECT_EQ(QUERY_VALIDATE_SUCCESS, statement.validate());
    return statement.isMatch(numbers(), NS);
}

TEST(ArithmeticChain, FoldsFromTheLeftInBothEvaluations)
{
    const struct {
        const char* condition;
        bool holds;
    } cases[] = {
        // Nested to the right these would be 9, 3, 5 and 1.
        {"A - B - C = 3", true},
        {"A - B + C = 9", true},
        {"A / B / D = 1", true},
        {"A / D * B = 20", true},
        {"A - B - C = 9", false},
        {"A / D * B = 1", false},
        // * and / bind tighter than + and -, each level folded on its own.
        {"A - B * C - D + 4 = 0", true},
        {"A + B - C - D * D - A + 3 = 0", true},
        {"A * B / D / D * C = 30", true},
        {"A / B * D - C + A = 11", true},
        // A parenthesised comparison is one operand.
        {"A - (B - C) = 9", true},
        // Reals: (7.5 - 2) - 2 is 3.5, 7.5 / 2 / 2 is 1.875.
        {"R - D - D < 4.0", true},
        {"R / D / D < 2.0", true},
        {"R / D / D > 1.0", true},
        // Strings are joined in order.
        {"S + 'b' + 'c' = 'abc'", true},
        {"S + 'b' - 'c' = 'ab'", false},
        // A null operand, or an integer division by zero, anywhere in the
        // chain leaves no value: neither = nor <> holds.
        {"A - N - B = 6", false},
        {"A - N - B <> 6", false},
        {"N + A + B = 14", false},
        {"A + B + N <> 0", false},
        {"A / Z * B = 0", false},
        {"A / Z * B <> 0", false},
        {"A * B / Z <> 0", false},
        {"A / B / Z <> 0", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.condition);
        const std::string query = std::string("SELECT * FROM Num WHERE ") + c.condition;
        try {
            EXPECT_EQ(c.holds, keptByTheQuery(query)) << "table evaluation";
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << "table evaluation: " << str(e.getMessage());
        }
        try {
            EXPECT_EQ(c.holds, matchedByTheStatement(query)) << "instance matching";
        } catch (const WexaBaseException& e) {
            ADD_FAILURE() << "instance matching: " << str(e.getMessage());
        }
    }
}

}  // namespace
