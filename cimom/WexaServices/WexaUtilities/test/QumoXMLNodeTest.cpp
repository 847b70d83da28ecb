#include <gtest/gtest.h>

#include <stdlib.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "QumoXMLNode.h"
#include "QumoXMLProperty.h"
#include "SAXBuilder.h"
#include "WXNXMLError.h"
#include "wxn_test_util.h"
#include "wxn_shared_data.h"

using qumo::xml::INode;
using qumo::xml::IProperty;
using qumo::xml::QumoXMLNode;
using qumo::xml::QumoXMLProperty;
using qumo::xml::SAXBuilder;

namespace {

std::string str(const WXNString& s)
{
    return std::string(s.buffer(), s.length());
}

class WxnXMLTree : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_FALSE(tmp.path().empty()); }
    std::string write(const std::string& name, const std::string& content)
    {
        return tmp.write(name, content);
    }

    wxntest::TempDir tmp;
    std::string dir = tmp.path();
};

// The whole tree as text: names, properties in order, values, children.
std::string dump(const WXNSmrPtr<INode>& node)
{
    if (node.IsNull())
        return "(none)";
    std::string text = "<" + str(node->getName());
    const WXNValSlist<WXNSmrPtr<IProperty> >& props = node->getProperties();
    for (size_t i = 0; i < props.entries(); ++i)
        text += " " + str(props.at(i)->getName()) + "=" + str(props.at(i)->getValue());
    text += ">" + str(node->getValue());
    const WXNValSlist<WXNSmrPtr<INode> >& children = node->getChildren();
    for (size_t i = 0; i < children.entries(); ++i)
        text += dump(children.at(i));
    return text + "</>";
}

std::string parsed(const std::string& file, bool* ok)
{
    SAXBuilder builder{WXNString(file.c_str())};
    *ok = builder.parse(false);
    return dump(builder.getRootNode());
}

} // namespace

TEST_F(WxnXMLTree, BuildsTreeInDocumentOrder)
{
    std::string file = write("ports_settings.xml",
                             "<?xml version=\"1.0\"?>\n"
                             "<QumoSettings>\n"
                             "  <Port Name=\"http\" Value=\"5988\"/>\n"
                             "  <Port Name=\"https\" Value=\"5989\">\n"
                             "    head <Bind>0.0.0.0</Bind> tail\n"
                             "  </Port>\n"
                             "</QumoSettings>\n");
    SAXBuilder builder{WXNString(file.c_str())};
    EXPECT_TRUE(builder.getRootNode().IsNull());
    ASSERT_TRUE(builder.parse(true));

    WXNSmrPtr<INode> root = builder.getRootNode();
    ASSERT_FALSE(root.IsNull());
    EXPECT_EQ("QumoSettings", str(root->getName()));
    EXPECT_EQ("", str(root->getValue()));
    EXPECT_TRUE(root->getProperties().isEmpty());
    ASSERT_EQ(2u, root->numberOfChildren());

    const WXNValSlist<WXNSmrPtr<INode> >& ports = root->getChildren();
    WXNSmrPtr<INode> first = ports.at(0);
    WXNSmrPtr<INode> second = ports.at(1);

    WXNSmrPtr<INode> found;
    ASSERT_TRUE(root->findChild(WXNString("port"), found));
    EXPECT_TRUE(found == first);

    WXNSmrPtr<IProperty> prop;
    ASSERT_TRUE(first->findProperty(WXNString("NAME"), prop));
    EXPECT_EQ("Name", str(prop->getName()));
    EXPECT_EQ("http", str(prop->getValue()));
    EXPECT_EQ(0u, first->numberOfChildren());

    // Properties come in the order the attribute list hands them out.
    const WXNValSlist<WXNSmrPtr<IProperty> >& props = second->getProperties();
    ASSERT_EQ(2u, props.entries());
    EXPECT_EQ("Value", str(props.at(0)->getName()));
    EXPECT_EQ("Name", str(props.at(1)->getName()));

    EXPECT_EQ("head  tail", str(second->getValue()));
    ASSERT_EQ(1u, second->numberOfChildren());
    WXNSmrPtr<INode> bind;
    ASSERT_TRUE(second->findChild(WXNString("BIND"), bind));
    EXPECT_EQ("0.0.0.0", str(bind->getValue()));

    // A sub-tree outlives the builder and the rest of the tree.
    root = WXNSmrPtr<INode>();
    found = WXNSmrPtr<INode>();
    first = WXNSmrPtr<INode>();
    {
        SAXBuilder gone{WXNString(file.c_str())};
        (void)gone;
    }
    EXPECT_EQ("0.0.0.0", str(bind->getValue()));
}

