// Instances that reach the repository without a name, as an embedded
// instance sent over CIM-XML does: named after their class's keys, refused
// with a clear error when that cannot be done, and stored so that a
// restarted store finds them by reference.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "CIMOMException.h"
#include "CIMUtil.h"
#include "CWexaInstanceName.h"
#include "IWexaNameSpacePath.h"
#include "RepositoryFileNames.h"
#include "RepositoryInstanceNaming.h"
#include "RepositoryStore.h"
#include "RepositoryTestSupport.h"
#include "WXNCIMReaderRoot.h"
#include "WXNCIMStatus.h"
#include "WXNCIMValueReference.h"

using namespace repotest;
using qumo::repository::withInstanceName;

namespace {

// The object the CIM-XML reader makes of an embedded instance.
WXNSmrPtr<IWexaObject> embedded(const std::string& document)
{
    return CIMUtil::parseEmbeddedInstance(WXNString(document.c_str()))->getObject();
}

// A keyed instance without a path; the key spelled as the sender spelled it.
WXNSmrPtr<IWexaObject> nameless(const char* className, const char* id, const char* note)
{
    std::string document = std::string("<INSTANCE CLASSNAME=\"") + className + "\">";
    if (id != nullptr)
        document += std::string("<PROPERTY NAME=\"id\" TYPE=\"string\"><VALUE>") + id +
                    "</VALUE></PROPERTY>";
    document += std::string("<PROPERTY NAME=\"Note\" TYPE=\"string\"><VALUE>") + note +
                "</VALUE></PROPERTY></INSTANCE>";
    return embedded(document);
}

std::string valueOf(const WXNSmrPtr<IWexaObject>& inst, const char* property)
{
    WXNSmrPtr<IWexaProperty> p = inst->getPropertyByName(WXNString(property), true);
    return p.IsNull() ? "<none>" : str(p->getValue()->toString());
}

}  // namespace

TEST(RepositoryInstanceNaming, NamelessInstancesAreNamedAfterTheirClassKeys)
{
    TestContext context;
    context.classes->addKeyed("CIM_Keyed", {"Id", "Note"}, {"Id"});
    context.classes->addKeyed("CIM_Keyless", {"Id", "Note"}, {});
    context.classes->throwing.insert("CIM_Broken");
    IWexaRepository& classes = *context.getCimomOperationInterface();
    const WXNString nameSpace("root/test");
    const WXNString host("advertised.example");

    WXNSmrPtr<IWexaObject> named =
        withInstanceName(nameless("CIM_Keyed", "k&amp;1", "n"), classes, nameSpace, host);
    ASSERT_TRUE(qumo::repository::hasUsableName(named));
    WXNSmrPtr<IWexaInstanceName> name = named->getInstanceName();
    EXPECT_EQ("CIM_Keyed", str(name->getClassname()));
    EXPECT_EQ("root/test", str(name->getNameSpacePath()->getLocalNameSpacePath()));
    EXPECT_EQ("advertised.example", str(name->getNameSpacePath()->getHost()));
    ASSERT_EQ(1u, name->getNumberOfKeyProperties());
    EXPECT_EQ("Id", str(name->getKeyPropertyAt(0)->getName())) << "the class's spelling";
    EXPECT_EQ("k&1", str(name->getKeyPropertyAt(0)->getValue()->toString()));
    EXPECT_TRUE(named->getPropertyByName(WXNString("Id"), true)->isKey());
    EXPECT_FALSE(named->getPropertyByName(WXNString("Note"), true)->isKey());
    EXPECT_EQ("n", valueOf(named, "Note"));

    WXNSmrPtr<IWexaObject> already = item("CIM_Keyed", "k2");
    EXPECT_EQ(already.Get(), withInstanceName(already, classes, nameSpace, host).Get());
    EXPECT_TRUE(withInstanceName(WXNSmrPtr<IWexaObject>(), classes, nameSpace, host).IsNull());

    struct Refusal {
        const char* what;
        WXNSmrPtr<IWexaObject> instance;
        const char* namespaceName;
        int code;
        const char* text;  // part of the message
    } refusals[] = {
        {"no key value", nameless("CIM_Keyed", nullptr, "n"), "root/test",
         CIM_ERR_INVALID_PARAMETER, "no value for its key property Id"},
        {"class without keys", nameless("CIM_Keyless", "k", "n"), "root/test",
         CIM_ERR_INVALID_PARAMETER, "has no key property"},
        {"class unknown there", nameless("CIM_Keyed", "k", "n"), "root/elsewhere",
         CIM_ERR_INVALID_PARAMETER, "is not defined in the namespace root/elsewhere"},
        // The look-up's own error passes unchanged.
        {"look-up fails", nameless("CIM_Broken", "k", "n"), "root/test", 5, "Invalid class"},
    };
    for (const Refusal& r : refusals) {
        try {
            withInstanceName(r.instance, classes, WXNString(r.namespaceName), host);
            ADD_FAILURE() << r.what << ": accepted";
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(r.code, e.getCode()) << r.what;
            EXPECT_NE(std::string::npos, str(e.getMessage()).find(r.text))
                << r.what << ": " << str(e.getMessage());
        }
    }
}

