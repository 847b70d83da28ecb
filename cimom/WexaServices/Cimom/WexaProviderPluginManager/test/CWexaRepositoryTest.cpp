// The repository callback over the manager's registrations: classes,
// "Wexa_Provider" instances, derivation and the operations that answer
// nothing.
#include <gtest/gtest.h>

#include "CIMOMException.h"
#include "CWexaRepository.h"
#include "ClassTreeTestSupport.h"
#include "IWexaObject.h"
#include "IWexaProperty.h"
#include "WexaProviderPluginManager.h"

using namespace classtree;

namespace {

template <class F>
void expectCimError(F call, int status, const char* where, const std::string& message)
{
    try {
        call();
        ADD_FAILURE() << "no exception for " << message;
    } catch (const CIMOMException& e) {
        EXPECT_EQ(status, e.getCode()) << message;
        EXPECT_EQ(where, str(e.getWhere())) << message;
        EXPECT_EQ(message, str(e.getMessage()));
    }
}

// root/r: CIM_Root <- CIM_Sub <- CIM_Leaf by Disks; Unloaded registers
// nothing and has no provider object.
class CWexaRepositoryTest : public ::testing::Test {
protected:
    CWexaRepositoryTest() : manager(WXNSmrPtr<IWexaRepository>()), repository(&manager) {}

    void SetUp() override
    {
        WXNSmrPtr<WexaProviderInfo> disks = provider("Disks", "root/r");
        disks->setVendor("Vendor A");
        disks->setVersion("1.2");
        disks->setProtocolInterface("Wexa");
        disks->setApiMapping("Native");
        disks->setLocation("DiskProvider");
        disks->setPackagePath("/opt/pkg/disks");
        WXNSmrPtr<WexaProviderClassList> list(new WexaProviderClassList("root/r"));
        WexaProviderNameSpaceList::registerClass(*list, *classRecord("CIM_Root", "", {"Id"}), disks, plainType);
        WexaProviderNameSpaceList::registerClass(*list, *classRecord("CIM_Sub", "CIM_Root"), disks, plainType);
        WexaProviderNameSpaceList::registerClass(*list, *classRecord("CIM_Leaf", "CIM_Sub"), disks, plainType);
        manager.addClassList(list);
        manager.addProvider(disks);
        manager.addProvider(provider("Unloaded", "root/other"));
    }

    WexaProviderPluginManager manager;
    CWexaRepository repository;
};

TEST_F(CWexaRepositoryTest, ClassesOfANamespace)
{
    WXNSmrPtr<IWexaClass> sub = repository.getClass("ROOT/R", "cim_sub");
    ASSERT_FALSE(sub.IsNull());
    EXPECT_EQ("CIM_Sub", str(sub->getName()));
    EXPECT_EQ("CIM_Root", str(sub->getBaseClass()->getName()));
    EXPECT_NE(nullptr, sub->findPropertyDef("Id", true));

    expectCimError([&] { repository.getClass("root/r", "CIM_None"); }, 6, "CIMOM Repository",
                   "The Class CIM_None is not recognized in the namespace root/r");
    expectCimError([&] { repository.getClass("root/none", "CIM_Sub"); }, 3, "CIMOM Repository",
                   "root/none is not a recognized namespace ");

    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaClass> > > classes = repository.enumerateClasses("Root/R");
    std::vector<std::string> names;
    WXNValSlistIterator<WXNSmrPtr<IWexaClass> > it(*classes);
    while (it())
        names.push_back(str(it.key()->getName()));
    std::sort(names.begin(), names.end());
    EXPECT_EQ((std::vector<std::string>{"CIM_Leaf", "CIM_Root", "CIM_Sub"}), names);
    expectCimError([&] { repository.enumerateClasses("root/none"); }, 3, "CIMOM Repository",
                   "root/none is not a recognized namespace ");

    EXPECT_TRUE(repository.isChildOf("root/r", "CIM_Leaf", "cim_root"));
    EXPECT_FALSE(repository.isChildOf("root/r", "CIM_Root", "CIM_Leaf"));
    expectCimError([&] { repository.isChildOf("root/none", "CIM_Leaf", "CIM_Root"); }, 3,
                   "CIMOM Repository", "root/none is not a recognized namespace ");
}

TEST_F(CWexaRepositoryTest, ProviderInstancesDescribeEveryRegisteredProvider)
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > instances =
        repository.enumerateInstances("ROOT/VANTOR/QUMO", "WEXA_PROVIDER");
    ASSERT_EQ(2u, instances->entries());

    IWexaObject& disks = *instances->at(0);
    EXPECT_EQ("Wexa_Provider", str(disks.getClassName()));
    const char* const properties[][2] = {
        {"Name", "Disks"},          {"Version", "1.2"},         {"Vendor", "Vendor A"},
        {"ProtocolInterface", "Wexa"}, {"ApiMapping", "Native"}, {"Location", "DiskProvider"},
        {"PackagePath", "/opt/pkg/disks"},
    };
    ASSERT_EQ(7u, disks.getNumberOfProperties());
    for (size_t i = 0; i < 7; ++i) {
        WXNSmrPtr<IWexaProperty> property = disks.getPropertyAt(i);
        EXPECT_EQ(properties[i][0], str(property->getName()));
        EXPECT_EQ(properties[i][1], str(property->getValue()->toString())) << properties[i][0];
        EXPECT_EQ(i == 0, property->isKey()) << properties[i][0];
        EXPECT_EQ("string", str(property->getValue()->getType()->getName()));
    }
    EXPECT_EQ("root/vantor/qumo",
              str(disks.getInstanceName()->getNameSpacePath()->getLocalNameSpacePath()));
    // A provider without a provider object is listed too.
    EXPECT_EQ("Unloaded", str(instances->at(1)->getPropertyAt(0)->getValue()->toString()));

    expectCimError([&] { repository.enumerateInstances("root/vantor/qumo", "CIM_Root"); }, 5,
                   "WexaRepository", "The Class CIM_Root is not recognized in the namespace root/vantor/qumo");
    expectCimError([&] { repository.enumerateInstances("root/r", "CIM_None"); }, 3, "WexaRepository",
                   "The NameSpace root/r is not recognized");
}

TEST_F(CWexaRepositoryTest, OperationsOnInstancesAnswerNothing)
{
    WXNSmrPtr<IWexaInstanceName> name;
    EXPECT_TRUE(repository.startTransaction().IsNull());
    repository.endTransaction(WXNSmrPtr<IWexaTransaction>());
    EXPECT_TRUE(repository.getInstance("root/r", name).IsNull());
    EXPECT_TRUE(repository.references("root/r", name, "", "").IsNull());
    EXPECT_TRUE(repository.createInstance("root/r", WXNSmrPtr<IWexaObject>()).IsNull());
    EXPECT_TRUE(repository.executeMethod("root/r", name, "Go", WXNParameterList(), WXNParameterList()).IsNull());
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaObject> > > associated =
        repository.associators("root/r", name, "", "", "", "");
    ASSERT_FALSE(associated.IsNull());
    EXPECT_TRUE(associated->isEmpty());
}

}  // namespace
