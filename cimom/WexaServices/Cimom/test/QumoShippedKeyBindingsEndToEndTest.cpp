// The real program qumo on the configuration shipped in config/ and its
// shipped providers, met by curl speaking CIM-XML as the administrator: an
// instance name that binds a key twice, in any letter case, a key its
// class has no property of, or a property that is no key of it, is refused
// with CIM_ERR_INVALID_PARAMETER naming the key (and the class), whether it
// is a GetInstance's name, a method's reference parameter, an association's
// source (pulled too) or a listener destination's name, and nothing is done
// to the object either value names; an object that is not there is named as
// the client named it.
#include <algorithm>
#include <string>
#include <vector>

#include "QumoServerTestSupport.h"
#include "ShippedServerTestSupport.h"

namespace
{

using servertest::between;
using servertest::contains;

const char SystemName[] = "CORVANTA-+-000290017351";
const char InvalidParameter[] = "One or more parameter values passed to the method are not valid. (";

std::string key(const std::string& name, const std::string& value)
{
    return "<KEYBINDING NAME=\"" + name + "\"><KEYVALUE VALUETYPE=\"string\">" + value + "</KEYVALUE></KEYBINDING>";
}

std::string nameSpacePath(const std::string& nameSpace)
{
    std::string path = "<LOCALNAMESPACEPATH>";
    size_t from = 0;
    while (from <= nameSpace.size()) {
        const size_t slash = std::min(nameSpace.find('/', from), nameSpace.size());
        path += "<NAMESPACE NAME=\"" + nameSpace.substr(from, slash - from) + "\"/>";
        from = slash + 1;
    }
    return path + "</LOCALNAMESPACEPATH>";
}

// A volume of the array with these key bindings after its class's own.
std::string volume(const std::string& bindings)
{
    return "<INSTANCENAME CLASSNAME=\"Corv_StorageVolume\">" + key("CreationClassName", "Corv_StorageVolume") +
           bindings + key("SystemCreationClassName", "Corv_StorageSystem") + key("SystemName", SystemName) +
           "</INSTANCENAME>";
}

class QumoShippedKeyBindings : public servertest::ShippedServerTest
{
protected:
    static void TearDownTestSuite()
    {
        if (server != nullptr) {
            EXPECT_EQ(4, server->stop()) << server->diagnostics();
        }
        ShippedServerTest::TearDownTestSuite();
    }

