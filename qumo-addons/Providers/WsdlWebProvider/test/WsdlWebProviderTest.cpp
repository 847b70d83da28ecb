// The request side of the provider: the URL grammar, the schema choice,
// the Host rule of the documents' addresses, the splitting helper, and the
// whole answers of every failure and of a document, each with
// "Connection: close".
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <functional>
#include <string>
#include <vector>

#include "HTTPTestStreams.h"
#include "QumoConfigManager.h"
#include "WXNHTTPRequest.h"
#include "WsdlTestLog.h"
#include "WsdlTestSupport.h"
#include "WsdlUtil.h"
#include "WsdlWebProvider.h"

namespace {

using cimtest::LogCapture;
using wsdltest::Classes;

std::string text(const WXNString& s)
{
    return wsdltest::str(s);
}

// A connection whose local address is the given one.
class Connection : public wxnhttptest::MemoryOStream {
public:
    explicit Connection(const char* address = "") : _address(address) {}
    void getServerAddressString(WXNString& address, WXNString& port) const override
    {
        address = _address;
        port = "5988";
    }

private:
    const char* _address;
};

TEST(WsdlWebProvider, UrlGrammar)
{
    const struct {
        const char* uri;
        bool accepted;
        const char* nameSpace;
        const char* className;
        bool xsd;
    } cases[] = {
        {"/root/cimv2/CIM_Foo.wsdl", true, "root/cimv2", "cim_foo", false},
        {"/Interop/CIM_Foo.WSDL", true, "interop", "cim_foo", false},
        {"/interop/cim_foo.wsdl", true, "interop", "cim_foo", false},
        {"/interop/CIM_Foo.xsd", true, "interop", "cim_foo", true},
        {"/interop/CIM_Foo.XSD", true, "interop", "cim_foo", true},
        {"/CIM_Foo.wsdl", true, "", "cim_foo", false},
        {"/CIM_Foo.xsd", true, "", "cim_foo", true},
        {"/a/b/c/CIM_Foo.wsdl", true, "a/b/c", "cim_foo", false},
        {"/ root/x /  CIM_Foo .wsdl", true, "root/x", "cim_foo", false},
        {"/interop/Xsd_Gadget.wsdl", true, "interop", "xsd_gadget", false},
        {"/interop/xsdfoo.wsdl", true, "interop", "xsdfoo", false},
        {"/xsd/CIM_Foo.wsdl", true, "xsd", "cim_foo", true},
        {"/root/XSD/CIM_Foo.wsdl", true, "root/xsd", "cim_foo", true},
        {"/interop/CIM_Foo.wsdl.wsdl", true, "interop", "cim_foo", false},
        {"/interop/.wsdl", true, "interop", "", false},
        {"CIM_Foo.wsdl", false, "", "", false},
        {"/interop/CIM_Foo.wsdl?x=1", false, "", "", false},
        {"/interop/CIM_Foo.html", false, "", "", false},
        {"/interop/CIM_Foo", false, "", "", false},
        {"", false, "", "", false},
    };
    for (const auto& c : cases) {
        WXNString nameSpace;
        std::vector<WXNString> classes;
        EXPECT_EQ(c.accepted, getUserInput(nameSpace, classes, c.uri)) << c.uri;
        EXPECT_EQ(c.nameSpace, text(nameSpace)) << c.uri;
        ASSERT_EQ(c.accepted ? 1u : 0u, classes.size()) << c.uri;
        if (c.accepted) {
            EXPECT_EQ(c.className, text(classes[0])) << c.uri;
            EXPECT_EQ(c.xsd, isXsdRequest(c.uri)) << c.uri;
        }
    }
}

TEST(WsdlWebProvider, HostOfTheDocuments)
{
    const struct {
        const char* host;  // null: no Host header
        const char* local;
        const char* written;
    } cases[] = {
        {"server.example:5988", "10.0.0.1", "server.example:5988"},
        {"server.example", "10.0.0.1", "server.example"},
        {"SERVER-1.Example.COM", "10.0.0.1", "SERVER-1.Example.COM"},
        {"192.168.1.20:80", "10.0.0.1", "192.168.1.20:80"},
        {"[::1]:5988", "10.0.0.1", "[::1]:5988"},
        {"[fe80::1:2]", "10.0.0.1", "[fe80::1:2]"},
        {nullptr, "10.0.0.1", "10.0.0.1"},
        {nullptr, "::1", "[::1]"},
        {nullptr, "", ""},
        {"", "10.0.0.1", "10.0.0.1"},
        {"evil\"><x>", "10.0.0.1", "10.0.0.1"},
        {"a b", "10.0.0.1", "10.0.0.1"},
        {" server", "10.0.0.1", "10.0.0.1"},
        {"server:", "10.0.0.1", "10.0.0.1"},
        {"server:http", "10.0.0.1", "10.0.0.1"},
        {"server:65536", "10.0.0.1", "10.0.0.1"},
        {"server:123456", "10.0.0.1", "10.0.0.1"},
        {"server:-1", "10.0.0.1", "10.0.0.1"},
        {"server:1:2", "10.0.0.1", "10.0.0.1"},
        {"-server", "10.0.0.1", "10.0.0.1"},
        {"a..b", "10.0.0.1", "10.0.0.1"},
        {"[::1", "10.0.0.1", "10.0.0.1"},
        {"[::g]", "10.0.0.1", "10.0.0.1"},
        {"[::1]x", "10.0.0.1", "10.0.0.1"},
        {"[fe80::1%eth0]", "10.0.0.1", "10.0.0.1"},
        {"::1", "10.0.0.1", "10.0.0.1"},
        {"host/path", "10.0.0.1", "10.0.0.1"},
        {"user@host", "10.0.0.1", "10.0.0.1"},
    };
    // An address followed by a NUL and more.
    const std::string withNul("192.0.2.7\0xs/", 13);
    const WXNString nulHeader(withNul.data(), withNul.size());
    EXPECT_EQ("10.0.0.1", documentHost(&nulHeader, Connection("10.0.0.1")));
    const std::string v6WithNul("[::1\0]", 6);
    const WXNString v6Header(v6WithNul.data(), v6WithNul.size());
    EXPECT_EQ("10.0.0.1", documentHost(&v6Header, Connection("10.0.0.1")));
    for (const auto& c : cases) {
        const Connection connection(c.local);
        const WXNString header(c.host != nullptr ? c.host : "");
        EXPECT_EQ(c.written, documentHost(c.host != nullptr ? &header : nullptr, connection))
            << (c.host ? c.host : "(none)");
    }
}

TEST(WsdlWebProvider, Tokenize)
{
    const struct {
        const char* source;
        const char* separator;
        std::vector<std::string> pieces;
    } cases[] = {
        {"a, b ,c", ",", {"a", "b", "c"}},
        {"a,,b", ",", {"a", ",b"}},
        {",a", ",", {",a"}},
        {"a,", ",", {"a"}},
        {"  ", ",", {""}},
        {"", ",", {}},
        {"one", ",", {"one"}},
        {"x::y", "::", {"x", "y"}},
    };
    for (const auto& c : cases) {
        std::vector<WXNString> pieces;
        tokenize(pieces, c.source, c.separator);
        std::vector<std::string> got;
        for (const WXNString& p : pieces)
            got.push_back(text(p));
        EXPECT_EQ(c.pieces, got) << c.source;
    }
    EXPECT_TRUE(isWsdlUri("/x/WSDL/y"));
    EXPECT_FALSE(isWsdlUri("/x/y.wsdl"));
}

// ---- whole answers --------------------------------------------------------

const char* const CLASSES =
    "<Class Name=\"WT_Lamp\"><Property Name=\"Id\" Type=\"string\"/></Class>";

struct Answer {
    std::string head;
    std::string body;
};

Answer answer(const std::string& uri, const char* host = nullptr, const char* method = "GET",
              wsdlweb::ClassAccessCheck check = nullptr)
{
    WXNHTTPRequest request("HTTP/1.1", uri.c_str(), method);
    if (host != nullptr)
        request.setHost(host);
    Connection connection("127.0.0.1");
    const wsdlweb::ClassAccessCheck allowAll = [](const WXNString&, const WXNString&, const wsdlweb::TokenPtr&) {
        return true;
    };
    wsdlweb::process(request, connection, wsdlweb::TokenPtr(), check != nullptr ? check : allowAll);
    const std::string all = connection.text();
    const size_t end = all.find("\r\n\r\n");
    if (end == std::string::npos)
        return Answer{all, ""};
    return Answer{all.substr(0, end + 4), all.substr(end + 4)};
}

std::string emptyAnswer(const char* status)
{
    return std::string("HTTP/1.1 ") + status + "\r\nConnection: close\r\nContent-Length: 0\r\n\r\n";
}

std::string documentHead(size_t length)
{
    return "HTTP/1.1 200 OK\r\nConnection: close\r\nContent-Length: " + std::to_string(length) +
           "\r\nContent-Type: text/xml\r\n\r\n";
}

bool logged(const std::string& line)
{
    for (const LogCapture::Line& l : wsdltest::logLines())
        if (l.source == "WsdlAdapter::processInput" && l.text == line)
            return true;
    return false;
}

class WsdlAnswers : public ::testing::Test {
protected:
    void SetUp() override { QumoConfigManager::getInstance()->setString("QUMO", "BaseDir", dir.path().c_str()); }
    wxntest::TempDir dir;
};

TEST_F(WsdlAnswers, WithoutProviderManagerOrRepository)
{
    EXPECT_EQ(emptyAnswer("500 Internal Server Error"), answer("/root/wt/WT_Lamp.wsdl").head);
    WexaProviderPluginManager noRepository{WXNSmrPtr<IWexaRepository>()};
    EXPECT_EQ(emptyAnswer("404 File Not Found"), answer("/root/wt/WT_Lamp.wsdl").head);
}

TEST_F(WsdlAnswers, LookupThatFindsNothing)
{
    struct Empty : IWexaRepository {
        WXNSmrPtr<IWexaClass> getClass(WXNString, WXNString) override { return WXNSmrPtr<IWexaClass>(); }
    };
    WexaProviderPluginManager manager{WXNSmrPtr<IWexaRepository>(new Empty())};
    const Answer a = answer("/root/wt/WT_Lamp.xsd");
    EXPECT_EQ(emptyAnswer("404 File Not Found"), a.head);
    EXPECT_EQ("", a.body);
}

TEST_F(WsdlAnswers, FailuresOfTheRequest)
{
    Classes classes(CLASSES);
    const struct {
        const char* uri;
        const char* status;
        const char* line;  // the error line, or null
    } cases[] = {
        {"/root/wt/WT_Lamp.html", "404 File Not Found", nullptr},
        {"/root/wt/WT_Lamp.wsdl?x=1", "404 File Not Found", nullptr},
        {"WT_Lamp.wsdl", "404 File Not Found", nullptr},
        {"/root/none/WT_Lamp.wsdl", "404 File Not Found", "Exception while writing response. err=3"},
        {"/root/wt/WT_None.xsd", "404 File Not Found", "Exception while writing response. err=6"},
        {"/x/STSService.wsdl", "404 File Not Found", "Exception while reading from providers/STSService.wsdl"},
    };
    for (const auto& c : cases) {
        wsdltest::logLines().clear();
        const Answer a = answer(c.uri);
        EXPECT_EQ(emptyAnswer(c.status), a.head) << c.uri;
        EXPECT_EQ("", a.body) << c.uri;
        if (c.line != nullptr) {
            EXPECT_TRUE(logged(c.line)) << c.uri;
        }
    }
    // A file that cannot be read is answered as a missing one.
    ASSERT_EQ(0, mkdir((dir / "providers").c_str(), 0700));
    ASSERT_EQ(0, mkdir((dir / "providers/STSService.wsdl").c_str(), 0700));
    wsdltest::logLines().clear();
    EXPECT_EQ(emptyAnswer("404 File Not Found"), answer("/STSService.wsdl").head);
    EXPECT_TRUE(logged("Exception while reading from providers/STSService.wsdl"));
}

TEST_F(WsdlAnswers, FixedFile)
{
    ASSERT_EQ(0, mkdir((dir / "providers").c_str(), 0700));
    const std::string content = std::string("<definitions/>\n\0\x01\xff", 18);
    dir.write("providers/STSService.wsdl", content);
    for (const char* uri : {"/STSService.wsdl", "/a/b/stsservice.WSDL", "STSSERVICE.wsdl"}) {
        const Answer a = answer(uri);
        EXPECT_EQ(documentHead(content.size()), a.head) << uri;
        EXPECT_EQ(content, a.body) << uri;
    }
}

TEST_F(WsdlAnswers, DocumentsOfAClass)
{
    Classes classes(CLASSES);
    std::stringstream schema;
    schema << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WsdlUtil::streamXsdDefinitions(schema, "", classes.list("WT_Lamp"));
    std::stringstream wsdl;
    wsdl << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    WsdlUtil::streamDefinitions(wsdl, "http://h.example:81/", "root/wt", classes.list("WT_Lamp"));
    const struct {
        const char* uri;
        const char* method;
        std::string body;
    } cases[] = {
        {"/root/wt/WT_Lamp.xsd", "GET", schema.str()},
        {"/ROOT/WT/wt_lamp.XSD", "POST", schema.str()},
        {"/root/wt/WT_Lamp.wsdl", "GET", wsdl.str()},
        {"/Root/Wt/WT_LAMP.Wsdl", "PUT", wsdl.str()},
        {"/root/wt/WT_Lamp.wsdl", "HEAD", ""},
    };
    for (const auto& c : cases) {
        const Answer a = answer(c.uri, "h.example:81", c.method);
        const size_t length = std::string(c.method) == "HEAD" ? wsdl.str().size() : c.body.size();
        EXPECT_EQ(documentHead(length), a.head) << c.uri << " " << c.method;
        EXPECT_EQ(c.body, a.body) << c.uri << " " << c.method;
    }
    // A Host that is no host name gives the connection's address.
    const Answer fromLocal = answer("/root/wt/WT_Lamp.wsdl", "h\"><x>");
    EXPECT_NE(std::string::npos, fromLocal.body.find("location=\"http://127.0.0.1/wsman\"")) << fromLocal.body;
    EXPECT_EQ(std::string::npos, fromLocal.body.find("<x>"));
}

TEST_F(WsdlAnswers, CallerWhoMayNotReadTheClass)
{
    Classes classes(CLASSES);
    static std::vector<std::string> asked;
    asked.clear();
    const wsdlweb::ClassAccessCheck refuse = [](const WXNString& ns, const WXNString& cls, const wsdlweb::TokenPtr&) {
        asked.push_back(text(ns) + ":" + text(cls));
        return false;
    };
    for (const char* uri : {"/root/wt/wt_lamp.wsdl", "/root/wt/WT_LAMP.xsd"}) {
        wsdltest::logLines().clear();
        const Answer a = answer(uri, nullptr, "GET", refuse);
        EXPECT_EQ(emptyAnswer("403 Forbidden"), a.head) << uri;
        EXPECT_EQ("", a.body);
        EXPECT_TRUE(logged("Access to the class WT_Lamp denied")) << uri;
    }
    EXPECT_EQ((std::vector<std::string>{"root/wt:WT_Lamp", "root/wt:WT_Lamp"}), asked);
}

}  // namespace
