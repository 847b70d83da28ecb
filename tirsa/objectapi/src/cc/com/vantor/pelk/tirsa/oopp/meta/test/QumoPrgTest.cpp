// The provider registration file: its bindings' reading rules, and the
// parser that turns a file into the object layer's class definitions
// (names, types, keys, reference classes, qualifier values, roots, chains)
// or fails with one exception whose text says why.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"
#include "com/vantor/pelk/tirsa/oopp/meta/src/QumoPrgFileParser.h"
#include "com/vantor/pelk/tirsa/oopp/meta/xml/qumoprg/QumoPrg.hxx"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace prg = com::vantor::pelk::tirsa::oopp::xml::qumo_prg::v1;
using com::vantor::pelk::tirsa::oopp::meta::QumoPrgFileParser;

const char* const PREFIX = "C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_INVALID_PARAMETER "
                           "X:ERROR_FLAG_LOGICAL ";

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool isRoot(const api::ClassDef* def)
{
    return def == &api::Instance::classDef() || def == &api::Association::classDef() ||
           def == &api::Indication::classDef();
}

// What one parse call handed out; frees the classes, never the roots.
struct Parsed {
    std::vector<const api::ClassDef*> classes;
    std::vector<std::string> namespaces;

    Parsed() = default;
    Parsed(const Parsed&) = delete;
    Parsed& operator=(const Parsed&) = delete;
    ~Parsed()
    {
        for (const api::ClassDef* def : classes) {
            if (!isRoot(def))
                delete def;
        }
    }
    const api::ClassDef& named(const std::string& name) const
    {
        for (const api::ClassDef* def : classes) {
            if (def->getName() == name)
                return *def;
        }
        throw std::runtime_error("no class " + name);
    }
};

std::string text(const api::Value& value)
{
    if (value.isNull())
        return value.isArray() ? "null[]" : "null";
    if (!value.isArray())
        return value.toString();
    std::string joined = "[";
    for (const api::Value& item : value.getArray()) {
        if (joined.size() > 1)
            joined += ",";
        joined += item.toString();
    }
    return joined + "]";
}

// "Name=value|Name=value" in the order the chain gives them.
std::string qualifiers(CI_AutoPtr_U<api::ConstQualifierIterator> it)
{
    std::string all;
    while (it->hasNext()) {
        const api::Qualifier& qual = it->next();
        if (!all.empty())
            all += "|";
        all += qual.getName() + "=" + text(qual.getValue());
    }
    return all;
}

std::string refName(const api::ClassDef* def)
{
    return def == nullptr ? "-" : def->getName();
}

// The reference class of a property, parameter or method; the object
// layer refuses the question for other types.
template <class Def>
std::string refOf(const Def& def)
{
    if (def.getType().getBase() != api::Type::TYPE_REFERENCE)
        return "-";
    return refName(def.getReferenceClassDef());
}

// The failure's whole text, or "" when there was none.
std::string failureOf(const std::string& doc, Parsed& out)
{
    try {
        QumoPrgFileParser parser(doc);
        parser.parse(out.classes, out.namespaces);
    } catch (const api::Exception& e) {
        EXPECT_EQ(0u, e.reason());
        EXPECT_EQ(api::ERROR_CLASS_SOFTWARE, e.classification());
        EXPECT_EQ(api::ERROR_FAMILY_INVALID_PARAMETER, e.family());
        EXPECT_EQ(api::ERROR_FLAG_LOGICAL, e.flags());
        EXPECT_EQ(0u, e.location());
        return e.what();
    }
    return "";
}

const char* const HEAD =
    "<WexaProvider><Namespace Value=\"root/t\"/><Name Value=\"T\"/>"
    "<ProtocolInterface Value=\"p\"/><ApiMapping Value=\"a\"/><Vendor Value=\"v\"/>"
    "<Location Value=\"l\"/>";
const char* const QUALDEFS =
    "<QualifierDefList>"
    "<QualifierDef Name=\"Key\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"Description\" Type=\"string\"/>"
    "<QualifierDef Name=\"Count\" Type=\"uint8\"/>"
    "<QualifierDef Name=\"Flag\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"Reference\" Type=\"string\"/>"
    "<QualifierDef Name=\"VANTOR_ObjectRef\" Type=\"string\"/>"
    "<QualifierDef Name=\"VANTOR_IsLeaf\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"Association\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"Indication\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"VANTOR_TIRSA_IsLeaf\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"VANTOR_Create\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"VANTOR_TIRSA_Create\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"VANTOR_CollectAsync\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"VANTOR_TIRSA_CollectAsync\" Type=\"boolean\"/>"
    "<QualifierDef Name=\"Tags\" Type=\"string\" IsArray=\"1\"><DefaultValue>x</DefaultValue>"
    "</QualifierDef>"
    "<QualifierDef Name=\"Twice\" Type=\"boolean\"/><QualifierDef Name=\"Twice\" Type=\"string\"/>"
    "<QualifierDef Name=\"Sealed\" Type=\"string\"><Flavor><FlavorValue>DisableOverride"
    "</FlavorValue></Flavor></QualifierDef>"
    "<QualifierDef Name=\"Local\" Type=\"string\"><Flavor><FlavorValue>Restricted</FlavorValue>"
    "</Flavor></QualifierDef>"
    "</QualifierDefList>";

std::string document(const std::string& classes)
{
    return std::string(HEAD) + QUALDEFS + "<ClassList>" + classes + "</ClassList></WexaProvider>";
}

// depth elements inside each other, below a Name.
std::string nested(int depth)
{
    std::string text = "<Name Value=\"x\">";
    for (int i = 0; i < depth; ++i)
        text += "<a>";
    for (int i = 0; i < depth; ++i)
        text += "</a>";
    return text + "</Name>";
}

std::string testProviderPath()
{
    return std::string(QUMOPRG_TEST_DATA) + "/TestProvider_prg.xml";
}

