// XPath over SOAP trees: which SOAP elements and texts an expression selects,
// the instance's prefix, validity, and that evaluation leaves the tree as it
// was.
#include <gtest/gtest.h>

#include <limits>
#include <list>
#include <sstream>
#include <string>
#include <vector>

#include "QumoTinyXPathProcessor.h"
#include "SOAPElement.h"
#include "SOAPParserMain.h"
#include "XPathConstants.h"

using qumo::xpath::QumoTinyXPathProcessor;
using qumo::xpath::QumoXPathNode;

namespace {

typedef WXNSmrPtr<SOAPElement> Element;

Element add(const Element& parent, const char* prefix, const char* local,
            const char* text = nullptr)
{
    Element child = SOAPElement::makeElement(local, prefix, "urn:x");
    if (text)
        child->setTextValue(text);
    parent->addChildElement(child);
    child->setParent(parent);
    return child;
}

std::string print(const Element& e)
{
    std::ostringstream out;
    e->printXML(out, std::numeric_limits<size_t>::max());
    return out.str();
}

// <s:Envelope><s:Header><w:To>t</w:To></s:Header><s:Body>
//   <p:Item a="1"><p:Name>first</p:Name></p:Item>
//   <p:Item a="2"><p:Name>a&lt;b</p:Name><p:Deep><p:Leaf>x</p:Leaf></p:Deep></p:Item>
// </s:Body></s:Envelope>
struct Tree {
    Element envelope, to, body, item1, name1, item2, name2, leaf;
    Tree()
    {
        envelope = SOAPElement::makeElement("Envelope", "s", "urn:s");
        envelope->addNamespaceDeclaration("s", "urn:s");
        envelope->addNamespaceDeclaration("p", "urn:p");
        to = add(add(envelope, "s", "Header"), "w", "To", "t");
        body = add(envelope, "s", "Body");
        item1 = add(body, "p", "Item");
        item1->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("a")), "1");
        name1 = add(item1, "p", "Name", "first");
        item2 = add(body, "p", "Item");
        item2->addAttribute(WXNSmrPtr<SOAPQName>(new SOAPQName("a")), "2");
        name2 = add(item2, "p", "Name", "a<b");
        leaf = add(add(item2, "p", "Deep"), "p", "Leaf", "x");
    }
};

struct Expected {
    QumoXPathNode::NodeType type;
    SOAPElement* element;  // for ELEMENT
    std::string text;
};

void expectSelection(const Element& root, const std::string& expression,
                     const std::vector<Expected>& expected)
{
    SCOPED_TRACE(expression);
    const std::string before = print(root);
    std::list<WXNSmrPtr<QumoXPathNode>> got;
    ASSERT_NO_THROW(got = QumoTinyXPathProcessor(expression).selectNodes(root));
    EXPECT_EQ(before, print(root)) << "the tree was changed";
    ASSERT_EQ(expected.size(), got.size());
    size_t i = 0;
    for (const WXNSmrPtr<QumoXPathNode>& node : got) {
        const Expected& e = expected[i++];
        EXPECT_EQ(e.type, node->getNodeType()) << "item " << i;
        EXPECT_EQ(e.element, node->getSOAPElement().Get()) << "item " << i;
        EXPECT_EQ(e.text, node->getNodeText()) << "item " << i;
    }
}

}  // namespace

