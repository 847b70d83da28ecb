// Atom request bodies through the SAX front end and the element parser:
// the model they build, the placement and duplicate rules with their texts,
// text collection, and the refusal of document types, external entities and
// deep nesting.
#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <string>
#include <vector>

#include "AtomParserImpl.h"
#include "AtomSaxHandler.h"
#include "Constants.h"
#include "FactoryImpl.h"
#include "JsonParser.h"
#include "ParserFactoryImpl.h"
#include "TavraException.h"

namespace {

using tavra::atom::Constants;
using tavra::parsers::AtomSaxHandler;
typedef WXNSmrPtr<tavra::xml::Element> ElementPtr;

const std::string ATOM = Constants::ATOM_URI;
const std::string VSC = Constants::VSC_URI;
const std::string INST = std::string(Constants::QUMO_SCHEMA_URI) + "root/cimv2/Test_Item";
const std::string PLACEMENT =
    "Could not recognize it as a valid request. Verify if you have missing mandatory elements, incorrect order or "
    "misplaced elements. QName=";

// The namespace declarations most bodies carry on their top element.
std::string ns() { return " xmlns:atom='" + ATOM + "' xmlns:vsc='" + VSC + "' xmlns:q='" + INST + "'"; }

struct Failure {
    std::string where;
    std::string what;
};

Failure failure(const std::string& body) {
    AtomSaxHandler handler;
    try {
        handler.parse(body);
    } catch (const tavra::TavraException& e) {
        return Failure{std::string(e.getWhere().data(), e.getWhere().length()), e.what()};
    }
    ADD_FAILURE() << "accepted: " << body;
    return Failure();
}

class AtomParser : public ::testing::Test {
protected:
    static void SetUpTestSuite() { AtomSaxHandler::initialize(); }

    WXNSmrPtr<tavra::atom::Feed> parse(const std::string& body) {
        handler = new AtomSaxHandler();
        handler->parse(body);
        EXPECT_EQ(0, handler->getErrorCount());
        return handler->getFeed();
    }

