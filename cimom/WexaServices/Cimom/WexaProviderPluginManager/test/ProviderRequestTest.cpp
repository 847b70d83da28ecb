// In-process provider requests over real registrations: registration files
// in a temporary directory name a test provider library, whose entries hand
// out the provider doubles below, and the manager loads them as at start-up.
// Covered: the digest check and its in-process exemption for an empty
// digest, the refusal of a network caller without an identity, access
// refused with its audit record, the audit record of a method called with a
// digest, one provider transaction begun and ended
// around each provider call, the collector forms, provider selection, and
// the stop rules of each operation.
#include <gtest/gtest.h>

#include <dlfcn.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "CIMOMException.h"
#include "CWXNCIMException.h"
#include "CWexaActualParameter.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "ProviderRequest.h"
#include "QumoConfigManager.h"
#include "TestContextHandler.h"
#include "WXNSmartToken.h"
#include "WexaProviderPluginManager.h"
#include "WexaTransactionAuditInfo.h"
#include "../../../ProviderUtilities/test/WxnForwardingProvider.h"
#include "../../../ProviderUtilities/test/WxnObjectTestSupport.h"
#include "../../../ProviderUtilities/test/WxnProviderTestSupport.h"
#include "../../../ProviderUtilities/test/WxnTransactionFakes.h"

namespace {

const char* const NS = "root/test";

class TestTransaction : public IWexaTransaction {
public:
    explicit TestTransaction(const WXNSmrPtr<WexaTransactionInfo>& info,
                             const WXNSmrPtr<WexaTransactionAuditInfo>& audit =
                                 WXNSmrPtr<WexaTransactionAuditInfo>(),
                             const WXNString& digest = WXNString())
        : _info(info), _audit(audit), _digest(digest)
    {
    }
    WXNSmrPtr<WexaTransactionAuditInfo> getAuditInfo() override { return _audit; }
    WXNSmrPtr<WexaTransactionInfo> getTransactionInfo() override { return _info; }
    WXNString getDigest() override { return _digest; }

private:
    WXNSmrPtr<WexaTransactionInfo> _info;
    WXNSmrPtr<WexaTransactionAuditInfo> _audit;
    WXNString _digest;
};

// An instance that also answers its class name, as created instances must.
class ClassedObject : public FakeObject {
public:
    ClassedObject(const char* className, const char* key, const std::vector<WXNProperty>& properties)
        : FakeObject(pathOf(className, "Id", key), properties), _className(className)
    {
    }
    const WXNString& getClassName() const override { return _className; }

private:
    WXNString _className;
};

WXNObject instanceOf(const char* className, const char* key,
                     std::vector<WXNProperty> more = std::vector<WXNProperty>())
{
    std::vector<WXNProperty> properties{textProperty("Id", key, true)};
    properties.insert(properties.end(), more.begin(), more.end());
    return WXNObject(new ClassedObject(className, key, properties));
}

WXNProperty boolProperty(const char* name, bool value)
{
    return WXNProperty(new CWexaProperty(
        WXNString(name), WXNValue(new CWexaValue(value, CWexaType::boolean)), false));
}

// A provider double: answers from what the test gave it and records every
// call, checking that each runs inside one of its own transactions unless
// the caller's transaction was handed over.
class TestProvider : public ForwardingProvider {
public:
    explicit TestProvider(const char* name) : name(name) {}

    void reset()
    {
        starts = ends = 0;
        calls.clear();
        records.clear();
        passed = WXNTransaction();
        instances.clear();
        values.clear();
        failGet = failAssociators = false;
        changeCode = 0;
        created = WXNInstanceName();
        result = WXNValue();
        out.clear();
        allow = true;
        in = WXNParameterList();
        methodNameSpace.clear();
        target = WXNInstanceName();
        audit = WXNSmrPtr<WexaTransactionAuditInfo>();
    }

    WXNSmrPtr<IWexaTransaction> startTransaction(WXNSmrPtr<WexaTransactionInfo> info) override
    {
        ++starts;
        records.push_back(info);
        return WXNSmrPtr<IWexaTransaction>(new TestTransaction(info, audit));
    }
    void endTransaction(WXNTransaction) override { ++ends; }

