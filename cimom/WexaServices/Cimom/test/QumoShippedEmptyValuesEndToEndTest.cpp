// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by curl speaking CIM-XML as the administrator: a
// CreateInstance or ModifyInstance whose property holds an empty VALUE
// (<VALUE></VALUE>, <VALUE/>, <VALUE> </VALUE>) for a number, a flag or a
// date is refused with CIM_ERR_INVALID_PARAMETER in the value reader's
// words, before the provider is called, as a method's parameter is: no
// subscription is made, and the one there keeps its values. Leaving the
// VALUE out is how a client writes NULL.
#include <algorithm>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::between;
using servertest::contains;

std::string refused(const std::string& property, const std::string& takes)
{
    return "<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not valid. "
           "(Property &apos;" +
           property + "&apos; cannot take &quot;&quot;: it takes " + takes + ".)\"/>";
}

std::string key(const std::string& name, const std::string& value)
{
    return "<KEYBINDING NAME=\"" + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value + "</KEYVALUE></KEYBINDING>";
}

std::string named(const std::string& className, const std::string& name)
{
    return "<INSTANCENAME CLASSNAME=\"" + className + "\">" + key("CreationClassName", className) +
           key("Name", name) + key("SystemCreationClassName", "QUMO_System") + key("SystemName", "localhost") +
           "</INSTANCENAME>";
}

std::string reference(const std::string& property, const std::string& className, const std::string& path)
{
    return "<PROPERTY.REFERENCE NAME=\"" + property + "\" REFERENCECLASS=\"" + className + "\"><VALUE.REFERENCE>" +
           path + "</VALUE.REFERENCE></PROPERTY.REFERENCE>";
}

std::string property(const std::string& name, const std::string& type, const std::string& value)
{
    return "<PROPERTY NAME=\"" + name + "\" TYPE=\"" + type + "\">" + value + "</PROPERTY>";
}

class QumoShippedEmptyValues : public servertest::ShippedServerTest
{
protected:
    static void TearDownTestSuite()
    {
        if (server != nullptr) {
            EXPECT_EQ(4, server->stop()) << server->diagnostics();
        }
        ShippedServerTest::TearDownTestSuite();
    }

    // What an intrinsic call in interop answered, inside its IMETHODRESPONSE.
    static std::string intrinsic(const std::string& method, const std::string& parameters)
    {
        static int serial = 0;
        const std::string file = server->run + "/write" + std::to_string(++serial) + ".xml";
        const std::string answer = servertest::cimXmlPost(
            server->origin(false) + "/cimom", 30, "admin:" + server->password, file, method, "interop",
            "<IMETHODCALL NAME=\"" + method + "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/>"
            "</LOCALNAMESPACEPATH>" + parameters + "</IMETHODCALL>");
        return between(answer, "<IMETHODRESPONSE NAME=\"" + method + "\">", "</IMETHODRESPONSE>");
    }
    static std::string create(const std::string& instance)
    {
        return intrinsic("CreateInstance", "<IPARAMVALUE NAME=\"NewInstance\">" + instance + "</IPARAMVALUE>");
    }
    // The subscriptions' three values, one line each.
    static std::vector<std::string> subscriptions()
    {
        const std::string all = intrinsic("EnumerateInstances", "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME "
                                                                 "NAME=\"CIM_IndicationSubscription\"/></IPARAMVALUE>");
        std::vector<std::string> lines;
        for (size_t at = all.find("<INSTANCE "); at != std::string::npos; at = all.find("<INSTANCE ", at + 1)) {
            const std::string instance = all.substr(at, all.find("</INSTANCE>", at) - at);
            std::string line;
            for (const char* name : {"SubscriptionState", "AlertOnStateChange", "SubscriptionStartTime"})
                line += std::string(name) + "=" +
                        between(between(instance, "<PROPERTY NAME=\"" + std::string(name) + "\"", "</PROPERTY>"),
                                "<VALUE>", "</VALUE>") +
                        " ";
            lines.push_back(line);
        }
        return lines;
    }
};