    WXNSmrPtr<AtomSaxHandler> handler;
};

std::vector<std::string> childNames(const ElementPtr& element) {
    std::vector<std::string> names;
    for (const ElementPtr& child : element->getChilds())
        names.push_back(child->getQName()->getQualifiedName());
    return names;
}

TEST_F(AtomParser, BareEntryYieldsAFeedWithThatEntry) {
    const std::string entry =
        "<atom:title>T</atom:title><atom:id>urn:1</atom:id><atom:summary>S</atom:summary>"
        "<atom:published>P</atom:published><atom:content type='application/xml' src='s'>"
        "<q:Test_Item><q:Name>n1</q:Name></q:Test_Item></atom:content>";
    WXNSmrPtr<tavra::atom::Feed> bare = parse("<atom:entry" + ns() + ">" + entry + "</atom:entry>");
    ASSERT_FALSE(bare.IsNull());
    ASSERT_EQ(1u, bare->getEntries().size());
    WXNSmrPtr<tavra::atom::Entry> e = bare->getFirstEntry();
    EXPECT_EQ("T", e->getTitle());
    EXPECT_EQ("P", e->getPublished());
    WXNSmrPtr<tavra::atom::Content> content = e->getContent();
    ASSERT_FALSE(content.IsNull());
    EXPECT_EQ("application/xml", content->getType());
    EXPECT_EQ("s", content->getSrc());
    // The model entry holds the children the parser made, not the request's.
    EXPECT_EQ((std::vector<std::string>{"atom:title", "atom:id", "atom:summary", "atom:published", "atom:content"}),
              childNames(e->getElement()));
    // The instance element hangs under the model content with its subtree.
    const ElementPtr instance = content->getElement()->getFirstChild();
    ASSERT_FALSE(instance.IsNull());
    EXPECT_EQ("q:Test_Item", instance->getQName()->getQualifiedName());
    EXPECT_EQ(INST, instance->getQName()->getNamespaceUri());
    EXPECT_EQ(content->getElement().Get(), instance->getParent());
    ASSERT_EQ(1u, instance->getChilds().size());
    EXPECT_EQ("n1", instance->getFirstChild()->getText());
    EXPECT_EQ(1u, content->getElement()->getChilds().size());  // deeper elements are not attached again

    WXNSmrPtr<tavra::atom::Feed> fed = parse("<atom:feed" + ns() +
                                             "><atom:id>F</atom:id><atom:title>FT</atom:title>"
                                             "<atom:author><atom:name>A</atom:name></atom:author>"
                                             "<atom:link href='h' rel='self' type='t' title='lt'/>"
                                             "<atom:entry>" +
                                             entry + "</atom:entry></atom:feed>");
    ASSERT_EQ(1u, fed->getEntries().size());
    EXPECT_EQ("T", fed->getFirstEntry()->getTitle());
    EXPECT_EQ("n1", fed->getFirstEntry()->getContent()->getElement()->getFirstChild()->getFirstChild()->getText());
    ASSERT_EQ(1u, fed->getAuthors().size());
    EXPECT_EQ("A", fed->getAuthors().front()->getName());
    EXPECT_EQ((std::vector<std::string>{"atom:id", "atom:title", "atom:author", "atom:link", "atom:entry"}),
              childNames(fed->getElement()));
}

TEST_F(AtomParser, BodyOutsideTheVocabularyBuildsNoFeed) {
    EXPECT_TRUE(parse("<other xmlns='urn:x'><entry/></other>").IsNull());
}

TEST_F(AtomParser, PlacementErrorsNameTheElement) {
    struct Case {
        const char* body;
        const char* where;
        const char* qname;
    };
    const std::string a = "atom:entry, atom=" + ATOM;
    const Case cases[] = {
        {"<atom:feed NS><atom:feed/></atom:feed>", "parseElement", "atom:feed, atom="},
        {"<atom:feed NS><atom:entry><atom:entry/></atom:entry></atom:feed>", "parseElement", "atom:entry, atom="},
        {"<atom:entry NS><atom:content><atom:entry/></atom:content></atom:entry>", "parseElement", "atom:entry, atom="},
        {"<atom:entry NS><atom:content><atom:author/></atom:content></atom:entry>", "parseElement",
         "atom:author, atom="},
        {"<atom:entry NS><atom:author><atom:author/></atom:author></atom:entry>", "parseElement", "atom:author, atom="},
        {"<atom:entry NS><atom:content><vsc:Type><atom:author/></vsc:Type></atom:content></atom:entry>", "parseElement",
         "atom:author, atom="},
        {"<atom:entry NS><vsc:Type/></atom:entry>", "parseElement", "vsc:Type, vsc="},
        {"<atom:content NS><vsc:Type/></atom:content>", "parseElement", "vsc:Type, vsc="},
        {"<atom:content NS><q:Test_Item/></atom:content>", "parseElement", "q:Test_Item, q="},
        {"<atom:author NS/>", "parseElement", "atom:author, atom="},
        // An empty prefix leaves the text after "QName=" starting with ":".
        {"<entry xmlns='http://www.w3.org/2005/Atom'><entry/></entry>", "parseElement", ":entry, ="},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        if (body.find(" NS") != std::string::npos)
            body.replace(body.find(" NS"), 3, ns());
        SCOPED_TRACE(body);
        const Failure f = failure(body);
        EXPECT_EQ(std::string("AtomParserImpl::") + c.where, f.where);
        const std::string qname(c.qname);
        const std::string uri = qname.find("vsc=") != std::string::npos ? VSC
                                : qname.find("q=") != std::string::npos ? INST
                                                                        : ATOM;
        EXPECT_EQ(PLACEMENT + qname + uri, f.what);
    }
}

TEST_F(AtomParser, OnceChildrenRepeatedAreDuplicates) {
    struct Case {
        const char* body;
        const char* tag;
    };
    const Case cases[] = {
        {"<atom:entry NS><atom:title>a</atom:title><atom:title>b</atom:title></atom:entry>", "atom:title"},
        {"<atom:entry NS><atom:id/><atom:id/></atom:entry>", "atom:id"},
        {"<atom:entry NS><atom:updated/><atom:updated/></atom:entry>", "atom:updated"},
        {"<atom:entry NS><atom:summary/><atom:summary/></atom:entry>", "atom:summary"},
        {"<atom:entry NS><atom:published/><atom:published/></atom:entry>", "atom:published"},
        {"<atom:entry NS><atom:content/><atom:content/></atom:entry>", "atom:content"},
        {"<atom:feed NS><atom:id/><atom:id/></atom:feed>", "atom:id"},
        {"<atom:feed NS><atom:title/><atom:title/></atom:feed>", "atom:title"},
        {"<atom:feed NS><atom:updated/><atom:updated/></atom:feed>", "atom:updated"},
        {"<atom:feed NS><atom:author><atom:name/><atom:name/></atom:author></atom:feed>", "atom:name"},
        {"<atom:entry NS><atom:author><atom:email/><atom:email/></atom:author></atom:entry>", "atom:email"},
        {"<atom:entry NS><atom:author><atom:uri/><atom:uri/></atom:author></atom:entry>", "atom:uri"},
        {"<atom:entry NS><atom:content><vsc:Type><vsc:typeName/><vsc:typeName/></vsc:Type></atom:content>"
         "</atom:entry>",
         "vsc:typeName"},
        // The feed's marks are never cleared.
        {"<atom:feed NS><atom:title/><atom:entry/><atom:title/></atom:feed>", "atom:title"},
        {"<entry xmlns='http://www.w3.org/2005/Atom'><title/><title/></entry>", "title"},
    };
    for (const Case& c : cases) {
        std::string body = c.body;
        if (body.find(" NS") != std::string::npos)
            body.replace(body.find(" NS"), 3, ns());
        SCOPED_TRACE(body);
        const Failure f = failure(body);
        EXPECT_EQ("AtomStateHandlingBase::checkAlreadyVisited", f.where);
        EXPECT_EQ(std::string("Duplicated tag:") + c.tag, f.what);
    }
}

TEST_F(AtomParser, RepeatableChildrenAndMarksPerObject) {
    WXNSmrPtr<tavra::atom::Feed> feed =
        parse("<atom:feed" + ns() +
              ">"
              "<atom:author><atom:name>A</atom:name></atom:author><atom:author><atom:name>B</atom:name></atom:author>"
              "<atom:entry><atom:title>one</atom:title><atom:link href='1'/><atom:link href='2'/>"
              "<atom:category term='t1' scheme='s1' label='l1'/><atom:category term='t2'/><atom:category label='x'/>"
              "</atom:entry><atom:entry><atom:title>two</atom:title></atom:entry></atom:feed>");
    ASSERT_EQ(2u, feed->getEntries().size());
    EXPECT_EQ("one", feed->getFirstEntry()->getTitle());
    EXPECT_EQ("two", feed->getEntries().back()->getTitle());
    ASSERT_EQ(2u, feed->getAuthors().size());
    EXPECT_EQ("B", feed->getAuthors().back()->getName());
    WXNSmrPtr<tavra::atom::Category> category = feed->getFirstEntry()->getCategory();
    EXPECT_EQ("t2", category->getTerm());  // the second replaces the first; one without term is ignored
    EXPECT_EQ("", category->getScheme());
    const std::vector<std::string> names = childNames(feed->getFirstEntry()->getElement());
    EXPECT_EQ(2, std::count(names.begin(), names.end(), "atom:link"));
    EXPECT_EQ(2, std::count(names.begin(), names.end(), "atom:category"));
}

TEST_F(AtomParser, ForeignElementsAreTransparent) {
    WXNSmrPtr<tavra::atom::Feed> feed = parse("<atom:entry" + ns() +
                                              " xmlns:x='urn:x'><x:wrap><atom:title>T</atom:title></x:wrap>"
                                              "<atom:content><x:skip/><q:Test_Item/></atom:content></atom:entry>");
    EXPECT_EQ("T", feed->getFirstEntry()->getTitle());
    EXPECT_EQ((std::vector<std::string>{"q:Test_Item"}), childNames(feed->getFirstEntry()->getContent()->getElement()));
}

TEST_F(AtomParser, ContentOutsideAnEntryBuildsNothing) {
    // The Type hangs under the current entry's content.
    WXNSmrPtr<tavra::atom::Feed> feed =
        parse("<atom:feed" + ns() +
              "><atom:entry><atom:content/></atom:entry>"
              "<atom:content><vsc:Type><vsc:typeName>X</vsc:typeName></vsc:Type></atom:content></atom:feed>");
    WXNSmrPtr<tavra::atom::Content> content = feed->getFirstEntry()->getContent();
    ASSERT_FALSE(content->getVSCType().IsNull());
    EXPECT_EQ("X", content->getVSCType()->getTypeName()->getName());
    EXPECT_EQ(1u, content->getElement()->getChilds().size());
}

TEST_F(AtomParser, VsxmlTypeDescription) {
    WXNSmrPtr<tavra::atom::Feed> feed =
        parse("<atom:entry" + ns() +
              "><atom:content><vsc:Type>"
              "<vsc:typeName namespace='root/cimv2'>Test_Item</vsc:typeName>"
              "<vsc:attribute type='string'>Name</vsc:attribute><vsc:relationship type='r' relType='rt' "
              "description='d'>Owner</vsc:relationship><vsc:attribute>Size</vsc:attribute>"
              "<vsc:type>lower case is not a Type</vsc:type>"
              "</vsc:Type></atom:content></atom:entry>");
    WXNSmrPtr<tavra::atom::Content> content = feed->getFirstEntry()->getContent();
    WXNSmrPtr<tavra::vsxml::VSCType> type = content->getVSCType();
    ASSERT_FALSE(type.IsNull());
    EXPECT_EQ(content->getElement().Get(), type->getElement()->getParent());
    EXPECT_EQ("Test_Item", type->getTypeName()->getName());
    EXPECT_EQ(2u, type->getAttributes().size());
    EXPECT_EQ(1u, type->getRelationships().size());
    EXPECT_EQ((std::vector<std::string>{"vsc:typeName", "vsc:attribute", "vsc:relationship", "vsc:attribute"}),
              childNames(type->getElement()));

    // A typeName without namespace is accepted; a second Type resets the marks.
    WXNSmrPtr<tavra::atom::Feed> two =
        parse("<atom:feed" + ns() +
              "><atom:entry><atom:content><vsc:Type><vsc:typeName>A</vsc:typeName></vsc:Type>"
              "</atom:content></atom:entry><atom:entry><atom:content><vsc:Type><vsc:typeName>B</vsc:typeName>"
              "</vsc:Type></atom:content></atom:entry></atom:feed>");
    EXPECT_EQ("B", two->getEntries().back()->getContent()->getVSCType()->getTypeName()->getName());
}

TEST_F(AtomParser, TextBelongsToLeavesOnly) {
    WXNSmrPtr<tavra::atom::Feed> feed =
        parse("<atom:entry" + ns() +
              "><atom:content><q:Test_Item>before<q:A>a &amp; &#x41;&lt;</q:A>between"
              "<q:B>  </q:B><q:C></q:C><q:D><![CDATA[<x>]]></q:D>after</q:Test_Item></atom:content></atom:entry>");
    const ElementPtr instance = feed->getFirstEntry()->getContent()->getElement()->getFirstChild();
    EXPECT_EQ("", instance->getText());
    std::vector<std::string> texts;
    for (const ElementPtr& child : instance->getChilds())
        texts.push_back(child->getText());
    EXPECT_EQ((std::vector<std::string>{"a & A<", "  ", "", "<x>"}), texts);
}

TEST_F(AtomParser, PrefixMappingsBelongToTheirElement) {
    WXNSmrPtr<tavra::atom::Feed> feed = parse("<atom:entry" + ns() +
                                              "><atom:content><q:Test_Item xmlns:p='urn:p'><q:A xmlns='urn:d'/>"
                                              "</q:Test_Item></atom:content></atom:entry>");
    const ElementPtr instance = feed->getFirstEntry()->getContent()->getElement()->getFirstChild();
    EXPECT_EQ("urn:p", instance->getNamespaceURI("p", false));
    EXPECT_EQ("", instance->getNamespaceURI("", false));
    const ElementPtr a = instance->getFirstChild();
    EXPECT_EQ("urn:d", a->getNamespaceURI("", false));
    EXPECT_EQ("", a->getNamespaceURI("p", false));
}

TEST_F(AtomParser, MalformedBodiesAreRequestErrors) {
    const Failure open = failure("<atom:entry" + ns() + "><atom:title>x</atom:entry>");
    EXPECT_EQ("AtomSaxHandler::errorXml", open.where);
    EXPECT_EQ(0u, open.what.find("Fatal at input XML, line 1, char ")) << open.what;
    EXPECT_NE(std::string::npos, open.what.find(", Message ")) << open.what;
    EXPECT_EQ(0u, failure("<a xmlns:b='urn:b'><c:d/></a>").what.find("Fatal at input XML"));
    EXPECT_EQ(0u, failure("").what.find("Fatal at input XML"));
}

// A loopback listener that records whether anybody connected.
class Listener {
public:
    Listener() {
        fd = socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof(addr);
        EXPECT_EQ(0, bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof(addr)));
        EXPECT_EQ(0, listen(fd, 4));
        EXPECT_EQ(0, getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len));
        port = ntohs(addr.sin_port);
    }
    ~Listener() { close(fd); }
    bool contacted() {
        pollfd p{fd, POLLIN, 0};
        return poll(&p, 1, 200) > 0;
    }
    std::string url(const char* path) const { return "http://127.0.0.1:" + std::to_string(port) + path; }