    WXNObject getInstance(WXNString nameSpace, WXNInstanceName instanceName,
                          WXNTransaction transaction) override
    {
        called("getInstance " + str(nameSpace), transaction);
        if (failGet)
            throw WexaBaseException("", "TestProvider::getInstance", name.c_str(), "broken", 1);
        return find(instanceName);
    }
    void getInstance(WXNObject& results, const WXNString& nameSpace, WXNInstanceName instanceName,
                     WXNTransaction transaction, const PropertyList&) override
    {
        called("fetch " + str(nameSpace), transaction);
        results = find(instanceName);
    }
    void enumerateInstances(IInstanceCollector& results, const WXNString&, const WXNString&,
                            const WXNTransaction& transaction, const PropertyList&) override
    {
        called("enumerateInstances", transaction);
        for (const WXNObject& instance : instances)
            results.add(instance);
    }
    WXNObjectList enumerateInstances(WXNString, WXNString className,
                                     WXNTransaction transaction) override
    {
        called("list " + str(className), transaction);
        WXNObjectList list(new WXNValSlist<WXNObject>);
        for (const WXNObject& instance : instances)
            list->append(instance);
        return list;
    }
    void references(IInstanceCollector& results, const WXNString&, const WXNInstanceName&,
                    const WXNTransaction& transaction, const WXNString& resultClass,
                    const WXNString& role, const PropertyList&) override
    {
        called("references " + str(resultClass) + "/" + str(role), transaction);
        for (const WXNObject& instance : instances)
            results.add(instance);
    }
    void associators(IValueCollector& results, const WXNString&, const WXNInstanceName&,
                     const WXNTransaction& transaction, const WXNString& assocClass,
                     const WXNString&, const WXNString& role, const WXNString& resultRole,
                     const PropertyList&) override
    {
        called("associators " + str(assocClass) + " " + str(role) + "/" + str(resultRole),
               transaction);
        for (const WXNValue& value : values) {
            results.add(value);
            if (failAssociators)
                throw WexaBaseException("", "TestProvider::associators", name.c_str(),
                                        "gave up", 1);
        }
    }
    WXNInstanceName createInstance(WXNString, WXNObject, WXNTransaction transaction) override
    {
        called("createInstance", transaction);
        return created;
    }
    void modifyInstance(const WXNString&, const WXNObject&, const PropertyList&,
                        const WXNTransaction& transaction) override
    {
        change("modifyInstance", transaction);
    }
    void deleteInstance(const WXNString&, const WXNInstanceName&,
                        const WXNTransaction& transaction) override
    {
        change("deleteInstance", transaction);
    }
    WXNValue executeMethod(WXNString nameSpace, WXNInstanceName instanceName, WXNString methodName,
                           WXNParameterList inParameters, WXNParameterList outParameters,
                           WXNTransaction transaction) override
    {
        called("executeMethod " + str(methodName), transaction);
        methodNameSpace = str(nameSpace);
        target = instanceName;
        in = inParameters;
        if (name == "SecurityProvider") {
            WXNObject answer(new FakeObject(pathOf("WexaSec_Answer", "Id", "1"),
                                            {boolProperty("success", allow)}));
            return WXNValue(new CWexaValue(answer));
        }
        for (const WXNParameter& parameter : out)
            outParameters->append(parameter);
        return result;
    }

    std::string name;
    int starts = 0;
    int ends = 0;
    std::vector<std::string> calls;
    std::vector<WXNSmrPtr<WexaTransactionInfo> > records;
    WXNTransaction passed;
    std::vector<WXNObject> instances;
    std::vector<WXNValue> values;
    bool failGet = false;
    bool failAssociators = false;
    int changeCode = 0;
    WXNInstanceName created;
    WXNValue result;
    std::vector<WXNParameter> out;
    bool allow = true;
    WXNParameterList in;
    std::string methodNameSpace;
    WXNInstanceName target;
    // What this provider's transactions report for the audit log.
    WXNSmrPtr<WexaTransactionAuditInfo> audit;

private:
    void called(const std::string& what, const WXNTransaction& transaction)
    {
        calls.push_back(what);
        passed = transaction;
        const bool own = !transaction.IsNull() && !records.empty() &&
                         transaction->getTransactionInfo() == records.back();
        if (own) {
            EXPECT_EQ(starts, ends + 1) << name << ": " << what << " runs inside its transaction";
        }
    }
    void change(const char* what, const WXNTransaction& transaction)
    {
        called(what, transaction);
        if (changeCode != 0)
            throw WexaBaseException("", what, name.c_str(), "not mine", changeCode);
    }
    WXNObject find(const WXNInstanceName& instanceName) const
    {
        for (const WXNObject& instance : instances)
            if (keyOf(instance->getInstanceName()) == keyOf(instanceName) &&
                str(instance->getInstanceName()->getClassname()) ==
                    str(instanceName->getClassname()))
                return instance;
        return WXNObject();
    }
};

struct Registration {
    const char* file;
    const char* name;
    const char* nameSpace;
    std::vector<const char*> classes;
};

// Each registration file names one provider of the test library.
void writeRegistration(const std::string& dir, const Registration& r)
{
    std::ofstream out(dir + "/" + r.file);
    out << "<WexaProvider>\n"
        << "  <Name Value=\"" << r.name << "\"/>\n"
        << "  <NAMESPACE Value=\"" << r.nameSpace << "\"/>\n"
        << "  <Vendor Value=\"Qumo tests\"/>\n"
        << "  <PROTOCOLINTERFACE Value=\"CIM\"/>\n"
        << "  <APIMAPPING Value=\"Native\"/>\n"
        << "  <Type Value=\"Instance\"/>\n"
        << "  <Location Value=\"ppmrequesttestprovider\"/>\n"
        << "  <ClassList>\n";
    for (const char* c : r.classes)
        out << "    <Class Name=\"" << c << "\"/>\n";
    out << "  </ClassList>\n</WexaProvider>\n";
}

// The build tree: QUMO_BUILD_DIR, else the folder above this program's
// (bin/..), so that the program also runs by hand.
std::string buildDir()
{
    const char* build = getenv("QUMO_BUILD_DIR");
    if (build != nullptr && *build != '\0')
        return build;
    char exe[4096];
    const ssize_t n = readlink("/proc/self/exe", exe, sizeof exe - 1);
    if (n <= 0)
        return ".";
    std::string dir(exe, static_cast<size_t>(n));
    dir.erase(dir.find_last_of('/'));
    return dir + "/..";
}

// The process-wide set-up: providers, library, registrations, manager.
// Kept for the life of the process, as the server keeps its manager.
struct World {
    TestProvider first{"First"};
    TestProvider second{"Second"};
    TestProvider assoc{"Assoc"};
    TestProvider peer{"PeerInstanceProvider"};
    TestProvider security{"SecurityProvider"};
    TestProvider directory{"DirectoryProvider"};
    WexaProviderPluginManager* manager = nullptr;
    std::string loadFailure;
    void (*allowAccess)(int) = nullptr;
    size_t (*takeAuthorizations)(char*, size_t) = nullptr;

    // What the security plug-in was asked since the last call.
    std::vector<std::string> authorizations()
    {
        char buffer[4096];
        size_t n = takeAuthorizations(buffer, sizeof(buffer));
        std::vector<std::string> lines;
        std::string all(buffer, n < sizeof(buffer) ? n : 0);
        for (size_t start = 0, end; (end = all.find('\n', start)) != std::string::npos;
             start = end + 1)
            lines.push_back(all.substr(start, end - start));
        return lines;
    }

