// Qualifier definitions, typed qualifier values and qualifier inheritance
// along parent links, with "restricted" definitions.
#include <gtest/gtest.h>

#include "CIMOMException.h"
#include "CI_Exception.h"
#include "ClassTreeTestSupport.h"
#include "MetadataException.h"
#include "ProvListQualified.h"
#include "ProvListQualifier.h"
#include "WexaBaseException.h"

using namespace classtree;

namespace {

const uint32_t RESTRICTED = qumo::ProvListQualifierDef::RESTRICTED;

void define(const char* name, const char* type, bool isArray = false, uint32_t flavor = 0)
{
    qumo::ProvListQualifierDef::insertDef(name, type, isArray, 0x7FFFFFFF, flavor,
                                          WXNSmrPtr<IWexaValue>());
}

std::vector<std::string> qualifierNames(qumo::Iterator<const qumo::IQualifier&>& it)
{
    std::vector<std::string> names;
    while (it.hasNext())
        names.push_back(str(it.next().getDefinition().getName()));
    return names;
}

TEST(ProvListQualifierDef, FirstDefinitionOfANameStays)
{
    define("TdFirst", "string");
    define("TDFIRST", "uint32", true, RESTRICTED);
    const qumo::ProvListQualifierDef* def = qumo::ProvListQualifierDef::findQualifierDef("tdfirst");
    ASSERT_NE(nullptr, def);
    EXPECT_EQ("TdFirst", str(def->getName()));
    EXPECT_EQ("string", str(def->getType().getName()));
    EXPECT_FALSE(def->getType().isArray());
    EXPECT_TRUE(def->isInheritable());
    EXPECT_EQ(def, &qumo::ProvListQualifierDef::getQualifierDef("TDFIRST"));
    EXPECT_EQ(nullptr, qumo::ProvListQualifierDef::findQualifierDef("TdMissing"));

    try {
        qumo::ProvListQualifierDef::getQualifierDef("TdMissing");
        FAIL() << "no exception";
    } catch (const CIMOMException& e) {
        EXPECT_EQ("Qualifier Def TdMissing is not recognized. ", str(e.getMessage()));
        EXPECT_EQ("ProvListQualifierDef::findQualifierDef()", str(e.getWhere()));
        EXPECT_EQ(1, e.getCode());
    }

    define("tdB", "string");
    define("TDa", "string");
    qumo::ProvListQualifierDef::DefList all = qumo::ProvListQualifierDef::getQualifierDefList();
    std::vector<std::string> names;
    WXNValSlistIterator<const qumo::ProvListQualifierDef*> it(*all);
    while (it())
        names.push_back(str(it.key()->getName()));
    auto a = std::find(names.begin(), names.end(), "TDa");
    auto b = std::find(names.begin(), names.end(), "tdB");
    ASSERT_TRUE(a != names.end() && b != names.end());
    EXPECT_LT(a - names.begin(), b - names.begin()) << "ordered without regard to letter case";
}

TEST(ProvListQualifier, ValuesAreTypedByTheDefinition)
{
    define("TvBool", "boolean");
    define("TvBoolCap", "Boolean");
    define("TvS16", "sint16");
    define("TvS32", "sint32");
    define("TvS64", "sint64");
    define("TvU32", "uint32");
    define("TvU64", "uint64");
    define("TvStr", "string");
    define("TvArr", "string", true);
    define("TvIntArr", "uint8", true);

    struct Case {
        const char* qualifier;
        std::initializer_list<const char*> values;
        bool hasValue;
        const char* type;
        const char* text;  // of a scalar
        int elements;      // of an array, -1 for a scalar
    };
    const Case cases[] = {
        {"TvBool", {}, true, "boolean", "true", -1},
        {"TvBoolCap", {}, false, "", "", -1},
        {"TvBool", {"TRUE"}, true, "boolean", "true", -1},
        {"TvBool", {"yes"}, true, "boolean", "false", -1},
        {"TvS16", {"70000"}, true, "sint32", "70000", -1},
        {"TvS32", {"abc"}, true, "sint32", "0", -1},
        {"TvS32", {"12abc"}, true, "sint32", "12", -1},
        {"TvS64", {"-9000000000"}, true, "sint64", "-9000000000", -1},
        {"TvU32", {"-1"}, true, "uint32", "4294967295", -1},
        {"TvU64", {"18000000000000000000"}, true, "uint64", "18000000000000000000", -1},
        {"TvStr", {"first", "second"}, true, "string", "first", -1},
        {"TvArr", {}, true, "string", "", 0},
        {"TvArr", {"a", "b", "c"}, true, "string", "", 3},
        {"TvIntArr", {"7", "x"}, true, "uint8", "", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.qualifier) + " with " + std::to_string(c.values.size()) + " values");
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderQualifier> record = qualifier(c.qualifier, c.values);
        qumo::ProvListQualifier q(record->_qualifierName, record->_values);
        ASSERT_EQ(c.hasValue, q.hasValue());
        if (!c.hasValue) {
            try {
                q.getValue();
                FAIL() << "no exception";
            } catch (const qumo::MetadataException& e) {
                EXPECT_EQ("No value availalble for qualifier " + std::string(c.qualifier), e.what());
            }
            continue;
        }
        const IWexaValue& value = q.getValue();
        EXPECT_EQ(c.type, str(value.getType()->getName()));
        if (c.elements < 0) {
            EXPECT_FALSE(value.getType()->isArray());
            EXPECT_EQ(c.text, str(value.toString()));
        } else {
            EXPECT_TRUE(value.getType()->isArray());
            ASSERT_FALSE(value.getArray().IsNull());
            EXPECT_EQ(uint64_t(c.elements), value.getArray()->entries());
        }
    }