TEST(QumoPrgFileParser, TestProviderFileBecomesItsClasses)
{
    const std::string file = readFile(testProviderPath());
    ASSERT_FALSE(file.empty()) << testProviderPath();
    Parsed out;
    QumoPrgFileParser parser(file);
    parser.parse(out.classes, out.namespaces);
    EXPECT_EQ(std::vector<std::string>{"root/oopptest"}, out.namespaces);

    // Each root class comes after the root it derives from.
    const struct {
        const char* name;
        const char* fqName;  // null: not asked (an abstract class has no namespace)
        const char* base;
        uint64_t flags;
        bool abstract;
        const char* quals;
        const char* chain;  // local properties from the chain's head
    } classes[] = {
        {"Instance", nullptr, "-", 0, true, "", ""},
        {"QT_ManagedElement", nullptr, "Instance", 0, true,
         "Version=1.0|Description=Anything the provider manages", "Caption,InstanceID"},
        {"QT_Device", nullptr, "QT_ManagedElement", 0, true, "", "Status,Speeds,InstanceID"},
        {"QT_Disk", "root/oopptest:QT_Disk", "QT_Device", 0x11, false,
         "VANTOR_TIRSA_CollectAsync=true|VANTOR_TIRSA_Create=true|VANTOR_TIRSA_IsLeaf=true",
         "Labels,Extra,Settings,Capacity,Caption,InstanceID"},
        {"Association", nullptr, "Instance", 0, true, "", ""},
        {"QT_DiskOnDevice", nullptr, "Association", 0, true, "Association=true",
         "Peers,Loose,Holder,Dependent,Antecedent"},
        {"Indication", nullptr, "Instance", 0, true, "", ""},
        {"QT_Alert", nullptr, "Indication", 0, true, "Indication=true", "Raised,Sources,AlertType"},
    };
    ASSERT_EQ(sizeof classes / sizeof classes[0], out.classes.size());
    EXPECT_EQ(&api::Instance::classDef(), out.classes[0]);
    EXPECT_EQ(&api::Association::classDef(), out.classes[4]);
    EXPECT_EQ(&api::Indication::classDef(), out.classes[6]);
    for (size_t i = 0; i < out.classes.size(); ++i) {
        const api::ClassDef& def = *out.classes[i];
        const auto& want = classes[i];
        SCOPED_TRACE(want.name);
        EXPECT_EQ(want.name, def.getName());
        if (want.fqName != nullptr) {
            EXPECT_EQ(want.fqName, def.getFqName());
        }
        EXPECT_EQ(want.base, refName(def.findSuperClass()));
        EXPECT_EQ(want.flags, def.classFlags());
        EXPECT_EQ(want.abstract, def.isAbstract());
        if (isRoot(&def))
            continue;
        EXPECT_EQ(want.quals, qualifiers(def.getQualifiers(true)));
        std::string chain;
        const std::string head = want.chain;
        const auto* prop = dynamic_cast<const api::meta::PropertyDef*>(
            def.findProperty(head.substr(0, head.find(',')), true));
        for (; prop != nullptr; prop = prop->getNext())
            chain += (chain.empty() ? "" : ",") + prop->getName();
        EXPECT_EQ(want.chain, chain);
    }

    const struct {
        const char* cls;
        const char* prop;
        const char* type;
        bool key;
        const char* ref;
        const char* quals;
    } props[] = {
        {"QT_ManagedElement", "InstanceID", "STRING", true, "-",
         "Description=Names the element|Key=true"},
        {"QT_ManagedElement", "Caption", "STRING", false, "-",
         "MaxLen=256|Version=1.0|Units=characters|Description=A short line"},
        // Key and Version do not pass down (DisableOverride, and its old
        // spelling), nor Units (Restricted); the key itself is inherited.
        {"QT_Device", "InstanceID", "STRING", true, "-", "Description=Names the element|MaxLen=64"},
        {"QT_Device", "Speeds", "UINT64[]", false, "-", "Units=bits per second"},
        {"QT_Device", "Status", "UINT16", false, "-", "ValueMap=[2,3,6]"},
        // Two levels down each inherited qualifier comes once, from the
        // nearest definition.
        {"QT_Disk", "InstanceID", "STRING", true, "-", "MaxLen=64|Description=Names the element"},
        {"QT_Disk", "Caption", "STRING", false, "-", "Description=A short line|MaxLen=256"},
        {"QT_Disk", "Capacity", "UINT64", false, "-", "Units=bytes"},
        {"QT_Disk", "Settings", "REFERENCE", false, "QT_Device", ""},
        {"QT_Disk", "Extra", "REFERENCE", false, "-", ""},
        {"QT_Disk", "Labels", "STRING[]", false, "-", ""},
        {"QT_DiskOnDevice", "Antecedent", "REFERENCE", true, "QT_Device", "Key=true"},
        {"QT_DiskOnDevice", "Dependent", "REFERENCE", true, "QT_Disk", "Key=true"},
        {"QT_DiskOnDevice", "Holder", "REFERENCE", false, "QT_ManagedElement",
         "VANTOR_ObjectRef=QT_ManagedElement"},
        {"QT_DiskOnDevice", "Loose", "REFERENCE", false, "-", "Reference=null"},
        {"QT_DiskOnDevice", "Peers", "REFERENCE[]", false, "-", ""},
        {"QT_Alert", "AlertType", "UINT16", false, "-", ""},
        {"QT_Alert", "Sources", "REFERENCE[]", false, "-", ""},
        {"QT_Alert", "Raised", "DATETIME", false, "-", ""},
    };
    for (const auto& want : props) {
        SCOPED_TRACE(std::string(want.cls) + "." + want.prop);
        const api::PropertyDef* prop = out.named(want.cls).findProperty(want.prop, true);
        ASSERT_NE(nullptr, prop);
        EXPECT_EQ(want.prop, prop->getName());
        EXPECT_EQ(want.type, prop->getType().toString());
        EXPECT_EQ(want.key, prop->isKey());
        EXPECT_EQ(want.ref, refOf(*prop));
        EXPECT_EQ(want.quals, qualifiers(prop->getQualifiers()));
    }
    // A leaf is named in full, and still referred to by its plain name.
    EXPECT_EQ(&out.named("QT_Disk"),
              out.named("QT_DiskOnDevice").findProperty("Dependent")->getReferenceClassDef());

    const api::ClassDef& device = out.named("QT_Device");
    const api::MethodDef* reset = device.findMethod("Reset", true);
    ASSERT_NE(nullptr, reset);
    EXPECT_EQ("UINT32", reset->getType().toString());
    EXPECT_EQ("-", refOf(*reset));
    EXPECT_EQ("ValueMap=[0,1]", qualifiers(reset->getQualifiers()));
    const struct {
        const char* name;
        const char* type;
        api::ParameterDef::ParameterIoMode mode;
        const char* ref;
        const char* quals;
    } params[] = {
        {"Force", "BOOLEAN", api::ParameterDef::PIOM_IN, "-", "In=true"},
        {"Timeout", "DATETIME", api::ParameterDef::PIOM_INOUT, "-", "Out=true|In=true"},
        {"Job", "REFERENCE", api::ParameterDef::PIOM_OUT, "QT_ManagedElement",
         "Out=true|In=false"},
    };
    for (const auto& want : params) {
        SCOPED_TRACE(want.name);
        const api::ParameterDef* param = reset->findParameter(want.name);
        ASSERT_NE(nullptr, param);
        EXPECT_EQ(want.type, param->getType().toString());
        EXPECT_EQ(want.mode, param->ioMode());
        EXPECT_EQ(want.ref, refOf(*param));
        EXPECT_EQ(want.quals, qualifiers(param->getQualifiers()));
    }
    std::string order;
    CI_AutoPtr_U<api::ConstParameterDefIterator> it = reset->getParameters();
    while (it->hasNext())
        order += (order.empty() ? "" : ",") + it->next().getName();
    EXPECT_EQ("Job,Timeout,Force", order);
    const api::MethodDef* owner = device.findMethod("Owner", true);
    ASSERT_NE(nullptr, owner);
    EXPECT_EQ("REFERENCE", owner->getType().toString());
    EXPECT_EQ("QT_ManagedElement", refOf(*owner));
}