    World()
    {
        TestContextHandler::install();
        const std::string libDir = buildDir() + "/lib";
        void* library =
            dlopen((libDir + "/libppmrequesttestprovider.so").c_str(), RTLD_NOW | RTLD_GLOBAL);
        if (library == nullptr) {
            loadFailure = dlerror();
            return;
        }
        typedef void (*Install)(const char*, qumo::IProvider*);
        Install install = reinterpret_cast<Install>(dlsym(library, "ppmrt_install_provider"));
        for (TestProvider* p : {&first, &second, &assoc, &peer, &security, &directory})
            install(p->name.c_str(), p);

        char pattern[] = "/tmp/ppm_request_XXXXXX";
        std::string dir = mkdtemp(pattern);
        const Registration registrations[] = {
            {"a_first_prg.xml", "First", NS, {"Test_Thing"}},
            {"b_second_prg.xml", "Second", NS, {"Test_Thing", "Test_Other"}},
            {"c_peer_prg.xml", "PeerInstanceProvider", NS, {"Test_Thing"}},
            {"d_assoc_prg.xml", "Assoc", NS, {"Test_Assoc"}},
            // Its entry answers null: listed, never loaded.
            {"e_broken_prg.xml", "Broken", NS, {"Test_Broken", "Test_Other", "Test_Thing"}},
            {"f_security_prg.xml", "SecurityProvider", "root/security",
             {"WexaSec_Authentication"}},
            {"g_directory_prg.xml", "DirectoryProvider", "root/vantor/qumo",
             {"WexaDir_LocalSystemInfo"}},
        };
        for (const Registration& r : registrations)
            writeRegistration(dir, r);
        QumoConfigManager* config = QumoConfigManager::getInstance();
        config->setString("PluginManager", "PrgDir", dir.c_str());
        config->setString("PluginManager", "PluginDir", libDir.c_str());
        config->setString(QumoConfigManager::category_QUMO, "ProviderWorkAreaBase", dir.c_str());
        config->setString("Security", "PluginName", "ppmrequesttestprovider");
        allowAccess = reinterpret_cast<void (*)(int)>(dlsym(library, "ppmrt_allow_access"));
        takeAuthorizations = reinterpret_cast<size_t (*)(char*, size_t)>(
            dlsym(library, "ppmrt_take_authorizations"));
        // The loader reports the unloadable provider to the server log.
        ServerLogCapture log;
        manager = new WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>());
        try {
            manager->initialize();
        } catch (const WexaBaseException& e) {
            loadFailure = "initialize: " + str(e.getMessage());
        } catch (const std::exception& e) {
            loadFailure = std::string("initialize: ") + e.what();
        }
        for (const Registration& r : registrations)
            std::remove((dir + "/" + r.file).c_str());
        rmdir(dir.c_str());
    }
};

World& world()
{
    static World* w = new World();
    return *w;
}

class ProviderRequestTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        World& w = world();
        ASSERT_TRUE(w.loadFailure.empty()) << w.loadFailure;
        for (TestProvider* p : {&w.first, &w.second, &w.assoc, &w.peer, &w.security,
                                &w.directory})
            p->reset();
        TestContextHandler::reset();
    }

    std::vector<std::string> keys(const ProviderRequest::InstanceList& list)
    {
        std::vector<std::string> result;
        WXNValSlistIterator<WXNObject> it(*list);
        while (it())
            result.push_back(keyOf(it.key()->getInstanceName()));
        return result;
    }

    World& w = world();
    ServerLogCapture log;
};

TEST(ProviderRequestWithoutManager, NothingIsAskedAndNothingIsFound)
{
    ServerLogCapture log;
    ASSERT_TRUE(WexaProviderPluginManager::getWexaProviderPluginManager() == nullptr);
    EXPECT_FALSE(ProviderRequest::isInitialized());
    EXPECT_TRUE(locateProviders(NS, "Test_Thing").IsNull());
    EXPECT_TRUE(ProviderRequest::_selectProviderFromInstanceName(NS, pathOf("Test_Thing", "Id", "1"),
                                                                 WXNTransaction()) == nullptr);
    EXPECT_TRUE(
        ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "1"), nullptr, "", true)
            .IsNull());
    EXPECT_TRUE(ProviderRequest::enumerateInstances("Test_Thing", nullptr, "", true).IsNull());
    WXNString address("unchanged");
    WXNString port("unchanged");
    EXPECT_FALSE(ProviderRequest::getPeerIPInformation(address, port));
    EXPECT_EQ("unchanged", str(address));
    EXPECT_TRUE(log.lines.empty()) << "no directory provider: nothing is logged";
    try {
        ProviderRequest::deleteInstance(NS, pathOf("Test_Thing", "Id", "1"), "", WXNTransaction());
        FAIL() << "delete without a manager must fail";
    } catch (const CWXNCIMException& e) {
        EXPECT_EQ(6, e.getCode());
        EXPECT_EQ("Instance not found", str(e.getMessage()));
    }
}

TEST_F(ProviderRequestTest, ProvidersAreLocatedOnlyWhereOneIsLoaded)
{
    EXPECT_TRUE(ProviderRequest::isInitialized());
    EXPECT_EQ(4u, locateProviders(NS, "Test_Thing")->entries()) << "three loaded, one unloaded";
    EXPECT_EQ(2u, locateProviders(NS, "Test_Other")->entries()) << "one loaded among two";
    try {
        locateProviders(NS, "Test_Broken");
        FAIL() << "a class without a loaded provider must fail";
    } catch (const CWXNCIMException& e) {
        EXPECT_EQ(1, e.getCode());
        EXPECT_EQ("All providers that service the class Test_Broken could not be loaded by the "
                  "CIMOM. ",
                  str(e.getMessage()));
    }
    try {
        locateProviders(NS, "Test_Unknown");
        FAIL() << "an unknown class must fail";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(5, e.getCode()) << "the manager's own answer passes through";
    }
}

