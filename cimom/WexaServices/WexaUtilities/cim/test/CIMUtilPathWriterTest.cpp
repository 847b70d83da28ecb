// Path writer of CIMUtil: INSTANCENAME, NAMESPACEPATH and INSTANCEPATH.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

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

// An HTTP stream that knows its server side.
class LoopbackHTTPStream : public WXNHTTPOStream {
public:
    LoopbackHTTPStream() : WXNHTTPOStream(&_buffer) {}
    void getServerAddressString(WXNString& address, WXNString& port) override
    {
        address = "127.0.0.1";
        port = "5989";
    }
    std::string text() const { return _buffer.str(); }

private:
    std::stringbuf _buffer;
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
              "<KEYBINDING NAME=\"K&amp;ey\"><KEYVALUE VALUETYPE=\"string\">a&lt;b</KEYVALUE>"
              "</KEYBINDING>\n"
              "</INSTANCENAME>\n",
              name(*n, false));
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
    EXPECT_DTD_VALID_BUT(responseDocument(plain, "EnumerateInstanceNames"), extension::KEYVALUE_NO_TYPE);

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

    // An HTTP stream names its own server side, even over the path's host.
    LoopbackHTTPStream http;
    CIMUtil::StreamNameSpacePath(http, *own, "", "", false, false);
    http.flush();
    EXPECT_NE(std::string::npos, http.text().find("<HOST>127.0.0.1:5989</HOST>")) << http.text();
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
    EXPECT_DTD_VALID_BUT(responseDocument(plain.str(), "EnumerateInstanceNames"),
                         extension::KEYVALUE_NO_TYPE);

    std::ostringstream embedded;
    CIMUtil::StreamInstancePath(embedded, *n, "127.0.0.1", "5988", false, true);
    EXPECT_EQ(std::string::npos, embedded.str().find_first_of("<>\"")) << embedded.str();
    EXPECT_NE(std::string::npos, embedded.str().find("NAMESPACE NAME=&quot;vantor&quot;"));

    WXNSmrPtr<IWexaInstanceName> withPath =
        instanceName("Qumo_Disk", {{"DeviceID", str("d1")}}, "h.example", "root/cimv2");
    std::ostringstream own;
    CIMUtil::StreamInstancePath(own, *withPath, "127.0.0.1", "5988", false, false);
    EXPECT_NE(std::string::npos, own.str().find("<HOST>h.example</HOST>"));
    EXPECT_DTD_VALID_BUT(responseDocument(own.str(), "EnumerateInstanceNames"),
                         extension::KEYVALUE_NO_TYPE);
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
