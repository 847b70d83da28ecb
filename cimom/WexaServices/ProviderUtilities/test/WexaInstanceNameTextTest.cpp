#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WexaBaseException.h"

namespace {

std::string str(const WXNString& s) { return s.isNull() ? std::string() : std::string(s.data(), s.length()); }

typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > KeyList;

// A key whose reference-text flag is set by the test, not guessed from the
// text.
class TestKey : public IWexaProperty {
public:
    TestKey(const char* name, WXNSmrPtr<IWexaValue> value, bool referenceString = false)
        : _name(name), _value(value), _referenceString(referenceString)
    {
    }
    const WXNString& getName() const override { return _name; }
    const WXNSmrPtr<IWexaValue> getValue() const override { return _value; }
    bool isKey() const override { return true; }
    bool isReferenceString() const override { return _referenceString; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaValue> _value;
    bool _referenceString;
};

WXNSmrPtr<IWexaValue> text(const char* s) { return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(s))); }

WXNSmrPtr<IWexaProperty> key(const char* name, const char* value)
{
    return WXNSmrPtr<IWexaProperty>(new TestKey(name, text(value)));
}

// Holds its parts and keeps every text and equality body of the interface.
class BareName : public IWexaInstanceName {
public:
    BareName(const char* className, std::vector<WXNSmrPtr<IWexaProperty> > keys,
             WXNSmrPtr<IWexaNameSpacePath> path = WXNSmrPtr<IWexaNameSpacePath>())
        : _className(className), _keys(keys), _path(path)
    {
    }
    WXNString getClassname() const override { return _className; }
    WXNSmrPtr<IWexaNameSpacePath> getNameSpacePath() const override { return _path; }
    size_t getNumberOfKeyProperties() const override { return _keys.size(); }
    WXNSmrPtr<IWexaProperty> getKeyPropertyAt(size_t index) const override { return _keys.at(index); }
    void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>& path) override { _path = path; }

private:
    WXNString _className;
    std::vector<WXNSmrPtr<IWexaProperty> > _keys;
    WXNSmrPtr<IWexaNameSpacePath> _path;
};

// Only the pure operation supplied.
class EmptyName : public IWexaInstanceName {
public:
    void setNameSpacePath(const WXNSmrPtr<IWexaNameSpacePath>&) override {}
};

class RenamedText : public BareName {
public:
    RenamedText(WXNSmrPtr<IWexaNameSpacePath> path) : BareName("X", {key("k", "v")}, path) {}
    WXNString toString() const override { return WXNString("own text"); }
};

}  // namespace

TEST(WxnInstanceNameText, EscapeSequence)
{
    const struct {
        const char* in;
        const char* out;
    } cases[] = {
        {"", ""},
        {"plain", "plain"},
        {"a\"b", "a\\\"b"},
        {"a\\\"b", "a\\\\\\\"b"},   // old backslash doubled, new one added
        {"\\\\\"", "\\\\\\\\\""},   // two before the quote: only the last doubles
        {"\"\"", "\\\"\\\""},
        {"a\\b\\", "a\\b\\"},       // backslashes not before a quote stay
        {"x=\"1\",y=\"2\"", "x=\\\"1\\\",y=\\\"2\\\""},
    };
    for (const auto& c : cases) {
        WXNString s(c.in);
        buildEscapeSequence(s);
        EXPECT_EQ(c.out, str(s)) << "input: " << c.in;
    }
    EXPECT_EQ("\"", str(QUOTE_STR));
    EXPECT_EQ("\\\"", str(SLASH_QUOTE_STR));
    EXPECT_EQ("\\\\\"", str(SLASH_SLASH_QUOTE_STR));
}

TEST(WxnInstanceNameText, KeyStringSortsAndQuotes)
{
    WXNSmrPtr<IWexaValue> unassigned(new CWexaValue(CWexaType::string));
    const struct {
        const char* what;
        std::vector<WXNSmrPtr<IWexaProperty> > keys;
        const char* expected;
    } cases[] = {
        {"no keys", {}, ""},
        {"Name before CreationClassName",
         {key("Name", "disk0"), key("CreationClassName", "CIM_Disk")},
         "CreationClassName=\"CIM_Disk\",Name=\"disk0\""},
        {"b then A", {key("b", "2"), key("A", "1")}, "A=\"1\",b=\"2\""},
        {"equal names keep their order", {key("id", "1"), key("z", "3"), key("ID", "2")},
         "id=\"1\",ID=\"2\",z=\"3\""},
        {"unassigned value",
         {key("a", "1"), WXNSmrPtr<IWexaProperty>(new TestKey("b", unassigned)), key("c", "3")},
         "a=\"1\",b=\"\",c=\"3\""},
        {"no value", {WXNSmrPtr<IWexaProperty>(new TestKey("b", WXNSmrPtr<IWexaValue>()))}, "b=\"\""},
        {"one null key", {WXNSmrPtr<IWexaProperty>()}, "=\"\""},
        {"string with quotes not escaped", {key("s", "a\"b")}, "s=\"a\"b\""},
        {"reference text escaped",
         {WXNSmrPtr<IWexaProperty>(new TestKey("r", text("a\"b"), true))}, "r=\"a\\\"b\""},
        {"blanks kept in values", {key("k", " a b ")}, "k=\" a b \""},
    };
    for (const auto& c : cases) {
        BareName name("C", c.keys);
        EXPECT_EQ(c.expected, str(name.toKeyString())) << c.what;
    }
}