TEST_F(ProviderRequestTest, AnEmptyDigestInProcessSkipsTheCheck)
{
    w.security.allow = false;
    w.second.instances = {instanceOf("Test_Thing", "t1")};
    for (const char* digest : {static_cast<const char*>(nullptr), ""}) {
        WXNObject found =
            ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "t1"), nullptr, digest,
                                         true);
        ASSERT_FALSE(found.IsNull()) << (digest ? "empty" : "null") << " digest";
        EXPECT_EQ("t1", keyOf(found->getInstanceName()));
    }
    EXPECT_TRUE(w.security.calls.empty()) << "the security provider was never asked";
}

TEST_F(ProviderRequestTest, ADigestIsCheckedByTheSecurityProvider)
{
    w.first.instances = {instanceOf("Test_Thing", "t1")};
    WXNObject found = ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "t1"), nullptr,
                                                   "D1GEST", true);
    ASSERT_FALSE(found.IsNull());
    ASSERT_EQ(std::vector<std::string>{"executeMethod CanUserAccess"}, w.security.calls);
    EXPECT_EQ("root/security", w.security.methodNameSpace) << "the provider's own namespace";
    EXPECT_EQ("WexaSec_Authentication", str(w.security.target->getClassname()));
    EXPECT_EQ(1, w.security.starts);
    EXPECT_EQ(1, w.security.ends);
    EXPECT_EQ("SecurityProvider", str(w.security.records[0]->getObjectClass()));
    EXPECT_EQ("_checkRequestorAccess", str(w.security.records[0]->getMethodName()));
    const char* expected[][2] = {{"type", "class"},
                                 {"name", "root/test:Test_Thing"},
                                 {"uniqueIdentifier", "D1GEST"}};
    ASSERT_EQ(3u, w.security.in->entries());
    for (unsigned int i = 0; i < 3; ++i) {
        EXPECT_EQ(expected[i][0], str(w.security.in->at(i)->getName())) << "parameter " << i;
        EXPECT_EQ(expected[i][1], str(w.security.in->at(i)->getValue()->getAsString()))
            << "parameter " << i;
    }
}

TEST_F(ProviderRequestTest, ARefusedDigestIsAuditedAndReachesNoProvider)
{
    w.security.allow = false;
    w.first.instances = {instanceOf("Test_Thing", "t1")};
    struct Case {
        const char* name;
        void (*call)();
        const char* message;
        const char* audit;
    } cases[] = {
        {"enumerateInstances",
         [] { ProviderRequest::enumerateInstances(NS, "Test_Thing", nullptr, "D1GEST", true,
                                                  WXNSmrPtr<WexaTransactionInfo>()); },
         "Access Denied to Test_Thing.",
         "Access is denied to Test_Thing called by 'unknown user' from ''."},
        {"executeMethod",
         [] {
             ProviderRequest::ParameterList out;
             ProviderRequest::executeMethod(NS, pathOf("Test_Thing", "Id", "t1"), "Reset",
                                            nullptr, out, "D1GEST", "192.0.2.9", WXNTransaction());
         },
         "Access Denied to Test_Thing.Reset.",
         "Access is denied to Test_Thing.Reset called by 'unknown user' from '192.0.2.9'."},
    };
    unsigned int index = 0;
    for (const Case& c : cases) {
        try {
            c.call();
            ADD_FAILURE() << c.name << " must be refused";
        } catch (const CWXNCIMException& e) {
            EXPECT_EQ(2, e.getCode()) << c.name;
            EXPECT_EQ(c.message, str(e.getMessage())) << c.name;
        }
        ASSERT_EQ(index + 1, TestContextHandler::auditCount()) << c.name;
        TestContextHandler::AuditRecord r;
        ASSERT_TRUE(TestContextHandler::auditRecord(index++, r));
        EXPECT_EQ(17984u, r.code) << c.name;
        EXPECT_EQ(1u, r.severity) << c.name;
        EXPECT_EQ(2u, r.category) << c.name;
        EXPECT_EQ(c.audit, r.text) << c.name;
    }
    EXPECT_TRUE(w.first.calls.empty());
    EXPECT_TRUE(w.second.calls.empty());
}

TEST_F(ProviderRequestTest, ANetworkCallerNeverReachesAProviderWithoutAnIdentity)
{
    w.first.instances = {instanceOf("Test_Thing", "t1")};
    w.first.result = WXNValue(new CWexaValue(WXNString("done")));
    FakeOperation* operation = new FakeOperation("Test_Thing", "InvokeMethod");
    operation->clientInfo = new FakeClientInfo("198.51.100.4", "10.0.0.1", "5989");
    WXNSmrPtr<IWexaOperation> op(operation);
    WXNSmrPtr<WexaTransactionInfo> record(new WexaTransactionInfo(op, -1));
    WXNTransaction caller(new TestTransaction(record));

    ProviderRequest::ParameterList out;
    try {
        ProviderRequest::executeMethod(NS, pathOf("Test_Thing", "Id", "t1"), "Reset", nullptr,
                                       out, "", "", caller);
        FAIL() << "a network request without a token must be refused";
    } catch (const CWXNCIMException& e) {
        EXPECT_EQ(2, e.getCode());
        EXPECT_EQ("Access Denied to Test_Thing.Reset.", str(e.getMessage()));
    }
    try {
        ProviderRequest::enumerateInstances(NS, "Test_Thing", nullptr, "", true, record);
        FAIL() << "the same caller's record must be refused for enumerations too";
    } catch (const CWXNCIMException& e) {
        EXPECT_EQ(2, e.getCode());
    }
    EXPECT_TRUE(w.first.calls.empty());
    EXPECT_TRUE(w.second.calls.empty());
    ASSERT_EQ(2u, TestContextHandler::auditCount());
    TestContextHandler::AuditRecord r;
    ASSERT_TRUE(TestContextHandler::auditRecord(0, r));
    EXPECT_NE(std::string::npos, r.text.find("from '198.51.100.4'")) << r.text;

    // With an authenticated token the request goes through; request
    // authentication switched off lets any token pass.
    operation->token = new FakeToken();
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              false);
    ProviderRequest::InstanceList list =
        ProviderRequest::enumerateInstances(NS, "Test_Thing", nullptr, "", true, record);
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              true);
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ(std::vector<std::string>{"t1"}, keys(list));
    EXPECT_EQ("198.51.100.4", str(w.first.records.at(0)->getIPAddress()))
        << "the provider sees the network caller";
}

