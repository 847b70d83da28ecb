// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by curl speaking CIM-XML as the administrator: a
// CreateInstance or ModifyInstance whose property holds an empty VALUE
// (<VALUE></VALUE>, <VALUE/>, <VALUE> </VALUE>) for a number, a flag or a
// date is refused with CIM_ERR_INVALID_PARAMETER in the value reader's
// words, before the provider is called, as a method's parameter is: no
// subscription is made, and the one there keeps its values. Leaving the
// VALUE out is how a client writes NULL. So is an empty VALUE among the
// elements of a VALUE.ARRAY of numbers, in every write of the array's
// volumes and in its methods, refused at its place; a VALUE.NULL element
// stays a NULL, and a string array takes an empty VALUE. What the array
// holds is read over REST before and after.
#include <algorithm>
#include <functional>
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

const char VantorPath[] = "<LOCALNAMESPACEPATH><NAMESPACE NAME=\"root\"/><NAMESPACE NAME=\"vantor\"/></LOCALNAMESPACEPATH>";
const char ArraySystem[] = "CORVANTA-+-000290017351";

// An INSTANCENAME of the array's, with the system's keys, and the CIMObject
// header that names it.
struct Named {
    std::string xml;
    std::string header;
};

Named systemElement(const std::string& className, const std::string& keyName, const std::string& keyValue)
{
    const std::string keys[][2] = {{"CreationClassName", className},
                                   {keyName, keyValue},
                                   {"SystemCreationClassName", "Corv_StorageSystem"},
                                   {"SystemName", ArraySystem}};
    Named n{"<INSTANCENAME CLASSNAME=\"" + className + "\">", "root/vantor:" + className + "."};
    for (const auto& k : keys) {
        n.xml += key(k[0], k[1]);
        n.header += (&k == &keys[0] ? "" : ",") + k[0] + "=\"" + k[1] + "\"";
    }
    n.xml += "</INSTANCENAME>";
    return n;
}

std::string propertyArray(const std::string& name, const std::string& type, const std::string& elements)
{
    return "<PROPERTY.ARRAY NAME=\"" + name + "\" TYPE=\"" + type + "\"><VALUE.ARRAY>" + elements +
           "</VALUE.ARRAY></PROPERTY.ARRAY>";
}