    // The answer's body to a CIM-XML call.
    std::string post(const std::string& method, const std::string& cimObject, const std::string& call)
    {
        static int serial = 0;
        const std::string file = server->run + "/call" + std::to_string(++serial) + ".xml";
        return servertest::cimXmlPost(server->origin(false) + "/cimom", 30, "admin:" + server->password, file,
                                      method, cimObject, call);
    }
    // What an intrinsic call answered, inside its IMETHODRESPONSE.
    std::string intrinsic(const std::string& method, const std::string& nameSpace, const std::string& parameters)
    {
        const std::string answer = post(method, nameSpace,
                                        "<IMETHODCALL NAME=\"" + method + "\">" + nameSpacePath(nameSpace) +
                                            parameters + "</IMETHODCALL>");
        return between(answer, "<IMETHODRESPONSE NAME=\"" + method + "\">", "</IMETHODRESPONSE>");
    }
    // The DeviceIDs of the array's volumes, sorted.
    std::vector<std::string> volumes()
    {
        const std::string names = intrinsic("EnumerateInstanceNames", "root/vantor",
                                            "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"Corv_StorageVolume\"/>"
                                            "</IPARAMVALUE>");
        std::vector<std::string> ids;
        const std::string open = "<KEYBINDING NAME=\"DeviceID\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">";
        for (size_t at = names.find(open); at != std::string::npos; at = names.find(open, at + 1))
            ids.push_back(between(names.substr(at), open, "</KEYVALUE>"));
        std::sort(ids.begin(), ids.end());
        return ids;
    }
};

std::string refused(const std::string& reason)
{
    return "<ERROR CODE=\"4\" DESCRIPTION=\"" + std::string(InvalidParameter) + reason + ")\"/>";
}

TEST_F(QumoShippedKeyBindings, AKeyBoundTwiceOrNamingNoKeyIsRefusedNamingIt)
{
    const std::string getOne = "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>DeviceID</VALUE>"
                               "</VALUE.ARRAY></IPARAMVALUE>";
    const struct {
        const char* what;
        std::string bindings;
        std::string answer;
    } cases[] = {
        {"the volume itself", key("DeviceID", "0A02"),
         "<IRETURNVALUE><INSTANCE CLASSNAME=\"Corv_StorageVolume\">\n<PROPERTY NAME=\"DeviceID\" "
         "TYPE=\"string\"><VALUE>0A02</VALUE>\n</PROPERTY>\n</INSTANCE>\n</IRETURNVALUE>"},
        // Not 0A00, the last one: no value of the two is the one meant.
        {"DeviceID=0A02 and DEVICEID=0A00", key("DeviceID", "0A02") + key("DEVICEID", "0A00"),
         refused("The key 'DeviceID' is given more than once")},
        {"DeviceID twice", key("DeviceID", "0A02") + key("DeviceID", "0A02"),
         refused("The key 'DeviceID' is given more than once")},
        {"a key of no property", key("DeviceID", "0A02") + key("Bogus", "1"),
         refused("The key 'Bogus' names no property of the class Corv_StorageVolume")},
        // Not 0A00 with a name to match: a property that is no key names no
        // volume.
        {"a property that is no key", key("DeviceID", "0A00") + key("ElementName", "zz"),
         refused("The key 'ElementName' names no key of the class Corv_StorageVolume")},
        // One that is not there is named as the client named it.
        {"a volume that is not there", key("DeviceID", "FFFF"),
         "<ERROR CODE=\"6\" DESCRIPTION=\"The requested object cannot be found. (Not found: "
         "Corv_StorageVolume.CreationClassName=&quot;Corv_StorageVolume&quot;,DeviceID=&quot;FFFF&quot;,"
         "SystemCreationClassName=&quot;Corv_StorageSystem&quot;,SystemName=&quot;CORVANTA-+-000290017351&quot;)\"/>"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(c.answer, intrinsic("GetInstance", "root/vantor",
                                      "<IPARAMVALUE NAME=\"InstanceName\">" + volume(c.bindings) + "</IPARAMVALUE>" +
                                          getOne));
    }
    // An association's source is a name like any other.
    EXPECT_EQ(refused("The key 'DeviceID' is given more than once"),
              intrinsic("AssociatorNames", "root/vantor",
                        "<IPARAMVALUE NAME=\"ObjectName\">" +
                            volume(key("DeviceID", "0A02") + key("deviceid", "0A03")) + "</IPARAMVALUE>"));
    EXPECT_EQ(refused("The key 'Bogus' names no property of the class Corv_StorageVolume"),
              intrinsic("References", "root/vantor",
                        "<IPARAMVALUE NAME=\"ObjectName\">" + volume(key("DeviceID", "0A02") + key("Bogus", "1")) +
                            "</IPARAMVALUE>"));
    EXPECT_EQ(refused("The key 'ElementName' names no key of the class Corv_StorageVolume"),
              intrinsic("AssociatorNames", "root/vantor",
                        "<IPARAMVALUE NAME=\"ObjectName\">" +
                            volume(key("DeviceID", "0A00") + key("ElementName", "zz")) + "</IPARAMVALUE>"));
    // The pulled associations read their source the same way.
    for (const char* open : {"OpenAssociatorInstances", "OpenAssociatorInstancePaths", "OpenReferenceInstances",
                             "OpenReferenceInstancePaths"}) {
        SCOPED_TRACE(open);
        EXPECT_EQ(refused("The key 'ElementName' names no key of the class Corv_StorageVolume"),
                  intrinsic(open, "root/vantor",
                            "<IPARAMVALUE NAME=\"InstanceName\">" +
                                volume(key("DeviceID", "0A00") + key("ElementName", "zz")) +
                                "</IPARAMVALUE><IPARAMVALUE NAME=\"MaxObjectCount\"><VALUE>5</VALUE></IPARAMVALUE>"));
        EXPECT_EQ(refused("The key 'DEVICEID' is given more than once"),
                  intrinsic(open, "root/vantor",
                            "<IPARAMVALUE NAME=\"InstanceName\">" +
                                volume(key("DeviceID", "0A02") + key("DEVICEID", "0A00")) +
                                "</IPARAMVALUE><IPARAMVALUE NAME=\"MaxObjectCount\"><VALUE>5</VALUE></IPARAMVALUE>"));
    }
}

// A ReturnToStoragePool whose element names a volume twice deletes neither
// volume and starts no job; the array is as it was.
TEST_F(QumoShippedKeyBindings, AMethodsReferenceParameterNamingTwoVolumesActsOnNeither)
{
    const std::string service =
        "<LOCALINSTANCEPATH>" + nameSpacePath("root/vantor") +
        "<INSTANCENAME CLASSNAME=\"Corv_StorageConfigurationService\">" +
        key("CreationClassName", "Corv_StorageConfigurationService") +
        key("Name", "VantorStorageConfigurationService") + key("SystemCreationClassName", "Corv_StorageSystem") +
        key("SystemName", SystemName) + "</INSTANCENAME></LOCALINSTANCEPATH>";
    const std::string serviceObject =
        "root/vantor:Corv_StorageConfigurationService.CreationClassName=\"Corv_StorageConfigurationService\","
        "Name=\"VantorStorageConfigurationService\",SystemCreationClassName=\"Corv_StorageSystem\",SystemName=\"" +
        std::string(SystemName) + "\"";
    const auto jobs = [&] {
        return intrinsic("EnumerateInstanceNames", "root/vantor",
                         "<IPARAMVALUE NAME=\"ClassName\"><CLASSNAME NAME=\"CIM_ConcreteJob\"/></IPARAMVALUE>");
    };
    const std::vector<std::string> before = volumes();
    ASSERT_EQ(1, std::count(before.begin(), before.end(), "0A04"));
    ASSERT_EQ(1, std::count(before.begin(), before.end(), "0A05"));
    const std::string jobsBefore = jobs();
    const struct {
        const char* what;
        std::string bindings;
        std::string reason;
    } cases[] = {
        {"00005 then 00004", key("DeviceID", "0A05") + key("DeviceID", "0A04"),
         "The key 'DeviceID' is given more than once in the parameter TheElement"},
        {"in another letter case", key("DeviceID", "0A05") + key("DEVICEID", "0A04"),
         "The key 'DEVICEID' is given more than once in the parameter TheElement"},
        {"a key of no property", key("DeviceID", "0A04") + key("Bogus", "0A05"),
         "The key 'Bogus' names no property of the class Corv_StorageVolume in the parameter TheElement"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string answer =
            post("ReturnToStoragePool", serviceObject,
                 "<METHODCALL NAME=\"ReturnToStoragePool\">" + service +
                     "<PARAMVALUE NAME=\"TheElement\" PARAMTYPE=\"reference\"><VALUE.REFERENCE>" + volume(c.bindings) +
                     "</VALUE.REFERENCE></PARAMVALUE></METHODCALL>");
        EXPECT_EQ(refused(c.reason),
                  between(answer, "<METHODRESPONSE NAME=\"ReturnToStoragePool\">", "</METHODRESPONSE>"))
            << answer;
    }
    EXPECT_EQ(before, volumes());
    EXPECT_EQ(jobsBefore, jobs());
}

// A listener destination of the interop namespace, served by the server
// itself, named with its Name twice: refused, as the array's names are.
TEST_F(QumoShippedKeyBindings, AListenerDestinationNamedTwiceIsRefused)
{
    const std::string made = intrinsic(
        "CreateInstance", "interop",
        "<IPARAMVALUE NAME=\"NewInstance\"><INSTANCE CLASSNAME=\"CIM_ListenerDestinationCIMXML\">"
        "<PROPERTY NAME=\"Name\" TYPE=\"string\"><VALUE>keys1</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"Destination\" TYPE=\"string\"><VALUE>http://127.0.0.1:1/listener</VALUE></PROPERTY>"
        "<PROPERTY NAME=\"PersistenceType\" TYPE=\"uint16\"><VALUE>2</VALUE></PROPERTY></INSTANCE></IPARAMVALUE>");
    std::string name = between(made, "<IRETURNVALUE>", "</IRETURNVALUE>");
    ASSERT_TRUE(contains(name, "<INSTANCENAME CLASSNAME=\"VANTOR_ListenerDestinationCIMXML\">")) << made;
    const std::string bound = "<KEYBINDING NAME=\"Name\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">keys1"
                              "</KEYVALUE></KEYBINDING>";
    ASSERT_TRUE(contains(name, bound)) << made;
    const auto get = [&](const std::string& instanceName) {
        return intrinsic("GetInstance", "interop",
                         "<IPARAMVALUE NAME=\"InstanceName\">" + instanceName + "</IPARAMVALUE>"
                         "<IPARAMVALUE NAME=\"PropertyList\"><VALUE.ARRAY><VALUE>Name</VALUE></VALUE.ARRAY>"
                         "</IPARAMVALUE>");
    };
    EXPECT_EQ("<IRETURNVALUE><INSTANCE CLASSNAME=\"VANTOR_ListenerDestinationCIMXML\">\n<PROPERTY NAME=\"Name\" "
              "TYPE=\"string\"><VALUE>keys1</VALUE>\n</PROPERTY>\n</INSTANCE>\n</IRETURNVALUE>",
              get(name));
    const size_t at = name.find(bound) + bound.size();
    EXPECT_EQ(refused("The key 'Name' is given more than once"), get(name.insert(at, key("Name", "keys2"))));
}

}  // namespace