TEST(QumoPrgFileParser, EachParseMakesNewDefinitionsAndAppends)
{
    const std::string doc = document("<Class Name=\"A\"/><Class Name=\"B\" BaseClass=\"A\"/>");
    QumoPrgFileParser parser(doc);
    Parsed out;
    out.namespaces.push_back("earlier");
    parser.parse(out.classes, out.namespaces);
    parser.parse(out.classes, out.namespaces);
    EXPECT_EQ((std::vector<std::string>{"earlier", "root/t", "root/t"}), out.namespaces);
    ASSERT_EQ(6u, out.classes.size());
    EXPECT_EQ(&api::Instance::classDef(), out.classes[0]);
    EXPECT_EQ(&api::Instance::classDef(), out.classes[3]);
    EXPECT_NE(out.classes[1], out.classes[4]);
    EXPECT_EQ(out.classes[4], out.classes[5]->findSuperClass());
    EXPECT_EQ(out.classes[1], out.classes[2]->findSuperClass());

    Parsed bare;
    QumoPrgFileParser(std::string(HEAD) + "</WexaProvider>").parse(bare.classes, bare.namespaces);
    EXPECT_EQ(std::vector<std::string>{"root/t"}, bare.namespaces);
    EXPECT_TRUE(bare.classes.empty());
}

TEST(QumoPrgFileParser, FailedDocumentLeavesTheCallersListsAlone)
{
    // The third class fails after two were built.
    QumoPrgFileParser parser(document("<Class Name=\"A\"/><Class Name=\"B\" BaseClass=\"A\"/>"
                                      "<Class Name=\"C\" BaseClass=\"Later\"/>"));
    Parsed out;
    out.classes.push_back(&api::Indication::classDef());
    out.namespaces.push_back("earlier");
    EXPECT_THROW(parser.parse(out.classes, out.namespaces), api::Exception);
    EXPECT_EQ(std::vector<const api::ClassDef*>{&api::Indication::classDef()}, out.classes);
    EXPECT_EQ(std::vector<std::string>{"earlier"}, out.namespaces);
}

// One property of a small document per row: how its type text, qualifiers
// and ancestors make its type, key and reference class.
TEST(QumoPrgFileParser, PropertyTypesKeysAndReferences)
{
    const struct {
        const char* classes;  // the last class's property "p" is looked at
        const char* type;
        bool key;
        const char* ref;
        const char* quals;
    } cases[] = {
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"string[]\"/></Class>", "STRING[]", false,
         "-", ""},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"REF Nowhere[]\"/></Class>", "REFERENCE[]",
         false, "-", ""},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"EMBEDDED Nowhere[]\"/></Class>",
         "REFERENCE[]", false, "-", ""},
        {"<Class Name=\"R\"/><Class Name=\"X\"><Property Name=\"p\" Type=\"EMBEDDED R\"/></Class>",
         "REFERENCE", false, "R", ""},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"REF \"/></Class>", "REFERENCE", false, "-",
         ""},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"sint64\"><Qualifier name=\"Key\">"
         "<Value>false</Value></Qualifier></Property></Class>",
         "SINT64", true, "-", "Key=false"},
        {"<Class Name=\"A\"><Property Name=\"p\" Type=\"uint8\"><Qualifier name=\"Key\"/>"
         "</Property></Class><Class Name=\"X\" BaseClass=\"A\"><Property Name=\"p\" "
         "Type=\"uint8\"/></Class>",
         "UINT8", true, "-", "Key=true"},
        {"<Class Name=\"R\"/><Class Name=\"X\"><Property Name=\"p\" Type=\"uint16\">"
         "<Qualifier name=\"VANTOR_ObjectRef\"><Value>R</Value></Qualifier></Property></Class>",
         "REFERENCE", false, "R", "VANTOR_ObjectRef=R"},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"uint16[]\"><Qualifier name=\"Reference\"/>"
         "</Property></Class>",
         "REFERENCE[]", false, "-", "Reference=null"},
        // The first reference qualifier names the class.
        {"<Class Name=\"R\"/><Class Name=\"S\"/><Class Name=\"X\"><Property Name=\"p\" "
         "Type=\"REF S\"><Qualifier name=\"Reference\"><Value>R</Value></Qualifier>"
         "<Qualifier name=\"VANTOR_ObjectRef\"><Value>S</Value></Qualifier></Property></Class>",
         "REFERENCE", false, "R", "VANTOR_ObjectRef=S|Reference=R"},
        // An inherited reference qualifier makes the subclass's property a
        // reference too, of the class it names.
        {"<Class Name=\"R\"/><Class Name=\"A\"><Property Name=\"p\" Type=\"string\">"
         "<Qualifier name=\"VANTOR_ObjectRef\"><Value>R</Value></Qualifier></Property></Class>"
         "<Class Name=\"X\" BaseClass=\"A\"><Property Name=\"p\" Type=\"string\"/></Class>",
         "REFERENCE", false, "R", "VANTOR_ObjectRef=R"},
        {"<Class Name=\"A\"><Property Name=\"p\" Type=\"string\"><Qualifier name=\"Reference\"/>"
         "</Property></Class><Class Name=\"X\" BaseClass=\"A\"><Property Name=\"p\" "
         "Type=\"string\"/></Class>",
         "REFERENCE", false, "-", "Reference=null"},
        // A local qualifier hides the inherited one of its name; the
        // flavours DisableOverride and Restricted keep theirs at home.
        {"<Class Name=\"A\"><Property Name=\"p\" Type=\"string\"><Qualifier name=\"Description\">"
         "<Value>a</Value></Qualifier><Qualifier name=\"Sealed\"><Value>s</Value></Qualifier>"
         "<Qualifier name=\"Local\"><Value>l</Value></Qualifier><Qualifier name=\"Flag\"/>"
         "</Property></Class><Class Name=\"X\" BaseClass=\"A\"><Property Name=\"p\" "
         "Type=\"string\"><Qualifier name=\"Description\"><Value>x</Value></Qualifier></Property>"
         "</Class>",
         "STRING", false, "-", "Flag=true|Description=x"},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"string\"><Qualifier name=\"Count\">"
         "<Value>7</Value><Value>8</Value><Value>9</Value></Qualifier></Property></Class>",
         "STRING", false, "-", "Count=7"},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"string\"><Qualifier name=\"Tags\"/>"
         "<Qualifier name=\"Twice\"><Value>later one</Value></Qualifier></Property></Class>",
         "STRING", false, "-", "Twice=later one|Tags=null[]"},
        {"<Class Name=\"X\"><Property Name=\"p\" Type=\"string\"><Qualifier name=\"Tags\">"
         "<Value>a</Value><Value> b </Value></Qualifier></Property></Class>",
         "STRING", false, "-", "Tags=[a, b ]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.classes);
        Parsed out;
        ASSERT_EQ("", failureOf(document(c.classes), out));
        const api::PropertyDef* prop = out.classes.back()->findProperty("p", true);
        ASSERT_NE(nullptr, prop);
        EXPECT_EQ("p", prop->getName());
        EXPECT_EQ(c.type, prop->getType().toString());
        EXPECT_EQ(c.key, prop->isKey());
        EXPECT_EQ(c.ref, refOf(*prop));
        EXPECT_EQ(c.quals, qualifiers(prop->getQualifiers()));
    }

    // Reference qualifiers never change a parameter's type.
    Parsed out;
    ASSERT_EQ("", failureOf(document("<Class Name=\"R\"/><Class Name=\"X\"><Method Name=\"m\" "
                                     "Type=\"uint8[]\"><Parameter Name=\"q\" Type=\"uint16\">"
                                     "<Qualifier name=\"VANTOR_ObjectRef\"><Value>R</Value>"
                                     "</Qualifier></Parameter><Parameter Name=\"r\" "
                                     "Type=\"REF Nowhere[]\"/></Method></Class>"),
                            out));
    const api::MethodDef* method = out.classes.back()->findMethod("m", true);
    ASSERT_NE(nullptr, method);
    EXPECT_EQ("UINT8[]", method->getType().toString());
    EXPECT_EQ("UINT16", method->findParameter("q")->getType().toString());
    EXPECT_EQ("-", refOf(*method->findParameter("q")));
    EXPECT_EQ("REFERENCE[]", method->findParameter("r")->getType().toString());
    EXPECT_EQ("-", refOf(*method->findParameter("r")));
}