TEST(QumoTinyXPathProcessor, SelectsFromSOAPTree)
{
    Tree t;
    const QumoXPathNode::NodeType E = QumoXPathNode::ELEMENT, T = QumoXPathNode::TEXT;
    struct Case {
        std::string expression;
        std::vector<Expected> expected;
    } const cases[] = {
        {"/s:Envelope", {{E, t.envelope.Get(), ""}}},
        {"/s:Envelope/s:Body/p:Item", {{E, t.item1.Get(), ""}, {E, t.item2.Get(), ""}}},
        {"//p:Item[@a='2']", {{E, t.item2.Get(), ""}}},
        {"//p:Name", {{E, t.name1.Get(), "first"}, {E, t.name2.Get(), "a<b"}}},
        {"/s:Envelope/s:Body/p:Item[2]/p:Deep/p:Leaf", {{E, t.leaf.Get(), "x"}}},
        {"s:Header/w:To", {{E, t.to.Get(), "t"}}},  // relative to the root element
        {"//p:Name/text()", {{T, nullptr, "first"}, {T, nullptr, "a<b"}}},
        {"//p:Item/@a", {}},
        {"count(//p:Item)", {{T, nullptr, "2"}}},
        {"string(//p:Item[2]/p:Name)", {{T, nullptr, "a<b"}}},
        {"string(//p:Missing)", {}},
        {"//p:Missing", {}},
        {"//Item", {}},  // names match with their prefix
        {"1 = 1", {{T, nullptr, "true"}}},
    };
    for (const Case& c : cases)
        expectSelection(t.envelope, c.expression, c.expected);
}

// An instance's elements carry the prefix "i"; a name with it and one
// without name the same element in every expression, a comparison and a
// count as much as a path.
TEST(QumoTinyXPathProcessor, TheInstancePrefixNamesTheSameElementsInEveryExpression)
{
    Element instance = SOAPElement::makeElement("Instance", "i", "urn:i");
    instance->addNamespaceDeclaration("i", "urn:i");
    Element first = add(instance, "i", "Prop", "i:value");
    Element second = add(instance, "i", "Prop", "b");
    Element other = add(instance, "xi", "Prop", "c");
    Element id = add(instance, "i", "DeviceID", "0A03");
    const QumoXPathNode::NodeType E = QumoXPathNode::ELEMENT, T = QumoXPathNode::TEXT;
    struct Case {
        std::string expression;
        std::vector<Expected> expected;
    } const cases[] = {
        {"/Instance/Prop", {{E, first.Get(), "i:value"}, {E, second.Get(), "b"}}},
        {"/i:Instance/i:Prop", {{E, first.Get(), "i:value"}, {E, second.Get(), "b"}}},
        {"/i:Instance/Prop[2]", {{E, second.Get(), "b"}}},
        {"/Instance/child::i:Prop[2]", {{E, second.Get(), "b"}}},
        {"i:*[3]", {{E, other.Get(), "c"}}},
        // Content keeps its "i:", and so does a literal.
        {"/Instance/Prop/text()", {{T, nullptr, "i:value"}, {T, nullptr, "b"}}},
        {"Prop[. = 'i:value']", {{E, first.Get(), "i:value"}}},
        {"i:Prop[. = \"i:value\"]", {{E, first.Get(), "i:value"}}},
        {"/Instance/xi:Prop", {{E, other.Get(), "c"}}},
        {"DeviceID", {{E, id.Get(), "0A03"}}},
        {"DeviceID='0A03'", {{T, nullptr, "true"}}},
        {"i:DeviceID = '0A03'", {{T, nullptr, "true"}}},
        {"DeviceID='0A04'", {{T, nullptr, "false"}}},
        {"count(DeviceID)", {{T, nullptr, "1"}}},
        {"count(i:Prop)", {{T, nullptr, "2"}}},
        {"count(Prop) + count(xi:Prop)", {{T, nullptr, "3"}}},
        {"string(DeviceID)", {{T, nullptr, "0A03"}}},
        {"boolean(Missing)", {{T, nullptr, "false"}}},
        {"Missing", {}},
    };
    for (const Case& c : cases)
        expectSelection(instance, c.expression, c.expected);
}

