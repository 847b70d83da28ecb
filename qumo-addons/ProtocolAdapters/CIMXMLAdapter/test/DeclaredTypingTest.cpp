// The typing of request values from their declarations: the lexical forms
// of each CIM type, arrays and NULLs, embedded instances, names in any
// letter case, and whole instances.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "CIMUtil.h"
#include "CWexaInstanceName.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "DeclaredTyping.h"
#include "MetadataTestSupport.h"

namespace {

using cimxmlpa::DeclaredTyping;
using cxameta::type;

typedef WXNValSlist<WXNSmrPtr<IWexaValue> > ValueList;

std::string text(const WXNString& s)
{
    return s.isNull() ? std::string() : std::string(s.data(), s.length());
}

WXNSmrPtr<IWexaValue> textValue(const char* t)
{
    return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(t), CWexaType::string));
}

// An array as the reader gives a VALUE.ARRAY without a type: texts under
// an array type without a name.
WXNSmrPtr<IWexaValue> textArray(std::vector<const char*> items)
{
    WXNSmrPtr<ValueList> list(new ValueList());
    for (const char* item : items)
        list->append(item == nullptr ? WXNSmrPtr<IWexaValue>() : textValue(item));
    return WXNSmrPtr<IWexaValue>(new CWexaValue(list, type("", false, true)));
}

TEST(DeclaredTyping, TextFollowsTheLexicalFormOfEachType)
{
    const struct {
        const char* type;
        const char* text;
        const char* expected;  // the value's text; null: refused
    } cases[] = {
        {"uint32", "33", "33"},
        {"uint32", " 33\n", "33"},
        // A minus sign only where the type is signed; a plus sign, as
        // DSP0004 writes it, before any number.
        {"uint32", "+33", "33"},
        {"uint32", "-0", nullptr},
        {"sint32", "+33", "33"},
        {"uint64", "--5", nullptr},
        {"uint64", "0-5", nullptr},
        {"uint64", "-1073741824", nullptr},
        {"uint32", "0x21", "33"},
        {"uint32", "0X2a", "42"},
        {"uint32", "4294967295", "4294967295"},
        {"uint32", "4294967296", nullptr},
        {"uint32", "-1", nullptr},
        {"uint32", "abc", nullptr},
        {"uint32", "3 3", nullptr},
        {"uint32", "1.0", nullptr},
        {"uint32", "", nullptr},
        {"uint32", "0x", nullptr},
        {"uint32", "0x1g", nullptr},
        {"sint32", "010", "10"},
        {"sint32", "-2147483648", "-2147483648"},
        {"sint32", "2147483648", nullptr},
        {"uint8", "255", "255"},
        {"uint8", "256", nullptr},
        {"sint8", "-128", "-128"},
        {"sint8", "128", nullptr},
        {"uint16", "65535", "65535"},
        {"sint16", "-32769", nullptr},
        {"uint64", "18446744073709551615", "18446744073709551615"},
        {"uint64", "18446744073709551616", nullptr},
        {"sint64", "-9223372036854775808", "-9223372036854775808"},
        {"sint64", "9223372036854775808", nullptr},
        {"real64", "1.5e3", "1500"},
        {"real64", "-.25", "-0.25"},
        {"real64", "7", "7"},
        {"real64", "INF", "inf"},
        {"real64", "NaN", "nan"},
        {"real64", "1e999", nullptr},
        {"real64", "0x1p3", nullptr},
        {"real64", "infinity", nullptr},
        {"real64", "1.", "1"},
        {"real64", ".", nullptr},
        {"real64", "1e", nullptr},
        {"real32", "3.5", "3.5"},
        {"real32", "1e39", nullptr},
        {"boolean", "TRUE", "true"},
        {"boolean", " false ", "false"},
        {"boolean", "yes", nullptr},
        {"boolean", "1", nullptr},
        {"datetime", "20261217164000.000000+060", "20261217164000.000000+060"},
        {"datetime", "00000001020304.000000:000", "00000001020304.000000:000"},
        {"datetime", "20261317164000.000000+000", nullptr},
        {"datetime", "2026-12-17", nullptr},
        {"char16", "a", "a"},
        {"char16", "\xc3\xa9", "\xc3\xa9"},
        {"char16", "ab", nullptr},
        {"char16", "", nullptr},
        {"string", " as it is ", " as it is "},
        {"STRING", "x", "x"},
    };
    for (const auto& c : cases) {
        const std::string what = std::string(c.type) + " \"" + c.text + "\"";
        const WXNSmrPtr<IWexaValue> v = DeclaredTyping::fromText(c.text, c.type);
        if (c.expected == nullptr) {
            EXPECT_TRUE(v.IsNull())
                << what << " gave " << (v.IsNull() ? "" : text(v->getAsString()));
            continue;
        }
        ASSERT_FALSE(v.IsNull()) << what;
        const std::string t = c.type;
        EXPECT_TRUE(v->getType()->getName().equalsIgnoreCase(t == "char16" ? "string" : c.type))
            << what;
        if (t == "boolean") {
            EXPECT_EQ(v->getAsBool(), std::string(c.expected) == "true") << what;
        } else if (t.rfind("real", 0) == 0) {
            const double expected = strtod(c.expected, nullptr);
            const double got = t == "real32" ? v->getAsFloat() : v->getAsDouble();
            if (std::isnan(expected))
                EXPECT_TRUE(std::isnan(got)) << what;
            else
                EXPECT_DOUBLE_EQ(got, expected) << what;
        } else {
            EXPECT_EQ(text(v->getAsString()), c.expected) << what;
        }
    }
}

