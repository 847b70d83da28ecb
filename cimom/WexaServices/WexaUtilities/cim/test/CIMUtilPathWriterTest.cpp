// Path writer of CIMUtil: INSTANCENAME, NAMESPACEPATH and INSTANCEPATH.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "../../net/test/HTTPSocketPair.h"
#include "CimWriterTestUtil.h"
#include "CIMUtil.h"
#include "WXNHTTPOStream.h"
#include "WXNSockAddr.h"

using namespace cimtest;

namespace {

std::string name(IWexaInstanceName& n, bool embedded, bool cont = false)
{
    std::ostringstream out;
    CIMUtil::StreamInstanceName(out, n, "ignored", "ignored", cont, embedded);
    return out.str();
}

// A name whose class name cannot be read.
class BrokenName : public CWexaInstanceName {
public:
    BrokenName() : CWexaInstanceName("X", WXNSmrPtr<PropList>(), WXNSmrPtr<IWexaNameSpacePath>()) {}
    WXNString getClassname() const override
    {
        throw CWexaProviderException("Naming", "test", "no class", 4);
    }
};

}  // namespace

TEST(WxnCIMUtilPaths, KeylessAndNullKeys)
{
    WXNSmrPtr<IWexaInstanceName> none = instanceName("Qumo_Class", {});
    EXPECT_EQ("<INSTANCENAME CLASSNAME=\"Qumo_Class\">\n</INSTANCENAME>\n", name(*none, false));

    WXNSmrPtr<IWexaInstanceName> nulls =
        instanceName("Qumo_Class", {{"A", WXNSmrPtr<IWexaValue>()}, {"B", WXNSmrPtr<IWexaValue>()}});
    EXPECT_EQ(name(*none, false), name(*nulls, false));
}

TEST(WxnCIMUtilPaths, NamesAndValuesAreEscaped)
{
    WXNSmrPtr<IWexaInstanceName> n = instanceName("Qumo_<Odd>", {{"K&ey", str("a<b")}});
    EXPECT_EQ("<INSTANCENAME CLASSNAME=\"Qumo_&lt;Odd&gt;\">\n"
              "<KEYBINDING NAME=\"K&amp;ey\"><KEYVALUE VALUETYPE=\"string\" TYPE=\"string\">a&lt;b</KEYVALUE>"
              "</KEYBINDING>\n"
              "</INSTANCENAME>\n",
              name(*n, false));
}

TEST(WxnCIMUtilPaths, KeyValueNamesItsKindAndType)
{
    struct Case {
        const char* name;
        WXNSmrPtr<IWexaValue> value;
        const char* attributes;
        const char* text;
    } cases[] = {
        {"string", str("d1"), "VALUETYPE=\"string\" TYPE=\"string\"", "d1"},
        {"boolean", WXNSmrPtr<IWexaValue>(new CWexaValue(true, CWexaType::boolean)),
         "VALUETYPE=\"boolean\" TYPE=\"boolean\"", "true"},
        {"uint8", WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned char)7, CWexaType::uint8)),
         "VALUETYPE=\"numeric\" TYPE=\"uint8\"", "7"},
        {"uint16", WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)512, CWexaType::uint16)),
         "VALUETYPE=\"numeric\" TYPE=\"uint16\"", "512"},
        {"sint32", WXNSmrPtr<IWexaValue>(new CWexaValue(-3, CWexaType::sint32)),
         "VALUETYPE=\"numeric\" TYPE=\"sint32\"", "-3"},
        {"uint64", WXNSmrPtr<IWexaValue>(new CWexaValue((WXNuint64)1 << 40, CWexaType::uint64)),
         "VALUETYPE=\"numeric\" TYPE=\"uint64\"", "1099511627776"},
        {"real64", WXNSmrPtr<IWexaValue>(new CWexaValue(0.5, CWexaType::real64)),
         "VALUETYPE=\"numeric\" TYPE=\"real64\"", NULL},
        {"datetime", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("20240102030405.000000+000"),
                                                          CWexaType::datetime)),
         "VALUETYPE=\"string\" TYPE=\"datetime\"", "20240102030405.000000+000"},
        {"type name in capitals",
         WXNSmrPtr<IWexaValue>(new CWexaValue((unsigned short)9, WXNSmrPtr<IWexaType>(new CWexaType(
                                                                      "UInt16", true, false, false, false, false)))),
         "VALUETYPE=\"numeric\" TYPE=\"uint16\"", "9"},
        {"no CIM type: its text form",
         WXNSmrPtr<IWexaValue>(new CWexaValue(WXNSmrPtr<IWexaObject>(
             new FakeObject("Qumo_Thing", instanceName("Qumo_Thing", {{"Id", str("t")}}))))),
         "VALUETYPE=\"string\" TYPE=\"string\"", NULL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        WXNSmrPtr<IWexaInstanceName> n = instanceName("Qumo_Key", {{"K", c.value}});
        const std::string text = name(*n, false);
        const std::string open = std::string("<KEYBINDING NAME=\"K\"><KEYVALUE ") + c.attributes + ">";
        EXPECT_NE(std::string::npos, text.find(open + (c.text ? c.text : ""))) << text;
        EXPECT_DTD_VALID(responseDocument(text, "EnumerateInstanceNames"));
    }
}