    qumo::ProvListQualifier ints("TvIntArr", qualifier("TvIntArr", {"7", "x"})->_values);
    EXPECT_EQ("uint32", str(ints.getValue().getArray()->at(0)->getType()->getName()));
    EXPECT_EQ("7", str(ints.getValue().getArray()->at(0)->toString()));
    EXPECT_EQ("0", str(ints.getValue().getArray()->at(1)->toString()));
}

TEST(ProvListQualifier, UnknownDefinitionOrValueTypeFails)
{
    define("TuReal", "real64");
    EXPECT_THROW(qumo::ProvListQualifier("TuReal", qualifier("TuReal", {"1.5"})->_values), CI_ExFatal);
    EXPECT_THROW(qumo::ProvListQualifier("TuNone", qualifier("TuNone")->_values), CIMOMException);
    // Without a value there is nothing to convert.
    EXPECT_FALSE(qumo::ProvListQualifier("TuReal", qualifier("TuReal")->_values).hasValue());
    // The class of origin is asked only once it was set.
    define("TuStr", "string");
    qumo::ProvListQualifier q("TuStr", qualifier("TuStr")->_values);
    EXPECT_THROW(q.getClassOrigin(), CI_ExFatal);
    EXPECT_THROW(q.setClassOrigin(WXNSmrPtr<IWexaClass>()), CI_ExFatal);
}

TEST(ProvListQualified, NamesFollowTheDefinitionSpelling)
{
    define("TnKey", "boolean");
    qumo::ProvListQualified element(qualifiers({qualifier("TNKEY")}), nullptr);
    std::vector<std::string> names = drain(*element.implGetQualifierNames(false));
    EXPECT_EQ(std::vector<std::string>{"TnKey"}, names);
    EXPECT_NE(nullptr, element.implFindQualifier("tnkey", false));
}

// grand: Shared, Hidden(restricted), Plain; parent: Shared, Hidden is
// restricted there too; child: Own, SHARED.
TEST(ProvListQualified, InheritedQualifiersSkipRestrictedAndRepeatedNames)
{
    define("TiShared", "string");
    define("TiHidden", "string", false, RESTRICTED);
    define("TiPlain", "string");
    define("TiOwn", "string");
    define("TiLocal", "string", false, RESTRICTED);
    qumo::ProvListQualified grand(
        qualifiers({qualifier("TiShared", {"grand"}), qualifier("TiHidden", {"grand"}),
                    qualifier("TiPlain", {"grand"})}),
        nullptr);
    qumo::ProvListQualified parent(
        qualifiers({qualifier("TiShared", {"parent"}), qualifier("TiHidden", {"parent"})}), &grand);
    qumo::ProvListQualified child(
        qualifiers({qualifier("TiOwn", {"child"}), qualifier("TiLocal", {"child"}),
                    qualifier("TISHARED", {"child"})}),
        &parent);

    IQualifierIteratorRef deep = child.implGetQualifiers(true);
    std::vector<std::string> values;
    while (deep->hasNext())
        values.push_back(str(deep->next().getValue().toString()));
    // Own qualifiers are served even when restricted; the parent's
    // restricted TiHidden hides the grandparent's as well.
    EXPECT_EQ((std::vector<std::string>{"child", "child", "child", "grand"}), values);
    EXPECT_THROW(deep->next(), WexaBaseException);

    EXPECT_EQ((std::vector<std::string>{"TiOwn", "TiLocal", "TiShared", "TiPlain"}),
              drain(*child.implGetQualifierNames(true)));
    EXPECT_EQ((std::vector<std::string>{"TiOwn", "TiLocal", "TiShared"}),
              drain(*child.implGetQualifierNames(false)));
    IQualifierIteratorRef own = child.implGetQualifiers(false);
    EXPECT_EQ((std::vector<std::string>{"TiOwn", "TiLocal", "TiShared"}), qualifierNames(*own));

    // Lookups do not consult the flavor.
    const qumo::IQualifier* hidden = child.implFindQualifier("tihidden", true);
    ASSERT_NE(nullptr, hidden);
    EXPECT_EQ("parent", str(hidden->getValue().toString()));
    EXPECT_EQ(nullptr, child.implFindQualifier("TiHidden", false));
    EXPECT_EQ("grand", str(child.implFindQualifier("TiPlain", true)->getValue().toString()));
    EXPECT_EQ(nullptr, child.implFindQualifier("TiNothing", true));

    // Empty levels are skipped.
    qumo::ProvListQualified empty(qualifiers({}), &parent);
    qumo::ProvListQualified below(qualifiers({}), &empty);
    EXPECT_EQ((std::vector<std::string>{"TiShared", "TiPlain"}), drain(*below.implGetQualifierNames(true)));
}

}  // namespace