TEST(DeclaredTyping, ValuesTakeTheDeclaredShapeAndType)
{
    // Already of the declared type: handed on as it is.
    const WXNSmrPtr<IWexaValue> typed(new CWexaValue(7u, CWexaType::uint32));
    EXPECT_TRUE(DeclaredTyping::toDeclared(typed, *type("uint32"), false) == typed);

    const WXNSmrPtr<IWexaValue> fromText =
        DeclaredTyping::toDeclared(textValue("33"), *type("uint32"), false);
    ASSERT_FALSE(fromText.IsNull());
    EXPECT_EQ(text(fromText->getType()->getName()), "uint32");
    EXPECT_EQ(fromText->getAsUInt(), 33u);

    const WXNSmrPtr<IWexaValue> array =
        DeclaredTyping::toDeclared(textArray({"1", nullptr, "0x3"}), *type("uint16", false, true),
                                   false);
    ASSERT_FALSE(array.IsNull());
    EXPECT_TRUE(array->getType()->isArray());
    EXPECT_EQ(text(array->getType()->getName()), "uint16");
    const WXNSmrPtr<ValueList> elements = array->getArray();
    ASSERT_EQ(elements->entries(), 3u);
    EXPECT_EQ(text(elements->at(0)->getType()->getName()), "uint16");
    EXPECT_FALSE(elements->at(1)->isAssigned()) << "a NULL element stays NULL";
    EXPECT_EQ(elements->at(2)->getAsUInt16(), 3);

    const WXNSmrPtr<IWexaValue> null =
        DeclaredTyping::toDeclared(WXNSmrPtr<IWexaValue>(), *type("boolean", false, true), false);
    ASSERT_FALSE(null.IsNull());
    EXPECT_FALSE(null->isAssigned());
    EXPECT_TRUE(null->getType()->isArray());
    EXPECT_EQ(text(null->getType()->getName()), "boolean");

    const struct {
        const char* what;
        WXNSmrPtr<IWexaValue> value;
        WXNSmrPtr<IWexaType> declared;
    } refused[] = {
        {"text that is no number", textValue("abc"), type("uint32")},
        {"an array for a scalar", textArray({"1"}), type("uint32")},
        {"a scalar for an array", textValue("1"), type("uint32", false, true)},
        {"one element that does not convert", textArray({"1", "x"}), type("uint32", false, true)},
        {"a number for a reference", textValue("12"), type("CX_Widget", true)},
        {"a reference for a number",
         WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(
             "CX_Widget", WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(),
             WXNSmrPtr<IWexaNameSpacePath>())))),
         type("uint32")},
    };
    for (const auto& c : refused)
        EXPECT_TRUE(DeclaredTyping::toDeclared(c.value, *c.declared, false).IsNull()) << c.what;
}

