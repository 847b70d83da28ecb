// ClassOriginDictionary: the class nearest to the starting class that
// defines a property is its origin; names are matched without regard to
// case.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ClassOriginDictionary.h"

namespace {

class NameIterator : public qumo::Iterator<WXNString> {
public:
    explicit NameIterator(const std::vector<std::string>& names) : _names(names) {}
    bool hasNext() const override { return _next < _names.size(); }
    WXNString next() override { return WXNString(_names[_next++].c_str()); }

private:
    std::vector<std::string> _names;
    size_t _next = 0;
};

// A class with a name, a base and the property names it defines itself;
// nothing else is asked of it here.
class FakeClass : public IWexaClass {
public:
    FakeClass(const char* name, WXNSmrPtr<IWexaClass> base, std::vector<std::string> own)
        : _name(name), _base(base), _own(own)
    {
    }
    WXNString getName() const override { return _name; }
    WXNString getNamespace() const override { return "root/test"; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return _base; }
    StringIteratorRef getPropertyDefNames(bool inherited) const override
    {
        EXPECT_FALSE(inherited) << "the dictionary walks the classes itself";
        return StringIteratorRef(new NameIterator(_own));
    }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return nullptr; }
    const qumo::IPropertyDef* findPropertyDef(const WXNString&, bool) const override
    {
        return nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return nullptr; }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return nullptr; }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass&) const override { return false; }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return nullptr; }
    IQualifierIteratorRef getQualifiers(bool) const override { return nullptr; }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    WXNString _name;
    WXNSmrPtr<IWexaClass> _base;
    std::vector<std::string> _own;
};

std::string text(const WXNString& s)
{
    return s.data() != nullptr ? s.data() : "";
}

TEST(ClassOriginDictionaryTest, NearestDefiningClassIsTheOrigin)
{
    WXNSmrPtr<IWexaClass> a(new FakeClass("A", nullptr, {"Name", "Size"}));
    // "color" and "Color" differ only in case: one property, B's.
    WXNSmrPtr<IWexaClass> b(new FakeClass("B", a, {"Size", "Color", "color"}));
    cimxmlpa::ClassOriginDictionary dictionary(b);
    EXPECT_TRUE(dictionary.getClass() == b);

    struct Case {
        const char* property;
        const char* origin;
    } const cases[] = {
        {"size", "B"}, {"SIZE", "B"}, {"Color", "B"}, {"name", "A"}, {"Weight", ""}, {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.property);
        EXPECT_EQ(c.origin, text(dictionary.getPropertyOrigin(WXNString(c.property))));
        EXPECT_EQ(c.origin, text(dictionary.getPropertyOrigin(std::string(c.property))));
    }
}

TEST(ClassOriginDictionaryTest, NullClassGivesAnEmptyDictionary)
{
    cimxmlpa::ClassOriginDictionary dictionary{WXNSmrPtr<IWexaClass>()};
    EXPECT_TRUE(dictionary.getClass().IsNull());
    EXPECT_EQ("", text(dictionary.getPropertyOrigin(WXNString("Name"))));
}

}  // namespace