std::string paramArray(const std::string& name, const std::string& type, const std::string& elements)
{
    return "<PARAMVALUE NAME=\"" + name + "\" PARAMTYPE=\"" + type + "\"><VALUE.ARRAY>" + elements +
           "</VALUE.ARRAY></PARAMVALUE>";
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

    // What a call answered, inside its IMETHODRESPONSE or METHODRESPONSE;
    // object is the CIMObject header.
    static std::string answered(const std::string& method, const std::string& object, const std::string& call)
    {
        static int serial = 0;
        const std::string file = server->run + "/write" + std::to_string(++serial) + ".xml";
        const std::string answer = servertest::cimXmlPost(server->origin(false) + "/cimom", 30,
                                                          "admin:" + server->password, file, method, object, call);
        const bool extrinsic = call.compare(0, 11, "<METHODCALL") == 0;
        const std::string response = extrinsic ? "METHODRESPONSE" : "IMETHODRESPONSE";
        return between(answer, "<" + response + " NAME=\"" + method + "\">", "</" + response + ">");
    }
    // What an intrinsic call in interop answered, inside its IMETHODRESPONSE.
    static std::string intrinsic(const std::string& method, const std::string& parameters)
    {
        return answered(method, "interop",
                        "<IMETHODCALL NAME=\"" + method + "\"><LOCALNAMESPACEPATH><NAMESPACE NAME=\"interop\"/>"
                        "</LOCALNAMESPACEPATH>" + parameters + "</IMETHODCALL>");
    }
    // The same in the array's namespace.
    static std::string vantor(const std::string& method, const std::string& parameters)
    {
        return answered(method, "root/vantor",
                        "<IMETHODCALL NAME=\"" + method + "\">" + VantorPath + parameters + "</IMETHODCALL>");
    }
    // A method of the array's instance target, with its PARAMVALUE elements.
    static std::string invoke(const Named& target, const std::string& method, const std::string& parameters)
    {
        return answered(method, target.header,
                        "<METHODCALL NAME=\"" + method + "\"><LOCALINSTANCEPATH>" + VantorPath + target.xml +
                            "</LOCALINSTANCEPATH>" + parameters + "</METHODCALL>");
    }
    // A REST answer of the array's namespace, through jq's filter.
    static std::string rest(const std::string& path, const std::string& filter)
    {
        return servertest::run("curl -s --max-time 30 -u " + servertest::quoted("admin:" + server->password) +
                               " -H 'Accept: application/json' " +
                               servertest::quoted(server->origin(false) + "/qumo/tavra/root/vantor" + path) +
                               " | jq -c " + servertest::quoted(filter));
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

TEST_F(QumoShippedEmptyValues, AnEmptyElementOfANumberArrayIsRefusedAtItsPlaceByEveryWrite)
{
    const Named volume = systemElement("Corv_StorageVolume", "DeviceID", "0A00");
    const Named statistics = systemElement("Corv_BlockStatisticsService", "Name", "VantorBlockStatisticsService");
    const Named configuration =
        systemElement("Corv_StorageConfigurationService", "Name", "VantorStorageConfigurationService");
    const std::string pool = "<VALUE.REFERENCE><INSTANCENAME CLASSNAME=\"Corv_VirtualProvisioningPool\">" +
                             key("InstanceID", "CORVANTA-+-000290017351-+-TP-+-TP00001") +
                             "</INSTANCENAME></VALUE.REFERENCE>";
    const auto modify = [&](const std::string& property, const std::string& name) {
        return vantor("ModifyInstance", "<IPARAMVALUE NAME=\"ModifiedInstance\"><VALUE.NAMEDINSTANCE>" + volume.xml +
                                            "<INSTANCE CLASSNAME=\"Corv_StorageVolume\">" + property +
                                            "</INSTANCE></VALUE.NAMEDINSTANCE></IPARAMVALUE><IPARAMVALUE "
                                            "NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>" +
                                            name + "</VALUE></VALUE.ARRAY></IPARAMVALUE>");
    };

    // A string array takes an empty VALUE, and a VALUE.NULL element keeps
    // its place; a NULL among numbers reaches the provider, which keeps the
    // volume's status its own.
    ASSERT_EQ("", modify(propertyArray("VantorTags", "string",
                                       "<VALUE>a</VALUE><VALUE></VALUE><VALUE/><VALUE.NULL/><VALUE>b</VALUE>"),
                         "VantorTags"))
        << server->diagnostics();
    EXPECT_EQ("<IRETURNVALUE><INSTANCE CLASSNAME=\"Corv_StorageVolume\">\n<PROPERTY.ARRAY NAME=\"VantorTags\" "
              "TYPE=\"string\"><VALUE.ARRAY>\n<VALUE>a</VALUE>\n<VALUE></VALUE>\n<VALUE></VALUE>\n<VALUE.NULL/>\n"
              "<VALUE>b</VALUE>\n</VALUE.ARRAY>\n</PROPERTY.ARRAY>\n</INSTANCE>\n</IRETURNVALUE>",
              vantor("GetInstance", "<IPARAMVALUE NAME=\"InstanceName\">" + volume.xml +
                                        "</IPARAMVALUE><IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>"
                                        "VantorTags</VALUE></VALUE.ARRAY></IPARAMVALUE>"));
    EXPECT_EQ("<ERROR CODE=\"7\" DESCRIPTION=\"The requested operation is not supported. (Not supported: Property "
              "OperationalStatus is immutable and cannot be changed.)\"/>",
              modify(propertyArray("OperationalStatus", "uint16", "<VALUE>2</VALUE><VALUE.NULL/>"),
                     "OperationalStatus"));

    // The array's volumes and jobs, whole, as REST gives them.
    const auto state = [&] {
        return rest("/types/CIM_StorageVolume/instances", "[.entries[].content]") +
               rest("/types/CIM_ConcreteJob/instances", "[.entries[].content]");
    };
    const std::string before = state();
    ASSERT_NE(std::string::npos, before.find("\"i$DeviceID\":\"0A00\"")) << before.substr(0, 2000);

    const std::string uint16s = "a whole number from 0 to 65535 (uint16)";
    const struct {
        const char* what;  // "Property" or "Parameter"
        const char* name;
        const char* good;  // an element the type takes
        std::string takes;
        bool typed;  // the elements carry their type; else the text is shown as sent
        std::function<std::string(const std::string& elements)> write;
    } writes[] = {
        {"Property", "OperationalStatus", "<VALUE>2</VALUE>", uint16s, true,
         [&](const std::string& elements) {
             return vantor("CreateInstance", "<IPARAMVALUE NAME=\"NewInstance\"><INSTANCE CLASSNAME=\"Corv_StorageVolume\">" +
                                                 propertyArray("OperationalStatus", "uint16", elements) +
                                                 "</INSTANCE></IPARAMVALUE>");
         }},
        {"Property", "OperationalStatus", "<VALUE>2</VALUE>", uint16s, true,
         [&](const std::string& elements) {
             return modify(propertyArray("OperationalStatus", "uint16", elements), "OperationalStatus");
         }},
        {"Property", "OperationalStatus", "<VALUE>2</VALUE>", uint16s, false,
         [&](const std::string& elements) {
             return vantor("SetProperty", "<IPARAMVALUE NAME=\"InstanceName\">" + volume.xml +
                                              "</IPARAMVALUE><IPARAMVALUE NAME=\"PropertyName\"><VALUE>"
                                              "OperationalStatus</VALUE></IPARAMVALUE><IPARAMVALUE NAME=\"NewValue\">"
                                              "<VALUE.ARRAY>" +
                                              elements + "</VALUE.ARRAY></IPARAMVALUE>");
         }},
        {"Parameter", "ElementTypes", "<VALUE>8</VALUE>", uint16s, true,
         [&](const std::string& elements) {
             return invoke(statistics, "GetStatisticsCollection",
                           paramArray("ElementTypes", "uint16", elements) +
                               "<PARAMVALUE NAME=\"StatisticsFormat\" PARAMTYPE=\"uint16\"><VALUE>2</VALUE></PARAMVALUE>");
         }},
        {"Parameter", "Size", "<VALUE>1073741824</VALUE>", "a whole number from 0 to 18446744073709551615 (uint64)",
         true,
         [&](const std::string& elements) {
             return invoke(configuration, "VantorCreateMultipleTypeElementsFromStoragePool",
                           "<PARAMVALUE NAME=\"InPool\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>" + pool +
                               "</VALUE.REFARRAY></PARAMVALUE>" +
                               paramArray("ElementNames", "string", "<VALUE>empty-values</VALUE>") +
                               paramArray("Size", "uint64", elements) +
                               paramArray("VantorNumberOfDeviceForEachConfig", "uint32", "<VALUE>1</VALUE>"));
         }},
        {"Parameter", "VantorNumberOfDeviceForEachConfig", "<VALUE>1</VALUE>",
         "a whole number from 0 to 4294967295 (uint32)", true,
         [&](const std::string& elements) {
             return invoke(configuration, "VantorCreateMultipleTypeElementsFromStoragePool",
                           "<PARAMVALUE NAME=\"InPool\" PARAMTYPE=\"reference\"><VALUE.REFARRAY>" + pool +
                               "</VALUE.REFARRAY></PARAMVALUE>" +
                               paramArray("ElementNames", "string", "<VALUE>empty-values</VALUE>") +
                               paramArray("Size", "uint64", "<VALUE>1073741824</VALUE>") +
                               paramArray("VantorNumberOfDeviceForEachConfig", "uint32", elements));
         }},
    };
    const struct {
        const char* element;
        const char* shown;  // as a write of text sent without its type shows it
    } empties[] = {{"<VALUE></VALUE>", ""}, {"<VALUE/>", ""}, {"<VALUE> </VALUE>", " "}};
    for (const auto& w : writes) {
        for (const auto& e : empties) {
            const struct {
                std::string elements;
                const char* index;
            } placed[] = {{e.element + std::string(w.good), "0"},
                          {std::string(w.good) + w.good + e.element, "2"}};
            for (const auto& p : placed) {
                SCOPED_TRACE(std::string(w.what) + " " + w.name + " " + p.elements);
                EXPECT_EQ("<ERROR CODE=\"4\" DESCRIPTION=\"One or more parameter values passed to the method are not "
                          "valid. (" + std::string(w.what) + " &apos;" + w.name + "&apos; cannot take &quot;" +
                              (w.typed ? "" : e.shown) + "&quot; at index " + p.index +
                              ": it takes an array, each element " + w.takes + ".)\"/>",
                          w.write(p.elements));
            }
        }
    }
    // Nothing was made or changed.
    EXPECT_EQ(before, state());
}

}  // namespace