// What is evaluated: "i:" off element name tests only.
TEST(QumoTinyXPathProcessor, TheInstancePrefixComesOffElementNamesAlone)
{
    const struct {
        const char* given;
        const char* evaluated;
    } cases[] = {
        {"i:DeviceID='0A03'", "DeviceID='0A03'"},
        {"/i:A/i:B[i:C = \"i:D\"]", "/A/B[C = \"i:D\"]"},
        {"i:*", "*"},
        {"child::i:A/descendant-or-self::i:B", "child::A/descendant-or-self::B"},
        {"@i:a | attribute::i:b | i:c/@i:d", "@i:a | attribute::i:b | c/@i:d"},
        {"@ i:a", "@ i:a"},
        {"i:f(i:A)", "i:f(A)"},
        {"i:f (i:A)", "i:f (A)"},
        {"$i:v", "$i:v"},
        {"xi:A | ai:B | i.x:C", "xi:A | ai:B | i.x:C"},
        {"i", "i"},
        {"i:", "i:"},
        {"'unclosed i:A", "'unclosed i:A"},
        {"count(i:A) div 2 mod i:B", "count(A) div 2 mod B"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(c.evaluated, QumoTinyXPathProcessor::withoutInstancePrefix(c.given)) << c.given;
}

TEST(QumoTinyXPathProcessor, FailuresGiveEmptyResults)
{
    Tree t;
    struct Case {
        const char* expression;
        bool valid;
    } const cases[] = {
        {"/a/b", true}, {"count(//x) > 1", true}, {"//p:Item[1]/@a", true}, {"/a/b[", false},
        {"", false},    {"count(", false},        {"$undefined", false},    {"//", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expression);
        QumoTinyXPathProcessor processor(c.expression);
        EXPECT_EQ(c.valid, processor.isValid());
        if (!c.valid) {
            EXPECT_TRUE(processor.selectNodes(t.envelope).empty());
        }
    }
    // A given text that does not parse, and one whose elements are not the tree's.
    std::string broken = "<s:Envelope><s:Body></s:Envelope>";
    EXPECT_TRUE(QumoTinyXPathProcessor("//s:Body").selectNodes(t.envelope, &broken).empty());
    std::string foreign = "<s:Envelope><s:Other/></s:Envelope>";
    EXPECT_TRUE(QumoTinyXPathProcessor("//s:Other").selectNodes(t.envelope, &foreign).empty());
    EXPECT_TRUE(QumoTinyXPathProcessor("/a").selectNodes(Element()).empty());
    EXPECT_STREQ("http://www.w3.org/TR/1999/REC-xpath-19991116",
                 qumo::xpath::XPathConstants::XPATH_1_URI);
}

// A tree as the parser builds it, with the document's layout kept around its
// elements: positions still map to the right elements.
TEST(QumoTinyXPathProcessor, SelectsFromAParsedEnvelope)
{
    SOAPParserMain::initialize();
    const std::string text =
        "<s:Envelope xmlns:s=\"http://www.w3.org/2003/05/soap-envelope\">\n"
        "  <s:Header/>\n  <s:Body>\n    <p:A xmlns:p=\"urn:p\">one &amp; <!-- c --> two</p:A>\n"
        "    <p:A xmlns:p=\"urn:p\"><p:B>deep</p:B></p:A>\n  </s:Body>\n</s:Envelope>";
    SOAPParserMain parser((WXNSmrPtr<MessageContextBase>()));
    parser.parse(text.data(), text.size());
    ASSERT_FALSE(parser.getSOAPMessage().IsNull());
    Element envelope = makeDynCast<SOAPElement>(parser.getSOAPMessage()->getEnvelope());
    Element body = makeDynCast<SOAPElement>(parser.getSOAPMessage()->getEnvelope()->getBody());
    ASSERT_EQ(2u, body->getNumOfChild());
    Element second = body->getChildElementVectorReference()[1];
    const QumoXPathNode::NodeType E = QumoXPathNode::ELEMENT;
    expectSelection(envelope, "//p:A[2]", {{E, second.Get(), ""}});
    expectSelection(envelope, "//p:A[2]/p:B",
                    {{E, second->getChildElementVectorReference()[0].Get(), "deep"}});
}
