// The CIM mapping of a REST request: namespace, class, key properties (plain
// and references), property list, enumeration context and the CIM
// operation, with every mapping error.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "CWexaObject.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IWexaNameSpacePath.h"
#include "SpineTestSupport.h"
#include "VisitorUtils.h"

namespace {

using spinetest::RawRequest;
using spinetest::failureOf;
using spinetest::httpText;
using spinetest::text;

const std::string ACCEPT_ATOM = "Accept: application/atom+xml\r\n";
const std::string NS = "/qumo/tavra/root/test";

std::string describe(const CimOverTavraHttpRequest::KeyList& keys);

// "ns:Class/keys" of an instance name.
std::string describe(const IWexaInstanceName& name)
{
    const WXNSmrPtr<IWexaNameSpacePath> path = name.getNameSpacePath();
    return text(path->getHost()) + "|" + text(path->getLocalNameSpacePath()) + ":" +
           text(name.getClassname()) + "/" + describe(name.getKeyProperties());
}

// "name=value" for a key, "name~(reference)" for a reference, joined by ";".
std::string describe(const CimOverTavraHttpRequest::KeyList& keys)
{
    if (keys.IsNull())
        return "null";
    std::string out;
    for (WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(*keys); it();) {
        const IWexaProperty& property = *it.key();
        if (!out.empty())
            out += ";";
        const WXNSmrPtr<IWexaValue> value = property.getValue();
        out += text(property.getName()) + (property.isKey() ? "=" : "~");
        if (value->getType()->isReference())
            out += "(" + describe(*value->getReference()) + ")";
        else
            out += text(value->getAsString());
    }
    return out;
}

struct Mapped {
    std::string failure;
    std::string nameSpace, className, keys, pullContext, properties;
    int operation = -1;
    bool pulled = false;
    std::string instanceName;
};

Mapped map(const std::string& raw)
{
    RawRequest r(raw);
    Mapped m;
    m.failure = failureOf([&] {
        const TavraHttpRequest request(r.request, r.data());
        const CimOverTavraHttpRequest cim(request);
        m.nameSpace = text(cim.getNameSpace());
        m.className = text(cim.getClassName());
        m.keys = describe(cim.getKeyProperties());
        m.pullContext = text(cim.getPullContext());
        const CimOverTavraHttpRequest::PropertyList list = cim.getPropertyList();
        m.properties = list.IsNull() ? "null" : "";
        for (WXNValSlistIterator<WXNString> it(*list); it();)
            m.properties += (m.properties.empty() ? "" : ",") + text(it.key());
        m.operation = cim.getCimOperation();
        m.pulled = cim.isPulledOperation();
        m.instanceName = describe(*cim.getInstanceName());
        EXPECT_EQ(&request, &cim.getTavraHttpRequest());
    });
    return m;
}

class CimOverTavraHttpRequestTest : public ::testing::Test {
protected:
    spinetest::Classes classes;
};

TEST_F(CimOverTavraHttpRequestTest, KeysFromTheId)
{
    const std::string sys = NS + "/instances/Sys/";
    const std::string link = NS + "/instances/Link/";
    struct Case {
        std::string target, className, keys;
    };
    const std::vector<Case> cases = {
        {sys + "CreationClassName::Sys,Name::a", "Sys", "CreationClassName=Sys;Name=a"},
        {sys + "Name::a::b", "Sys", "Name=a::b"},
        {sys + "Name::", "Sys", "Name="},
        {link + "Antecedent::(root/test/instances/Sys/Name::a),"
                "Dependent::(/root/test/instances/Sys/Name::b,CreationClassName::Sys),Name::x",
         "Link",
         "Antecedent~(|root/test:Sys/Name=a);"
         "Dependent~(|root/test:Sys/Name=b;CreationClassName=Sys);Name=x"},
        // Parentheses inside a reference stay part of it.
        {link + "Antecedent::(root/test/instances/Sys/Name::(x))", "Link",
         "Antecedent~(|root/test:Sys/Name=(x))"},
        // References nest.
        {link + "Antecedent::(root/test/instances/Link/Antecedent::(root/test/instances/Sys/"
                "Name::a))",
         "Link", "Antecedent~(|root/test:Link/Antecedent~(|root/test:Sys/Name=a))"},
        // After a plain key everything is plain text, split at ",".
        {link + "Name::x,Antecedent::(root/test/instances/Sys/Name::a,CreationClassName::Sys)",
         "Link", "Name=x;Antecedent=(root/test/instances/Sys/Name::a;CreationClassName=Sys)"},
        // The structure is read before anything is decoded: an encoded
        // separator or parenthesis belongs to its value, and each class
        // name, namespace, key name and value is decoded once.
        {sys + "Name::a%2Cb%3A%3Ac", "Sys", "Name=a,b::c"},
        {NS + "/instances/S%79s/Cre%61tionClassName::S%79s,Name::a+b%28c%29%25%2B", "Sys",
         "CreationClassName=Sys;Name=a b(c)%+"},
        {link + "Antecedent::(root%2Ftest/instances/S%79s/Name::a%2Cb%29),Name::x%2C", "Link",
         "Antecedent~(|root/test:Sys/Name=a,b));Name=x,"},
        {link + "Antecedent::(root/test/instances/Sys/Name::%28a%2C),Dependent::(root/test/instances/Sys/"
                "Name::b%29%29)",
         "Link", "Antecedent~(|root/test:Sys/Name=(a,);Dependent~(|root/test:Sys/Name=b)))"},
        // A class the repository does not hold has no reference keys.
        {NS + "/instances/Nope/Antecedent::(x)", "Nope", "Antecedent=(x)"},
    };
    for (const Case& c : cases) {
        const Mapped m = map(httpText("GET", c.target, ACCEPT_ATOM));
        EXPECT_EQ("", m.failure) << c.target;
        EXPECT_EQ(c.className, m.className) << c.target;
        EXPECT_EQ(c.keys, m.keys) << c.target;
        EXPECT_EQ("|root/test:" + c.className + "/" + c.keys, m.instanceName) << c.target;
    }
}

// A link the server writes reads back to the instance it names: its keys
// hold every byte the visitors encode, plain and inside a reference, and
// come back as they were. Only "<" and ">" do not: the HTTP layer refuses
// a path that decodes to markup before the adapter sees it.
TEST_F(CimOverTavraHttpRequestTest, EveryLinkTheServerWritesReadsBackToItsKeys)
{
    const auto key = [](const char* name, const WXNSmrPtr<IWexaValue>& value) {
        return WXNSmrPtr<IWexaProperty>(new CWexaProperty(name, value, true));
    };
    const auto string = [](const std::string& value) {
        return WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString(value.data(), value.size())));
    };
    const auto object = [](const char* className, std::initializer_list<WXNSmrPtr<IWexaProperty> > keys) {
        WXNSmrPtr<CWexaObject::PropertyList> properties(new CWexaObject::PropertyList());
        for (const WXNSmrPtr<IWexaProperty>& k : keys)
            properties->append(k);
        return CWexaObject("root/test", className, "", properties);
    };
    for (int byte = 1; byte < 256; ++byte) {
        const char c = static_cast<char>(byte);
        // What the visitors copy as it stands.
        if ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
            std::strchr(".-_*", c) != nullptr)
            continue;
        const std::string value = std::string("a") + c + "z" + c;
        const CWexaObject sys = object("Sys", {key("CreationClassName", string("Sys")), key("Name", string(value))});
        const WXNSmrPtr<IWexaInstanceName> target = sys.getInstanceName();
        const CWexaObject link = object("Link", {key("Antecedent", WXNSmrPtr<IWexaValue>(new CWexaValue(target))),
                                                  key("Name", string(value))});
        const struct {
            const CWexaObject& written;
            std::string keys;
        } links[] = {
            {sys, "CreationClassName=Sys;Name=" + value},
            {link, "Antecedent~(|root/test:Sys/CreationClassName=Sys;Name=" + value + ");Name=" + value},
        };
        for (const auto& l : links) {
            // As the visitors write an entry's own link.
            std::string href = tavra::visitors::VisitorUtils::getObjectUriTavraStyle(l.written, NS, true);
            tavra::visitors::VisitorUtils::encodevalue(href);
            std::string failure;
            Mapped m;
            failure = failureOf([&] { m = map(httpText("GET", href, ACCEPT_ATOM)); });
            if (c == '<' || c == '>') {
                EXPECT_EQ("http:WXNHTTPUtil::decodeURL|URL format error: " + href, failure) << href;
                continue;
            }
            EXPECT_EQ("", failure + m.failure) << href;
            EXPECT_EQ(text(l.written.getClassName()), m.className) << href;
            EXPECT_EQ(l.keys, m.keys) << href;
        }
    }
}

