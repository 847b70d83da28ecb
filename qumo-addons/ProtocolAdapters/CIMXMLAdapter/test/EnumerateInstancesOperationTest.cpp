// EnumerateInstances against the real operation handler: the streamed
// VALUE.NAMEDINSTANCE results, the PropertyList and DeepInheritance rules,
// refused requests and failures in mid-stream.
#include "CIMXMLStream.h"
#include "CIMXMLUtil.h"
#include "EnumerateInstancesOperation.h"
#include "IntrinsicOperationTestSupport.h"

using namespace cxaoptest;
using cimxmlpa::EnumerateInstancesOperation;

namespace {

typedef WXNSmrPtr<WXNValSlist<WXNString> > NameList;

const char* const kRead = "cimxmlpa::EnumerateInstancesOperation::initialize";
const char* const kClass = "cimxmlpa::EnumerateInstancesOperation::getClass()";

NameList names(std::initializer_list<const char*> items)
{
    NameList list(new WXNValSlist<WXNString>());
    for (const char* item : items)
        list->append(item);
    return list;
}

// An instance of Oh_Other whose path is missing.
class NoPathObject : public CWexaObject {
public:
    NoPathObject()
        : CWexaObject(NS, "Oh_Other", "",
                      WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > >(
                          new WXNValSlist<WXNSmrPtr<IWexaProperty> >()))
    {
    }
    const WXNSmrPtr<IWexaInstanceName> getInstanceName() const override
    {
        return WXNSmrPtr<IWexaInstanceName>();
    }
};

class EnumerateInstancesOperationTest : public OperationTest {
protected:
    static WXNSmrPtr<IWexaObject> object(const char* className, const char* id)
    {
        return ohtest::instance(className, id, {textProperty("Extra", "e", false)});
    }
    // The VALUE.NAMEDINSTANCE the writer makes of the object.
    static std::string named(const WXNSmrPtr<IWexaObject>& object, const NameList& properties,
                             const WXNSmrPtr<IWexaClass>& cls = nullptr, bool origin = false)
    {
        cimxmlpa::CIMXMLStream s;
        cimxmlpa::CIMXMLUtil::streamValueNamedInstance(s, *object, properties, true, cls, origin);
        return s.str();
    }
    static std::string reply(const std::string& results)
    {
        return frame("EnumerateInstances", "<IRETURNVALUE>" + results + "</IRETURNVALUE>");
    }
    static std::string className(const char* name)
    {
        return param("ClassName", "<CLASSNAME NAME=\"" + std::string(name) + "\"/>");
    }
};

TEST_F(EnumerateInstancesOperationTest, StreamsEveryInstanceWithTheRequestedProperties)
{
    w.beta.instances = {object("Oh_Other", "a"), object("Oh_Other", "b")};
    struct Case {
        const char* name;
        std::string params;
        NameList expected;  // the list each instance is written with
    } cases[] = {
        {"defaults", "", nullptr},
        {"LocalOnly and IncludeQualifiers read and of no effect",
         param("LocalOnly", value("true")) + param("IncludeQualifiers", value("TRUE")), nullptr},
        {"NULL PropertyList means all", param("PropertyList", ""), nullptr},
        {"empty PropertyList means none", param("PropertyList", "<VALUE.ARRAY></VALUE.ARRAY>"),
         names({})},
        {"PropertyList lower-cased without duplicates", propertyList({"EXTRA", "extra"}),
         names({"extra"})},
    };
    for (const Case& c : cases) {
        const Reply r = run<EnumerateInstancesOperation>("EnumerateInstances",
                                                         className("Oh_Other") + c.params);
        EXPECT_EQ(r.body, reply(named(object("Oh_Other", "a"), c.expected) +
                                named(object("Oh_Other", "b"), c.expected)))
            << c.name;
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
    const Reply none = run<EnumerateInstancesOperation>(
        "EnumerateInstances", className("Oh_Other") + param("PropertyList", "<VALUE.ARRAY/>"));
    EXPECT_EQ(none.body.find("PROPERTY"), std::string::npos) << none.body;
}

TEST_F(EnumerateInstancesOperationTest, DeepInheritanceFalseWritesTheRequestedClassProperties)
{
    // Oh_Child derives from Oh_Thing, which defines nothing beyond Oh_Base's
    // Id: the Extra property the instance carries is left out. Oh_Other is
    // no descendant of Oh_Thing: written as stored, with an error line.
    const WXNSmrPtr<IWexaClass> thingClass = context().getClass(NS, "Oh_Thing");
    ASSERT_FALSE(thingClass.IsNull());
    struct Case {
        const char* name;
        const char* instanceClass;
        std::string params;
        NameList expected;
        bool ancestorMissing;
    } cases[] = {
        {"subclass", "Oh_Child", "", names({"Id"}), false},
        {"PropertyList compared without case", "Oh_Child", propertyList({"ID"}), names({"Id"}),
         false},
        {"PropertyList of a subclass property", "Oh_Child", propertyList({"Extra"}), names({}),
         false},
        {"empty PropertyList", "Oh_Child", param("PropertyList", "<VALUE.ARRAY/>"), names({}),
         false},
        {"not a descendant", "Oh_Other", "", nullptr, true},
        {"not a descendant with PropertyList", "Oh_Other", propertyList({"Extra"}),
         names({"extra"}), true},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        w.alpha.instances = {object(c.instanceClass, "a")};
        const Reply r = run<EnumerateInstancesOperation>(
            "EnumerateInstances",
            className("Oh_Thing") + param("DeepInheritance", value("false")) + c.params);
        ASSERT_EQ(r.status, 0) << c.name << ": " << r.body;
        const WXNSmrPtr<IWexaClass> origin = c.ancestorMissing ? nullptr : thingClass;
        EXPECT_EQ(r.body, reply(named(object(c.instanceClass, "a"), c.expected, origin)))
            << c.name << "\n" << log.all();
        EXPECT_EQ(log.has(std::string(kClass) + " Unable to find requested parent class 'Oh_Thing'"
                                                " as ancestor of current instance of '" +
                          c.instanceClass + "'"),
                  c.ancestorMissing)
            << c.name << "\n" << log.all();
        EXPECT_TRUE(ohtest::settled(w)) << c.name;
    }
}

TEST_F(EnumerateInstancesOperationTest, ClassOriginUsesTheInstanceClass)
{
    w.alpha.instances = {object("Oh_Child", "a")};
    const Reply r = run<EnumerateInstancesOperation>(
        "EnumerateInstances", className("Oh_Thing") + param("IncludeClassOrigin", value("TRUE")));
    const WXNSmrPtr<IWexaClass> childClass = context().getClass(NS, "Oh_Child");
    ASSERT_FALSE(childClass.IsNull());
    EXPECT_EQ(r.body, reply(named(object("Oh_Child", "a"), nullptr, childClass, true)));
    EXPECT_NE(r.body.find("CLASSORIGIN=\"Oh_Base\""), std::string::npos) << r.body;
}

TEST_F(EnumerateInstancesOperationTest, BadRequestsAreRefusedBeforeTheHandler)
{
    const std::string flag = "it takes TRUE or FALSE (boolean).";
    struct Case {
        const char* name;
        std::string params;
        std::string line;      // expected in the log
        std::string notLine;   // must not be in the log
        std::string described = "";  // the refusal's words, XML-escaped
    } cases[] = {
        {"no ClassName", param("LocalOnly", value("TRUE")),
         "missing required parameter 'classname'", ""},
        {"empty ClassName", param("ClassName", value("")),
         std::string(kRead) + " Missing ClassName parameter.", ""},
        {"unsupported parameter", className("Oh_Thing") + param("ResultClass", value("x")),
         "has unsupported parameter 'ResultClass'", ""},
        {"IncludeClassOrigin stops the reading",
         className("Oh_Thing") + param("IncludeClassOrigin", value("x")) +
             param("DeepInheritance", value("y")),
         std::string(kRead) + " Invalid value for includeClassOrigin: x",
         "Invalid value for deepInheritance",
         "Parameter &apos;IncludeClassOrigin&apos; cannot take &quot;x&quot;: " + flag},
        {"DeepInheritance", className("Oh_Thing") + param("DeepInheritance", value("y")),
         std::string(kRead) + " Invalid value for deepInheritance: y", "",
         "Parameter &apos;DeepInheritance&apos; cannot take &quot;y&quot;: " + flag},
        {"LocalOnly of no effect and refused all the same",
         className("Oh_Thing") + param("LocalOnly", value("1")), std::string(kRead) + " Invalid value for localOnly: 1",
         "", "Parameter &apos;LocalOnly&apos; cannot take &quot;1&quot;: " + flag},
        {"IncludeQualifiers of blanks", className("Oh_Thing") + param("IncludeQualifiers", value("  ")),
         std::string(kRead) + " Invalid value for includeQualifiers: ", "",
         "Parameter &apos;IncludeQualifiers&apos; cannot take &quot;  &quot;: " + flag},
    };
    for (const Case& c : cases) {
        w.reset();
        const LogMark log = mark();
        const Reply r = run<EnumerateInstancesOperation>("EnumerateInstances", c.params);
        EXPECT_EQ(r.status, 4) << c.name;
        EXPECT_EQ(r.body, frame("EnumerateInstances",
                                "<ERROR CODE=\"4\" DESCRIPTION=\"" +
                                    text(cimxmlpa::CIMXMLUtil::getStatusCodeDescription(4)) +
                                    (c.described.empty() ? "" : " (" + c.described + ")") + "\"/>"))
            << c.name;
        EXPECT_TRUE(log.has(c.line)) << c.name << "\n" << log.all();
        if (!c.notLine.empty()) {
            EXPECT_FALSE(log.has(c.notLine)) << c.name;
        }
        EXPECT_TRUE(ohtest::allCalls(w).empty()) << c.name;
    }
}

TEST_F(EnumerateInstancesOperationTest, FailuresBeforeAndDuringTheStream)
{
    // Before any result: the error's code in an ERROR element.
    w.beta.mode = ohtest::TestProvider::THROW_WEXA;
    w.beta.failCode = 5;
    Reply r = run<EnumerateInstancesOperation>("EnumerateInstances", className("Oh_Other"));
    EXPECT_EQ(errorCodeOf(r.body), "5") << r.body;
    EXPECT_EQ(r.body.find("IRETURNVALUE"), std::string::npos);
    EXPECT_TRUE(ohtest::settled(w));

    // A code the operation does not report becomes 1.
    w.reset();
    w.beta.mode = ohtest::TestProvider::THROW_WEXA;
    w.beta.failCode = 6;
    r = run<EnumerateInstancesOperation>("EnumerateInstances", className("Oh_Other"));
    EXPECT_EQ(errorCodeOf(r.body), "1") << r.body;
    EXPECT_TRUE(ohtest::settled(w));

    // Once results were written, neither a provider's failure nor a result
    // the writer cannot write (an instance without a path fails with code
    // 0) may leave a reply that reads as whole: it is given up unfinished.
    const struct {
        const char* what;
        std::vector<WXNSmrPtr<IWexaObject> > instances;
        int failAfter;
        const char* logged;
    } late[] = {
        {"provider failure", {object("Oh_Other", "a"), object("Oh_Other", "b")}, 1,
         "Reply abandoned after its results began; the connection is closed. err=5"},
        {"unwritable result",
         {object("Oh_Other", "a"), WXNSmrPtr<IWexaObject>(new NoPathObject()),
          object("Oh_Other", "c")},
         -1, "Exception while writing response. err=1"},
    };
    for (const auto& c : late) {
        w.reset();
        const LogMark log = mark();
        w.beta.instances = c.instances;
        if (c.failAfter >= 0) {
            w.beta.mode = ohtest::TestProvider::THROW_WEXA;
            w.beta.failAfter = c.failAfter;
            w.beta.failCode = 5;
        }
        r = run<EnumerateInstancesOperation>("EnumerateInstances", className("Oh_Other"));
        EXPECT_TRUE(r.abandoned) << c.what;
        EXPECT_EQ(r.body.find("</IRETURNVALUE>"), std::string::npos) << c.what << r.body;
        EXPECT_EQ(r.body.find("</SIMPLERSP>"), std::string::npos) << c.what << r.body;
        EXPECT_TRUE(log.has(c.logged)) << c.what << "\n" << log.all();
        EXPECT_TRUE(log.has("Reply abandoned after its results began")) << c.what;
        EXPECT_TRUE(ohtest::settled(w)) << c.what;
    }
}

}  // namespace
