// Property, method and parameter definitions: qualifier lookups, derived
// key, required and mode flags, value checks and the method's check of a
// parameter set.
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MetaTestSupport.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::expectFailure;
using metatest::LOGIC;
using metatest::PLAIN;

namespace {

const meta::QualifierDef outDef("Out", Type::TYPE_BOOLEAN, 0, nullptr, 0);
const meta::QualifierDef noteDef("Note", Type::TYPE_STRING, 0, nullptr, 0);

Value flag(bool b)
{
    return Value(b, Type::TYPE_BOOLEAN);
}

meta::Qualifier key(bool b, const meta::Qualifier* next = nullptr)
{
    return meta::Qualifier(getKeyQualifierDef(), flag(b), next);
}

meta::Qualifier required(bool b, const meta::Qualifier* next = nullptr)
{
    return meta::Qualifier(getRequiredQualifierDef(), flag(b), next);
}

std::vector<std::string> values(CI_AutoPtr_U<ConstQualifierIterator> it)
{
    std::vector<std::string> out;
    while (it->hasNext())
        out.push_back(it->next().getValue().getString());
    return out;
}

}  // namespace

TEST(MemberDefTest, KeyAndRequiredFollowTheirQualifiers)
{
    const meta::Qualifier keyFalse = key(false);
    const meta::Qualifier keyTrue = key(true);
    const meta::Qualifier keyTrueRequiredFalse = required(false, &keyTrue);
    const meta::Qualifier requiredTrue = required(true);
    const meta::Qualifier bare(getKeyQualifierDef(), Value());  // stands for true
    struct Case {
        const char* label;
        const meta::Qualifier* quals;
        bool isKey;
        bool isRequired;
    };
    const Case cases[] = {
        {"no qualifiers", nullptr, false, false},
        {"Key false", &keyFalse, false, false},
        {"Key true", &keyTrue, true, true},
        {"Key true, Required false", &keyTrueRequiredFalse, true, true},
        {"Required true", &requiredTrue, false, true},
        {"Key without value", &bare, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const meta::PropertyDef def("P", Type::TYPE_STRING, c.quals, nullptr, nullptr, Value());
        EXPECT_EQ(c.isKey, def.isKey());
        EXPECT_EQ(c.isRequired, def.isRequired());
        EXPECT_EQ(c.isKey, def.isKey());
        EXPECT_FALSE(def.isDynamicRead());
    }
}

TEST(MemberDefTest, ANonBooleanFlagQualifierFailsEveryTime)
{
    const meta::QualifierDef textKey("Key", Type::TYPE_STRING, 0, nullptr, 0);
    const meta::Qualifier quals(textKey, Value("yes", Type::TYPE_STRING));
    const meta::PropertyDef def("P", Type::TYPE_STRING, &quals, nullptr, nullptr, Value());
    for (int attempt = 0; attempt < 2; ++attempt)
        expectFailure([&] { def.isKey(); },
                      {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
                       "Attempt to convert a value to an incompatible type: STRING ==> BOOLEAN."});
}

TEST(MemberDefTest, IsLegalChecksTypeAndRequiredness)
{
    const meta::Qualifier requiredTrue = required(true);
    const meta::PropertyDef req("R", Type::TYPE_UINT32, &requiredTrue, nullptr, nullptr, Value());
    const meta::PropertyDef opt("O", Type::TYPE_UINT32, nullptr, nullptr, nullptr, Value());
    const meta::ParameterDef reqParam("RP", Type::TYPE_UINT32, &requiredTrue, nullptr);
    struct Case {
        const char* label;
        Value value;
        bool allowUnassigned;
        bool required;
        bool optional;
    };
    const Case cases[] = {
        {"assigned", Value(uint32_t(1), Type::TYPE_UINT32), false, true, true},
        {"unassigned", Value(Type::TYPE_UINT32), false, false, true},
        {"unassigned allowed", Value(Type::TYPE_UINT32), true, true, true},
        {"other type", Value(uint16_t(1), Type::TYPE_UINT16), false, false, false},
        {"other type allowed", Value(Type::TYPE_UINT16), true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(c.required, req.isLegal(c.value, c.allowUnassigned));
        EXPECT_EQ(c.required, reqParam.isLegal(c.value, c.allowUnassigned));
        EXPECT_EQ(c.optional, opt.isLegal(c.value, c.allowUnassigned));
    }
}

TEST(MemberDefTest, ParameterModeFromInAndOut)
{
    const meta::Qualifier in(getInQualifierDef(), flag(true));
    const meta::Qualifier inFalse(getInQualifierDef(), flag(false));
    const meta::Qualifier out(outDef, flag(true));
    const meta::Qualifier inOut(getInQualifierDef(), flag(true), &out);
    struct Case {
        const char* label;
        const meta::Qualifier* quals;
        int mode;
    };
    const Case cases[] = {
        {"none", nullptr, 0},
        {"In", &in, ParameterDef::PIOM_IN},
        {"In false", &inFalse, 0},
        {"Out", &out, ParameterDef::PIOM_OUT},
        {"In and Out", &inOut, ParameterDef::PIOM_INOUT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        const meta::ParameterDef def("P", Type::TYPE_UINT8, c.quals, nullptr);
        EXPECT_EQ(c.mode, def.ioMode());
        EXPECT_FALSE(def.isRequired());
    }
}

TEST(MemberDefTest, QualifierLookupsInLinkedAndIteratorForm)
{
    const meta::Qualifier later(noteDef, Value("later", Type::TYPE_STRING));
    const meta::Qualifier earlier(noteDef, Value("earlier", Type::TYPE_STRING), &later);
    const meta::Qualifier first(getDescriptionQualifierDef(), Value("about", Type::TYPE_STRING),
                                &earlier);
    const meta::PropertyDef linked("P", Type::TYPE_STRING, &first, nullptr, nullptr, Value());
    // Linked form lists every qualifier in list order; a find gives the later
    // of two of one name.
    EXPECT_EQ((std::vector<std::string>{"about", "earlier", "later"}),
              values(linked.getQualifiers()));
    EXPECT_EQ(&later, linked.findQualifier("NOTE"));
    EXPECT_TRUE(linked.hasQualifier("description"));
    EXPECT_EQ(&first, &linked.getQualifier("Description"));
    EXPECT_EQ(nullptr, linked.findQualifier("Key"));
    expectFailure([&] { linked.getQualifier("Key"); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Qualifier \"Key\" not found."});

    // Iterator form: the map, in name order ignoring case.
    CI_AutoPtr_U<ConstQualifierIterator> source(new meta::ConstQualifierIterator(&first));
    CI_AutoPtr_U<ConstParameterDefIterator> noParams;
    const meta::MethodDef method("M", Type::TYPE_VOID, source, noParams, nullptr, nullptr);
    EXPECT_FALSE(method.getParameters()->hasNext());
    EXPECT_EQ(nullptr, source.get());
    EXPECT_EQ((std::vector<std::string>{"about", "later"}), values(method.getQualifiers()));
    EXPECT_EQ(&later, method.findQualifier("note"));
    expectFailure([&] { method.getQualifier("In"); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Qualifier \"In\" not found."});

    // An iterator never consumed is deleted with its definition.
    CI_AutoPtr_U<ConstQualifierIterator> unused(new meta::ConstQualifierIterator(&first));
    { const meta::ParameterDef param("X", Type::TYPE_UINT8, unused, nullptr); }
    EXPECT_EQ(nullptr, unused.get());
}

namespace {

// Out(a, b: required, output only), inOut: c, In: d (required string), e.
struct MethodFixture {
    meta::Qualifier in{getInQualifierDef(), flag(true)};
    meta::Qualifier out{outDef, flag(true)};
    meta::Qualifier inOut{getInQualifierDef(), flag(true), &out};
    meta::Qualifier requiredOut{getRequiredQualifierDef(), flag(true), &out};
    meta::Qualifier requiredIn{getRequiredQualifierDef(), flag(true), &in};
    meta::ParameterDef e{"e", Type::TYPE_UINT32, &in, nullptr};
    meta::ParameterDef d{"d", Type::TYPE_STRING, &requiredIn, &e};
    meta::ParameterDef c{"c", Type::TYPE_UINT32, &inOut, &d};
    meta::ParameterDef b{"b", Type::TYPE_UINT32, &requiredOut, &c};
    meta::ParameterDef a{"a", Type::TYPE_UINT32, &out, &b};
    meta::ParameterDef none{"none", Type::TYPE_UINT32, nullptr, &a};
    meta::MethodDef method{"m", Type::TYPE_UINT32, nullptr, &none, nullptr};
};

}  // namespace

TEST(MemberDefTest, MethodChecksParameterSets)
{
    const MethodFixture f;
    const Value one(uint32_t(1), Type::TYPE_UINT32);
    const Value word("w", Type::TYPE_STRING);
    const meta::ParameterDef stranger("Z", Type::TYPE_UINT32, nullptr, nullptr);
    const meta::ParameterDef textE("e", Type::TYPE_STRING, nullptr, nullptr);
    const meta::ParameterDef upperD("D", Type::TYPE_STRING, nullptr, nullptr);
    const meta::ParameterDef textNone("none", Type::TYPE_STRING, nullptr, nullptr);
    struct Given {
        const ParameterDef* def;
        Value value;
    };
    struct Case {
        const char* label;
        std::vector<Given> params;
        bool output;
        const char* detail;  // null: legal
    };
    const Case cases[] = {
        {"input complete", {{&f.d, word}, {&f.c, one}}, false, nullptr},
        {"input found ignoring case", {{&upperD, word}}, false, nullptr},
        {"required input missing", {{&f.e, one}}, false,
         "Parameter 'd' does not match input requirements of method 'm'"},
        {"required input unassigned", {{&f.d, Value(Type::TYPE_STRING)}}, false,
         "Parameter 'd' does not match input requirements of method 'm'"},
        {"unknown parameter", {{&f.d, word}, {&stranger, one}}, false,
         "Parameter 'Z' does not match input requirements of method 'm'"},
        {"input of another type", {{&f.d, word}, {&textE, word}}, false,
         "Parameter 'e' does not match input requirements of method 'm'"},
        {"output-only parameter missing: input passes", {{&f.d, word}}, false, nullptr},
        {"required output missing", {{&f.a, one}}, true,
         "Parameter 'b' does not match output requirements of method 'm'"},
        {"output complete", {{&f.b, one}}, true, nullptr},
        {"required output unassigned", {{&f.b, Value(Type::TYPE_UINT32)}}, true,
         "Parameter 'b' does not match output requirements of method 'm'"},
        {"unqualified parameter never examined", {{&f.b, one}, {&textNone, word}}, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        ParameterSet set;
        for (const Given& g : c.params)
            set.add(Parameter(*g.def, g.value));
        EXPECT_EQ(c.detail == nullptr, f.method.isLegal(set, c.output, false));
        if (c.detail == nullptr)
            EXPECT_TRUE(f.method.isLegal(set, c.output, true));
        else
            expectFailure([&] { f.method.isLegal(set, c.output, true); },
                          {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
                           c.detail});
    }
}

TEST(MemberDefTest, SeveralFaultsAreNamedInByteOrder)
{
    const meta::Qualifier in(getInQualifierDef(), flag(true));
    const meta::ParameterDef b("b", Type::TYPE_UINT32, &in, nullptr);
    const meta::MethodDef method("m", Type::TYPE_VOID, nullptr, &b, nullptr);
    const meta::ParameterDef textB("b", Type::TYPE_STRING, nullptr, nullptr);
    const meta::ParameterDef stranger("A", Type::TYPE_UINT32, nullptr, nullptr);
    ParameterSet set;
    set.add(Parameter(textB, Value("x", Type::TYPE_STRING)));
    set.add(Parameter(stranger, Value(uint32_t(1), Type::TYPE_UINT32)));
    EXPECT_FALSE(method.isLegal(set, false, false));
    expectFailure([&] { method.isLegal(set, false, true); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Parameters 'A', 'b' do not match input requirements of method 'm'"});
}

TEST(MemberDefTest, MethodParameterLookups)
{
    const MethodFixture f;
    EXPECT_EQ(&f.d, f.method.findParameter("D"));
    EXPECT_TRUE(f.method.hasParameter("NONE"));
    EXPECT_EQ(&f.a, &f.method.getParameter("a"));
    EXPECT_EQ(nullptr, f.method.findParameter("z"));
    expectFailure([&] { f.method.getParameter("z"); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Parameter \"z\" not found."});
    std::vector<std::string> listed;
    CI_AutoPtr_U<ConstParameterDefIterator> it = f.method.getParameters();
    while (it->hasNext())
        listed.push_back(it->next().getName());
    EXPECT_EQ((std::vector<std::string>{"none", "a", "b", "c", "d", "e"}), listed);
    EXPECT_EQ("m", f.method.getName());
    EXPECT_EQ(Type::TYPE_UINT32, f.method.getType().getType());
}