// The handler serves a network caller without a token when request
// authentication is off; a nested call on that caller's behalf is then
// served too, and refused while authentication is on.
TEST_F(ProviderRequestTest, ANetworkCallerWithoutATokenIsServedOnlyWithoutRequestAuthentication)
{
    w.first.instances = {instanceOf("Test_Thing", "t1")};
    w.first.result = WXNValue(new CWexaValue(WXNString("done")));
    WXNSmrPtr<IWexaOperation> op(new FakeOperation("Test_Thing", "InvokeMethod"));
    WXNSmrPtr<WexaTransactionInfo> record(new WexaTransactionInfo(op, -1));
    WXNTransaction caller(new TestTransaction(record));
    // Read once per process, before the first method: 0 means no watchdog.
    QumoConfigManager::getInstance()->setSint32(QumoConfigManager::category_QUMO,
                                                "CimTransactionTimeout", 0);
    const struct {
        const char* name;
        std::function<bool()> served;
    } calls[] = {
        {"executeMethod",
         [&] {
             ProviderRequest::ParameterList out;
             return !ProviderRequest::executeMethod(NS, pathOf("Test_Thing", "Id", "t1"), "Reset",
                                                    nullptr, out, "", "", caller)
                         .IsNull();
         }},
        {"enumerateInstances",
         [&] {
             ProviderRequest::InstanceList list =
                 ProviderRequest::enumerateInstances(NS, "Test_Thing", nullptr, "", true, record);
             return !list.IsNull() && !list->isEmpty();
         }},
    };
    struct Authentication {
        explicit Authentication(bool on) { set(on); }
        ~Authentication() { set(true); }
        static void set(bool on)
        {
            QumoConfigManager::getInstance()->setBool("Security",
                                                      "CIMRequest_AuthenticationEnabled", on);
        }
    };
    for (bool on : {true, false}) {
        Authentication authentication(on);
        for (const auto& c : calls) {
            bool served = false;
            int status = 0;
            try {
                served = c.served();
            } catch (const CWXNCIMException& e) {
                status = e.getCode();
            }
            EXPECT_EQ(!on, served) << c.name << (on ? " with" : " without") << " authentication";
            EXPECT_EQ(on ? 2 : 0, status) << c.name << (on ? " with" : " without")
                                          << " authentication";
        }
    }
}

TEST_F(ProviderRequestTest, EachProviderCallRunsInItsOwnTransaction)
{
    w.second.instances = {instanceOf("Test_Thing", "t2")};
    w.peer.instances = {instanceOf("Test_Thing", "t2")};
    WXNObject found = ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "t2"), nullptr,
                                                   "", false);
    ASSERT_FALSE(found.IsNull());
    EXPECT_EQ(std::vector<std::string>{"getInstance root/test"}, w.first.calls);
    EXPECT_EQ(std::vector<std::string>{"getInstance root/test"}, w.second.calls);
    EXPECT_TRUE(w.peer.calls.empty()) << "the first holder answers; peers are not asked";
    for (TestProvider* p : {&w.first, &w.second}) {
        EXPECT_EQ(1, p->starts) << p->name;
        EXPECT_EQ(1, p->ends) << p->name;
        WXNSmrPtr<WexaTransactionInfo> info = p->records.at(0);
        EXPECT_EQ("Test_Thing", str(info->getObjectClass())) << p->name;
        EXPECT_EQ("getInstance", str(info->getMethodName())) << p->name;
        EXPECT_EQ("", str(info->getIPAddress())) << p->name;
        EXPECT_EQ("", str(info->getProviderAuthorization()->getDigest())) << p->name;
    }

    // Peer instances are asked only when the caller wants them.
    w.second.instances.clear();
    EXPECT_TRUE(ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "t2"), nullptr, "",
                                             false)
                    .IsNull());
    EXPECT_TRUE(w.peer.calls.empty());
    EXPECT_FALSE(ProviderRequest::getInstance(NS, pathOf("Test_Thing", "Id", "t2"), nullptr, "",
                                              true)
                     .IsNull());
    EXPECT_EQ(1u, w.peer.calls.size());
}