TEST(WxnInstanceNameText, ReferenceValuesAreEscaped)
{
    // A reference value's text is its instance name's text, which quotes
    // its own keys.
    WXNSmrPtr<KeyList> targetKeys(new KeyList);
    targetKeys->append(key("Id", "7"));
    WXNSmrPtr<IWexaInstanceName> target(
        new CWexaInstanceName(WXNString("CIM_Disk"), targetKeys, WXNSmrPtr<IWexaNameSpacePath>()));
    WXNSmrPtr<IWexaValue> reference(new CWexaValue(target));
    ASSERT_TRUE(reference->getType()->isReference());

    BareName byType("Holder", {WXNSmrPtr<IWexaProperty>(new TestKey("Ref", reference))});
    EXPECT_EQ("Ref=\"cim_disk.Id=\\\"7\\\"\"", str(byType.toKeyString()));

    BareName asString("Holder", {key("Ref", "cim_disk.Id=\"7\"")});
    EXPECT_EQ("Ref=\"cim_disk.Id=\"7\"\"", str(asString.toKeyString()));
}

TEST(WxnInstanceNameText, NullKeyAmongSeveralFails)
{
    BareName name("C", {key("a", "1"), WXNSmrPtr<IWexaProperty>()});
    try {
        name.toKeyString();
        ADD_FAILURE() << "no exception";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ("WXNSmrPtr", str(e.getType()));
    }
}

TEST(WxnInstanceNameText, ClassAndPathTexts)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath(WXNString("h"), WXNString("root/cimv2")));
    BareName keyed("CIM_LogicalDisk", {key("DeviceID", "C:"), key("A", "x")}, path);
    EXPECT_EQ("cim_logicaldisk.A=\"x\",DeviceID=\"C:\"", str(keyed.toString()));
    EXPECT_EQ("//h/root/cimv2:cim_logicaldisk.A=\"x\",DeviceID=\"C:\"", str(keyed.toFullPathString()));
    EXPECT_FALSE(keyed.isClass());

    BareName bare("CIM_LogicalDisk", {});
    EXPECT_EQ("cim_logicaldisk.", str(bare.toString()));
    EXPECT_TRUE(bare.isClass());
    EXPECT_THROW(bare.toFullPathString(), WexaBaseException);

    // The full path takes an implementation's own text.
    RenamedText renamed(path);
    EXPECT_EQ("//h/root/cimv2:own text", str(renamed.toFullPathString()));

    // The stored text of CWexaInstanceName is the same default text.
    WXNSmrPtr<KeyList> keys(new KeyList);
    keys->append(key("DeviceID", "C:"));
    keys->append(key("A", "x"));
    CWexaInstanceName held(WXNString("CIM_LogicalDisk"), keys, path);
    EXPECT_EQ(str(keyed.toString()), str(held.toString()));
    EXPECT_EQ(str(keyed.toFullPathString()), str(held.toFullPathString()));
}

TEST(WxnInstanceNameText, DefaultBodies)
{
    EmptyName name;
    EXPECT_TRUE(name.getClassname().isNull());
    EXPECT_TRUE(name.getNameSpacePath().IsNull());
    EXPECT_EQ(0u, name.getNumberOfKeyProperties());
    EXPECT_TRUE(name.getKeyPropertyAt(0).IsNull());
    EXPECT_TRUE(name.getKeyPropertyAt(99).IsNull());
    EXPECT_TRUE(name.getKeyProperties().IsNull());
    EXPECT_EQ(".", str(name.toString()));
    EXPECT_EQ("", str(name.toKeyString()));
    EXPECT_TRUE(name.isClass());
}

TEST(WxnInstanceNameText, Equality)
{
    BareName a("X", {key("Id", "Abc"), key("n", "1")});
    const struct {
        const char* what;
        BareName other;
        bool equal;
    } cases[] = {
        {"keys in another order, names in another case", BareName("X", {key("N", "1"), key("ID", "aBC")}), true},
        {"another class", BareName("Y", {key("Id", "Abc"), key("n", "1")}), true},
        {"a value differs", BareName("X", {key("Id", "Abd"), key("n", "1")}), false},
        {"one key fewer", BareName("X", {key("Id", "Abc")}), false},
        {"one key more", BareName("X", {key("Id", "Abc"), key("n", "1"), key("m", "2")}), false},
        {"a key name missing", BareName("X", {key("Id", "Abc"), key("m", "1")}), false},
        {"no keys", BareName("X", {}), false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.equal, a == c.other) << c.what;
    }

    // Every key of the other name that bears the name must agree.
    BareName twice("X", {key("id", "1"), key("ID", "1")});
    BareName split("X", {key("id", "1"), key("Id", "2")});
    EXPECT_FALSE(twice == split);

    BareName none("X", {});
    EXPECT_FALSE(none == none);
    EXPECT_TRUE(a == a);

    // Namespace paths are not compared either.
    WXNSmrPtr<KeyList> k1(new KeyList);
    k1->append(key("Id", "7"));
    WXNSmrPtr<KeyList> k2(new KeyList);
    k2->append(key("id", "7"));
    CWexaInstanceName p1(WXNString("A"), k1,
                         WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString("h1"), WXNString("root/a"))));
    CWexaInstanceName p2(WXNString("B"), k2,
                         WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString("h2"), WXNString("root/b"))));
    EXPECT_TRUE(p1 == p2);
}