TEST(DeclaredTyping, EmbeddedInstanceTextBecomesObjects)
{
    const char* instance =
        "<INSTANCE CLASSNAME=\"CX_Gadget\"><PROPERTY NAME=\"Id\" TYPE=\"string\">"
        "<VALUE>g1</VALUE></PROPERTY></INSTANCE>";
    const WXNSmrPtr<IWexaValue> one =
        DeclaredTyping::toDeclared(textValue(instance), *type("string"), true);
    ASSERT_FALSE(one.IsNull());
    ASSERT_FALSE(one->getObject().IsNull());
    EXPECT_EQ(text(one->getObject()->getClassName()), "CX_Gadget");

    const WXNSmrPtr<IWexaValue> many = DeclaredTyping::toDeclared(
        textArray({instance, instance}), *type("string", false, true), true);
    ASSERT_FALSE(many.IsNull());
    EXPECT_TRUE(many->getType()->isObject());
    EXPECT_EQ(many->getArray()->entries(), 2u);

    EXPECT_TRUE(DeclaredTyping::toDeclared(textValue("<INSTANCE"), *type("string"), true).IsNull());
    EXPECT_TRUE(DeclaredTyping::toDeclared(textArray({instance, "<oops"}),
                                           *type("string", false, true), true)
                    .IsNull());
}

// CX_Widget: Id string, Size uint32, Tags string[]; Resize(NewSize uint32).
struct Widget {
    Widget()
    {
        cls->property("Id", type("string"));
        cls->property("Size", type("uint32"));
        cls->property("Tags", type("string", false, true));
        cls->method("Resize", type("uint32")).add("NewSize", type("uint32"));
    }
    WXNSmrPtr<cxameta::Class> cls{new cxameta::Class("CX_Widget")};
};

TEST(DeclaredTyping, NamesAreFoundInAnyLetterCase)
{
    Widget w;
    const qumo::IPropertyDef* size = DeclaredTyping::findProperty(*w.cls, "SIZE");
    ASSERT_NE(size, nullptr);
    EXPECT_EQ(text(size->getName()), "Size");
    EXPECT_EQ(DeclaredTyping::findProperty(*w.cls, "Weight"), nullptr);
    // The test class finds no method or parameter by name: the walk does.
    const qumo::IMethodDef* resize = DeclaredTyping::findMethod(*w.cls, "resize");
    ASSERT_NE(resize, nullptr);
    EXPECT_EQ(DeclaredTyping::findMethod(*w.cls, "Shrink"), nullptr);
    const qumo::IParameterDef* newSize = DeclaredTyping::findParameter(*resize, "newsize");
    ASSERT_NE(newSize, nullptr);
    EXPECT_EQ(text(newSize->getName()), "NewSize");
    EXPECT_EQ(DeclaredTyping::findParameter(*resize, "OldSize"), nullptr);
}

typedef std::vector<std::pair<const char*, WXNSmrPtr<IWexaValue> > > Properties;

WXNSmrPtr<IWexaObject> instanceOf(const Properties& props)
{
    WXNSmrPtr<CWexaBaseObject::PropertyList> list(new CWexaBaseObject::PropertyList());
    for (const auto& p : props)
        list->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty(p.first, p.second, false)));
    return WXNSmrPtr<IWexaObject>(new CWexaObject("root/cimv2", "CX_Widget", "", list));
}