// A leaf class makes proxy instances and takes its instances from the
// session it is asked for; other classes make none.
TEST(QumoPrgFileParser, LeafClassesServeThroughTheirSession)
{
    Parsed out;
    QumoPrgFileParser(readFile(testProviderPath())).parse(out.classes, out.namespaces);
    const api::ClassDef& disk = out.named("QT_Disk");
    const api::SessionRef session(new tirsatest::FixtureSession({&disk}));
    api::PropertySet keys;
    keys.add(api::Property(*disk.findProperty("InstanceID"),
                           api::Value("d1", api::Type::TYPE_STRING)));

    api::InstanceRef made = disk.createInstance(session, keys, api::PropertySet::EMPTY);
    ASSERT_TRUE(!!made);
    EXPECT_EQ(&disk, &made->getClass());
    EXPECT_EQ(session.get(), made->getSession().get());
    EXPECT_EQ("d1", made->getProperty("InstanceID").getValue().getString());
    api::meta::InstanceVectorCollector found;
    disk.getInstances(found, session, api::PropertySet::EMPTY);
    ASSERT_EQ(1u, found.getVector().size());
    EXPECT_EQ(made.get(), found.getVector()[0].get());

    disk.deleteInstance(session, keys);
    api::meta::InstanceVectorCollector none;
    disk.getInstances(none, session, api::PropertySet::EMPTY);
    EXPECT_TRUE(none.getVector().empty());

    try {
        out.named("QT_Device").newInstance(session, keys, api::PropertySet::EMPTY);
        ADD_FAILURE() << "an abstract class made an instance";
    } catch (const api::Exception& e) {
        EXPECT_EQ(std::string("C:ERROR_CLASS_SOFTWARE F:ERROR_FAMILY_OPERATION_NOT_AVAILABLE "
                              "X:ERROR_FLAG_LOGICAL Class QT_Device is abstract and cannot be "
                              "instantiated. (factory is NULL)"),
                  e.what());
    }
}

// The class qualifiers that decide a class's root, name and flags; their
// values play no part.
TEST(QumoPrgFileParser, ClassQualifierNames)
{
    const struct {
        const char* quals;
        const api::ClassDef* root;
        const char* fqName;  // null: not a leaf
        uint64_t flags;
    } cases[] = {
        {"", &api::Instance::classDef(), nullptr, 0},
        {"<Qualifier name=\"Association\"><Value>false</Value></Qualifier>",
         &api::Association::classDef(), nullptr, 0},
        {"<Qualifier name=\"Indication\"/>", &api::Indication::classDef(), nullptr, 0},
        {"<Qualifier name=\"Indication\"/><Qualifier name=\"Association\"/>",
         &api::Association::classDef(), nullptr, 0},
        {"<Qualifier name=\"VANTOR_IsLeaf\"/>", &api::Instance::classDef(), "root/t:X", 0},
        {"<Qualifier name=\"VANTOR_TIRSA_IsLeaf\"/><Qualifier name=\"VANTOR_Create\"/>",
         &api::Instance::classDef(), "root/t:X", 0x10},
        {"<Qualifier name=\"VANTOR_TIRSA_Create\"/>", &api::Instance::classDef(), nullptr, 0x10},
        {"<Qualifier name=\"VANTOR_CollectAsync\"/>", &api::Instance::classDef(), nullptr, 0x1},
        {"<Qualifier name=\"VANTOR_TIRSA_CollectAsync\"/><Qualifier name=\"VANTOR_Create\"/>",
         &api::Instance::classDef(), nullptr, 0x11},
        // Names compare exactly.
        {"<Qualifier name=\"Description\"><Value>Association</Value></Qualifier>",
         &api::Instance::classDef(), nullptr, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.quals);
        Parsed out;
        ASSERT_EQ("", failureOf(document(std::string("<Class Name=\"X\">") + c.quals + "</Class>"),
                                out));
        ASSERT_EQ(2u, out.classes.size());
        EXPECT_EQ(c.root, out.classes[0]);
        const api::ClassDef& cls = *out.classes[1];
        EXPECT_EQ(c.root, cls.findSuperClass());
        EXPECT_EQ("X", cls.getName());
        EXPECT_EQ(c.fqName == nullptr, cls.isAbstract());
        if (c.fqName != nullptr) {
            EXPECT_EQ(c.fqName, cls.getFqName());
        }
        EXPECT_EQ(c.flags, cls.classFlags());
    }
}

// A failed conversion leaves one TRACE record, and only when TRACE is on;
// a document that cannot be read leaves none.
TEST(QumoPrgFileParser, ConversionFailureIsTraced)
{
    const std::string bad = document("<Class Name=\"X\"><Qualifier name=\"Unknown\"/></Class>");
    {
        tirsatest::LogCapture log(com::vantor::pelk::bexl::log::Severity_TRACE);
        Parsed out;
        failureOf(bad, out);
        failureOf("<WexaProvider/>", out);
        EXPECT_EQ(std::string("TRACE : failed to convert prg file to tirsa api classes: ") + PREFIX +
                      "unrecognized qualifier in prg: Unknown\n",
                  log.fresh());
    }
    tirsatest::LogCapture quiet(com::vantor::pelk::bexl::log::Severity_DEBUG);
    Parsed out;
    failureOf(bad, out);
    EXPECT_EQ("", quiet.fresh());
}

