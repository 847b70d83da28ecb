#include <gtest/gtest.h>

#include <thread>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "support/FixtureClasses.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::InstanceConstraints;
using api::Type;
using api::Value;
typedef InstanceConstraints::ClientQueryInfo ClientQueryInfo;
typedef ClientQueryInfo::StringAndLanguageFormat Format;

const struct {
    const api::PropertyDef& (*get)();
    const char* name;
    Type::TypeE type;
    const char* description;
} CONSTRAINTS[] = {
    {&ClientQueryInfo::getConstraintDef, "com.vantor.tirsa.api.ClientQueryInfo", Type::TYPE_STRING,
     "String constraint indicating which, if any, client query language has been given as part "
     "of the operation which is currently being processed."},
    {&InstanceConstraints::getSpecifiedInstance, "com.vantor.tirsa.api.SpecifiedInstance",
     Type::TYPE_REFERENCE,
     "InstanceRef constraint indicating the identity of the desired instance.  If not present, "
     "the default is to return all instances that would otherwise have been returned."},
    {&InstanceConstraints::getPropertyList, "com.vantor.tirsa.api.PropertyList",
     Type::TYPE_STRING_ARRAY,
     "String array constraint indicating what, if any, properties are to be assured populated in "
     "Instances returned from operations accepting this constraint.  If the associated Property "
     "is assigned, the elements of its value are names of properties to be populated, including "
     "no non-key properties if it is empty.  If the associated Property is not assigned (is "
     "null), the effect is the same as the \"AssurePopulated == true\" constraint."},
    {&InstanceConstraints::getAssurePopulated, "com.vantor.tirsa.api.AssurePopulated",
     Type::TYPE_BOOLEAN,
     "Boolean constraint indicating whether returned Instances are to be \"populated\", as "
     "defined by the implementation.  If true, Instances returned from operations accepting "
     "this constraint must behave as if their assurePopulated() operation had been invoked."},
};

TEST(InstanceConstraintsTest, FourDefinitionsWithOneDescriptionEach)
{
    for (const auto& c : CONSTRAINTS) {
        SCOPED_TRACE(c.name);
        const api::PropertyDef& def = c.get();
        EXPECT_EQ(&def, &c.get());
        EXPECT_EQ(c.name, def.getName());
        EXPECT_EQ(c.type, def.getType().getType());
        EXPECT_FALSE(def.getDefaultValue().isAssigned());
        EXPECT_FALSE(def.isKey());
        CI_AutoPtr_U<api::ConstQualifierIterator> quals = def.getQualifiers();
        ASSERT_TRUE(quals->hasNext());
        const api::Qualifier& description = quals->next();
        EXPECT_EQ("Description", description.getName());
        EXPECT_EQ(Value(std::string(c.description), Type::TYPE_STRING), description.getValue());
        EXPECT_FALSE(quals->hasNext());
    }
}

TEST(InstanceConstraintsTest, ConcurrentFirstUseBuildsOneDefinition)
{
    std::vector<const api::PropertyDef*> seen(8);
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < seen.size(); ++i)
        threads.emplace_back([&seen, i] { seen[i] = &InstanceConstraints::getSpecifiedInstance(); });
    for (auto& t : threads)
        t.join();
    for (const api::PropertyDef* d : seen)
        EXPECT_EQ(&InstanceConstraints::getSpecifiedInstance(), d);
}

Value queryValue(const std::vector<std::string>& parts)
{
    Value v(Type::TYPE_STRING_ARRAY);
    v.getArray();
    for (const auto& p : parts)
        v.getArray().push_back(Value(p, Type::TYPE_STRING));
    return v;
}

TEST(InstanceConstraintsTest, ClientQueryIsFoundIgnoringCaseAndRead)
{
    EXPECT_STREQ("TIRSA Query Language and String", Format::kFormatTag);
    api::PropertySet constraints;
    EXPECT_EQ(nullptr, ClientQueryInfo::getConstraint(constraints));

    // A definition spelled in another case names the same constraint.
    static const api::meta::PropertyDef otherCase("COM.VANTOR.tirsa.api.clientqueryinfo",
                                                  Type::TYPE_STRING, nullptr, nullptr, nullptr,
                                                  Value());
    constraints.insert(otherCase) = queryValue({Format::kFormatTag, "CQL", "SELECT * FROM x"});
    const api::Property* found = ClientQueryInfo::getConstraint(constraints);
    ASSERT_NE(nullptr, found);
    EXPECT_EQ(&otherCase, &found->getDefinition());

    const api::PropertyDef& def = ClientQueryInfo::getConstraintDef();
    const struct {
        const char* what;
        Value value;
        bool read;
    } cases[] = {
        {"tag, language, text", queryValue({Format::kFormatTag, "CQL", "SELECT * FROM x"}), true},
        {"more than three", queryValue({Format::kFormatTag, "CQL", "SELECT * FROM x", "more"}), true},
        {"other tag", queryValue({"TIRSA Query Language", "CQL", "q"}), false},
        {"tag in another case", queryValue({"tirsa query language and string", "CQL", "q"}), false},
        {"two elements", queryValue({Format::kFormatTag, "CQL"}), false},
        {"tag alone", queryValue({Format::kFormatTag}), false},
        {"empty array", queryValue({}), false},
        {"scalar tag", Value(std::string(Format::kFormatTag), Type::TYPE_STRING), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const api::Property prop(def, c.value);
        std::string language = "before", text = "before";
        EXPECT_EQ(c.read, Format::getStringAndLanguage(&prop, language, text));
        EXPECT_EQ(c.read ? "CQL" : "before", language);
        EXPECT_EQ(c.read ? "SELECT * FROM x" : "before", text);
    }
    std::string language = "l", text = "t";
    EXPECT_FALSE(Format::getStringAndLanguage(nullptr, language, text));
    EXPECT_EQ("l", language);
    EXPECT_EQ("t", text);
}

TEST(InstanceConstraintsTest, ClassNamesSplitAtTheFirstColon)
{
    const struct {
        std::string fq;
        std::string ns;
        std::string name;
        bool split;
    } cases[] = {
        {"ns:Disk", "ns", "Disk", true},
        {"Disk", "", "Disk", false},
        {"a:b:c", "a", "b:c", true},
        {":Disk", "", "Disk", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.fq);
        std::string name = "x", ns = "x";
        EXPECT_EQ(c.split, api::ClassDef::parseFqName(c.fq, name, ns));
        EXPECT_EQ(c.ns, ns);
        EXPECT_EQ(c.name, name);
    }
    EXPECT_EQ("root/n:C", api::ClassDef::getFqName("C", "root/n"));
    EXPECT_STREQ(":", api::ClassDef::FQN_DELIM);
}

TEST(InstanceConstraintsTest, IsAFollowsSuperclassesByExactName)
{
    namespace classes = tirsatest::classes;
    static const tirsatest::FixtureClass huge("ns:HugeDisk", &classes::bigDisk(), {});
    static const tirsatest::FixtureClass upper("NS:DISK", nullptr, {});
    EXPECT_TRUE(classes::disk().isA(classes::disk()));
    EXPECT_TRUE(huge.def().isA(classes::disk()));
    EXPECT_FALSE(classes::disk().isA(huge.def()));
    EXPECT_FALSE(upper.def().isA(classes::disk()));
    EXPECT_FALSE(huge.def().isA(upper.def()));
    EXPECT_TRUE(classes::disk().equals(classes::disk()));
    EXPECT_FALSE(classes::disk().equals(upper.def()));
}

}  // namespace
