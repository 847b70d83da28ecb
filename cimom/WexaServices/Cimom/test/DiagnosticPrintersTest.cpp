// The diagnostic printers and the class trace over a class the registration
// machinery builds: their exact text, with own and inherited definitions.
#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <sstream>
#include <string>

#include "ClassTreeTestSupport.h"
#include "PrintMetadata.h"
#include "RunTests.h"
#include "WexaClassTest.h"

using namespace classtree;
using qumo::cimom::test::PrintMetadata;

namespace {

// Dt_Base [DtDescription("a thing")]: Name [DtKey] DtNote (no value),
// Size uint32; uint32 Reset(string Level [DtIn("Level")], uint32 Count).
// Dt_Sub : Dt_Base: string Extra.
class DiagnosticPrintersTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        qumo::ProvListQualifierDef::insertDef("DtKey", "boolean", false, 0x8, 0, WXNSmrPtr<IWexaValue>());
        qumo::ProvListQualifierDef::insertDef("DtNote", "string", false, 0x8, 0, WXNSmrPtr<IWexaValue>());
        qumo::ProvListQualifierDef::insertDef("DtDescription", "string", false, 0x7FFFFFFF, 0,
                                              WXNSmrPtr<IWexaValue>());
        qumo::ProvListQualifierDef::insertDef("DtIn", "string", false, 0x40, 0, WXNSmrPtr<IWexaValue>());

        WXNSmrPtr<WexaProviderInfo> info = provider("DtProvider", "root/dt");
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderClass> base = classRecord("Dt_Base", "", {"Name"});
        base->_properties.at(0)->_qualifiers.append(qualifier("DtKey"));
        base->_properties.at(0)->_qualifiers.append(qualifier("DtNote"));
        base->_properties.append(new WexaProviderPluginManagerSaxProviderProperty("Size", "uint32"));
        base->_qualifiers.append(qualifier("DtDescription", {"a thing"}));
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderMethod> reset(
            new WexaProviderPluginManagerSaxProviderMethod("Reset", "uint32"));
        WXNSmrPtr<WexaProviderPluginManagerSaxProviderParameter> level(
            new WexaProviderPluginManagerSaxProviderParameter("Level", "string"));
        level->_qualifiers.append(qualifier("DtIn", {"Level"}));
        reset->_parameters.append(level);
        reset->_parameters.append(new WexaProviderPluginManagerSaxProviderParameter("Count", "uint32"));
        base->_methods.append(reset);
        registerClass(trees, *base, info);
        registerClass(trees, *classRecord("Dt_Sub", "Dt_Base", {"Extra"}), info);
    }

    WXNSmrPtr<IWexaClass> classOf(const char* name)
    {
        return trees.findClassList("root/dt")->findProviderList(name)->getClassDef();
    }

    WexaProviderNameSpaceList trees;
};

TEST_F(DiagnosticPrintersTest, PrintersWriteTheExactText)
{
    WXNSmrPtr<IWexaClass> base = classOf("Dt_Base");
    WXNSmrPtr<IWexaClass> sub = classOf("Dt_Sub");
    const qumo::IMethodDef* reset = base->findMethodDef("Reset", true);
    ASSERT_NE(nullptr, reset);
    const struct {
        const char* name;
        std::function<void(std::ostream&)> print;
        const char* expected;
    } cases[] = {
        {"classDef of the subclass", [&](std::ostream& os) { PrintMetadata::classDef(os, *sub, ""); },
         "**Class Dt_Sub\n"
         "  qual name=DtDescription, value=a thing\n"
         "  **Properties:\n"
         "    **Property name=Extra type=string\n"
         "    **Property name=Name type=string\n"
         "      qual name=DtKey, value=true\n"
         "      qual name=DtNote\n"
         "    **Property name=Size type=uint32\n"
         "  **end properties\n"
         "  **Methods:\n"
         "    **Method Reset\n"
         "      **Parameters:\n"
         "        **Parameter Level\n"
         "          qual name=DtIn, value=Level\n"
         "parameter type=string\n"
         "        **end parameter Level\n"
         "        **Parameter Count\n"
         "parameter type=uint32\n"
         "        **end parameter Count\n"
         "      **end parameters\n"
         "method return type=uint32\n"
         "    **end method Reset\n"
         "  **end methods\n"
         "**end class Dt_Sub\n"
         "\n"},
        {"propertyDefs with an indent",
         [&](std::ostream& os) { PrintMetadata::propertyDefs(os, *base, "> "); },
         "> **Properties:\n"
         ">   **Property name=Name type=string\n"
         ">     qual name=DtKey, value=true\n"
         ">     qual name=DtNote\n"
         ">   **Property name=Size type=uint32\n"
         "> **end properties\n"},
        {"propertyDef", [&](std::ostream& os) {
             PrintMetadata::propertyDef(os, *base->findPropertyDef("Size", true), "-");
         },
         "-**Property name=Size type=uint32\n"},
        {"methodDefs of a class without methods of its own",
         [&](std::ostream& os) { PrintMetadata::methodDefs(os, *sub, "."); },
         ".**Methods:\n"
         ".  **Method Reset\n"
         ".    **Parameters:\n"
         ".      **Parameter Level\n"
         ".        qual name=DtIn, value=Level\n"
         "parameter type=string\n"
         ".      **end parameter Level\n"
         ".      **Parameter Count\n"
         "parameter type=uint32\n"
         ".      **end parameter Count\n"
         ".    **end parameters\n"
         "method return type=uint32\n"
         ".  **end method Reset\n"
         ".**end methods\n"},
        {"parameterDefs", [&](std::ostream& os) { PrintMetadata::parameterDefs(os, *reset, ""); },
         "**Parameters:\n"
         "  **Parameter Level\n"
         "    qual name=DtIn, value=Level\n"
         "parameter type=string\n"
         "  **end parameter Level\n"
         "  **Parameter Count\n"
         "parameter type=uint32\n"
         "  **end parameter Count\n"
         "**end parameters\n"},
        {"qualifiers of a class", [&](std::ostream& os) { PrintMetadata::qualifiers(os, *base, "  "); },
         "  qual name=DtDescription, value=a thing\n"},
        {"qualifiers of an element without any",
         [&](std::ostream& os) { PrintMetadata::qualifiers(os, *base->findPropertyDef("Size", true), ""); },
         ""},
    };
    for (const auto& c : cases) {
        std::ostringstream os;
        c.print(os);
        EXPECT_EQ(c.expected, os.str()) << c.name;
    }
}

// Redirects standard output into a string while it lives.
class StdoutCapture {
public:
    StdoutCapture() : _old(std::cout.rdbuf(_text.rdbuf())) {}
    ~StdoutCapture() { std::cout.rdbuf(_old); }
    std::string text() const { return _text.str(); }

private:
    std::ostringstream _text;
    std::streambuf* _old;
};

TEST_F(DiagnosticPrintersTest, TheClassTraceGoesToStandardOutput)
{
    std::string trace;
    {
        StdoutCapture capture;
        qumo::WexaClassTest::test(classOf("Dt_Sub"));
        runTests();
        trace = capture.text();
    }
    EXPECT_EQ("\n"
              "***Testing     Dt_Sub*** - output generated in WexaClassTest.cpp\n"
              "*** Properties:\n"
              "  string Extra\n"
              "  string Name\n"
              "  uint32 Size\n"
              "\n"
              "*** Methods:\n"
              "  uint32 Reset\n"
              "  string Level\n"
              "  uint32 Count\n"
              "\n"
              "***End test of Dt_Sub\n"
              "\n",
              trace)
        << "runTests writes nothing either";
}

}  // namespace