TEST_F(WxnXMLTree, AbsenceLeavesOutArgumentsAlone)
{
    WXNSmrPtr<INode> node(new QumoXMLNode(WXNString("n")));
    WXNSmrPtr<INode> marker(new QumoXMLNode(WXNString("marker")));
    WXNSmrPtr<INode> out = marker;
    EXPECT_FALSE(node->findChild(WXNString("x"), out));
    EXPECT_TRUE(out == marker);

    WXNSmrPtr<IProperty> markerProp(new QumoXMLProperty(WXNString("m"), WXNString("v")));
    WXNSmrPtr<IProperty> outProp = markerProp;
    EXPECT_FALSE(node->findProperty(WXNString("m"), outProp));
    EXPECT_TRUE(outProp == markerProp);
}

TEST_F(WxnXMLTree, NodeAndPropertyAccessors)
{
    QumoXMLNode* raw = new QumoXMLNode();
    WXNSmrPtr<INode> node(raw);
    EXPECT_EQ("", str(node->getName()));
    node->setName(WXNString("a"));
    node->setValue(WXNString("v"));
    EXPECT_EQ("a", str(node->getName()));
    EXPECT_EQ("v", str(node->getValue()));

    WXNSmrPtr<INode> c1(new QumoXMLNode(WXNString("Child")));
    WXNSmrPtr<INode> c2(new QumoXMLNode(WXNString("child")));
    node->addChild(c1);
    node->addChild(c2);
    EXPECT_EQ(2u, node->numberOfChildren());
    WXNSmrPtr<INode> found;
    ASSERT_TRUE(node->findChild(WXNString("CHILD"), found));
    EXPECT_TRUE(found == c1) << "first match wins";

    WXNSmrPtr<IProperty> p1(new QumoXMLProperty(WXNString("k"), WXNString("1")));
    WXNSmrPtr<IProperty> p2(new QumoXMLProperty(WXNString("K"), WXNString("2")));
    raw->addProperty(p1);
    raw->addProperty(p2);
    WXNSmrPtr<IProperty> prop;
    ASSERT_TRUE(node->findProperty(WXNString("K"), prop));
    EXPECT_EQ("1", str(prop->getValue()));
    prop->setName(WXNString("renamed"));
    prop->setValue(WXNString("3"));
    EXPECT_EQ("renamed", str(node->getProperties().at(0)->getName()));
    EXPECT_EQ("3", str(node->getProperties().at(0)->getValue()));

    QumoXMLProperty empty;
    EXPECT_EQ("", str(empty.getName()));
    EXPECT_EQ("", str(empty.getValue()));
}

TEST_F(WxnXMLTree, MissingFileFailsInBothModes)
{
    std::string missing = dir + "/none.xml";
    for (bool strict : {false, true}) {
        SAXBuilder builder{WXNString(missing.c_str())};
        EXPECT_FALSE(builder.parse(strict)) << "strict=" << strict;
        EXPECT_TRUE(builder.getRootNode().IsNull()) << "strict=" << strict;
    }
}

