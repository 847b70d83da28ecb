// The Atom service document: the exact bytes for namespaces with and
// without classes, a namespace named in another letter case, names that
// need escaping, relative and absolute collection URIs, and the visits that
// write nothing.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <set>

#include "AtomServiceDocumentVisitor.h"
#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "ServiceDocumentWorkspace.h"
#include "SpineTestSupport.h"
#include "TavraExtrinsicResponse.h"
#include "VisitorConfig.h"
#include "VisitorTestWorld.h"
#include "WXNSocket.h"

using tavra::visitors::AtomServiceDocumentVisitor;
using tavra::visitors::ServiceDocumentWorkspace;
using tavra::visitors::VisitorConfig;

namespace {

const std::string HEAD = "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                         "<app:service xmlns:app=\"http://www.w3.org/2007/app\" "
                         "xmlns:atom=\"http://www.w3.org/2005/Atom\">";
const std::string TAIL = "</app:service>";

std::string workspace(const std::string& title, const std::string& collections = "")
{
    return "<app:workspace><atom:title type=\"text\">" + title + "</atom:title>" + collections
        + "</app:workspace>";
}

std::string collection(const std::string& href, const std::string& title)
{
    return "<app:collection href=\"" + href + "\"><atom:title type=\"text\">" + title +
           "</atom:title></app:collection>";
}

// Renders the namespaces in order and returns what went to the client.
struct ServiceDocument {
    explicit ServiceDocument(const std::vector<std::string>& namespaces, WXNSocket* socket = nullptr,
                             bool failed = false)
        : raw(spinetest::httpText("GET", "/qumo/tavra/ServiceDocument")), request(raw.request, raw.data()),
          cim(request)
    {
        raw.out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
        VisitorConfig config(raw.out, cim);
        config.setWXNSocket(socket);
        config.setIsServiceDocument(true);
        {
            AtomServiceDocumentVisitor visitor(config);
            for (const std::string& ns : namespaces) {
                ServiceDocumentWorkspace w(ns.c_str());
                w.accept(visitor);
            }
            if (failed)
                config.setAppendOutput(true);
        }
        sent = raw.out.text();
        const size_t end = sent.find("\r\n\r\n");
        head = sent.substr(0, end == std::string::npos ? 0 : end + 2);
        body = end == std::string::npos ? sent : sent.substr(end + 4);
    }
    spinetest::RawRequest raw;
    TavraHttpRequest request;
    CimOverTavraHttpRequest cim;
    std::string sent, head, body;
};

TEST(AtomServiceDocumentVisitor, WritesTheExactDocument)
{
    ASSERT_EQ("", visitortest::world().failure);
    const std::string lonely = collection("/qumo/tavra/root/empty/types/Tav_Lonely/instances", "Tav_Lonely");
    const struct {
        const char* name;
        std::vector<std::string> namespaces;
        std::string body;
    } cases[] = {
        {"no namespaces", {}, HEAD + TAIL},
        {"one class", {"root/empty"}, HEAD + workspace("root/empty", lonely) + TAIL},
        {"unknown namespace", {"root/none"}, HEAD + workspace("root/none") + TAIL},
        {"other letter case", {"ROOT/Empty"},
            HEAD
                + workspace("ROOT/Empty",
                    collection("/qumo/tavra/ROOT/Empty/types/Tav_Lonely/instances", "Tav_Lonely"))
                + TAIL},
        {"escaped names", {"a&b<c\"d"}, HEAD + workspace("a&amp;b&lt;c&quot;d") + TAIL},
        {"in the order given", {"root/none", "root/empty"},
            HEAD + workspace("root/none") + workspace("root/empty", lonely) + TAIL},
    };
    for (const auto& c : cases) {
        ServiceDocument d(c.namespaces);
        EXPECT_EQ(c.body, d.body) << c.name;
        EXPECT_EQ(0u, d.head.find("HTTP/1.1 200 OK\r\n")) << c.name;
        EXPECT_NE(std::string::npos, d.head.find("Content-Type: application/atom+xml\r\n")) << c.name;
        EXPECT_NE(std::string::npos, d.head.find("Content-Length: " + std::to_string(d.body.size()) + "\r\n"))
            << c.name;
    }
}

TEST(AtomServiceDocumentVisitor, ListsEveryClassUnderTheAddressTheClientUsed)
{
    ASSERT_EQ("", visitortest::world().failure);
    int listener = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof(address);
    ASSERT_EQ(0, ::bind(listener, reinterpret_cast<sockaddr*>(&address), length));
    ASSERT_EQ(0, ::listen(listener, 1));
    ASSERT_EQ(0, ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length));
    int client = ::socket(AF_INET, SOCK_STREAM, 0);
    ASSERT_EQ(0, ::connect(client, reinterpret_cast<sockaddr*>(&address), length));
    WXNSocket server(::accept(listener, nullptr, nullptr), -1);
    const std::string base
        = "http://127.0.0.1:" + std::to_string(ntohs(address.sin_port)) + "/qumo/tavra/root/tav/types/";