TEST(DeclaredTyping, InstancesAreTypedPropertyByProperty)
{
    Widget w;
    WXNString fault;
    const WXNSmrPtr<IWexaObject> given =
        instanceOf({{"id", textValue("w9")}, {"size", textValue("9")}, {"Tags", textArray({"a"})}});
    const WXNSmrPtr<IWexaObject> typed = DeclaredTyping::typeInstance(*given, *w.cls, fault);
    ASSERT_FALSE(typed.IsNull()) << text(fault);
    EXPECT_EQ(text(typed->getClassName()), "CX_Widget");
    const WXNSmrPtr<IWexaProperty> size = typed->getPropertyByName("Size");
    ASSERT_FALSE(size.IsNull()) << "named as declared";
    EXPECT_EQ(text(size->getValue()->getType()->getName()), "uint32");
    EXPECT_EQ(size->getValue()->getAsUInt(), 9u);
    ASSERT_FALSE(typed->getPropertyByName("Tags").IsNull());
    EXPECT_EQ(text(typed->getPropertyByName("Tags")->getValue()->getType()->getName()), "string");

    const struct {
        const char* what;
        WXNSmrPtr<IWexaObject> instance;
        const char* fault;
    } refused[] = {
        {"an undeclared property", instanceOf({{"Id", textValue("w")}, {"Weight", textValue("1")}}),
         "Class CX_Widget has no property Weight"},
        {"a value that does not convert", instanceOf({{"Size", textValue("big")}}),
         "Property 'Size' cannot take \"big\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a VALUE its own TYPE refused",
         CIMUtil::parseEmbeddedInstance("<INSTANCE CLASSNAME=\"CX_Widget\"><PROPERTY NAME=\"Size\" "
                                        "TYPE=\"uint32\"><VALUE>-1</VALUE></PROPERTY></INSTANCE>")
             ->getObject(),
         "Property 'Size' cannot take \"-1\": it takes a whole number from 0 to 4294967295 (uint32)."},
        {"a property given twice",
         CIMUtil::parseEmbeddedInstance(
             "<INSTANCE CLASSNAME=\"CX_Widget\"><PROPERTY NAME=\"Size\" TYPE=\"uint32\">"
             "<VALUE>1</VALUE></PROPERTY><PROPERTY NAME=\"SIZE\" TYPE=\"uint32\"><VALUE>2"
             "</VALUE></PROPERTY></INSTANCE>")
             ->getObject(),
         "is given more than once"},
    };
    for (const auto& c : refused) {
        fault = WXNString();
        EXPECT_TRUE(DeclaredTyping::typeInstance(*c.instance, *w.cls, fault).IsNull()) << c.what;
        EXPECT_NE(text(fault).find(c.fault), std::string::npos) << c.what << ": " << text(fault);
    }

    // A VALUE its TYPE refused is read again in the declared type.
    const WXNSmrPtr<IWexaObject> wider = CIMUtil::parseEmbeddedInstance(
                                             "<INSTANCE CLASSNAME=\"CX_Widget\"><PROPERTY NAME=\"Size\" "
                                             "TYPE=\"uint8\"><VALUE>300</VALUE></PROPERTY></INSTANCE>")
                                             ->getObject();
    fault = WXNString();
    const WXNSmrPtr<IWexaObject> retyped = DeclaredTyping::typeInstance(*wider, *w.cls, fault);
    ASSERT_FALSE(retyped.IsNull()) << text(fault);
    EXPECT_EQ(300u, retyped->getPropertyByName("Size")->getValue()->getAsUInt());
}

// CX_Gauge: arrays of each kind whose type takes no empty text, and one of
// strings.
struct Gauge {
    Gauge()
    {
        cls->property("Levels", type("uint16", false, true));
        cls->property("Flags", type("boolean", false, true));
        cls->property("Times", type("datetime", false, true));
        cls->property("Notes", type("string", false, true));
    }
    WXNSmrPtr<cxameta::Class> cls{new cxameta::Class("CX_Gauge")};
};

// A CX_Gauge instance as the reader gives one, from its properties' text.
WXNSmrPtr<IWexaObject> gauge(const std::string& properties)
{
    return CIMUtil::parseEmbeddedInstance(WXNString(("<INSTANCE CLASSNAME=\"CX_Gauge\">" + properties + "</INSTANCE>").c_str()))
        ->getObject();
}

std::string propertyArray(const char* name, const char* type, const std::string& elements)
{
    return std::string("<PROPERTY.ARRAY NAME=\"") + name + "\" TYPE=\"" + type + "\"><VALUE.ARRAY>" + elements +
           "</VALUE.ARRAY></PROPERTY.ARRAY>";
}