TEST_F(ProviderRequestTest, CollectorFormsGatherEveryProvidersResults)
{
    w.first.instances = {instanceOf("Test_Thing", "a", {textProperty("Size", "1", false)})};
    w.second.instances = {instanceOf("Test_Thing", "b", {textProperty("Size", "2", false)}),
                          instanceOf("Test_Thing", "c")};
    w.peer.instances = {instanceOf("Test_Thing", "p")};
    ProviderRequest::PropertyList filter(new WXNValSlist<WXNString>);
    filter->append("Size");

    ProviderRequest::InstanceList list =
        ProviderRequest::enumerateInstances(NS, "Test_Thing", filter, "", false,
                                            WXNSmrPtr<WexaTransactionInfo>());
    ASSERT_FALSE(list.IsNull());
    ASSERT_EQ(3u, list->entries());
    // The digest form drops keys outside the filter.
    EXPECT_TRUE(list->at(0)->getPropertyByName("Id", false).IsNull());
    EXPECT_EQ("1", str(list->at(0)->getPropertyByName("Size", false)->getValue()->getAsString()));
    EXPECT_TRUE(w.peer.calls.empty());
    EXPECT_EQ(1, w.first.ends);
    EXPECT_EQ(1, w.second.ends);
    EXPECT_EQ(1u, log.count("CIMOM", 2)) << "one warning for the unloaded provider";
    for (const CapturedLine& line : log.lines)
        if (line.source == "CIMOM") {
            EXPECT_EQ("Null provider pointer for provider Broken in  "
                      "ProviderRequest::enumerateInstances.",
                      line.text);
        }

    // The token form keeps the keys; without request authentication any
    // token passes.
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              false);
    ProviderRequest::InstanceList tokenList = ProviderRequest::enumerateInstances(
        ProviderRequest::Token(), NS, "Test_Thing", filter);
    QumoConfigManager::getInstance()->setBool("Security", "CIMRequest_AuthenticationEnabled",
                                              true);
    ASSERT_FALSE(tokenList.IsNull());
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "p"}), keys(tokenList));
    EXPECT_FALSE(tokenList->at(0)->getPropertyByName("Id", false).IsNull());
    // With it, a null token is refused without an exception.
    EXPECT_TRUE(ProviderRequest::enumerateInstances(ProviderRequest::Token(), NS, "Test_Thing",
                                                    filter)
                    .IsNull());

    // references passes an empty role and keeps every property.
    w.first.calls.clear();
    ProviderRequest::InstanceList refs =
        ProviderRequest::references(NS, pathOf("Test_Thing", "Id", "a"), "Test_Assoc", "");
    EXPECT_EQ((std::vector<std::string>{"a", "b", "c", "p"}), keys(refs));
    EXPECT_EQ(std::vector<std::string>{"references Test_Assoc/"}, w.first.calls);
    EXPECT_EQ(2u, refs->at(1)->getNumberOfProperties(false));
}

TEST_F(ProviderRequestTest, AssociatorsResolveReferencesAndSurviveAFailingProvider)
{
    // The path carries the namespace the reference is resolved in.
    WXNInstanceName reference = pathOf("Test_Other", "Id", "o1");
    w.second.instances = {instanceOf("Test_Other", "o1")};
    w.assoc.values = {WXNValue(), WXNValue(new CWexaValue(reference)),
                      WXNValue(new CWexaValue(instanceOf("Test_Thing", "e1"))),
                      WXNValue(new CWexaValue(WXNString("ignored")))};
    ProviderRequest::InstanceList list = ProviderRequest::associators(
        NS, pathOf("Test_Thing", "Id", "a"), "Test_Assoc", "Test_Other", "Left", "Right", nullptr,
        "");
    ASSERT_FALSE(list.IsNull());
    EXPECT_EQ((std::vector<std::string>{"o1", "e1"}), keys(list));
    EXPECT_EQ(std::vector<std::string>{"associators Test_Assoc Left/Right"}, w.assoc.calls);
    EXPECT_EQ(std::vector<std::string>{"fetch root/test"}, w.second.calls)
        << "the reference is fetched from the providers of its class";
    EXPECT_EQ("associators", str(w.second.records.at(0)->getMethodName()));
    EXPECT_EQ("Test_Thing", str(w.second.records.at(0)->getObjectClass()));

    // A provider failing half-way keeps what it delivered before and costs
    // one warning.
    w.assoc.reset();
    w.second.reset();
    w.assoc.values = {WXNValue(new CWexaValue(instanceOf("Test_Thing", "e2"))),
                      WXNValue(new CWexaValue(instanceOf("Test_Thing", "e3")))};
    w.assoc.failAssociators = true;
    list = ProviderRequest::associators(NS, pathOf("Test_Thing", "Id", "a"), "Test_Assoc", "",
                                        nullptr, "");
    ASSERT_FALSE(list.IsNull());
    EXPECT_TRUE(list->isEmpty()) << "the collection holds nothing of a call that failed";
    EXPECT_EQ(1, w.assoc.ends);
    ASSERT_EQ(1u, log.count("CIMOM", 2));
    EXPECT_EQ("Exception thrown in 'TestProvider::associators': gave up", log.lines.back().text);
}

TEST_F(ProviderRequestTest, ChangesStopAtTheFirstProviderThatTakesThem)
{
    WXNObject thing = instanceOf("Test_Thing", "t1");
    w.first.changeCode = 6;
    ProviderRequest::deleteInstance(NS, thing->getInstanceName(), "", WXNTransaction());
    EXPECT_EQ(std::vector<std::string>{"deleteInstance"}, w.first.calls);
    EXPECT_EQ(std::vector<std::string>{"deleteInstance"}, w.second.calls);
    EXPECT_TRUE(w.peer.calls.empty());
    EXPECT_EQ("127.0.0.1", str(w.second.records.at(0)->getIPAddress()))
        << "a local delete names the loop-back caller";

    ProviderRequest::modifyInstance(NS, thing, nullptr, "", WXNTransaction());
    EXPECT_EQ("", str(w.second.records.at(1)->getIPAddress()));

    // A caller's transaction goes to the provider unchanged.
    WXNTransaction caller(new TestTransaction(WXNSmrPtr<WexaTransactionInfo>()));
    const int starts = w.second.starts;
    ProviderRequest::modifyInstance(NS, thing, nullptr, "", caller);
    EXPECT_TRUE(w.second.passed == caller);
    EXPECT_EQ(starts, w.second.starts);

    w.second.changeCode = 6;
    w.peer.changeCode = 6;
    try {
        ProviderRequest::deleteInstance(NS, thing->getInstanceName(), "", WXNTransaction());
        FAIL() << "nobody held the instance";
    } catch (const CWXNCIMException& e) {
        EXPECT_EQ(6, e.getCode());
        EXPECT_EQ("Instance not found", str(e.getMessage()));
    }
    w.first.changeCode = 4;
    try {
        ProviderRequest::modifyInstance(NS, thing, nullptr, "", WXNTransaction());
        FAIL() << "another failure must pass through";
    } catch (const WexaBaseException& e) {
        EXPECT_EQ(4, e.getCode());
    }

    w.first.created = pathOf("Test_Thing", "Id", "new");
    WXNInstanceName created = ProviderRequest::createInstance(NS, thing, "");
    ASSERT_FALSE(created.IsNull());
    EXPECT_TRUE(created != w.first.created) << "a copy, not the provider's object";
    EXPECT_EQ("new", keyOf(created));
    EXPECT_EQ("127.0.0.1", str(w.first.records.back()->getIPAddress()));
}