    ServiceDocument d({"root/tav"}, &server);
    std::set<std::string> expected, found;
    for (const char* cls : {"Tav_Plain", "Tav_Creatable", "Tav_Alt", "Tav_Writable", "Tav_Child", "Tav_PropWrite",
                            "Tav_PropChild", "Tav_Link"})
        expected.insert(collection(base + cls + "/instances", cls));
    const std::string open = "<app:collection ";
    for (size_t at = d.body.find(open); at != std::string::npos; at = d.body.find(open, at + 1))
        found.insert(d.body.substr(at, d.body.find("</app:collection>", at) + 17 - at));
    EXPECT_EQ(expected, found);
    EXPECT_EQ(0u,
        d.body.find(HEAD + "<app:workspace><atom:title type=\"text\">root/tav</atom:title><app:collection "));
    const std::string end = "</app:workspace>" + TAIL;
    EXPECT_EQ(end, d.body.substr(d.body.size() - end.size())) << d.body;
    ::close(client);
    ::close(listener);
}

TEST(AtomServiceDocumentVisitor, OtherResultsWriteNothingAndAFailedRenderingSendsNothing)
{
    ASSERT_EQ("", visitortest::world().failure);
    spinetest::RawRequest raw(spinetest::httpText("GET", "/qumo/tavra/ServiceDocument"));
    TavraHttpRequest request(raw.request, raw.data());
    CimOverTavraHttpRequest cim(request);
    raw.out.setStreamType(WXNGenericHTTPStreamBuf::NotEncoded);
    VisitorConfig config(raw.out, cim);
    config.setIsServiceDocument(true);
    {
        AtomServiceDocumentVisitor visitor(config);
        WXNSmrPtr<CWexaObject::PropertyList> props(new CWexaObject::PropertyList());
        CWexaObject object("root/tav", "Tav_Plain", "", props);
        CWexaProperty property("Id", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("x"))), true);
        CWexaValue value(WXNString("x"));
        WXNSmrPtr<IWexaClass> cls = visitortest::world().classOf("root/tav", "Tav_Plain");
        tavra::visitors::TavraExtrinsicResponse response(object.getInstanceName(), "Start",
            WXNSmrPtr<IWexaValue>(), tavra::visitors::TavraExtrinsicResponse::ParameterListPtr());
        const size_t before = config.getStringStream()->str().size();
        visitor.visit(object);
        visitor.visit(static_cast<IWexaProperty&>(property));
        visitor.visit(*cls);
        visitor.visit("Id", "string", "generic");
        visitor.visit(property, value);
        visitor.visit(response);
        EXPECT_EQ(before, config.getStringStream()->str().size());
        EXPECT_EQ(HEAD.substr(0, HEAD.size() - 1), config.getStringStream()->str())
            << "the root's start tag waits for its content";
    }
    EXPECT_EQ(HEAD + TAIL, raw.out.text().substr(raw.out.text().size() - HEAD.size() - TAIL.size()));

    ServiceDocument failed({"root/empty"}, nullptr, true);
    EXPECT_EQ("", failed.sent) << "the adapter answers with an error document instead";
}

}  // namespace