// Whichever form the CIM-XML reader got a reference in, the store finds the
// instance it names by class and keys, in the namespace the reference names
// or else in the given one.
TEST(RepositoryInstanceNaming, ReferencesInEveryFormFindTheStoredInstance)
{
    using qumo::repository::storedNameOf;
    ScratchBase base;
    TestContext context;
    const WXNString nameSpace("root/test");
    const WXNString host("advertised.example");
    RepositoryStore store(context);
    WXNSmrPtr<IWexaTransaction> txn;
    ASSERT_EQ(0u, store.addInstance(txn, item("CIM_Keyed", "k1", "stored")));

    const std::string name = "<INSTANCENAME CLASSNAME=\"CIM_Keyed\"><KEYBINDING NAME=\"Id\">"
                             "<KEYVALUE VALUETYPE=\"string\">k1</KEYVALUE></KEYBINDING>"
                             "</INSTANCENAME>";
    auto local = [&](const char* first, const char* second) {
        return std::string("<LOCALNAMESPACEPATH><NAMESPACE NAME=\"") + first +
               "\"/><NAMESPACE NAME=\"" + second + "\"/></LOCALNAMESPACEPATH>";
    };
    struct Case {
        const char* form;
        std::string reference;
        bool found;
    } cases[] = {
        {"INSTANCENAME", name, true},
        {"LOCALINSTANCEPATH", "<LOCALINSTANCEPATH>" + local("root", "test") + name +
                                  "</LOCALINSTANCEPATH>", true},
        {"INSTANCEPATH", "<INSTANCEPATH><NAMESPACEPATH><HOST>elsewhere.example</HOST>" +
                             local("root", "test") + "</NAMESPACEPATH>" + name +
                             "</INSTANCEPATH>", true},
        {"LOCALINSTANCEPATH of another namespace",
         "<LOCALINSTANCEPATH>" + local("root", "other") + name + "</LOCALINSTANCEPATH>", false},
    };
    for (const Case& c : cases) {
        // The reader fills the value while the rest of the document is read.
        WXNSmrPtr<IWexaValue> value;
        wxncimtest::readWith(
            "<R><VALUE.REFERENCE>" + c.reference + "</VALUE.REFERENCE></R>", "VALUE.REFERENCE",
            [&](WXNSAX& sax, wxncimtest::ReaderRoot& root, const WXNXMLAttributeList&) {
                value = new WXNCIMValueReference(sax, root, root);
            });
        ASSERT_FALSE(value.IsNull()) << c.form;
        WXNSmrPtr<IWexaInstanceName> read = value->getReference();
        ASSERT_FALSE(read.IsNull()) << c.form;
        WXNSmrPtr<IWexaInstanceName> stored = storedNameOf(read, nameSpace, host);
        WXNSmrPtr<bool> has;
        ASSERT_EQ(0u, store.hasInstance(txn, stored, has)) << c.form;
        EXPECT_EQ(c.found, *has) << c.form;
        WXNSmrPtr<IWexaObject> got;
        EXPECT_EQ(c.found ? 0u : 1u, store.getInstance(txn, stored, got)) << c.form;
        EXPECT_EQ(c.found, !got.IsNull()) << c.form;
    }
    EXPECT_TRUE(storedNameOf(WXNSmrPtr<IWexaInstanceName>(), nameSpace, host).IsNull());
    EXPECT_EQ(0u, store.removeInstance(txn, storedNameOf(nameOf("CIM_Keyed", "k1"), nameSpace,
                                                        host)));
    EXPECT_EQ(0u, store.curInstanceCount());
}

TEST(RepositoryInstanceNaming, NamedInstancesAreStoredWholeAndFoundAfterARestart)
{
    ScratchBase base;
    TestContext context;
    context.classes->addKeyed("CIM_Keyed", {"Id", "Note"}, {"Id"});
    WXNSmrPtr<IWexaTransaction> txn;
    {
        RepositoryStore store(context);
        WXNSmrPtr<IWexaObject> named =
            withInstanceName(nameless("CIM_Keyed", "k\"1", "first &amp; last"),
                             *context.getCimomOperationInterface(), WXNString("root/test"),
                             context.getAdvertisedHostName());
        ASSERT_EQ(0u, store.addInstance(txn, named));
    }
    RepositoryStore restarted(context);
    WXNSmrPtr<IWexaObject> found;
    ASSERT_EQ(0u, restarted.getInstance(txn, nameOf("CIM_Keyed", "k\"1"), found));
    EXPECT_EQ("first & last", valueOf(found, "Note"));
    EXPECT_EQ("k\"1", valueOf(found, "Id"));
}
