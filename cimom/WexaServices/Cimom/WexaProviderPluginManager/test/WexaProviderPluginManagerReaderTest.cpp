// The registration file reader: the element rules and their error texts,
// type texts, qualifier definitions with their default values, and what a
// file registers.
#include <gtest/gtest.h>

#include "IWexaValue.h"
#include "PmTestSupport.h"
#include "ProvListQualifierDef.h"
#include "WXNXMLError.h"
#include "WexaProviderPluginManagerBodyHandler.h"
#include "WexaProviderPluginManagerEndHandler.h"

namespace {

using namespace pmtest;

const std::string Head =
    "<WexaProvider><Name Value=\"PmRead\"/><NAMESPACE Value=\"root&lt;read\"/>"
    "<Vendor Value=\"V\"/><PROTOCOLINTERFACE Value=\"P\"/><APIMAPPING Value=\"A\"/>"
    "<Location Value=\"none\"/>";

struct Reader {
    ServerLog log;
    Installation inst;
    WexaProviderPluginManager manager;
    Reader() : manager(WXNSmrPtr<IWexaRepository>(new Repository), inst.context) {}

    void read(const std::string& file, const std::string& text)
    {
        std::ofstream(inst.prgDir + "/" + file) << text;
        manager.loadProvider(inst.prgDir.c_str(), file.c_str());
    }
    std::string parseError(const std::string& file) const
    {
        return "An error occured parsing the provider registration file '" + inst.prgDir + "/" +
               file + "': ";
    }
};

TEST(WexaProviderPluginManagerReader, RejectsWhatBreaksTheFormat)
{
    Reader r;
    const struct {
        const char* body;
        const char* error;
    } cases[] = {
        {"<Class Name=\"X\"/>", "CLASSLIST element expected before CLASS element."},
        {"<ClassList><Class/></ClassList>", "Name attribute for CLASS element expected."},
        {"<ClassList><Class Name=\"X\"><Property Name=\"p\"/></Class></ClassList>",
         "Type attribute for PROPERTY element expected."},
        {"<ClassList><Class Name=\"X\"><Parameter Name=\"p\" Type=\"string\"/></Class></ClassList>",
         "METHOD element expected before PARAMETER element."},
        {"<ClassList><Qualifier Name=\"q\"/></ClassList>",
         "CLASS, PROPERTY, METHOD, or PARAMETER element expected before QUALIFIER element."},
        {"<URLList><URL/></URLList>", "Name attribute for URL element expected."},
        {"<Provider Name=\"x\"/>", "DEPENDENCIES element expected before PROVIDER element."},
        {"<Dependencies><Dependencies/></Dependencies>",
         "WEXAPROVIDER element expected before DEPENDENCIES element."},
        {"<QualifierDefList><QualifierDef Name=\"q\" Type=\"string\"/></QualifierDefList>",
         "IsArray attribute for QUALIFIERDEF element expected."},
        {"<QualifierDefList><QualifierDef Name=\"q\" Type=\"string\" IsArray=\"false\">"
         "<Scope><ScopeValue>everything</ScopeValue></Scope></QualifierDef></QualifierDefList>",
         "Illegal value for SCOPEVALUE element. everything"},
        {"<QualifierDefList><QualifierDef Name=\"q\" Type=\"string\" IsArray=\"false\">"
         "<Flavor><FlavorValue>sticky</FlavorValue></Flavor></QualifierDef></QualifierDefList>",
         "Illegal value for FLAVORVALUE element: sticky"},
        {"<QualifierDefList><QualifierDef Name=\"q\" Type=\"boolean\" IsArray=\"false\">"
         "<DefaultValue>TRUE</DefaultValue></QualifierDef></QualifierDefList>",
         "Illegal boolean value for DEFAULTVALUE element: TRUE"},
        {"<QualifierDefList><QualifierDef Name=\"q\" Type=\"uint8\" IsArray=\"false\">"
         "<DefaultValue>x7</DefaultValue></QualifierDef></QualifierDefList>",
         "Illegal integer value for DEFAULTVALUE element: x7"},
        {"<Other/>", "Value attribute expected."},
        {"<Other Value=\"1\"><Deeper Value=\"2\"/></Other>",
         "Element encountered at illegal XML hierarchy level."},
        {"<WexaProvider/>", "PROVIDER element encountered at illegal element level."},
        {"<ClassList><Class Name=\"X\"><Value/></Class></ClassList>",
         "QUALIFIER element expected before VALUE element."},
    };
    int n = 0;
    for (const auto& c : cases) {
        std::string file = "Bad" + std::to_string(n++) + "_prg.xml";
        r.read(file, Head + c.body + "</WexaProvider>");
        EXPECT_TRUE(r.log.has(r.parseError(file) + c.error)) << c.error << "\n" << r.log.all();
    }
    TestContextHandler::refuseProvider("PmRefused");
    r.read("Refused_prg.xml", "<WexaProvider><Name Value=\"PmRefused\"/></WexaProvider>");
    EXPECT_TRUE(r.log.has("Not loading provider \"PmRefused\" : the provider is not enabled."));
    EXPECT_FALSE(r.log.has(r.parseError("Refused_prg.xml")));
    EXPECT_TRUE(r.manager.getProviderInfo("PmRefused").IsNull());
    r.read("Root_prg.xml", "<Foo Value=\"1\"/>");
    EXPECT_TRUE(r.log.has(r.parseError("Root_prg.xml") +
                          "Element encountered at illegal XML hierarchy level."));
    // Nothing of a rejected file is registered.
    EXPECT_TRUE(r.manager.getProviderInfo("PmRead").IsNull());
    EXPECT_TRUE(r.manager.getNamespaceList()->isEmpty());

    // A missing required field is found when the root closes.
    r.read("NoLocation_prg.xml",
           "<WexaProvider><Name Value=\"PmRead\"/><NAMESPACE Value=\"root/read\"/>"
           "<Vendor Value=\"V\"/><PROTOCOLINTERFACE Value=\"P\"/><APIMAPPING Value=\"A\"/>"
           "<QualifierDefList><QualifierDef Name=\"PmNeverDefined\" Type=\"string\" "
           "IsArray=\"false\"/></QualifierDefList></WexaProvider>");
    EXPECT_TRUE(r.log.has("An error occured loading the provider in registration file '" +
                          r.inst.prgDir +
                          "/NoLocation_prg.xml': the provider property Location "
                          "was not found."))
        << r.log.all();
    EXPECT_EQ(nullptr, qumo::ProvListQualifierDef::findQualifierDef("PmNeverDefined"));

    // A base class that was not registered before ends the provider element.
    r.read("LateBase_prg.xml", Head +
                                   "<ClassList><Class Name=\"Pm_First\"/>"
                                   "<Class Name=\"Pm_Child\" BaseClass=\"Pm_Later\"/>"
                                   "<Class Name=\"Pm_Later\"/></ClassList></WexaProvider>");
    EXPECT_TRUE(
        r.log.has("the baseclass Pm_Later was specified for class Pm_Child but was not "
                  "previously encountered."))
        << r.log.all();
    EXPECT_TRUE(r.manager.getProviderInfo("PmRead").IsNull());
    EXPECT_FALSE(r.manager.findClassList("root/read").IsNull());
}

TEST(WexaProviderPluginManagerReader, RegistersWhatTheFileDescribes)
{
    Reader r;
    r.read("Read_prg.xml",
           "<WEXAPROVIDER><name Value=\"PmRead\"/><NAMESPACE Value=\"root&lt;read\"/>"
           "<Vendor Value=\"V\"/><ProtocolInterface Value=\"P\"/><ApiMapping Value=\"A\"/>"
           "<Location Value=\"none\"/><Unlisted Value=\"ignored\"/>"
           "<Dependencies><Provider Name=\"PmOne\"/><Provider Name=\"PMONE\"/></Dependencies>"
           "<URLList><URL Name=\"/Read/\"/></URLList>"
           "<QualifierDefList>"
           " <QualifierDef Name=\"PmScoped\" Type=\"sint32\" IsArray=\"TRUE\">"
           "  <Scope><ScopeValue>class</ScopeValue><ScopeValue>Property</ScopeValue></Scope>"
           "  <Flavor><FlavorValue>Restricted</FlavorValue></Flavor>"
           "  <DefaultValues><DefaultValue>1</DefaultValue><DefaultValue>7x</DefaultValue>"
           "  </DefaultValues><DefaultValue>3</DefaultValue></QualifierDef>"
           " <QualifierDef Name=\"PmScalar\" Type=\"boolean\" IsArray=\"yes\">"
           "  <Scope><ScopeValue>Any</ScopeValue></Scope>"
           "  <DefaultValue>true</DefaultValue><DefaultValue>false</DefaultValue></QualifierDef>"
           " <QualifierDef Name=\"PmKey\" Type=\"boolean\" IsArray=\"false\"/>"
           " <QualifierDef Name=\"PmDescription\" Type=\"string\" IsArray=\"false\"/>"
           "</QualifierDefList>"
           "<ClassList><CLASS Name=\"Pm_Read\"><Property Name=\"Id\" Type=\"string\">"
           "<Qualifier Name=\"PmKey\"><Value>true</Value></Qualifier></Property>"
           "<Qualifier Name=\"PmDescription\"><Value>read</Value></Qualifier>"
           "</CLASS></ClassList></WEXAPROVIDER>");
    WXNSmrPtr<WexaProviderInfo> info = r.manager.getProviderInfo("pmread");
    ASSERT_FALSE(info.IsNull()) << r.log.all();
    EXPECT_EQ("root/read", str(info->getNameSpace()));
    EXPECT_EQ(1u, info->getDependencies()->entries());
    EXPECT_EQ("pmone", str(info->getDependencies()->at(0)));
    EXPECT_TRUE(
        r.log.has("The Provider PmRead could not be loaded: no dll path list was "
                  "specified."));
    EXPECT_EQ("PmRead", str(r.manager.locateProviderForURL("/read/x")->getName()));
    EXPECT_EQ(1u, r.manager.locateProviders("root/read", "pm_read")->entries());

    const qumo::ProvListQualifierDef* scoped =
        qumo::ProvListQualifierDef::findQualifierDef("pmscoped");
    ASSERT_NE(nullptr, scoped);
    EXPECT_EQ(0x9u, scoped->getScope());
    EXPECT_EQ(0x8u, scoped->getFlavor());
    ASSERT_NE(nullptr, scoped->getDefaultValue());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > values = scoped->getDefaultValue()->getArray();
    ASSERT_EQ(3u, values->entries());
    EXPECT_EQ("1", str(values->at(0)->getAsString()));
    EXPECT_EQ("7", str(values->at(1)->getAsString()));
    EXPECT_EQ("uint32", str(values->at(2)->getType()->getName()));
    const qumo::ProvListQualifierDef* scalar =
        qumo::ProvListQualifierDef::findQualifierDef("PmScalar");
    ASSERT_NE(nullptr, scalar);
    EXPECT_EQ(0x7FFFFFFFu, scalar->getScope());
    EXPECT_FALSE(scalar->getType().isArray());
    EXPECT_EQ("false", str(scalar->getDefaultValue()->getAsString()));
}

TEST(WexaProviderPluginManagerReader, TypeTextsAndDefaultValues)
{
    const struct {
        const char* text;
        const char* name;
        bool atomic, reference, array, object;
    } types[] = {
        {"REF Pm_Class", "Pm_Class", false, true, false, false},
        {"ref Pm_Class", "ref Pm_Class", true, false, false, false},
        {"uint8[]", "uint8", true, false, true, false},
        {"REF Pm_Class[]", "Pm_Class", false, true, true, false},
        {"EMBEDDED Pm_Object", "Pm_Object", false, false, false, true},
        {"string", "string", true, false, false, false},
    };
    for (const auto& t : types) {
        WXNSmrPtr<IWexaType> type = WexaProviderPluginManagerEndHandler::typeFromName(t.text);
        EXPECT_EQ(t.name, str(type->getName())) << t.text;
        EXPECT_EQ(t.atomic, type->isAtomic()) << t.text;
        EXPECT_EQ(t.reference, type->isReference()) << t.text;
        EXPECT_EQ(t.array, type->isArray()) << t.text;
        EXPECT_EQ(t.object, type->isObject()) << t.text;
    }
    const struct {
        const char* text;
        const char* type;
        const char* value;  // null: rejected
        const char* valueType;
    } values[] = {
        {"42", "sint32", "42", "uint32"},
        {"7x", "uint16", "7", "uint32"},
        {"-1", "uint32", nullptr, ""},
        {"99999999999", "uint32", nullptr, ""},
        {"true", "Boolean", "true", "boolean"},
        {"True", "boolean", nullptr, ""},
        {"Any Text", "STRING", "Any Text", "string"},
    };
    for (const auto& v : values) {
        if (v.value == nullptr) {
            EXPECT_THROW(
                delete WexaProviderPluginManagerBodyHandler::getQualifierValue(v.text, v.type),
                WXNXMLError)
                << v.text;
            continue;
        }
        WXNSmrPtr<IWexaValue> value(
            WexaProviderPluginManagerBodyHandler::getQualifierValue(v.text, v.type));
        EXPECT_EQ(v.value, str(value->getAsString())) << v.text;
        EXPECT_EQ(v.valueType, str(value->getType()->getName())) << v.text;
    }
}

// Out-of-process providers' files spell the attribute name of Qualifier and
// Provider in lower case; this reader takes them as they are.
TEST(WexaProviderPluginManagerReader, ReadsOutOfProcessProviderFiles)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    const std::string path = std::string(build != nullptr ? build : ".") +
                             "/source/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/oopp/meta/"
                             "test/data/TestProvider_prg.xml";
    std::ifstream in(path);
    ASSERT_TRUE(in.good()) << path;
    std::stringstream text;
    text << in.rdbuf();
    Reader r;
    r.read("QumoOoppTest_prg.xml", text.str());
    EXPECT_FALSE(r.log.has(r.parseError("QumoOoppTest_prg.xml"))) << r.log.all();
    WXNSmrPtr<WexaProviderInfo> info = r.manager.getProviderInfo("QumoOoppTestProvider");
    ASSERT_FALSE(info.IsNull()) << r.log.all();
    EXPECT_EQ("root/oopptest", str(info->getNameSpace()));
    ASSERT_EQ(1u, info->getDependencies()->entries());
    EXPECT_EQ("qumoooppbaseprovider", str(info->getDependencies()->at(0)));
    for (const char* cls :
         {"QT_ManagedElement", "QT_Device", "QT_Disk", "QT_DiskOnDevice", "QT_Alert"})
        EXPECT_EQ(1u, r.manager.locateProviders("root/oopptest", cls)->entries()) << cls;
    const qumo::ProvListQualifierDef* values =
        qumo::ProvListQualifierDef::findQualifierDef("ValueMap");
    ASSERT_NE(nullptr, values);
    EXPECT_TRUE(values->getType().isArray());
    ASSERT_NE(nullptr, values->getDefaultValue());
    EXPECT_EQ(2u, values->getDefaultValue()->getArray()->entries());
}

}  // namespace
