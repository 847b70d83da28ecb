// GetInstance, GetProperty and the four write operations through the
// handler, against provider doubles loaded by the real provider manager.
#include <gtest/gtest.h>

#include "OhSingleResultSupport.h"

using namespace ohtest;

namespace {

class SingleInstanceOperations : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_EQ("", w.failure);
        w.reset();
    }
    void TearDown() override
    {
        // A provider thread may still be ending its transaction.
        EXPECT_TRUE(settled(w));
    }

    WXNSmrPtr<GetInstanceOp> getInstance(const WXNSmrPtr<IWexaInstanceName>& path,
                                         const char* nameSpace = NS)
    {
        WXNSmrPtr<GetInstanceOp> op = makeOp<GetInstanceOp>("Oh_Thing", "GetInstance", nameSpace);
        op->setName(path);
        WXNSmrPtr<IWexaGetInstanceOperation> typed;
        CopySmrPtr(typed, op);
        bounded([this, typed] { w.handler->handleGetInstance(typed); });
        return op;
    }

    WXNSmrPtr<GetPropertyOp> getProperty(const char* className,
                                         const WXNSmrPtr<IWexaInstanceName>& path,
                                         const char* property)
    {
        WXNSmrPtr<GetPropertyOp> op = makeOp<GetPropertyOp>(className, "GetProperty");
        op->setInstanceName(path);
        op->setPropertyName(property);
        WXNSmrPtr<IWexaGetPropertyOperation> typed;
        CopySmrPtr(typed, op);
        bounded([this, typed] { w.handler->handleGetProperty(typed); });
        return op;
    }

    World& w = world();
    ServerLog log;
};

TEST_F(SingleInstanceOperations, GetInstanceTakesTheFirstProviderThatHasTheInstance)
{
    w.gamma.instances.push_back(instance("Oh_Thing", "t1"));
    w.delta.instances.push_back(instance("Oh_Thing", "t1"));
    WXNSmrPtr<GetInstanceOp> op = getInstance(path("Oh_Thing", "t1"));
    EXPECT_EQ("0", errorOf(*op));
    ASSERT_FALSE(op->getInstance().IsNull());
    EXPECT_TRUE(op->getInstance() == w.gamma.instances[0]);
    // Asked in list order up to the one that had it, each in a transaction
    // of its own.
    EXPECT_EQ(std::vector<std::string>({"OhAlpha: getInstance t1", "OhBeta: getInstance t1",
                                        "OhGamma: getInstance t1"}),
              allCalls(w));
    for (TestProvider* p : {&w.alpha, &w.beta, &w.gamma})
        EXPECT_EQ(1, p->transactionsStarted()) << p->name;
    EXPECT_EQ(0, w.delta.transactionsStarted());
    EXPECT_TRUE(log.has("Started GetInstanceClosureFunc"));
    EXPECT_TRUE(log.has("handleGetInstance : OperationHandler execution completed"));
}

TEST_F(SingleInstanceOperations, GetInstanceThatNoProviderHasIsNotFound)
{
    w.alpha.instances.push_back(instance("Oh_Thing", "other"));
    WXNSmrPtr<GetInstanceOp> op = getInstance(path("Oh_Thing", "t1"));
    EXPECT_EQ("6|OperationHandler|Specified instance not found", errorOf(*op));
    EXPECT_TRUE(op->getInstance().IsNull());
    EXPECT_EQ(4u, allCalls(w).size());
    EXPECT_TRUE(
        pulledtest::eventually([this] { return log.has("ending GetInstanceClosureFunc"); }));
    EXPECT_TRUE(log.has("handleGetInstance : OperationHandler execution completed"));
}