TEST_F(WxnXMLTree, MalformedFileFailsAndClearsRoot)
{
    struct Case {
        const char* what;
        const char* xml;
    } cases[] = {
        {"truncated after the root opened", "<root><a x=\"1\">text</a><b>"},
        {"mismatched tags", "<root><a></b></root>"},
        {"undecodable bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><root>\xc3\x28</root>"},
    };
    for (const Case& c : cases) {
        std::string file = write("bad.xml", c.xml);
        SAXBuilder lenient{WXNString(file.c_str())};
        EXPECT_FALSE(lenient.parse(false)) << c.what;
        EXPECT_TRUE(lenient.getRootNode().IsNull()) << c.what;

        SAXBuilder strict{WXNString(file.c_str())};
        EXPECT_THROW(strict.parse(true), WXNXMLError) << c.what;
        EXPECT_TRUE(strict.getRootNode().IsNull()) << c.what;
    }
}

// Files read one after another on a thread share its reader: whatever a
// failed file left in it must not reach the next file's tree.
TEST_F(WxnXMLTree, FileAfterFailedOnesIsReadAsOnAFreshThread)
{
    const std::string good = write("good.xml",
                                   "<?xml version=\"1.0\"?>\n"
                                   "<QumoSettings><QumoSetting Name=\"Port0\" Value=\"5988\">"
                                   "a<port>5989</port>b</QumoSetting><Other/></QumoSettings>\n");
    bool freshOk = false;
    std::string fresh;
    std::thread([&] { fresh = parsed(good, &freshOk); }).join();
    ASSERT_TRUE(freshOk);
    ASSERT_EQ("<QumoSettings><QumoSetting Value=5988 Name=Port0>ab<port>5989</></><Other></></>",
              fresh);

    struct Case {
        const char* what;
        const char* xml;
    } cases[] = {
        {"truncated inside an element", "<QumoSettings><QumoSetting Name=\"x\">"},
        {"truncated inside an attribute", "<QumoSettings><QumoSetting Name=\"x"},
        {"mismatched tags", "<a><b></a>"},
        {"undecodable bytes", "<?xml version=\"1.0\" encoding=\"UTF-8\"?><a>\xc3\x28</a>"},
        {"declared in another encoding", "<?xml version=\"1.0\" encoding=\"UTF-16\"?><a/>"},
        {"an internal subset", "<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>"},
        {"text after the root", "<a/>tail"},
        {"empty", ""},
    };
    for (const Case& c : cases) {
        std::string verdict;
        bool ok = false;
        std::thread([&] {
            bool firstOk = false;
            (void)parsed(write("first.xml", c.xml), &firstOk);
            verdict = parsed(good, &ok);
        }).join();
        EXPECT_TRUE(ok) << c.what;
        EXPECT_EQ(fresh, verdict) << c.what;
    }
}

TEST_F(WxnXMLTree, BuildsTreeOfACIMXMLVector)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    ASSERT_NE(nullptr, build);
    std::string file = std::string(build) +
                       "/source/../shared/testdata/cimxml/vectors/"
                       "getinstance__GetInstance1.request.xml";
    if (!wxntest::needSharedData(file))
        return;
    if (access(file.c_str(), R_OK) != 0)
        FAIL() << "no CIM-XML vector at " << file;

    SAXBuilder builder{WXNString(file.c_str())};
    ASSERT_TRUE(builder.parse(true));
    WXNSmrPtr<INode> cim = builder.getRootNode();
    EXPECT_EQ("CIM", str(cim->getName()));
    WXNSmrPtr<IProperty> version;
    ASSERT_TRUE(cim->findProperty(WXNString("cimversion"), version));
    EXPECT_EQ("2.0", str(version->getValue()));

    WXNSmrPtr<INode> node = cim;
    const char* path[] = {"MESSAGE", "SIMPLEREQ", "IMETHODCALL"};
    for (const char* name : path) {
        WXNSmrPtr<INode> next;
        ASSERT_TRUE(node->findChild(WXNString(name), next)) << name;
        node = next;
    }
    WXNSmrPtr<IProperty> method;
    ASSERT_TRUE(node->findProperty(WXNString("NAME"), method));
    EXPECT_EQ("GetInstance", str(method->getValue()));
}