TEST(WxnCIMUtilPaths, NestedReferenceKeysAreGoldenAndValid)
{
    // The inner target has a namespace path, which a bare INSTANCENAME drops.
    WXNSmrPtr<IWexaInstanceName> disk =
        instanceName("Qumo_Disk", {{"DeviceID", str("d\"1\"")}}, "h", "root/cimv2");
    WXNSmrPtr<IWexaInstanceName> partition = instanceName(
        "Qumo_Partition", {{"Disk", WXNSmrPtr<IWexaValue>(new CWexaValue(disk))},
                           {"Index", str("2")}});
    WXNSmrPtr<IWexaInstanceName> volume = instanceName(
        "Qumo_Volume", {{"Partition", WXNSmrPtr<IWexaValue>(new CWexaValue(partition))}});

    const std::string plain = name(*volume, false);
    expectGolden("nested-reference-name.xml", plain);
    EXPECT_DTD_VALID(responseDocument(plain, "EnumerateInstanceNames"));

    const std::string embedded = name(*volume, true);
    expectGolden("nested-reference-name-embedded.xml", embedded);
    EXPECT_EQ(std::string::npos, embedded.find_first_of("<>\"")) << embedded;
}

TEST(WxnCIMUtilPaths, NamespacePathHosts)
{
    WXNSmrPtr<IWexaNameSpacePath> own(new CWexaNameSpacePath("own.example", "root/cimv2"));
    WXNSmrPtr<IWexaNameSpacePath> hostless(new CWexaNameSpacePath("", "root"));
    const std::string local = WXNSockAddr("127.0.0.1", 5988, 0, 1, 0, false).toString().data();
    struct Case {
        const char* name;
        IWexaNameSpacePath* path;
        const char* address;
        const char* port;
        std::string host;
    } cases[] = {
        {"own host kept when both arguments are given", own.Get(), "127.0.0.1", "5988", "own.example"},
        {"no own host: built from the arguments", hostless.Get(), "127.0.0.1", "5988", local},
        {"empty address on a string stream: empty", own.Get(), "", "5988", ""},
        {"empty port on a string stream: empty", hostless.Get(), "127.0.0.1", "", ""},
    };
    for (const Case& c : cases) {
        std::ostringstream out;
        CIMUtil::StreamNameSpacePath(out, *c.path, c.address, c.port, false, false);
        EXPECT_NE(std::string::npos, out.str().find("<HOST>" + c.host + "</HOST>\n")) << c.name << "\n" << out.str();
    }

    // An HTTP stream names the server side of its connection, even over the
    // path's own host.
    wxnhttptest::SocketPair pair;
    ASSERT_NE(nullptr, pair.server);
    const std::string server =
        WXNSockAddr("127.0.0.1", pair.server->getSockPort(), 0, 1, 0, false).toString().data();
    const std::string expected = "<NAMESPACEPATH>\n<HOST>" + server +
                                 "</HOST>\n<LOCALNAMESPACEPATH>\n<NAMESPACE NAME=\"root\"/>\n"
                                 "<NAMESPACE NAME=\"cimv2\"/>\n</LOCALNAMESPACEPATH>\n</NAMESPACEPATH>\n";
    {
        WXNHTTPOStream http(pair.server, false);
        http.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        CIMUtil::StreamNameSpacePath(http, *own, "", "", false, false);
        http.flush();
    }
    EXPECT_EQ(expected, pair.receive(expected.size()));
}