TEST_F(CimOverTavraHttpRequestTest, NamespaceClassAndParameters)
{
    struct Case {
        std::string target, nameSpace, className, keys, pullContext, properties;
        bool pulled;
    };
    const std::vector<Case> cases = {
        {NS + "/types/Sys", "root/test", "Sys", "null", "", "", false},
        {NS + "/types", "root/test", "", "null", "", "", false},
        {"/qumo/tavra/instances", "", "", "null", "", "", false},
        {"/QUMO/TAVRA/instances", "", "", "null", "", "", false},
        {"/instances", "", "", "null", "", "", false},
        {"/x/qumo/tavra/a/b/types/C", "a/b", "C", "null", "", "", false},
        {NS + "/types/Sys/instances?fields=Name,ElementName&enumctx=ctx%201&per_page=5",
         "root/test", "Sys", "null", "ctx 1", "Name,ElementName", true},
        {NS + "/instances/Sys/Name::a/relationships/Link?fields=Name", "root/test", "Sys",
         "Name=a", "", "Name", false},
    };
    for (const Case& c : cases) {
        const Mapped m = map(httpText("GET", c.target, ACCEPT_ATOM));
        EXPECT_EQ("", m.failure) << c.target;
        EXPECT_EQ(c.nameSpace, m.nameSpace) << c.target;
        EXPECT_EQ(c.className, m.className) << c.target;
        EXPECT_EQ(c.keys, m.keys) << c.target;
        EXPECT_EQ(c.pullContext, m.pullContext) << c.target;
        EXPECT_EQ(c.properties, m.properties) << c.target;
        EXPECT_EQ(c.pulled, m.pulled) << c.target;
    }
    // Without an id the instance name has no keys but is a name all the same.
    EXPECT_EQ("|root/test:Sys/", map(httpText("GET", NS + "/types/Sys", ACCEPT_ATOM)).instanceName);
}