TEST_F(ProviderRequestTest, MethodsGoToTheOwnerAndReturnTheirOutParametersReversed)
{
    w.second.instances = {instanceOf("Test_Thing", "m1")};
    w.second.result = WXNValue(new CWexaValue(WXNString("ok")));
    w.second.out = {WXNParameter(new CWexaActualParameter("A", textValue("1"))),
                    WXNParameter(new CWexaActualParameter("Null", WXNValue())),
                    WXNParameter(new CWexaActualParameter("B", textValue("2")))};
    // Read once per process, before the first method: 0 means no watchdog.
    QumoConfigManager::getInstance()->setSint32(QumoConfigManager::category_QUMO,
                                                "CimTransactionTimeout", 0);
    ProviderRequest::ParameterList out;
    TimerCounter timers;
    WXNValue value = ProviderRequest::executeMethod(NS, pathOf("Test_Thing", "Id", "m1"), "Reset",
                                                    nullptr, out, "", "", WXNTransaction());
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ("ok", str(value->getAsString()));
    EXPECT_EQ(std::vector<std::string>{"getInstance root/vantor/wexaline"}, w.first.calls)
        << "the owner is probed in the fixed namespace";
    EXPECT_EQ((std::vector<std::string>{"getInstance root/vantor/wexaline", "executeMethod Reset"}),
              w.second.calls);
    EXPECT_EQ(2, w.second.ends);
    EXPECT_EQ("Reset", str(w.second.records.back()->getMethodName()));
    ASSERT_FALSE(out.IsNull());
    ASSERT_EQ(2u, out->entries());
    EXPECT_EQ("B", str(out->at(0)->getName()));
    EXPECT_EQ("A", str(out->at(1)->getName()));
    EXPECT_EQ(0u, timers.armedSince()) << "a time-out of 0 arms no watchdog";

    // Nobody holds the instance: null, and the caller's list stays.
    ProviderRequest::ParameterList untouched(new WXNValSlist<WXNParameter>);
    EXPECT_TRUE(ProviderRequest::executeMethod(NS, pathOf("Test_Thing", "Id", "none"), "Reset",
                                               nullptr, untouched, "", "", WXNTransaction())
                    .IsNull());
    EXPECT_TRUE(untouched->isEmpty());
}

TEST_F(ProviderRequestTest, AMethodCalledWithADigestIsAuditedAsItsProviderReports)
{
    w.second.instances = {instanceOf("Test_Thing", "m1")};
    WXNSmrPtr<WexaProviderAuthorization> bob(new WexaProviderAuthorization("d", "bob", ""));
    WXNTransaction caller(new TestTransaction(
        WXNSmrPtr<WexaTransactionInfo>(new WexaTransactionInfo(bob, "Test_Caller", "Run", -1,
                                                               "10.0.0.7", "", "", "", "")),
        WXNSmrPtr<WexaTransactionAuditInfo>(),
        WXNSmartToken("bob", "secret", WXNSmartToken::DIGEST_METHOD).getSmartToken()));
    const struct Case {
        const char* name;
        const char* digest;
        bool audited;
        bool returns;
        const char* description;
        bool withCaller;
        const char* expected;
    } cases[] = {
        {"from a client, with a value", "D1GEST", true, true, "", false,
         "'Reset' on 'Test_Thing.Id=\"m1\"' from client '192.0.2.9' with result: 0"},
        {"for a caller, with a description", "D1GEST", true, false, "firmware 2", true,
         "'Reset' called by ' Wexa User bob' (192.0.2.9) on 'Test_Thing.Id=\"m1\"' "
         "(firmware 2)"},
        {"both parts", "D1GEST", true, true, "firmware 2", false,
         "'Reset' on 'Test_Thing.Id=\"m1\"' from client '192.0.2.9' with result: 0 "
         "(firmware 2)"},
        {"no audit record", "D1GEST", false, true, "", false, nullptr},
        {"no digest", "", true, true, "", false, nullptr},
        {"null digest", nullptr, true, true, "", false, nullptr},
    };
    for (const Case& c : cases) {
        w.second.result = c.returns ? WXNValue(new CWexaValue(WXNString("done"))) : WXNValue();
        w.second.audit = WXNSmrPtr<WexaTransactionAuditInfo>();
        if (c.audited) {
            w.second.audit = new WexaTransactionAuditInfo("Test_Thing.Id=\"m1\"", "Reset",
                                                          c.description);
            w.second.audit->setAuditResult("0");
        }
        TestContextHandler::reset();
        ProviderRequest::ParameterList out;
        WXNValue value = ProviderRequest::executeMethod(
            NS, pathOf("Test_Thing", "Id", "m1"), "Reset", nullptr, out, c.digest, "192.0.2.9",
            c.withCaller ? caller : WXNTransaction());
        EXPECT_EQ(c.returns, !value.IsNull()) << c.name;
        if (c.expected == nullptr) {
            EXPECT_EQ(0u, TestContextHandler::auditCount()) << c.name;
            continue;
        }
        ASSERT_EQ(1u, TestContextHandler::auditCount()) << c.name;
        TestContextHandler::AuditRecord r;
        ASSERT_TRUE(TestContextHandler::auditRecord(0, r)) << c.name;
        EXPECT_EQ(17920u, r.code) << c.name;
        EXPECT_EQ(1u, r.severity) << c.name;
        EXPECT_EQ(2u, r.category) << c.name;
        EXPECT_EQ(c.expected, r.text) << c.name;
    }
}