// Requests refused before any provider is asked.
TEST_F(SingleInstanceOperations, GetInstanceRefusals)
{
    struct Case {
        const char* name;
        const char* nameSpace;
        const char* className;  // of the path; null: no path
        const char* denied;     // a class the caller may not read
        int code;
    } const cases[] = {
        {"unknown namespace", "root/nowhere", "Oh_Thing", nullptr, 3},
        {"unknown class", NS, "Oh_Nothing", nullptr, 5},
        {"access denied", NS, "Oh_Thing", "Oh_Thing", 2},
        {"no provider loaded", NS, "Oh_Unloaded", nullptr, 1},
        {"null path", NS, nullptr, nullptr, 1},
    };
    for (const Case& c : cases) {
        w.reset();
        if (c.denied != nullptr)
            w.authenticator.deny(c.denied);
        WXNSmrPtr<IWexaInstanceName> target;
        if (c.className != nullptr)
            target = path(c.className, "t1");
        WXNSmrPtr<GetInstanceOp> op = getInstance(target, c.nameSpace);
        EXPECT_EQ(c.code, op->getErrorCode()) << c.name << ": " << errorOf(*op);
        EXPECT_TRUE(allCalls(w).empty()) << c.name;
    }
    EXPECT_EQ(5u, log.count("handleGetInstance : OperationHandler execution completed"));
}

TEST_F(SingleInstanceOperations, GetPropertyAnswersFromTheInstance)
{
    WXNSmrPtr<IWexaProperty> noValue(
        new CWexaProperty(WXNString("Empty"), WXNSmrPtr<IWexaValue>(), false));
    w.beta.instances.push_back(
        instance("Oh_Thing", "t1", {textProperty("Name", "thing one", false), noValue}));
    struct Case {
        const char* property;
        const char* id;
        bool withPath;
        std::string error;
    } const cases[] = {
        {"Name", "t1", true, "0"},
        {"name", "t1", true, "0"},
        {"Colour", "t1", true,
         "12|OperationHandler|Property Colour is not valid for the class root/oh:Oh_Thing"},
        {"Empty", "t1", true, "1|OperationHandler|Error getting value for the property Empty"},
        {"Name", "t2", true, "6|OperationHandler|Specified instance not found"},
        {"Name", "t1", false, "1|handleGetProperty|Null instanceName found in request."},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<IWexaInstanceName> target;
        if (c.withPath)
            target = path("Oh_Thing", c.id);
        WXNSmrPtr<GetPropertyOp> op = getProperty("Oh_Thing", target, c.property);
        EXPECT_EQ(c.error, errorOf(*op)) << c.property << " of " << c.id;
        if (c.error == "0") {
            ASSERT_FALSE(op->getPropertyValue().IsNull()) << c.property;
            EXPECT_EQ("thing one", text(op->getPropertyValue()->getAsString()));
        } else {
            EXPECT_TRUE(op->getPropertyValue().IsNull()) << c.property;
        }
    }
    EXPECT_EQ(6u, log.count("handleGetProperty : OperationHandler execution completed"));
    // Only requests with a path reach the providers, which return the
    // whole instance.
    EXPECT_EQ(5u, w.alpha.callLog().size());
}

TEST_F(SingleInstanceOperations, GetPropertyIsAuthorizedAsAMethodOfTheClass)
{
    w.alpha.instances.push_back(instance("Oh_Thing", "t1", {textProperty("Name", "x", false)}));
    w.authenticator.deny("Oh_Thing.GetProperty");
    WXNSmrPtr<GetPropertyOp> op = getProperty("Oh_Thing", path("Oh_Thing", "t1"), "Name");
    EXPECT_EQ(2, op->getErrorCode()) << errorOf(*op);
    EXPECT_TRUE(allCalls(w).empty());
    const std::vector<std::string> asked = w.authenticator.asked();
    EXPECT_NE(asked.end(),
              std::find(asked.begin(), asked.end(), "root/oh|Oh_Thing.GetProperty|method"));
}