TEST_F(CimOverTavraHttpRequestTest, CimOperationByMethodAndResource)
{
    const std::string instance = NS + "/instances/Sys/Name::a";
    const std::string typeInstances = NS + "/types/Sys/instances";
    struct Case {
        std::string method, target;
        CimOverTavraHttpRequest::CimTavraOperations operation;
    };
    const std::vector<Case> cases = {
        {"GET", NS + "/instances", CimOverTavraHttpRequest::EnumerateAllInstances},
        {"GET", instance, CimOverTavraHttpRequest::GetInstance},
        {"GET", instance + "/relationships/Link", CimOverTavraHttpRequest::Associators},
        {"GET", NS + "/types/Sys", CimOverTavraHttpRequest::GetClass},
        {"GET", NS + "/types/Sys/hierarchy/PR_Create", CimOverTavraHttpRequest::GetClass},
        {"GET", typeInstances, CimOverTavraHttpRequest::EnumerateInstances},
        {"GET", typeInstances + "?filter=Name%3D'a'", CimOverTavraHttpRequest::ExecQuery},
        {"GET", NS + "/types", CimOverTavraHttpRequest::EnumerateClasses},
        {"PUT", instance, CimOverTavraHttpRequest::ModifyInstance},
        {"DELETE", instance, CimOverTavraHttpRequest::DeleteInstance},
        {"POST", typeInstances, CimOverTavraHttpRequest::CreateInstance},
        {"POST", instance + "/action/Reset", CimOverTavraHttpRequest::InvokeMethod},
        {"PUT", typeInstances, CimOverTavraHttpRequest::InvalidOperation},
        {"POST", instance, CimOverTavraHttpRequest::InvalidOperation},
        {"GET", instance + "/action/Reset", CimOverTavraHttpRequest::InvalidOperation},
        {"DELETE", NS + "/types/Sys", CimOverTavraHttpRequest::InvalidOperation},
        // HEAD is the GET of the same resource, without its content.
        {"HEAD", instance, CimOverTavraHttpRequest::GetInstance},
        {"HEAD", typeInstances, CimOverTavraHttpRequest::EnumerateInstances},
        {"HEAD", typeInstances + "?filter=Name%3D'a'", CimOverTavraHttpRequest::ExecQuery},
        {"HEAD", NS + "/types", CimOverTavraHttpRequest::EnumerateClasses},
        {"HEAD", instance + "/action/Reset", CimOverTavraHttpRequest::InvalidOperation},
        {"OPTIONS", instance, CimOverTavraHttpRequest::InvalidOperation},
        {"M-POST", instance + "/action/Reset", CimOverTavraHttpRequest::InvalidOperation},
        {"GET", "/qumo/tavra/ServiceDocument", CimOverTavraHttpRequest::InvalidOperation},
        {"POST", NS + "/action/Reset", CimOverTavraHttpRequest::InvalidOperation},
    };
    for (const Case& c : cases) {
        const Mapped m = map(httpText(c.method, c.target, ACCEPT_ATOM));
        EXPECT_EQ("", m.failure) << c.method << " " << c.target;
        EXPECT_EQ(c.operation, m.operation) << c.method << " " << c.target;
    }
}