TEST_F(ProviderRequestTest, TokenFormsAskTheSecurityPluginAndRefuseQuietly)
{
    w.first.instances = {instanceOf("Test_Thing", "t1")};
    w.assoc.values = {WXNValue(new CWexaValue(instanceOf("Test_Thing", "e1")))};
    w.first.result = WXNValue(new CWexaValue(WXNString("done")));
    ProviderRequest::Token token(new FakeToken());
    WXNInstanceName t1 = pathOf("Test_Thing", "Id", "t1");
    ProviderRequest::ParameterList out;
    w.allowAccess(0);
    w.authorizations();
    EXPECT_TRUE(ProviderRequest::getInstance(token, NS, t1, nullptr).IsNull());
    EXPECT_TRUE(ProviderRequest::enumerateInstances(token, NS, "Test_Thing", nullptr).IsNull());
    EXPECT_TRUE(ProviderRequest::references(token, NS, t1, "").IsNull());
    EXPECT_TRUE(ProviderRequest::associators(token, NS, t1, "Test_Assoc", "", nullptr).IsNull());
    EXPECT_TRUE(ProviderRequest::executeMethod(token, NS, t1, "Reset", nullptr, out).IsNull());
    EXPECT_TRUE(out.IsNull());
    EXPECT_TRUE(w.first.calls.empty() && w.assoc.calls.empty()) << "no provider was asked";
    EXPECT_EQ((std::vector<std::string>{"root/test|Test_Thing|class", "root/test|Test_Thing|class",
                                        "root/test|Test_Thing|class", "root/test|Test_Thing|class",
                                        "root/test|Test_Thing.ExecuteMethod|method"}),
              w.authorizations());

    // Granted: the method goes to the first provider of the class without
    // a probe, and a method type in any letter case names the method.
    w.allowAccess(1);
    WXNValue value = ProviderRequest::executeMethod(token, NS, t1, "Reset", nullptr, out);
    ASSERT_FALSE(value.IsNull());
    EXPECT_EQ("done", str(value->getAsString()));
    EXPECT_EQ(std::vector<std::string>{"executeMethod Reset"}, w.first.calls);
    EXPECT_TRUE(ProviderRequest::_authorize(token, NS, "Test_Thing", "Reset", "METHOD"));
    EXPECT_FALSE(ProviderRequest::_authorize(ProviderRequest::Token(), NS, "Test_Thing", "Reset",
                                             "class"))
        << "a null token is refused";
    EXPECT_EQ((std::vector<std::string>{"root/test|Test_Thing.ExecuteMethod|method",
                                        "root/test|Test_Thing.Reset|METHOD"}),
              w.authorizations());
    EXPECT_EQ(1u, log.count("CIMOM", 2)) << "the null token's warning";
}

TEST_F(ProviderRequestTest, PeerInformationComesFromTheDirectoryProvider)
{
    const struct Case {
        const char* name;
        std::vector<WXNObject> instances;
        bool found;
        const char* address;
        const char* port;
        const char* error;
    } cases[] = {
        {"no instance", {}, false, "unchanged", "unchanged",
         "Could not get WexaDir_LocalSystemInfo from the directory provider."},
        {"no address", {instanceOf("WexaDir_LocalSystemInfo", "s")}, false, "unchanged",
         "unchanged", nullptr},
        {"no port",
         {instanceOf("WexaDir_LocalSystemInfo", "s", {textProperty("peerNodeIP", "10.9.8.7", false)})},
         false, "10.9.8.7", "unchanged",
         "Could not get the peerSecurePort from the WexaDir_LocalSystemInfo in the directory "
         "provider."},
        {"both",
         {instanceOf("WexaDir_LocalSystemInfo", "s",
                     {textProperty("peerNodeIP", "10.9.8.7", false),
                      textProperty("peerSecurePort", "5989", false)})},
         true, "10.9.8.7", "5989", nullptr},
    };
    for (const Case& c : cases) {
        log.lines.clear();
        w.directory.reset();
        w.directory.instances = c.instances;
        WXNString address("unchanged");
        WXNString port("unchanged");
        EXPECT_EQ(c.found, ProviderRequest::getPeerIPInformation(address, port)) << c.name;
        EXPECT_EQ(c.address, str(address)) << c.name;
        EXPECT_EQ(c.port, str(port)) << c.name;
        EXPECT_EQ(std::vector<std::string>{"list WexaDir_LocalSystemInfo"}, w.directory.calls)
            << c.name;
        EXPECT_EQ(1, w.directory.ends) << c.name;
        ASSERT_EQ(c.error ? 1u : 0u, log.lines.size()) << c.name;
        if (c.error) {
            EXPECT_EQ("ProviderRequest::getPeerIPAddress", log.lines[0].source) << c.name;
            EXPECT_EQ(1, log.lines[0].severity) << c.name;
            EXPECT_EQ(c.error, log.lines[0].text) << c.name;
        }
    }
}

}  // namespace