TEST(DeclaredTyping, AnEmptyValueInAnArrayOfNumbersFlagsOrDatesIsRefusedAtItsPlace)
{
    Gauge g;
    const struct {
        const char* name;
        const char* type;
        const char* good;  // an element the type takes
        const char* takes;
    } arrays[] = {
        {"Levels", "uint16", "<VALUE>7</VALUE>", "a whole number from 0 to 65535 (uint16)"},
        {"Flags", "boolean", "<VALUE>TRUE</VALUE>", "TRUE or FALSE (boolean)"},
        {"Times", "datetime", "<VALUE>20260102030405.000000+000</VALUE>",
         "a date and time such as 20240131120000.000000+000, or an interval such as 00000001020304.000000:000 "
         "(datetime)"},
    };
    for (const auto& a : arrays) {
        const std::string refusal = std::string("Property '") + a.name + "' cannot take \"\" at index ";
        const std::string takes = ": it takes an array, each element " + std::string(a.takes) + ".";
        for (const char* empty : {"<VALUE></VALUE>", "<VALUE/>", "<VALUE> \n</VALUE>"}) {
            const struct {
                std::string elements;
                const char* index;
            } placed[] = {
                {empty + std::string(a.good), "0"},
                {std::string(a.good) + "<VALUE.NULL/>" + empty, "2"},
            };
            for (const auto& p : placed) {
                SCOPED_TRACE(std::string(a.name) + " " + p.elements);
                WXNString fault;
                EXPECT_TRUE(
                    DeclaredTyping::typeInstance(*gauge(propertyArray(a.name, a.type, p.elements)), *g.cls, fault)
                        .IsNull());
                EXPECT_EQ(refusal + p.index + takes, text(fault));
            }
        }
        // Nor is an empty VALUE a NULL array.
        WXNString fault;
        EXPECT_TRUE(DeclaredTyping::typeInstance(*gauge(std::string("<PROPERTY NAME=\"") + a.name + "\" TYPE=\"" +
                                                        a.type + "\"><VALUE/></PROPERTY>"),
                                                 *g.cls, fault)
                        .IsNull())
            << a.name;
        EXPECT_EQ(std::string("Property '") + a.name + "' cannot take \"\"" + takes, text(fault));
    }

    // Any other text an element's type does not take is told at its place
    // in the same words.
    WXNString fault;
    EXPECT_TRUE(DeclaredTyping::typeInstance(*gauge(propertyArray("Levels", "uint16", "<VALUE>1</VALUE><VALUE>x</VALUE>")),
                                             *g.cls, fault)
                    .IsNull());
    EXPECT_EQ("Property 'Levels' cannot take \"x\" at index 1: it takes an array, each element a whole number from 0 "
              "to 65535 (uint16).",
              text(fault));

    // A VALUE.NULL element stays a NULL in its place; a string takes an
    // empty VALUE.
    fault = WXNString();
    const WXNSmrPtr<IWexaObject> typed = DeclaredTyping::typeInstance(
        *gauge(propertyArray("Levels", "uint16", "<VALUE>1</VALUE><VALUE.NULL/><VALUE>3</VALUE>") +
               propertyArray("Notes", "string", "<VALUE>a</VALUE><VALUE></VALUE><VALUE/><VALUE> </VALUE>")),
        *g.cls, fault);
    ASSERT_FALSE(typed.IsNull()) << text(fault);
    const WXNSmrPtr<ValueList> levels = typed->getPropertyByName("Levels")->getValue()->getArray();
    ASSERT_EQ(3u, levels->entries());
    EXPECT_EQ(1, levels->at(0)->getAsUInt16());
    EXPECT_FALSE(levels->at(1)->isAssigned());
    EXPECT_EQ("uint16", text(levels->at(1)->getType()->getName()));
    EXPECT_EQ(3, levels->at(2)->getAsUInt16());
    const WXNSmrPtr<ValueList> notes = typed->getPropertyByName("Notes")->getValue()->getArray();
    ASSERT_EQ(4u, notes->entries());
    const char* const expected[] = {"a", "", "", " "};
    for (size_t i = 0; i < 4; ++i) {
        EXPECT_TRUE(notes->at(i)->isAssigned()) << i;
        EXPECT_EQ(expected[i], text(notes->at(i)->getAsString())) << i;
    }
}

}  // namespace