// Every failing document and its whole text.
TEST(QumoPrgFileParser, FailingDocumentsAndTheirTexts)
{
    const std::string read = std::string(PREFIX) + "failed to xml parse prg file: ";
    const std::string convert =
        std::string(PREFIX) + "failed to convert prg file to tirsa api classes: " + PREFIX;
    const struct {
        std::string doc;
        std::string what;
    } cases[] = {
        {"<WexaProvider><Namespace", read + "instance document parsing failed"},
        {"", read + "instance document parsing failed"},
        {"<!DOCTYPE WexaProvider [<!ENTITY e \"x\">]><WexaProvider/>",
         read + "instance document parsing failed"},
        {"<Provider/>", read + "unexpected element encountered"},
        {"<wexaprovider/>", read + "unexpected element encountered"},
        {"<WexaProvider xmlns=\"urn:x\"/>", read + "unexpected element encountered"},
        {"<WexaProvider/>", read + "expected element not encountered"},
        // Nesting is bounded before the parser's cost per tag grows with it.
        {std::string(HEAD) + nested(300) + "</WexaProvider>",
         read + "instance document parsing failed"},
        // A second Namespace ends the level before Location.
        {"<WexaProvider><Namespace Value=\"n\"/><Name Value=\"T\"/><ProtocolInterface Value=\"p\"/>"
         "<ApiMapping Value=\"a\"/><Vendor Value=\"v\"/><Namespace Value=\"m\"/>"
         "<Location Value=\"l\"/></WexaProvider>",
         read + "expected element not encountered"},
        {"<WexaProvider><Namespace/></WexaProvider>", read + "expected attribute not encountered"},
        {std::string(HEAD) + "<Dependencies><Provider Name=\"x\"/></Dependencies></WexaProvider>",
         read + "expected attribute not encountered"},
        {std::string(HEAD) + "<QualifierDefList><QualifierDef Type=\"uint8\"/></QualifierDefList>"
                             "</WexaProvider>",
         read + "expected attribute not encountered"},
        {std::string(HEAD) + "<QualifierDefList><QualifierDef Name=\"q\" Type=\"UINT8\"/>"
                             "</QualifierDefList></WexaProvider>",
         read + "unexpected enumerator encountered"},
        // Children are read before the missing attributes are noticed.
        {std::string(HEAD) + "<QualifierDefList><QualifierDef><Scope><ScopeValue>all</ScopeValue>"
                             "</Scope></QualifierDef></QualifierDefList></WexaProvider>",
         read + "unexpected enumerator encountered"},
        {std::string(HEAD) + "<QualifierDefList><QualifierDef Name=\"q\" Type=\"string\"><Flavor>"
                             "<FlavorValue>disableoverride</FlavorValue></Flavor></QualifierDef>"
                             "</QualifierDefList></WexaProvider>",
         read + "unexpected enumerator encountered"},
        {std::string(HEAD) + "<QualifierDefList><QualifierDef Name=\"q\" Type=\"string\">"
                             "<DefaultValue>a<b/></DefaultValue></QualifierDef></QualifierDefList>"
                             "</WexaProvider>",
         read + "expected text content"},
        {document("<Class/>"), read + "expected attribute not encountered"},
        {document("<Class Name=\"X\"><Property Name=\"p\"/></Class>"),
         read + "expected attribute not encountered"},
        {document("<Class Name=\"X\"><Qualifier Name=\"Key\"/></Class>"),
         read + "expected attribute not encountered"},
        {document("<Class Name=\"X\"><Qualifier name=\"Key\"><Value><b/></Value></Qualifier>"
                  "</Class>"),
         read + "expected text content"},
        {document("<Class Name=\"X\"><Qualifier name=\"Unknown\"/></Class>"),
         convert + "unrecognized qualifier in prg: Unknown"},
        {std::string(HEAD) + "<ClassList><Class Name=\"X\"><Qualifier name=\"Key\"/></Class>"
                             "</ClassList></WexaProvider>",
         convert + "unrecognized qualifier in prg: Key"},
        {document("<Class Name=\"X\" BaseClass=\"Y\"/><Class Name=\"Y\"/>"),
         convert + "unrecognized class def in prg: Y"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"REF X\"/></Class>"),
         convert + "unrecognized class def in prg: X"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"EMBEDDED Gone\"/></Class>"),
         convert + "unrecognized class def in prg: Gone"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"uint16\"><Qualifier "
                  "name=\"VANTOR_ObjectRef\"><Value>Gone</Value></Qualifier></Property></Class>"),
         convert + "unrecognized class def in prg: Gone"},
        {document("<Class Name=\"X\"><Method Name=\"m\" Type=\"REF Gone[]\"/></Class>"),
         convert + "unrecognized class def in prg: Gone"},
        {document("<Class Name=\"X\"><Method Name=\"m\" Type=\"uint8\"><Parameter Name=\"q\" "
                  "Type=\"REF Gone\"/></Method></Class>"),
         convert + "unrecognized class def in prg: Gone"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"UINT8\"/></Class>"),
         convert + "unrecognized complex type: UINT8"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"Uint8[]\"/></Class>"),
         convert + "unrecognized complex type: Uint8[]"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"\"/></Class>"),
         convert + "unrecognized complex type: "},
        {document("<Class Name=\"X\"><Method Name=\"m\" Type=\"void\"/></Class>"),
         convert + "unrecognized complex type: void"},
        {document("<Class Name=\"X\"><Property Name=\"p\" Type=\"reference\"/></Class>"),
         convert + "unrecognized complex type: reference"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        Parsed out;
        EXPECT_EQ(c.what, failureOf(c.doc, out));
        EXPECT_TRUE(out.classes.empty());
        EXPECT_TRUE(out.namespaces.empty());
    }
}

// ---- the simulated array's registration, as make-simarray-registration
// writes it for the bridge's out-of-process proxy from the shipped class
// definitions

const char* const SIM_NS = "root/vantor";

