// The element model: names, lookups, namespaces and the printer's rules.
#include <gtest/gtest.h>

#include <sstream>
#include <stdexcept>

#include "SOAPElement.h"
#include "WexaBaseException.h"

namespace {

typedef WXNSmrPtr<SOAPElement> El;

SOAPStringPtr str(const char* s)
{
    return SOAPStringPtr(new SOAPString(s));
}

std::string print(const El& e, size_t max = static_cast<size_t>(-1))
{
    std::ostringstream out;
    const size_t count = e->printXML(out, max);
    EXPECT_EQ(out.str().size(), count) << out.str();
    return out.str();
}

El child(const El& parent, const char* local, const char* prefix = "p", const char* uri = "u")
{
    El c = SOAPElement::makeElement(local, prefix, uri);
    parent->addChildElement(c);
    c->setParent(parent);
    return c;
}

TEST(SOAPQNameTest, ConstructorsAndTextForms)
{
    SOAPQName alone("a");
    EXPECT_TRUE(alone.getPrefix().IsNull());
    EXPECT_TRUE(alone.getUri().IsNull());
    EXPECT_EQ("a", *alone.getQualifiedName());
    SOAPQName two("a", "p");
    EXPECT_EQ("", *two.getUri());
    EXPECT_EQ("p:a", *two.getQualifiedName());
    SOAPQName emptyPrefix("a", "", "u");
    EXPECT_EQ("a", *emptyPrefix.getQualifiedName());

    struct Case {
        const char* prefixed;
        const char* prefix;  // nullptr: no prefix
        const char* local;
    } cases[] = {{"p:a", "p", "a"}, {"a", nullptr, "a"}, {"x:y:z", "x", "y:z"}, {":a", "", "a"}, {"p:", "p", ""}};
    for (const Case& c : cases) {
        SOAPStringPtr prefixed = str(c.prefixed);
        SOAPStringPtr uri = str("u");
        SOAPQName name(prefixed, uri);
        EXPECT_EQ(c.local, *name.getLocalName()) << c.prefixed;
        EXPECT_EQ(uri.Get(), name.getUri().Get()) << c.prefixed;
        if (c.prefix)
            EXPECT_EQ(c.prefix, *name.getPrefix()) << c.prefixed;
        else {
            EXPECT_TRUE(name.getPrefix().IsNull()) << c.prefixed;
            EXPECT_EQ(prefixed.Get(), name.getLocalName().Get()) << "shared handle";
        }
    }
}

TEST(SOAPElementTest, PrintingRules)
{
    El a = SOAPElement::makeElement("a", "p", "u");
    a->addNamespaceDeclaration("p", "u");
    a->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("x")), "1");
    EXPECT_EQ("<p:a xmlns:p=\"u\" x=\"1\"/>", print(a));
    a->setTextValue("t");
    EXPECT_EQ("<p:a xmlns:p=\"u\" x=\"1\">t</p:a>", print(a));

    El empty = SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName("a")));
    EXPECT_EQ("<a/>", print(empty));
    empty->setTextValue("");
    EXPECT_EQ("<a></a>", print(empty));

    // Declarations sorted by prefix before the attributes, which keep their
    // order, duplicates included; the parser's default-namespace entry (empty
    // prefix) is not printed, the default namespace field is.
    El b = SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName("b")));
    b->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("y", "q", "")), "2");
    b->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("y", "q", "")), "3");
    b->addNamespaceDeclaration("z", "n3");
    b->addNamespaceDeclaration("a", "n1");
    b->addNamespaceDeclaration("", "dflt");
    EXPECT_EQ("<b xmlns:a=\"n1\" xmlns:z=\"n3\" q:y=\"2\" q:y=\"3\"/>", print(b));
    EXPECT_EQ("dflt", b->getNamespaceURI("", false));
    b->setDefaultNamespace(str(""));
    EXPECT_EQ("<b xmlns=\"\" xmlns:a=\"n1\" xmlns:z=\"n3\" q:y=\"2\" q:y=\"3\"/>", print(b));

    // Layout kept around tags; counts include it.
    El c = SOAPElement::makeElement("c", "", "");
    c->setCharsBeforeBegin("\n ");
    El d = child(c, "d", "", "");
    d->setCharsBeforeBegin(" ");
    c->setCharsBeforeEnd("\n");
    EXPECT_EQ("\n <c> <d/>\n</c>", print(c));
}

TEST(SOAPElementTest, PrintingEscapesStoredText)
{
    El e = SOAPElement::makeElement("e", "", "");
    e->setTextValue("a&b<c>d\"e]]>f\xC3\xA9");
    e->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("v")), "&<>\"\t\n\r'");
    e->addNamespaceDeclaration("n", "urn:x?a=1&b=\"2\"");
    e->setCharsBeforeBegin("x&y\x01");
    e->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("c")), "\x02\x1F\x7F");
    EXPECT_EQ("x&amp;y<e xmlns:n=\"urn:x?a=1&amp;b=&quot;2&quot;\" v=\"&amp;&lt;>&quot;&#9;&#10;&#13;'\" c=\"\x7F\">"
              "a&amp;b&lt;c&gt;d\"e]]&gt;f\xC3\xA9</e>",
              print(e));
}

