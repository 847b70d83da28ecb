// Qualified names and the generic XML element: name splitting, look-ups up
// and down the tree, and the exact text printXML writes.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "ElementImpl.h"
#include "WexaBaseException.h"

namespace {

using tavra::xml::Element;
using tavra::xml::ElementImpl;
using tavra::xml::QName;

typedef WXNSmrPtr<Element> ElementPtr;

// Elements only keep their factory's reference; the factory interface
// itself comes with the request model, so an opaque stand-in serves here.
alignas(16) unsigned char factoryStorage[16];
tavra::Factory& factory() { return *reinterpret_cast<tavra::Factory*>(factoryStorage); }

ElementPtr named(const std::string& qualified, const std::string& uri = "") {
    return ElementPtr(new ElementImpl(factory(), WXNSmrPtr<QName>(new QName(qualified, uri))));
}

ElementPtr unnamed() { return ElementPtr(new ElementImpl(factory())); }

// Links child under parent both ways, as the factory does.
ElementPtr attach(const ElementPtr& parent, const ElementPtr& child) {
    parent->addChild(child);
    child->setParent(parent);
    return child;
}

std::string print(const ElementPtr& e) {
    std::ostringstream out;
    const std::size_t count = e->printXML(out);
    EXPECT_EQ(out.str().size(), count) << out.str();
    return out.str();
}

std::string str(const WXNSmrPtr<std::string>& s) { return s.IsNull() ? "<null>" : *s; }

TEST(QName, SplitsTheQualifiedTextAtTheFirstColon) {
    const struct {
        const char* text;
        const char* prefix;
        const char* local;
        const char* qualified;
    } cases[] = {
        {"atom:link", "atom", "link", "atom:link"},
        {"link", "", "link", "link"},
        {"a:b:c", "a", "b:c", "a:b:c"},
        {"a:", "a", "", "a:"},
        {":x", "", "x", "x"},
        {"", "", "", ""},
    };
    for (const auto& c : cases) {
        const QName name(c.text, "urn:n");
        EXPECT_EQ(c.prefix, name.getPrefix()) << c.text;
        EXPECT_EQ(c.local, name.getLocalName()) << c.text;
        EXPECT_EQ("urn:n", name.getNamespaceUri()) << c.text;
        EXPECT_EQ(c.qualified, name.getQualifiedName()) << c.text;
    }
    QName copy(QName("urn:x", "title", "atom"));
    copy.setPrefix("");
    EXPECT_EQ("title", copy.getQualifiedName());
    copy.setNamespaceUri("urn:y");
    copy.setLocalName("id");
    EXPECT_EQ("urn:y", copy.getNamespaceUri());
    EXPECT_EQ("id", copy.getQualifiedName());
}

TEST(ElementImpl, PrintsTheTreeUnescapedWithoutLayout) {
    ElementPtr lone = named("atom:id");
    EXPECT_EQ("<atom:id/>", print(lone));
    lone->setText("a<b&c");
    EXPECT_EQ("<atom:id>a<b&c</atom:id>", print(lone));

    ElementPtr root = unnamed();
    EXPECT_EQ("", print(root));
    ElementPtr top = attach(root, named("atom:entry"));
    top->addNamespaceDeclaration("b", "urn:b");
    top->addNamespaceDeclaration("a", "urn:a");
    top->addNamespaceDeclaration("", "urn:default");
    top->addNamespaceDeclaration("a", "urn:a2");  // replaces
    top->addAttribute(WXNSmrPtr<QName>(new QName("xml:lang", "")), "en");
    top->addAttribute(WXNSmrPtr<QName>(new QName("plain", "")), WXNSmrPtr<std::string>());
    top->addAttribute(WXNSmrPtr<QName>(new QName("q", "")), "\"&<");
    attach(top, named("atom:title"))->setText("T");
    attach(top, named("vsc:empty"));
    EXPECT_EQ(
        "<atom:entry xmlns=\"urn:default\" xmlns:a=\"urn:a2\" xmlns:b=\"urn:b\" xml:lang=\"en\" plain=\"\" "
        "q=\"\"&<\"><atom:title>T</atom:title><vsc:empty/></atom:entry>",
        print(root));
    root->setText("lead");
    EXPECT_EQ(0u, print(root).find("lead<atom:entry"));
}

TEST(ElementImpl, StopsPrintingOnceAChildPassesTheLimit) {
    ElementPtr parent = named("p");
    attach(parent, named("twelve-chars"));  // "<twelve-chars/>" is 15
    attach(parent, named("never"));
    std::ostringstream out;
    EXPECT_THROW(parent->printXML(out, 10), std::length_error);
    EXPECT_EQ("<p><twelve-chars/>", out.str());

    ElementPtr childless = named("a-rather-long-element-name");
    childless->setText(std::string(100, 'x'));
    std::ostringstream out2;
    std::size_t count = 0;
    EXPECT_NO_THROW(count = childless->printXML(out2, 1)) << "a childless element is never cut";
    EXPECT_EQ(out2.str().size(), count);
    EXPECT_EQ(std::string("<a-rather-long-element-name>") + std::string(100, 'x') + "</a-rather-long-element-name>",
              out2.str());
}

TEST(ElementImpl, LooksNamespacesUpHereOrUpwards) {
    ElementPtr top = named("top");
    top->addNamespaceDeclaration("atom", "urn:atom");
    top->addNamespaceDeclaration("z", "urn:shared");
    top->addNamespaceDeclaration("y", "urn:shared");
    ElementPtr mid = attach(top, named("mid"));
    mid->addNamespaceDeclaration("empty", "");
    mid->addNamespaceDeclaration("x", "urn:atom");
    ElementPtr leaf = attach(mid, named("leaf"));

    EXPECT_EQ("", leaf->getNamespaceURI("atom", false));
    EXPECT_EQ("urn:atom", leaf->getNamespaceURI("atom", true));
    EXPECT_EQ("", leaf->getNamespaceURI("none", true));
    // An explicit empty declaration is found and stops the walk.
    top->addNamespaceDeclaration("empty", "urn:outer");
    EXPECT_EQ("", leaf->getNamespaceURI("empty", true));
    EXPECT_EQ("urn:outer", top->getNamespaceURI("empty", false));

    EXPECT_EQ("x", str(leaf->getNamespacePrefix("urn:atom", true)));  // nearest wins
    EXPECT_EQ("y", str(leaf->getNamespacePrefix("urn:shared", true)));  // lowest prefix wins
    EXPECT_EQ("<null>", str(leaf->getNamespacePrefix("urn:atom", false)));
    EXPECT_EQ("<null>", str(leaf->getNamespacePrefix("urn:none", true)));
    top->addNamespaceDeclaration("", "urn:default");
    const WXNSmrPtr<std::string> defaultPrefix = leaf->getNamespacePrefix("urn:default", true);
    ASSERT_FALSE(defaultPrefix.IsNull());
    EXPECT_EQ("", *defaultPrefix);
}

TEST(ElementImpl, FindsChildrenByNameLevelByLevel) {
    // top: a:one(-> a:deep, b:target#2), title, b:target#1's sibling subtree
    ElementPtr top = named("top");
    ElementPtr one = attach(top, named("a:one"));
    ElementPtr deepInOne = attach(one, named("b:target"));
    deepInOne->setText("in one");
    ElementPtr title = attach(top, named("title"));
    ElementPtr two = attach(top, named("a:two"));
    ElementPtr direct = attach(two, named("a:target"));
    direct->setText("in two");
    attach(deepInOne, named("a:deeper"));

    EXPECT_EQ(title.Get(), top->getChildElementByLocalNameAndPrefix("title", "atom", false).Get())
        << "a child without a prefix matches any prefix";
    EXPECT_TRUE(top->getChildElementByLocalNameAndPrefix("target", "a", false).IsNull());
    EXPECT_EQ(direct.Get(), top->getChildElementByLocalNameAndPrefix("target", "a", true).Get());
    EXPECT_EQ(deepInOne.Get(), top->getChildElementByLocalNameAndPrefix("target", "b", true).Get());
    EXPECT_FALSE(top->getChildElementByLocalNameAndPrefix("deeper", "a", true).IsNull());
    EXPECT_TRUE(top->getChildElementByLocalNameAndPrefix("nothing", "a", true).IsNull());

    EXPECT_EQ(one.Get(), top->findChildByLocalName("one").Get());
    EXPECT_TRUE(top->findChildByLocalName("target").IsNull()) << "no descent";
    EXPECT_EQ(one.Get(), top->getFirstChild().Get());
    EXPECT_TRUE(direct->getFirstChild().IsNull());
    EXPECT_EQ(3u, top->getChilds().size());
}

TEST(ElementImpl, KeepsAttributesInOrderAndRefusesRemoval) {
    ElementPtr e = named("atom:title");
    e->addAttribute(WXNSmrPtr<QName>(new QName("xml:lang", "")), "en");
    e->addAttribute(WXNSmrPtr<QName>(new QName("type", "")), "text");
    e->addAttribute(WXNSmrPtr<QName>(new QName("b:type", "")), "other");
    EXPECT_EQ("en", str(e->getAttributeValue("lang")));
    EXPECT_EQ("text", str(e->getAttributeValue("type")));
    EXPECT_EQ("<null>", str(e->getAttributeValue("xml:lang")));
    ASSERT_EQ(3u, e->getAttributes().size());
    EXPECT_EQ("b", e->getAttributes()[2]->getPrefix());

    EXPECT_THROW(e->removeAttribute("type"), std::exception);
    EXPECT_EQ(3u, e->getAttributes().size());
    EXPECT_EQ(&factory(), &e->getFactory());
}

TEST(ElementImpl, LinksParentAndChildOnlyAsAsked) {
    ElementPtr parent = named("p");
    ElementPtr child = named("c");
    parent->addChild(child);
    EXPECT_EQ(nullptr, child->getParent());
    child->setParent(parent);
    EXPECT_EQ(parent.Get(), child->getParent());
    child->setParent(ElementPtr());
    EXPECT_EQ(nullptr, child->getParent());
}

TEST(ElementImpl, TestsAncestorsUpToTheDocumentRoot) {
    ElementPtr root = unnamed();
    ElementPtr feed = attach(root, named("atom:feed", "urn:atom"));
    ElementPtr entry = attach(feed, named("atom:entry", "urn:atom"));
    ElementPtr content = attach(entry, named("content"));
    ElementPtr value = attach(content, named("inst:Name", "urn:inst"));

    const struct {
        const char* name;
        ElementPtr from;
        const char* local;
        const char* uri;
        bool expected;
    } cases[] = {
        {"named ancestor with its URI", value, "feed", "urn:atom", true},
        {"named ancestor, other URI", value, "feed", "urn:other", false},
        {"ancestor without URI matches any", value, "content", "urn:whatever", true},
        {"the element itself is not tested", value, "Name", "urn:inst", false},
        {"no match before the unnamed root", value, "service", "urn:atom", false},
        {"top element, only the root above", feed, "feed", "urn:atom", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.expected, c.from->isChildOf(c.local, c.uri)) << c.name;
}

TEST(ElementImpl, NamesUnnamedChildrenAsAFault) {
    ElementPtr parent = named("p");
    attach(parent, unnamed());
    EXPECT_THROW(parent->findChildByLocalName("x"), WexaBaseException);
    EXPECT_THROW(parent->getChildElementByLocalNameAndPrefix("x", "", false), WexaBaseException);
}

}  // namespace