std::string lower(std::string s)
{
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

// A class's name where it is in the namespace.
std::string shortName(const api::ClassDef* def)
{
    const std::string prefix = std::string(SIM_NS) + ":";
    const std::string name = def->getFqName();
    return name.compare(0, prefix.size(), prefix) == 0 ? name.substr(prefix.size()) : "(not in namespace) " + name;
}

// A type as the class-definition file writes it: "REF <class>" for a
// reference to a class, "REF[]" for an array of references, else the
// type's name in lower case.
template <class Def>
std::string typeText(const Def& def)
{
    const api::Type& type = def.getType();
    if (type.getBase() == api::Type::TYPE_REFERENCE)
        return type.isArray() ? "REF[]"
                              : "REF " + (def.getReferenceClassDef() == nullptr
                                              ? std::string("(none)")
                                              : shortName(def.getReferenceClassDef()));
    return lower(api::Type::typeName(type.getBase())) + (type.isArray() ? "[]" : "");
}

// The class as the parser built it: its base, then its own properties
// (keys marked), methods and parameters, sorted.
std::string builtClass(const api::ClassDef& def)
{
    const api::ClassDef& base = def.getSuperClass();
    std::vector<std::string> members;
    CI_AutoPtr_U<api::ConstPropertyDefIterator> props = def.getProperties(true);
    while (props->hasNext()) {
        const api::PropertyDef& p = props->next();
        members.push_back((p.isKey() ? "key " : "") + p.getName() + " " + typeText(p));
    }
    CI_AutoPtr_U<api::ConstMethodDefIterator> methods = def.getMethods(true);
    while (methods->hasNext()) {
        const api::MethodDef& m = methods->next();
        members.push_back(m.getName() + "() " + typeText(m));
        CI_AutoPtr_U<api::ConstParameterDefIterator> params = m.getParameters();
        while (params->hasNext()) {
            const api::ParameterDef& a = params->next();
            members.push_back(m.getName() + "." + a.getName() + " " + typeText(a));
        }
    }
    std::sort(members.begin(), members.end());
    std::string text = shortName(&def) + " : " + (isRoot(&base) ? std::string("(root)") : shortName(&base));
    for (const std::string& m : members)
        text += "\n  " + m;
    return text;
}

// The same of a class of the class-definition file; a reference named in
// renamed ("Class.Member") names the class given there.
std::string writtenClass(const prg::ClassType& cls, const std::map<std::string, const prg::ClassType*>& all,
                         const std::map<std::string, std::string>& renamed)
{
    // A property is a key where it has a Key qualifier, or where the
    // nearest ancestor that defines it makes it one.
    std::function<bool(const std::string&, const std::string&)> isKey = [&](const std::string& owner,
                                                                              const std::string& prop) {
        auto defines = [&](const prg::ClassType& c, bool* key) {
            for (const prg::PropertyType& p : c.getProperty()) {
                if (p.getName() != prop)
                    continue;
                for (const prg::QualifierType& q : p.getQualifier())
                    *key = *key || q.getName() == "Key";
                return true;
            }
            return false;
        };
        const prg::ClassType& c = *all.at(owner);
        bool key = false;
        if (defines(c, &key) && key)
            return true;
        for (auto base = all.find(c.getBaseClass()); base != all.end(); base = all.find(base->second->getBaseClass())) {
            bool ignored = false;
            if (defines(*base->second, &ignored))
                return isKey(base->first, prop);
        }
        return false;
    };
    auto type = [&](const std::string& member, const std::string& text, bool arrayHasClass) {
        // An embedded instance of any class travels as a reference to none.
        if (text == "EMBEDDED Instance")
            return std::string("REF (none)");
        if (text.compare(0, 4, "REF ") != 0)
            return text;
        const bool array = text.size() > 2 && text.compare(text.size() - 2, 2, "[]") == 0;
        if (array && !arrayHasClass)
            return std::string("REF[]");
        const auto r = renamed.find(cls.getName() + "." + member);
        return "REF " + (r != renamed.end() ? r->second : text.substr(4, text.size() - 4 - (array ? 2 : 0)));
    };
    std::vector<std::string> members;
    for (const prg::PropertyType& p : cls.getProperty())
        members.push_back((isKey(cls.getName(), p.getName()) ? "key " : "") + p.getName() + " " +
                          type(p.getName(), p.getType(), false));
    for (const prg::MethodType& m : cls.getMethod()) {
        members.push_back(m.getName() + "() " + type(m.getName() + "()", m.getType(), true));
        for (const prg::ParameterType& a : m.getParameter())
            members.push_back(m.getName() + "." + a.getName() + " " +
                              type(m.getName() + "." + a.getName(), a.getType(), false));
    }
    std::sort(members.begin(), members.end());
    std::string text = cls.getName() + " : " + (cls.getBaseClass().empty() ? "(root)" : cls.getBaseClass());
    for (const std::string& m : members)
        text += "\n  " + m;
    return text;
}

TEST(QumoPrgFileParser, SimulatedArrayRegistrationAsGenerated)
{
    char scratch[] = "/tmp/qumoprg-simarray-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(scratch));
    const std::string root = QUMOPRG_SOURCE_ROOT;
    const std::string classFile =
        root + "/tirsa/objectapi/src/cc/com/vantor/pelk/tirsa/xmlreader/data/SimArray_prg.xml";
    const std::string command = "python3 '" + root +
                                "/qumo-addons/Providers/TirsaProvider/registration/make-simarray-registration' '" +
                                classFile + "' '" + scratch + "' 2>'" + scratch + "/err'";
    EXPECT_EQ(0, std::system(command.c_str())) << readFile(std::string(scratch) + "/err");
    const std::string made = std::string(scratch) + "/simarray/TirsaProvider_SimArray_prg.xml";
    const std::string registration = readFile(made);
    EXPECT_EQ(0, std::system(("rm -rf '" + std::string(scratch) + "'").c_str()));
    ASSERT_FALSE(registration.empty()) << made;

    Parsed out;
    ASSERT_EQ("", failureOf(registration, out));
    EXPECT_EQ(std::vector<std::string>{SIM_NS}, out.namespaces);

    // The class-definition file's classes, read by the same bindings under
    // a registration's head (its own is the simulated array's).
    const std::string written = readFile(classFile);
    const size_t body = written.find("<QualifierDefList>");
    ASSERT_NE(std::string::npos, body);
    std::istringstream in(std::string(HEAD) + written.substr(body));
    const std::unique_ptr<prg::WexaProviderType> source =
        prg::parseWexaProvider(in, prg::xml_schema::Flags::dont_validate);
    ASSERT_TRUE(source->getClassList().present());
    std::map<std::string, const prg::ClassType*> all;
    for (const prg::ClassType& c : source->getClassList().get().getClass())
        all[c.getName()] = &c;

    // Every class, in the namespace (the session defines each there), with
    // its base, keys, members and reference classes; only a reference to
    // the class itself names the nearest ancestor instead, the proxy's
    // reader knowing a class only once it is built.
    const std::map<std::string, std::string> renamed = {
        {"VANTOR_ComputerSystem.VantorManagingSystem", "CIM_ComputerSystem"},
        {"VANTOR_StorageSystem.VantorPartnerArray", "VANTOR_ComputerSystem"},
        {"VANTOR_StorageProcessorSystem.VantorPeerProcessor", "VANTOR_ComputerSystem"},
        {"VANTOR_StorageVolume.VantorReplicaSource", "CIM_StorageVolume"},
        {"VANTOR_FrontEndFCPort.VantorFailoverPort", "CIM_FCPort"},
        {"VANTOR_StoragePool.VantorParentPool", "CIM_StoragePool"},
    };
    std::vector<std::string> expected;
    for (const auto& c : all)
        expected.push_back(writtenClass(*c.second, all, renamed));
    std::vector<std::string> built;
    for (const api::ClassDef* def : out.classes)
        if (!isRoot(def))
            built.push_back(builtClass(*def));
    std::sort(built.begin(), built.end());
    EXPECT_EQ(311u, expected.size());
    EXPECT_EQ(expected, built);
}

// Texts of the object layer's own failures, wrapped once.
TEST(QumoPrgFileParser, ObjectLayerFailuresAreWrapped)
{
    const std::string convertOther =
        std::string(PREFIX) + "failed to convert prg file to tirsa api classes: ";
    const struct {
        std::string doc;
        std::string what;
    } cases[] = {
        {document("<Class Name=\"X\"><Qualifier name=\"Count\"><Value>x7</Value></Qualifier>"
                  "</Class>"),
         convertOther + "Invalid string representation of numeric type."},
        {document("<Class Name=\"X\"><Qualifier name=\"Count\"><Value>300</Value></Qualifier>"
                  "</Class>"),
         convertOther + "String representation exceeds capacity of numeric type."},
        {document("<Class Name=\"X\"><Qualifier name=\"Flag\"><Value>yes</Value></Qualifier>"
                  "</Class>"),
         convertOther + PREFIX + "Invalid boolean encoding."},
        {std::string(HEAD) + "<QualifierDefList><QualifierDef Name=\"q\" Type=\"uint8\" "
                             "IsArray=\"true\"><DefaultValues/></QualifierDef></QualifierDefList>"
                             "</WexaProvider>",
         convertOther + PREFIX +
             "Error initializing QualifierDef 'q' of type UINT8[]: Insufficient specified values "
             "to satisfy the set VALUE_DEFAULT, VALUE_RANGE and VALUE_SET flags."},
        // A plain name must not look qualified.
        {document("<Class Name=\"a:X\"/>"),
         convertOther + PREFIX + "Class a:X was initialized incorrectly."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        Parsed out;
        EXPECT_EQ(c.what, failureOf(c.doc, out));
        EXPECT_TRUE(out.classes.empty());
    }
}

// The bindings' reading rules that decide what the parser sees.
TEST(QumoPrgBindings, ReadingRules)
{
    auto read = [](const std::string& body) {
        std::istringstream in(std::string(HEAD) + body + "</WexaProvider>");
        return prg::parseWexaProvider(in, prg::xml_schema::Flags::dont_validate);
    };
    std::unique_ptr<prg::WexaProviderType> bare = read("");
    EXPECT_EQ("root/t", bare->getNamespace().getValue());
    EXPECT_EQ("T", bare->getName().getValue());
    EXPECT_FALSE(bare->getDependencies().present());
    EXPECT_FALSE(bare->getQualifierDefList().present());
    EXPECT_FALSE(bare->getClassList().present());

    // Another name hides the rest of its level; order is free.
    std::unique_ptr<prg::WexaProviderType> hidden =
        read("<Other/><ClassList><Class Name=\"X\"/></ClassList>");
    EXPECT_FALSE(hidden->getClassList().present());
    std::unique_ptr<prg::WexaProviderType> mixed = read(
        "<ClassList><Class Name=\"X\"><Method Name=\"m\" Type=\"t\"/><Property Name=\"a\" "
        "Type=\"\"/><Qualifier name=\"q\"><Value> v </Value><Value/></Qualifier><Property "
        "Name=\"b\" Type=\"t\"/><Propery Name=\"c\" Type=\"t\"/><Property Name=\"d\" "
        "Type=\"t\"/></Class><Class xmlns=\"urn:x\" Name=\"Y\"/><Class Name=\"Z\"/></ClassList>");
    ASSERT_TRUE(mixed->getClassList().present());
    ASSERT_EQ(1u, mixed->getClassList().get().getClass().size());
    const prg::ClassType& cls = mixed->getClassList().get().getClass().front();
    EXPECT_EQ("", cls.getBaseClass());
    EXPECT_EQ("", prg::ClassType::getBaseClassDefaultValue());
    ASSERT_EQ(2u, cls.getProperty().size());
    EXPECT_EQ("a", cls.getProperty()[0].getName());
    EXPECT_EQ("", cls.getProperty()[0].getType());
    EXPECT_EQ("b", cls.getProperty()[1].getName());
    ASSERT_EQ(1u, cls.getMethod().size());
    ASSERT_EQ(1u, cls.getQualifier().size());
    EXPECT_EQ("q", cls.getQualifier()[0].getName());
    EXPECT_EQ((std::vector<std::string>{" v ", ""}),
              std::vector<std::string>(cls.getQualifier()[0].getValue().begin(),
                                       cls.getQualifier()[0].getValue().end()));

    const struct {
        const char* isArray;  // null: absent
        bool value;
    } arrays[] = {{"true", true}, {" true ", true}, {"1", true},      {"TRUE", false},
                  {"yes", false}, {"false", false}, {"", false},      {nullptr, false}};
    for (const auto& a : arrays) {
        std::string def = "<QualifierDefList><QualifierDef Name=\"q\" Type=\"sint8\"";
        if (a.isArray != nullptr)
            def += std::string(" IsArray=\"") + a.isArray + "\"";
        std::unique_ptr<prg::WexaProviderType> tree = read(def + "/></QualifierDefList>");
        const prg::QualifierDefType& q = tree->getQualifierDefList().get().getQualifierDef()[0];
        EXPECT_EQ(a.value, q.getIsArray()) << (a.isArray ? a.isArray : "absent");
        EXPECT_EQ(prg::SimpleType::sint8, static_cast<prg::SimpleType::Value>(q.getType()));
    }
    EXPECT_FALSE(prg::QualifierDefType::getIsArrayDefaultValue());

    std::unique_ptr<prg::WexaProviderType> enums = read(
        "<QualifierDefList><QualifierDef Name=\"q\" Type=\"datetime\"><Scope><ScopeValue>class"
        "</ScopeValue><ScopeValue>any</ScopeValue></Scope><Flavor><FlavorValue>DisableOverride"
        "</FlavorValue><FlavorValue>Disableoverride</FlavorValue></Flavor><DefaultValue>  x  "
        "</DefaultValue></QualifierDef></QualifierDefList>");
    const prg::QualifierDefType& q = enums->getQualifierDefList().get().getQualifierDef()[0];
    EXPECT_EQ(prg::ScopeValueType::class_, q.getScope().get().getScopeValue()[0]);
    EXPECT_EQ(0, static_cast<int>(prg::ScopeValueType::class_));
    const auto& scopes = q.getScope().get().getScopeValue();
    const auto& flavors = q.getFlavor().get().getFlavorValue();
    EXPECT_EQ(8, static_cast<int>(prg::ScopeValueType::Value(scopes[1])));
    EXPECT_EQ(3, static_cast<int>(prg::FlavorValueType::Value(flavors[0])));
    EXPECT_EQ(4, static_cast<int>(prg::FlavorValueType::Value(flavors[1])));
    EXPECT_EQ("  x  ", q.getDefaultValue().get());

    // Text set by hand is judged only when it is converted.
    prg::SimpleType loose(std::string("UINT8"));
    EXPECT_THROW(static_cast<void>(static_cast<prg::SimpleType::Value>(loose)),
                 xsd::cxx::tree::unexpected_enumerator<char>);
}

// What a failed read names: the first missing member in schema order, or
// the value outside its list.
TEST(QumoPrgBindings, FailuresNameTheirMember)
{
    const std::string info = "<Namespace Value=\"n\"/><Name Value=\"T\"/>"
                             "<ProtocolInterface Value=\"p\"/><ApiMapping Value=\"a\"/>"
                             "<Vendor Value=\"v\"/><Location Value=\"l\"/>";
    const struct {
        std::string doc;
        const char* kind;
        const char* name;
    } cases[] = {
        {"<WexaProvider/>", "element", "Namespace"},
        {"<WexaProvider><Namespace Value=\"n\"/><ProtocolInterface Value=\"p\"/>"
         "<ApiMapping Value=\"a\"/><Location Value=\"l\"/></WexaProvider>",
         "element", "Name"},
        // A second Namespace is read, then drops the rest of the level.
        {"<WexaProvider><Namespace Value=\"n\"/><Name Value=\"T\"/><Namespace/></WexaProvider>",
         "attribute", "Value"},
        {"<WexaProvider><Namespace Value=\"n\"/><Name Value=\"T\"/><ProtocolInterface "
         "Value=\"p\"/><Namespace Value=\"m\"/><ApiMapping Value=\"a\"/><Vendor Value=\"v\"/>"
         "<Location Value=\"l\"/></WexaProvider>",
         "element", "ApiMapping"},
        {"<WexaProvider><x:Name xmlns:x=\"urn:x\" Value=\"T\"/>" + info + "</WexaProvider>",
         "element", "Namespace"},
        {"<WexaProvider>" + info + "<Dependencies><Provider Name=\"x\"/></Dependencies>"
         "</WexaProvider>",
         "attribute", "name"},
        {"<WexaProvider>" + info + "<QualifierDefList><QualifierDef/></QualifierDefList>"
         "</WexaProvider>",
         "attribute", "Name"},
        {"<WexaProvider>" + info + "<QualifierDefList><QualifierDef Name=\"q\"/>"
         "</QualifierDefList></WexaProvider>",
         "attribute", "Type"},
        {"<WexaProvider>" + info + "<QualifierDefList><QualifierDef><Scope><ScopeValue>Class"
         "</ScopeValue></Scope></QualifierDef></QualifierDefList></WexaProvider>",
         "enumerator", "Class"},
        {"<WexaProvider>" + info + "<QualifierDefList><QualifierDef Name=\"q\" Type=\"sint8 \"/>"
         "</QualifierDefList></WexaProvider>",
         "enumerator", "sint8 "},
        {"<WexaProvider>" + info + "<ClassList><Class Name=\"X\"><Property/></Class></ClassList>"
         "</WexaProvider>",
         "attribute", "Name"},
        {"<WexaProvider>" + info + "<ClassList><Class Name=\"X\"><Property Name=\"p\"/></Class>"
         "</ClassList></WexaProvider>",
         "attribute", "Type"},
        // A child's failure comes before its parent's missing attribute.
        {"<WexaProvider>" + info + "<ClassList><Class><Method><Parameter Name=\"p\"/></Method>"
         "</Class></ClassList></WexaProvider>",
         "attribute", "Type"},
        {"<WexaProvider>" + info + "<ClassList><Class Name=\"X\"><Qualifier Name=\"q\"/>"
         "</Class></ClassList></WexaProvider>",
         "attribute", "name"},
        {"<WEXAPROVIDER/>", "root", "WEXAPROVIDER"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.doc);
        std::istringstream in(c.doc);
        std::string kind = "none";
        std::string name;
        try {
            prg::parseWexaProvider(in, prg::xml_schema::Flags::dont_validate);
        } catch (const xsd::cxx::tree::expected_element<char>& e) {
            kind = "element";
            name = e.name();
            EXPECT_EQ("", e.namespace_());
        } catch (const xsd::cxx::tree::expected_attribute<char>& e) {
            kind = "attribute";
            name = e.name();
            EXPECT_EQ("", e.namespace_());
        } catch (const xsd::cxx::tree::unexpected_enumerator<char>& e) {
            kind = "enumerator";
            name = e.enumerator();
        } catch (const xsd::cxx::tree::unexpected_element<char>& e) {
            kind = "root";
            name = e.encountered_name();
            EXPECT_EQ("WexaProvider", e.expected_name());
        }
        EXPECT_EQ(c.kind, kind);
        EXPECT_EQ(c.name, name);
    }
}

// Order is free at each level, and what the reader does not know is
// passed over: attributes, content of value-only elements, later siblings.
TEST(QumoPrgBindings, OrderAndUnknownParts)
{
    auto read = [](const std::string& text) {
        std::istringstream in(text);
        return prg::parseWexaProvider(in, prg::xml_schema::Flags::dont_validate);
    };
    std::unique_ptr<prg::WexaProviderType> reversed =
        read("<WexaProvider a=\"1\"><ClassList b=\"2\"><Class Name=\"X\" BaseClass=\"\"/>"
             "</ClassList><Location Value=\"l\"/><Vendor Value=\"v\"/><ApiMapping Value=\"a\"/>"
             "<ProtocolInterface Value=\"p\"/><Name Value=\"T\">text<Inner/></Name>"
             "<Namespace Value=\" n \" x:Value=\"no\" xmlns:x=\"urn:x\"/><Dependencies c=\"3\">"
             "<Provider name=\"d\">ignored</Provider></Dependencies>"
             "<QualifierDefList><QualifierDef Name=\"a\" Type=\"string\"><DefaultValue/>"
             "</QualifierDef><Unknown/><QualifierDef Name=\"b\" Type=\"string\"/>"
             "</QualifierDefList></WexaProvider>");
    EXPECT_EQ(" n ", reversed->getNamespace().getValue());
    EXPECT_EQ("T", reversed->getName().getValue());
    EXPECT_EQ("l", reversed->getLocation().getValue());
    ASSERT_TRUE(reversed->getDependencies().present());
    ASSERT_EQ(1u, reversed->getDependencies().get().getProvider().size());
    EXPECT_EQ("d", reversed->getDependencies().get().getProvider()[0].getName());
    ASSERT_TRUE(reversed->getClassList().present());
    EXPECT_EQ("", reversed->getClassList().get().getClass()[0].getBaseClass());
    ASSERT_TRUE(reversed->getQualifierDefList().present());
    const auto& defs = reversed->getQualifierDefList().get().getQualifierDef();
    ASSERT_EQ(1u, defs.size());
    EXPECT_EQ("", defs[0].getDefaultValue().get());
    EXPECT_FALSE(defs[0].getDefaultValues().present());

    // A second Namespace after the six ends the level: ClassList is lost.
    std::unique_ptr<prg::WexaProviderType> repeated =
        read(std::string(HEAD) + "<Namespace Value=\"m\"/><ClassList/></WexaProvider>");
    EXPECT_EQ("root/t", repeated->getNamespace().getValue());
    EXPECT_FALSE(repeated->getClassList().present());
    std::unique_ptr<prg::WexaProviderType> foreign =
        read(std::string(HEAD) + "<QualifierDefList xmlns=\"urn:x\"/><ClassList/></WexaProvider>");
    EXPECT_FALSE(foreign->getQualifierDefList().present());
    EXPECT_FALSE(foreign->getClassList().present());
    std::unique_ptr<prg::WexaProviderType> empty =
        read(std::string(HEAD) + "<QualifierDefList/></WexaProvider>");
    ASSERT_TRUE(empty->getQualifierDefList().present());
    EXPECT_TRUE(empty->getQualifierDefList().get().getQualifierDef().empty());
}

}  // namespace