TEST(WxnCIMUtilPaths, NamespacePathGoldenAndEmpty)
{
    WXNSmrPtr<IWexaNameSpacePath> path(new CWexaNameSpacePath("server", "root/r&d"));
    std::ostringstream plain;
    CIMUtil::StreamNameSpacePath(plain, *path, "a", "1", false, false);
    std::ostringstream embedded;
    CIMUtil::StreamNameSpacePath(embedded, *path, "a", "1", false, true);
    expectGolden("namespace-path.xml", plain.str() + embedded.str());
    EXPECT_EQ(std::string::npos, embedded.str().find_first_of("<>\""));

    WXNSmrPtr<IWexaNameSpacePath> empty(new CWexaNameSpacePath("server", "/root"));
    std::ostringstream none;
    CIMUtil::StreamNameSpacePath(none, *empty, "a", "1", false, false);
    EXPECT_EQ("<NAMESPACEPATH>\n<HOST>server</HOST>\n<LOCALNAMESPACEPATH>\n</LOCALNAMESPACEPATH>\n"
              "</NAMESPACEPATH>\n",
              none.str());
}

TEST(WxnCIMUtilPaths, InstancePathDefaultsToOwnNamespace)
{
    WXNSmrPtr<IWexaInstanceName> n = instanceName("Qumo_Disk", {{"DeviceID", str("d1")}});
    std::ostringstream plain;
    CIMUtil::StreamInstancePath(plain, *n, "127.0.0.1", "", false, false);
    expectGolden("instance-path-default.xml", plain.str());
    EXPECT_NE(std::string::npos, plain.str().find("<HOST>127.0.0.1:0</HOST>"));
    EXPECT_DTD_VALID(responseDocument(plain.str(), "EnumerateInstanceNames"));

    std::ostringstream embedded;
    CIMUtil::StreamInstancePath(embedded, *n, "127.0.0.1", "5988", false, true);
    EXPECT_EQ(std::string::npos, embedded.str().find_first_of("<>\"")) << embedded.str();
    EXPECT_NE(std::string::npos, embedded.str().find("NAMESPACE NAME=&quot;vantor&quot;"));

    WXNSmrPtr<IWexaInstanceName> withPath =
        instanceName("Qumo_Disk", {{"DeviceID", str("d1")}}, "h.example", "root/cimv2");
    std::ostringstream own;
    CIMUtil::StreamInstancePath(own, *withPath, "127.0.0.1", "5988", false, false);
    EXPECT_NE(std::string::npos, own.str().find("<HOST>h.example</HOST>"));
    EXPECT_DTD_VALID(responseDocument(own.str(), "EnumerateInstanceNames"));
}

TEST(WxnCIMUtilPaths, FailureWhileReadingClassName)
{
    BrokenName broken;
    std::ostringstream strict;
    EXPECT_THROW(CIMUtil::StreamInstanceName(strict, broken, "", "", false, false),
                 WexaBaseException);
    EXPECT_EQ("<INSTANCENAME CLASSNAME=\"", strict.str());

    // Continued: the error lands inside the attribute and the element is closed.
    EXPECT_EQ("<INSTANCENAME CLASSNAME=\"<ERROR CODE=\"4\" DESCRIPTION=\"Provider Exception thrown "
              "in 'test': no class\" />\">\n</INSTANCENAME>\n",
              name(broken, false, true));

    // Inside an instance path the whole inner part is one guarded step.
    std::ostringstream path;
    CIMUtil::StreamInstancePath(path, broken, "127.0.0.1", "1", true, false);
    const std::string text = path.str();
    EXPECT_EQ(0u, text.find("<INSTANCEPATH>\n"));
    EXPECT_EQ(text.size() - strlen("</INSTANCEPATH>\n"), text.rfind("</INSTANCEPATH>\n"));
}