TEST(SOAPElementTest, PrintLimit)
{
    El leaf = SOAPElement::makeElement("a", "", "");
    std::ostringstream out;
    EXPECT_EQ(4u, leaf->printXML(out, 0));
    EXPECT_EQ("<a/>", out.str());

    El parent = SOAPElement::makeElement("p", "", "");
    child(parent, "c", "", "");
    std::ostringstream limited;
    EXPECT_THROW(parent->printXML(limited, 0), std::length_error);
    EXPECT_EQ("<p><c/>", limited.str()) << "the child is written before the limit is checked";

    // "<p><c/></p>" is 11 characters: 7 after the child passes 6, not 7.
    std::ostringstream exact;
    EXPECT_EQ(11u, parent->printXML(exact, 7));
    std::ostringstream over;
    EXPECT_THROW(parent->printXML(over, 6), std::length_error);
}

TEST(SOAPElementTest, ChildLookups)
{
    El root = SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName("r")));
    El first = child(root, "x", "q");
    El deep = child(first, "a", "p");
    El second = child(root, "y", "p");
    El deeper = child(second, "b", "p");
    El direct = child(root, "a", "p");
    El unprefixed = SOAPElement::makeElement(WXNSmrPtr<SOAPQName>(new SOAPQName("a")));

    EXPECT_EQ(direct.Get(), root->getChildElementByLocalNameAndPrefix("a", "p", true).Get())
        << "a matching direct child wins over an earlier deeper match";
    EXPECT_EQ(deep.Get(), first->getChildElementByLocalNameAndPrefix("a", "p", false).Get());
    EXPECT_TRUE(first->getChildElementByLocalNameAndPrefix("a", "z", false).IsNull()) << "q:a is not z:a";
    EXPECT_EQ(deeper.Get(), root->getChildElementByLocalNameAndPrefix("b", "p", true).Get());
    EXPECT_TRUE(root->getChildElementByLocalNameAndPrefix("b", "p", false).IsNull());
    first->addChildElement(unprefixed);
    EXPECT_EQ(unprefixed.Get(), first->getChildElementByLocalNameAndPrefix("a", "z", false).Get())
        << "a child without prefix matches any prefix";

    EXPECT_EQ(second.Get(), root->findChildByLocalName("y").Get());
    EXPECT_TRUE(root->findChildByLocalName("b").IsNull());
    El replacement = SOAPElement::makeElement("y", "n", "");
    root->substituteChild("y", replacement);
    EXPECT_EQ(replacement.Get(), root->getChildElementVectorReference()[1].Get());
    EXPECT_EQ(3u, root->getNumOfChild());

    EXPECT_TRUE(deeper->isChildOf("r", str("any"))) << "an ancestor without URI matches";
    EXPECT_TRUE(deeper->isChildOf("y", str("u")));
    EXPECT_FALSE(deeper->isChildOf("y", str("v")));
    EXPECT_FALSE(deeper->isChildOf("r", SOAPStringPtr())) << "a null URI never matches";

    root->addChildElement(El());
    EXPECT_THROW(root->findChildByLocalName("zz"), WexaBaseException);
}

TEST(SOAPElementTest, AttributesAndNamespacesUpTheTree)
{
    El parent = SOAPElement::makeElement("p", "", "");
    parent->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("x", "f", "foreign")), "1");
    parent->addNamespaceDeclaration("b", "same");
    parent->addNamespaceDeclaration("a", "same");
    El kid = child(parent, "k", "", "");
    EXPECT_TRUE(kid->hasAttributeWithLocalName("x", false).IsNull());
    EXPECT_EQ("1", *kid->hasAttributeWithLocalName("x", true));
    kid->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("x")), SOAPStringPtr());
    EXPECT_EQ("1", *kid->hasAttributeWithLocalName("x", true)) << "a null value asks the parent";

    EXPECT_EQ("same", kid->getNamespaceURI("a", true));
    EXPECT_EQ("", kid->getNamespaceURI("a", false));
    EXPECT_EQ("", kid->getNamespaceURI("zz", true));
    EXPECT_EQ("a", *kid->getNamespacePrefix("same", true)) << "first prefix in order";
    EXPECT_TRUE(kid->getNamespacePrefix("same", false).IsNull());
    EXPECT_FALSE(kid->hasDefaultNamespaceDeclaration());
    parent->setDefaultNamespace(str("d"));
    EXPECT_TRUE(kid->hasDefaultNamespaceDeclaration());
}

TEST(SOAPElementTest, ParentLinkReadsNullOnceParentIsGone)
{
    El kid;
    {
        El parent = SOAPElement::makeElement("p", "", "");
        kid = child(parent, "k", "", "");
        EXPECT_EQ(parent.Get(), kid->getParent());
    }
    EXPECT_EQ(nullptr, kid->getParent());
    EXPECT_EQ("", kid->getNamespaceURI("p", true));
}

}  // namespace