TEST_F(CimOverTavraHttpRequestTest, MappingErrors)
{
    const std::string classNameError = "CimOverTavraHttpRequest::extractClassName()|";
    const std::string referenceError =
        "CimOverTavraHttpRequest::extractNamespaceClassnameFromRefString|Invalid Reference format "
        "on URI";
    const std::string baseUriError =
        "CimOverTavraHttpRequest::parseBaseUri()|Base URI '/qumo/tavra/' not found";
    const std::string link = NS + "/instances/Link/";
    std::string deep = "Name::a";
    for (int i = 0; i < 40; ++i)
        deep = "Antecedent::(root/test/instances/Link/" + deep + ")";
    struct Case {
        std::string target, failure;
    };
    const std::vector<Case> cases = {
        {NS + "/instances/Sys", classNameError + "Could not find a class name in {id} part"},
        // Empty segments vanish: no "/" is left after the class.
        {NS + "/instances/Sys/", classNameError + "Could not find a class name in {id} part"},
        {NS + "/instances/Sys/Name::a,", classNameError + "Could not find a value for passed key"},
        {NS + "/instances/Sys/Name::a,,Name::b",
         classNameError + "Could not find a value for passed key"},
        {NS + "/instances/Sys/Name", classNameError + "Could not find a value for passed key"},
        {link + "Antecedent::(root/test/Sys/Name::a)", referenceError},
        // A reference that never opens, or never closes, is no reference.
        {link + "Antecedent::x", referenceError},
        {link + "Antecedent::(root/test/instances/Sys/Name::a", referenceError},
        {link + "Antecedent::(root/test/instances/Sys/Name::(a)", referenceError},
        {link + deep, referenceError},
        // The repository's own error for a namespace it does not know.
        {"/qumo/tavra/nowhere/instances/Sys/Name::a", "other:getClass|Invalid namespace"},
        {"/other/instances", baseUriError},
        {"/qumo/tavr/x/types", baseUriError},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.failure, map(httpText("GET", c.target, ACCEPT_ATOM)).failure) << c.target;

    // Nesting within the bound is read.
    std::string nested = "Name::a";
    for (int i = 0; i < 8; ++i)
        nested = "Antecedent::(root/test/instances/Link/" + nested + ")";
    EXPECT_EQ("", map(httpText("GET", link + nested, ACCEPT_ATOM)).failure);
}

TEST(CimOverTavraHttpRequestServerTest, NeedsTheProviderManagerAndItsRepository)
{
    const std::string where = "CimOverTavraHttpRequest::CimOverTavraHttpRequest|";
    const std::string raw = httpText("GET", NS + "/types/Sys", ACCEPT_ATOM);
    EXPECT_EQ(where + "pluginManager is NULL", map(raw).failure);
    cqltest::InstalledRepository noRepository(nullptr);
    EXPECT_EQ(where + "repository is NULL", map(raw).failure);
}

}  // namespace