TEST_F(QumoShippedEmptyValues, AnEmptyValueOfANumberAFlagOrADateIsRefusedByCreateAndModify)
{
    const std::string filter = named("CIM_IndicationFilter", "empty-values");
    ASSERT_TRUE(contains(create("<INSTANCE CLASSNAME=\"CIM_IndicationFilter\">" +
                                property("Name", "string", "<VALUE>empty-values</VALUE>") +
                                property("Query", "string", "<VALUE>SELECT * FROM CIM_InstModification</VALUE>") +
                                property("QueryLanguage", "string", "<VALUE>DMTF:CQL</VALUE>") +
                                property("SourceNamespace", "string", "<VALUE>root/vantor</VALUE>") + "</INSTANCE>"),
                         "<IRETURNVALUE>"))
        << server->diagnostics();
    ASSERT_TRUE(contains(create("<INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">" +
                                property("Name", "string", "<VALUE>empty-values</VALUE>") +
                                property("Destination", "string", "<VALUE>http://127.0.0.1:9/</VALUE>") +
                                "</INSTANCE>"),
                         "<IRETURNVALUE>"))
        << server->diagnostics();
    const std::string ends = reference("Filter", "VANTOR_IndicationFilter", named("VANTOR_IndicationFilter", "empty-values")) +
                             reference("Handler", "VANTOR_ListenerDestinationCIMXML",
                                       named("VANTOR_ListenerDestinationCIMXML", "empty-values"));
    const std::string values = property("SubscriptionState", "uint16", "<VALUE>2</VALUE>") +
                               property("AlertOnStateChange", "boolean", "<VALUE>TRUE</VALUE>") +
                               property("SubscriptionStartTime", "datetime", "<VALUE>20260102030405.000000+000</VALUE>");

    const struct {
        const char* name;
        const char* type;
        const char* takes;
    } properties[] = {
        {"SubscriptionState", "uint16", "a whole number from 0 to 65535 (uint16)"},
        {"AlertOnStateChange", "boolean", "TRUE or FALSE (boolean)"},
        {"SubscriptionStartTime", "datetime",
         "a date and time such as 20240131120000.000000+000, or an interval such as 00000001020304.000000:000 "
         "(datetime)"},
    };
    const char* const empties[] = {"<VALUE></VALUE>", "<VALUE/>", "<VALUE> </VALUE>"};
    for (const auto& p : properties) {
        for (const char* empty : empties) {
            SCOPED_TRACE(std::string("CreateInstance ") + p.name + " " + empty);
            EXPECT_EQ(refused(p.name, p.takes), create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" + ends +
                                                       property(p.name, p.type, empty) + "</INSTANCE>"));
        }
    }
    EXPECT_EQ(std::vector<std::string>(), subscriptions());

    const std::string kept = "SubscriptionState=2 AlertOnStateChange=true SubscriptionStartTime=20260102030405.000000+000 ";
    const std::string made = create("<INSTANCE CLASSNAME=\"CIM_IndicationSubscription\">" + ends + values + "</INSTANCE>");
    const std::string path = between(made, "<IRETURNVALUE>", "</IRETURNVALUE>");
    ASSERT_TRUE(contains(path, "<INSTANCENAME CLASSNAME=\"VANTOR_IndicationSubscription\">")) << made;
    ASSERT_EQ(std::vector<std::string>{kept}, subscriptions());
    for (const auto& p : properties) {
        for (const char* empty : empties) {
            SCOPED_TRACE(std::string("ModifyInstance ") + p.name + " " + empty);
            EXPECT_EQ(refused(p.name, p.takes),
                      intrinsic("ModifyInstance", "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" +
                                                      path + "<INSTANCE CLASSNAME=\"VANTOR_IndicationSubscription\">" +
                                                      ends + property(p.name, p.type, empty) +
                                                      "</INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE>"));
        }
    }
    // Nothing was made or changed; a string still takes an empty VALUE.
    EXPECT_EQ(std::vector<std::string>{kept}, subscriptions());
    EXPECT_EQ("", intrinsic("ModifyInstance",
                            "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + path +
                                "<INSTANCE CLASSNAME=\"VANTOR_IndicationSubscription\">" + ends +
                                property("SubscriptionInfo", "string", "<VALUE></VALUE>") +
                                "</INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE><IPARAMVALUE NAME=\"PropertyList\">"
                                "<VALUE.ARRAY><VALUE>SubscriptionInfo</VALUE></VALUE.ARRAY></IPARAMVALUE>"));
    EXPECT_EQ(std::vector<std::string>{kept}, subscriptions());
}

}  // namespace