// Write operations whose request is incomplete or refused: nothing reaches
// a provider.
TEST_F(SingleInstanceOperations, WriteOperationRefusals)
{
    const WXNSmrPtr<IWexaInstanceName> noPath;
    const WXNSmrPtr<IWexaObject> noObject;
    const WXNSmrPtr<IWexaObject> thing = instance("Oh_Thing", "t1");
    struct Case {
        const char* name;
        std::function<std::string()> run;
        std::string error;
    };
    auto setProperty = [this](const char* nameSpace, const WXNSmrPtr<IWexaInstanceName>& p) {
        WXNSmrPtr<SetPropertyOp> op = makeOp<SetPropertyOp>("Oh_Thing", "SetProperty", nameSpace);
        op->setInstanceName(p);
        op->setPropertyName("Name");
        op->setPropertyValue(textValue("x"));
        w.handler->handleSetProperty(as<IWexaSetPropertyOperation>(op));
        return errorOf(*op);
    };
    auto create = [this](const char* nameSpace, const WXNSmrPtr<IWexaObject>& i) {
        WXNSmrPtr<CreateInstanceOp> op =
            makeOp<CreateInstanceOp>("Oh_Thing", "CreateInstance", nameSpace);
        op->setInstance(i);
        w.handler->handleCreateInstance(as<IWexaCreateInstanceOperation>(op));
        return errorOf(*op);
    };
    auto modify = [this](const WXNSmrPtr<IWexaObject>& i, const WXNSmrPtr<IWexaInstanceName>& p) {
        WXNSmrPtr<ModifyInstanceOp> op = makeOp<ModifyInstanceOp>("Oh_Thing", "ModifyInstance");
        op->setInstance(i);
        op->setInstanceName(p);
        w.handler->handleModifyInstance(as<IWexaModifyInstanceOperation>(op));
        return errorOf(*op);
    };
    auto remove = [this](const char* className, const WXNSmrPtr<IWexaInstanceName>& p) {
        WXNSmrPtr<DeleteInstanceOp> op = makeOp<DeleteInstanceOp>(className, "DeleteInstance");
        op->setInstanceName(p);
        w.handler->handleDeleteInstance(as<IWexaDeleteInstanceOperation>(op));
        return errorOf(*op);
    };
    const Case cases[] = {
        {"SetProperty null path", [&] { return setProperty(NS, noPath); },
         "1|handleSetProperty|Null instanceName found in request."},
        {"SetProperty unknown namespace",
         [&] { return setProperty("root/x", path("Oh_Thing", "t1")); },
         "3|OperationHandler|Invalid namespace root/x"},
        {"CreateInstance null instance", [&] { return create(NS, noObject); },
         "1|handleCreateInstance|Null object found in request."},
        {"CreateInstance unknown namespace", [&] { return create("root/x", thing); },
         "3|OperationHandler|Invalid namespace root/x"},
        {"ModifyInstance null instance", [&] { return modify(noObject, path("Oh_Thing", "t1")); },
         "1|handleModifyInstance|Null object found in request."},
        {"ModifyInstance null path", [&] { return modify(thing, noPath); },
         "1|handleModifyInstance|Null instanceName found in request."},
        {"ModifyInstance path without keys", [&] { return modify(thing, classPathOf("Oh_Thing")); },
         "1|handleModifyInstance|No Key properties passed. Check for missing key properties in "
         "your request."},
        {"DeleteInstance null path", [&] { return remove("Oh_Thing", noPath); },
         "1|handleDeleteInstance|Null instanceName found in request."},
        {"DeleteInstance unknown class",
         [&] { return remove("Oh_Nothing", path("Oh_Thing", "t1")); },
         "5|OperationHandler|Oh_Nothing is not a valid className for namespace root/oh"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.error, c.run()) << c.name;
    for (TestProvider* p : w.providers())
        EXPECT_EQ(0, p->transactionsStarted()) << p->name;
    for (const char* name : {"handleSetProperty", "handleCreateInstance", "handleModifyInstance",
                             "handleDeleteInstance"})
        EXPECT_TRUE(log.has(std::string(name) + " : OperationHandler execution completed")) << name;
}

// How the providers' own answers and failures end a GetInstance.
TEST_F(SingleInstanceOperations, GetInstanceProviderFailures)
{
    struct Case {
        const char* name;
        TestProvider::Mode alphaMode;
        bool betaHasIt;
        std::string error;
        size_t asked;
    } const cases[] = {
        // A provider's own error ends the search, though a later one has it.
        {"first throws its error", TestProvider::THROW_WEXA, true,
         "6|TestProvider|provider failed", 1},
        // A foreign exception counts as "nothing here".
        {"first breaks", TestProvider::THROW_OTHER, true, "0", 2},
        {"first breaks, nobody has it", TestProvider::THROW_OTHER, false,
         "6|OperationHandler|Specified instance not found", 4},
        // A transaction that cannot start fails the request.
        {"first cannot start", TestProvider::FAIL_START, true, "1|OperationHandler|Unknown Error",
         0},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.mode = c.alphaMode;
        if (c.betaHasIt)
            w.beta.instances.push_back(instance("Oh_Thing", "t1"));
        WXNSmrPtr<GetInstanceOp> op = getInstance(path("Oh_Thing", "t1"));
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        EXPECT_EQ(c.error == "0", !op->getInstance().IsNull()) << c.name;
        EXPECT_EQ(c.asked, allCalls(w).size()) << c.name;
        EXPECT_TRUE(settled(w)) << c.name;
    }
}

TEST_F(SingleInstanceOperations, GetPropertyKeepsTheProviderError)
{
    w.alpha.mode = TestProvider::THROW_WEXA;
    w.alpha.failCode = 4;
    w.beta.instances.push_back(instance("Oh_Thing", "t1", {textProperty("Name", "x", false)}));
    WXNSmrPtr<GetPropertyOp> op = getProperty("Oh_Thing", path("Oh_Thing", "t1"), "Name");
    EXPECT_EQ("4|TestProvider|provider failed", errorOf(*op));
    EXPECT_TRUE(op->getPropertyValue().IsNull());
    EXPECT_TRUE(w.beta.callLog().empty());
}

// Every write operation calls the first provider of the class alone, in
// one transaction that is over when the handle operation returns.
TEST_F(SingleInstanceOperations, WriteOperationsCallTheFirstProvider)
{
    const WXNSmrPtr<IWexaInstanceName> created = path("Oh_Thing", "new");
    struct Case {
        const char* name;
        std::string call;
        std::function<WXNSmrPtr<WexaOperationBase>()> run;
    };
    const Case cases[] = {
        {"SetProperty", "setProperty t1 Name",
         [this] {
             WXNSmrPtr<SetPropertyOp> op = makeOp<SetPropertyOp>("Oh_Thing", "SetProperty");
             op->setInstanceName(path("Oh_Thing", "t1"));
             op->setPropertyName("Name");
             op->setPropertyValue(textValue("x"));
             w.handler->handleSetProperty(as<IWexaSetPropertyOperation>(op));
             return as<WexaOperationBase>(op);
         }},
        {"CreateInstance", "createInstance t1",
         [this, created] {
             w.alpha.createdName = created;
             WXNSmrPtr<CreateInstanceOp> op =
                 makeOp<CreateInstanceOp>("Oh_Thing", "CreateInstance");
             op->setInstance(instance("Oh_Thing", "t1"));
             w.handler->handleCreateInstance(as<IWexaCreateInstanceOperation>(op));
             EXPECT_TRUE(op->getInstanceName() == created);
             return as<WexaOperationBase>(op);
         }},
        {"ModifyInstance", "modifyInstance t1",
         [this] {
             WXNSmrPtr<ModifyInstanceOp> op =
                 makeOp<ModifyInstanceOp>("Oh_Thing", "ModifyInstance");
             op->setInstance(instance("Oh_Thing", "t1"));
             op->setInstanceName(path("Oh_Thing", "t1"));
             WXNSmrPtr<WXNValSlist<WXNString> > list(new WXNValSlist<WXNString>());
             list->append("Name");
             op->setPropertyList(list);
             w.handler->handleModifyInstance(as<IWexaModifyInstanceOperation>(op));
             // The list goes to the provider as the request gave it.
             EXPECT_EQ(1u, w.alpha.propertyLists.size());
             EXPECT_TRUE(!w.alpha.propertyLists.empty() && w.alpha.propertyLists[0] == list);
             return as<WexaOperationBase>(op);
         }},
        {"DeleteInstance", "deleteInstance t1",
         [this] {
             WXNSmrPtr<DeleteInstanceOp> op =
                 makeOp<DeleteInstanceOp>("Oh_Thing", "DeleteInstance");
             op->setInstanceName(path("Oh_Thing", "t1"));
             w.handler->handleDeleteInstance(as<IWexaDeleteInstanceOperation>(op));
             return as<WexaOperationBase>(op);
         }},
    };
    for (const Case& c : cases) {
        w.reset();
        WXNSmrPtr<WexaOperationBase> op = c.run();
        EXPECT_EQ("0", errorOf(*op)) << c.name;
        EXPECT_EQ(std::vector<std::string>({"OhAlpha: " + c.call}), allCalls(w)) << c.name;
        EXPECT_EQ(1, w.alpha.transactionsStarted()) << c.name;
        EXPECT_EQ(1, w.alpha.transactionsEnded()) << c.name;
    }
}

TEST_F(SingleInstanceOperations, WriteOperationFailures)
{
    struct Case {
        const char* name;
        TestProvider::Mode mode;
        bool nullCreated;
        std::string error;
    } const cases[] = {
        {"provider error kept", TestProvider::THROW_WEXA, false, "4|TestProvider|provider failed"},
        {"foreign exception", TestProvider::THROW_OTHER, false, "1|OperationHandler|Unknown Error"},
        {"no path created", TestProvider::ANSWER, true, "7|handleCreateInstance|"},
        {"transaction cannot start", TestProvider::FAIL_START, false,
         "1|startTransaction|cannot start"},
    };
    for (const Case& c : cases) {
        w.reset();
        w.alpha.mode = c.mode;
        w.alpha.failCode = 4;
        if (!c.nullCreated)
            w.alpha.createdName = path("Oh_Thing", "new");
        WXNSmrPtr<CreateInstanceOp> op = makeOp<CreateInstanceOp>("Oh_Thing", "CreateInstance");
        op->setInstance(instance("Oh_Thing", "t1"));
        w.handler->handleCreateInstance(as<IWexaCreateInstanceOperation>(op));
        EXPECT_EQ(c.error, errorOf(*op)) << c.name;
        EXPECT_TRUE(op->getInstanceName().IsNull()) << c.name;
        EXPECT_EQ(w.alpha.transactionsStarted(), w.alpha.transactionsEnded()) << c.name;
    }
    EXPECT_EQ(4u, log.count("handleCreateInstance : OperationHandler execution completed"));
}

// A provider record whose provider is not loaded is passed over with a
// warning; a write operation takes the first loaded provider, and fails
// when there is none rather than reading as done.
TEST_F(SingleInstanceOperations, RecordsWithoutLoadedProvider)
{
    static UnloadedRecordServer unloadedFirst(false);
    static UnloadedRecordServer unloadedAlone(true);
    w.alpha.instances.push_back(instance("Oh_Thing", "t1", {textProperty("Name", "x", false)}));

    WXNSmrPtr<GetInstanceOp> get = makeOp<GetInstanceOp>("Oh_Thing", "GetInstance");
    get->setName(path("Oh_Thing", "t1"));
    bounded([get] {
        unloadedFirst.handler->handleGetInstance(as<IWexaGetInstanceOperation>(get));
    });
    EXPECT_EQ("0", errorOf(*get));
    EXPECT_FALSE(get->getInstance().IsNull());

    WXNSmrPtr<GetPropertyOp> property = makeOp<GetPropertyOp>("Oh_Thing", "GetProperty");
    property->setInstanceName(path("Oh_Thing", "t1"));
    property->setPropertyName("Name");
    bounded([property] {
        unloadedFirst.handler->handleGetProperty(as<IWexaGetPropertyOperation>(property));
    });
    EXPECT_EQ("0", errorOf(*property));
    EXPECT_TRUE(settled(w));
    EXPECT_TRUE(log.has("NULL provider at GetInstanceClosureFunc"));
    EXPECT_TRUE(log.has("NULL provider at GetPropertyClosureFunc"));

    for (UnloadedRecordServer* server : {&unloadedFirst, &unloadedAlone}) {
        const bool alone = server == &unloadedAlone;
        w.reset();
        WXNSmrPtr<DeleteInstanceOp> removal =
            makeOp<DeleteInstanceOp>("Oh_Thing", "DeleteInstance");
        removal->setInstanceName(path("Oh_Thing", "t1"));
        server->handler->handleDeleteInstance(as<IWexaDeleteInstanceOperation>(removal));
        EXPECT_EQ(alone ? "1|handleDeleteInstance|No loaded provider found to handle this request"
                        : "0",
                  errorOf(*removal));
        EXPECT_EQ(alone ? std::vector<std::string>()
                        : std::vector<std::string>({"OhAlpha: deleteInstance t1"}),
                  allCalls(w));
    }
}

}  // namespace
