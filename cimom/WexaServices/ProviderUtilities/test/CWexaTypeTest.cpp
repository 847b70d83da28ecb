#include <gtest/gtest.h>

#include "CWexaType.h"

namespace {

// A descriptor of another implementation, to show that equality and copying
// go through the interface and that isImported is not carried over.
class ImportedType : public IWexaType {
public:
    ImportedType(const char* name, bool reference) : _name(name), _reference(reference) {}
    WXNString getName() const override { return _name; }
    bool isReference() const override { return _reference; }
    bool isImported() const override { return true; }
    bool isClass() const override { return true; }
    bool isObject() const override { return false; }

private:
    WXNString _name;
    bool _reference;
};

struct Flags {
    bool atomic, reference, array, cimClass, object;
};

void expectFlags(const IWexaType& type, Flags f, const char* label)
{
    EXPECT_EQ(f.atomic, type.isAtomic()) << label;
    EXPECT_EQ(f.reference, type.isReference()) << label;
    EXPECT_EQ(f.array, type.isArray()) << label;
    EXPECT_EQ(f.cimClass, type.isClass()) << label;
    EXPECT_EQ(f.object, type.isObject()) << label;
    EXPECT_FALSE(type.isImported()) << label;
}

}  // namespace

TEST(WxnCWexaType, AttributeBitsHaveTheirFixedValues)
{
    EXPECT_EQ(1u, CWexaType::Atomic);
    EXPECT_EQ(2u, CWexaType::Reference);
    EXPECT_EQ(4u, CWexaType::Array);
    EXPECT_EQ(8u, CWexaType::Class);
    EXPECT_EQ(16u, CWexaType::Object);
}

TEST(WxnCWexaType, FourteenSharedScalarDescriptors)
{
    const struct {
        const char* name;
        WXNSmrPtr<IWexaType>* type;
    } rows[] = {
        {"uint32", &CWexaType::uint32},   {"sint32", &CWexaType::sint32},
        {"string", &CWexaType::string},   {"boolean", &CWexaType::boolean},
        {"real64", &CWexaType::real64},   {"real32", &CWexaType::real32},
        {"uint64", &CWexaType::uint64},   {"sint64", &CWexaType::sint64},
        {"datetime", &CWexaType::datetime}, {"uint16", &CWexaType::uint16},
        {"sint16", &CWexaType::sint16},   {"uint8", &CWexaType::uint8},
        {"sint8", &CWexaType::sint8},     {"char16", &CWexaType::char16},
    };
    for (const auto& row : rows) {
        ASSERT_FALSE(row.type->IsNull()) << row.name;
        EXPECT_TRUE((*row.type)->getName() == row.name) << row.name;
        expectFlags(**row.type, {true, false, false, false, false}, row.name);
    }
}

TEST(WxnCWexaType, ConstructorSetsExactlyTheBitsAskedFor)
{
    const struct {
        Flags f;
        const char* label;
    } rows[] = {
        {{false, true, false, false, false}, "reference"},
        {{false, false, false, false, true}, "object"},
        {{false, false, false, true, false}, "class"},
        {{true, false, true, false, false}, "atomic array"},
        {{false, true, true, false, false}, "reference array"},
        {{true, true, true, true, true}, "all"},
        {{false, false, false, false, false}, "none"},
    };
    for (const auto& row : rows) {
        CWexaType type(WXNString("CIM_Disk"), row.f.atomic, row.f.reference, row.f.array,
                       row.f.cimClass, row.f.object);
        expectFlags(type, row.f, row.label);
        EXPECT_TRUE(type.getName() == "CIM_Disk") << row.label;
    }
}

TEST(WxnCWexaType, EmptyNameIsAccepted)
{
    CWexaType type(WXNString(), true, false, false, false, false);
    EXPECT_TRUE(type.getName().isNull());
    EXPECT_EQ(0u, type.getName().length());
}

TEST(WxnCWexaType, EqualityComparesNameAndAtomicReferenceArray)
{
    CWexaType lower(WXNString("uint32"), true, false, false, false, false);
    CWexaType upper(WXNString("UINT32"), true, false, false, false, false);
    CWexaType reference(WXNString("CIM_Disk"), false, true, false, false, false);
    CWexaType object(WXNString("CIM_Disk"), false, false, false, false, true);
    CWexaType plain(WXNString("X"), true, false, false, false, false);
    CWexaType plainClass(WXNString("X"), true, false, false, true, false);
    CWexaType plainObject(WXNString("X"), true, false, false, false, true);
    CWexaType array(WXNString("X"), true, false, true, false, false);

    EXPECT_TRUE(lower == *CWexaType::uint32);
    EXPECT_FALSE(lower == upper) << "names compare case-sensitively";
    EXPECT_FALSE(reference == object) << "the reference bit differs";
    EXPECT_TRUE(plain == plainClass) << "the class bit is not compared";
    EXPECT_TRUE(plain == plainObject) << "the object bit is not compared";
    EXPECT_FALSE(plain == array) << "the array bit is compared";
    EXPECT_TRUE(array == array);
}

TEST(WxnCWexaType, CopiesKeepNameAndBits)
{
    CWexaType source(WXNString("CIM_Disk"), false, true, true, false, true);
    CWexaType copy(source);
    expectFlags(copy, {false, true, true, false, true}, "copy");
    EXPECT_TRUE(copy.getName() == "CIM_Disk");
    EXPECT_TRUE(copy == source);

    ImportedType imported("CIM_Foo", true);
    CWexaType fromInterface(static_cast<const IWexaType&>(imported));
    expectFlags(fromInterface, {true, true, false, true, false}, "from interface");
    EXPECT_TRUE(fromInterface == imported);
    EXPECT_TRUE(imported == fromInterface);
}

TEST(WxnCWexaType, InterfaceDefaults)
{
    ImportedType imported("", false);
    const IWexaType& type = imported;
    EXPECT_TRUE(type.isAtomic());
    EXPECT_FALSE(type.isArray());
    EXPECT_FALSE(type.isReference());
}