private:
    int fd;
    int port;
};

TEST_F(AtomParser, DocumentTypesAreRefusedAndNothingIsFetched) {
    char path[] = "/tmp/atom-secret-XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    const std::string secret = "SECRET-FILE-CONTENT";
    ASSERT_EQ(static_cast<ssize_t>(secret.size()), write(fd, secret.data(), secret.size()));
    close(fd);
    Listener listener;
    const std::string entry = "<atom:entry" + ns() +
                              "><atom:content><q:Test_Item><q:Name>&x;</q:Name>"
                              "</q:Test_Item></atom:content></atom:entry>";
    const std::string bodies[] = {
        "<!DOCTYPE atom:entry [<!ENTITY x SYSTEM 'file://" + std::string(path) + "'>]>" + entry,
        "<!DOCTYPE atom:entry [<!ENTITY x SYSTEM '" + listener.url("/entity") + "'>]>" + entry,
        "<!DOCTYPE atom:entry SYSTEM '" + listener.url("/dtd") + "'>" + entry,
        "<!DOCTYPE atom:entry PUBLIC '-//x//y' '" + std::string(path) + "'>" + entry,
        "<!DOCTYPE atom:entry [<!ENTITY % p SYSTEM '" + listener.url("/param") + "'> %p;]>" + entry,
        "<!DOCTYPE atom:entry [<!ENTITY a 'aaaaaaaaaa'><!ENTITY x '&a;&a;&a;&a;&a;&a;&a;&a;'>]>" + entry,
        // Bare, with an empty subset, and after the XML declaration.
        "<!DOCTYPE atom:entry>" + entry,
        "<!DOCTYPE atom:entry []>" + entry,
        "<?xml version='1.0'?>\n<!DOCTYPE feed>\n<atom:entry" + ns() + "><atom:title>t</atom:title></atom:entry>",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body);
        const Failure f = failure(body);
        EXPECT_EQ("AtomSaxHandler::startDTD", f.where);
        EXPECT_EQ("Invalid input XML.", f.what);
        EXPECT_EQ(std::string::npos, f.what.find(secret));
    }
    // A schema location hint is never followed either.
    WXNSmrPtr<tavra::atom::Feed> feed =
        parse("<atom:entry" + ns() + " xmlns:xsi='http://www.w3.org/2001/XMLSchema-instance' xsi:schemaLocation='" +
              ATOM + " " + listener.url("/schema.xsd") + "'><atom:title>t</atom:title></atom:entry>");
    EXPECT_EQ("t", feed->getFirstEntry()->getTitle());
    // Without a document type an entity reference is simply undeclared.
    EXPECT_EQ(0u, failure(entry).what.find("Fatal at input XML"));
    EXPECT_FALSE(listener.contacted());
    std::remove(path);
}

TEST_F(AtomParser, DeepNestingIsRefused) {
    auto nested = [](std::size_t depth) {
        std::string body = "<atom:entry" + ns() + "><atom:content>";
        for (std::size_t i = 0; i < depth; ++i)
            body += "<q:E>";
        for (std::size_t i = 0; i < depth; ++i)
            body += "</q:E>";
        return body + "</atom:content></atom:entry>";
    };
    EXPECT_FALSE(parse(nested(AtomSaxHandler::MAX_DEPTH - 2)).IsNull());
    const Failure deep = failure(nested(100000));
    EXPECT_EQ("AtomSaxHandler::startElement", deep.where);
    EXPECT_EQ("Error at input XML, line 1, char ", deep.what.substr(0, 33));
    EXPECT_NE(std::string::npos, deep.what.find("nested deeper than 256 levels")) << deep.what;
}

// The element parser as the JSON front end drives it.
TEST_F(AtomParser, EndTagMustMatchTheOpenTag) {
    WXNSmrPtr<tavra::Factory> factory(new tavra::model::FactoryImpl());
    tavra::parsers::AtomParserImpl parser(factory);
    auto element = [&](const char* local) {
        return factory->newElement(WXNSmrPtr<tavra::xml::QName>(new tavra::xml::QName(ATOM, local, "atom")));
    };
    ElementPtr entry = element("entry");
    ElementPtr title = element("title");
    ElementPtr foreign = factory->newElement(WXNSmrPtr<tavra::xml::QName>(new tavra::xml::QName("urn:x", "y", "")));
    parser.parseElement(entry);
    parser.parseElement(foreign);  // ignored at both ends
    parser.parseEndElement(foreign);
    EXPECT_EQ(2u, parser.currentTag());
    try {
        parser.parseEndElement(title);
        FAIL() << "mismatched end accepted";
    } catch (const tavra::TavraException& e) {
        EXPECT_EQ(std::string("AtomParserImpl::parseEndElement"), e.getWhere().data());
        EXPECT_EQ(PLACEMENT + "atom:title, atom=" + ATOM, e.what());
    }
    parser.parseEndElement(entry);
    EXPECT_EQ(0u, parser.currentTag());
    EXPECT_EQ(1u, parser.getContext()->getFeed()->getEntries().size());
    EXPECT_EQ(4u, parser.translateEvent(title));
    EXPECT_EQ(0u, parser.translateEvent(foreign));
}

TEST_F(AtomParser, FactoryPicksTheParserByRepresentation) {
    WXNSmrPtr<tavra::parsers::Parser> atom = tavra::parsers::ParserFactoryImpl::newParser(TavraHttpRequest::ATOM);
    EXPECT_NE(nullptr, dynamic_cast<AtomSaxHandler*>(atom.Get()));
    WXNSmrPtr<tavra::parsers::Parser> json = tavra::parsers::ParserFactoryImpl::newParser(TavraHttpRequest::JSON);
    EXPECT_NE(nullptr, dynamic_cast<tavra::parsers::JsonParser*>(json.Get()));
    EXPECT_TRUE(tavra::parsers::ParserFactoryImpl::newParser(TavraHttpRequest::CSV).IsNull());
    EXPECT_TRUE(tavra::parsers::ParserFactoryImpl::newParser(static_cast<TavraHttpRequest::RESOURCE_REPRESENTATION>(3))
                    .IsNull());
}

}  // namespace
