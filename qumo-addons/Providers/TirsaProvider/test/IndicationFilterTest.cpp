// The import of the provider's own indication filters, filter collections
// and memberships into "interop": normalization into the server's classes,
// what is skipped, the retry limit, and what reaches the log.
#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <vector>

#include "CWexaBaseObject.h"
#include "CWexaInstanceName.h"
#include "CWexaNameSpacePath.h"
#include "CWexaProperty.h"
#include "CWexaValue.h"
#include "IPropertyDef.h"
#include "IWexaInstanceName.h"
#include "IWexaProperty.h"
#include "IWexaRepository.h"
#include "IWexaType.h"
#include "IWexaValue.h"
#include "PluginTestSupport.h"
#include "WexaBaseException.h"
#include "com/vantor/pelk/bexl/type/StringOps.h"
#include "manager/IndicationFilter.h"
#include "translator/Instance.h"

namespace {

using namespace pltest;
using qumo::provider::tirsa::manager::IndicationFilter;

std::string str(const WXNString& t) { return t.isNull() ? std::string() : std::string(t.data(), t.length()); }

bool same(const std::string& a, const std::string& b)
{
    return com::vantor::pelk::bexl::type::StringOps::compareIgnoreCase(a, b) == 0;
}

// A text as the server log holds it: control bytes escaped, '%' doubled.
std::string logged(const std::string& text)
{
    std::string out;
    for (char c : com::vantor::pelk::bexl::type::StringOps::escapeControls(text)) {
        out += c;
        if (c == '%')
            out += '%';
    }
    return out;
}

// A server class: its name, base and property names; nothing else is read.
class ServerClass : public IWexaClass {
public:
    ServerClass(const std::string& ns, const std::string& name, const WXNSmrPtr<IWexaClass>& base,
                std::vector<std::string> properties)
        : ns(ns.c_str()), name(name.c_str()), base(base), properties(std::move(properties))
    {
    }
    WXNString getName() const override { return name; }
    WXNString getNamespace() const override { return ns; }
    WXNSmrPtr<IWexaClass> getBaseClass() const override { return base; }
    StringIteratorRef getPropertyDefNames(bool) const override { return StringIteratorRef(); }
    IPropertyDefIteratorRef getPropertyDefs(bool) const override { return IPropertyDefIteratorRef(); }
    const qumo::IPropertyDef* findPropertyDef(const WXNString& n, bool inherited) const override
    {
        for (const std::string& p : properties)
            if (same(p, str(n)))
                return &def;
        return inherited && !base.IsNull() ? base->findPropertyDef(n, true) : nullptr;
    }
    StringIteratorRef getMethodDefNames(bool) const override { return StringIteratorRef(); }
    IMethodDefIteratorRef getMethodDefs(bool) const override { return IMethodDefIteratorRef(); }
    const qumo::IMethodDef* findMethodDef(const WXNString&, bool) const override { return nullptr; }
    bool isA(const IWexaClass& other) const override
    {
        for (const IWexaClass* c = this; c != nullptr; c = c->getBaseClass().Get())
            if (same(str(c->getName()), str(other.getName())))
                return true;
        return false;
    }
    bool hasFullMetadata() const override { return true; }
    StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
    IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
    const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

private:
    // Only its presence is read.
    class Def : public qumo::IPropertyDef {
    public:
        explicit Def(const IWexaClass& origin) : origin(origin) {}
        const WXNString& getName() const override { return name; }
        const IWexaType& getType() const override { throw std::logic_error("not read"); }
        const IWexaClass& getClassOrigin() const override { return origin; }
        StringIteratorRef getQualifierNames(bool) const override { return StringIteratorRef(); }
        IQualifierIteratorRef getQualifiers(bool) const override { return IQualifierIteratorRef(); }
        const qumo::IQualifier* findQualifier(const WXNString&, bool) const override { return nullptr; }

    private:
        const IWexaClass& origin;
        WXNString name;
    };

    WXNString ns, name;
    WXNSmrPtr<IWexaClass> base;
    std::vector<std::string> properties;
    Def def{*this};
};

// The classes the server knows: the three it imports into in "interop",
// and, unless told otherwise, the provider's classes in its own namespace.
class Repository : public IWexaRepository {
public:
    explicit Repository(bool providerClasses = true)
    {
        const auto add = [&](const std::string& ns, const std::string& cls, const char* base,
                             std::vector<std::string> props) {
            WXNSmrPtr<IWexaClass> b;
            if (base != nullptr)
                b = find(ns, base);
            classes.push_back(WXNSmrPtr<IWexaClass>(new ServerClass(ns, cls, b, std::move(props))));
        };
        std::vector<std::string> spaces{"interop"};
        if (providerClasses)
            spaces.push_back(NS);
        for (const std::string& ns : spaces) {
            add(ns, "CIM_IndicationFilter", nullptr,
                {"CreationClassName", "SystemCreationClassName", "SystemName", "Name", "Query", "QueryLanguage"});
            add(ns, "CIM_FilterCollection", nullptr, {"InstanceID", "CollectionName"});
            add(ns, "CIM_MemberOfCollection", nullptr, {"Collection", "Member"});
        }
        add("interop", "VANTOR_IndicationFilter", "CIM_IndicationFilter", {});
        add("interop", "VANTOR_FilterCollection", "CIM_FilterCollection", {});
        add("interop", "VANTOR_MemberOfCollection", "CIM_MemberOfCollection", {});
        if (!providerClasses)
            return;
        add(NS, "TIRSA_IndicationFilter", "CIM_IndicationFilter", {});
        add(NS, "TIRSA_FilterCollection", "CIM_FilterCollection", {});
    }
    WXNSmrPtr<IWexaClass> getClass(WXNString nameSpace, WXNString className) override
    {
        const WXNSmrPtr<IWexaClass> found = find(str(nameSpace), str(className));
        if (found.IsNull())
            throw WexaBaseException("CIMOM Repository", "", "", "The Class " + className + " is not recognized", 6);
        return found;
    }

private:
    WXNSmrPtr<IWexaClass> find(const std::string& ns, const std::string& cls) const
    {
        for (const WXNSmrPtr<IWexaClass>& c : classes)
            if (same(str(c->getNamespace()), ns) && same(str(c->getName()), cls))
                return c;
        return WXNSmrPtr<IWexaClass>();
    }
    std::vector<WXNSmrPtr<IWexaClass> > classes;
};

// A value as text; references as their full path.
std::string valueText(const WXNSmrPtr<IWexaValue>& v)
{
    if (v.IsNull() || !v->isAssigned())
        return "<null>";
    if (!v->getType().IsNull() && v->getType()->isReference())
        return "<" + str(v->getReference()->toString()) + ">";
    return str(v->getAsString());
}

// An object as its full path, then its non-key properties in order.
std::string describe(const WXNSmrPtr<IWexaObject>& o)
{
    std::string out = str(o->getInstanceName()->toFullPathString());
    for (size_t i = 0; i < o->getNumberOfProperties(true); ++i) {
        const WXNSmrPtr<IWexaProperty> p = o->getPropertyAt(i, true);
        out += std::string(p->isKey() ? " key " : " ") + str(p->getName()) + "=" + valueText(p->getValue());
    }
    return out;
}

// The server end: what exists in "interop" per class, and what each
// creation answers, in order (0: created).
class Server : public IndicationFilter::Server {
public:
    IndicationFilter::ObjectList enumerateInstances(const WXNString& nameSpace, const WXNString& className) override
    {
        enumerated.push_back(str(nameSpace) + ":" + str(className));
        if (enumerateFails)
            throw WexaBaseException("CIMAPI", "", "", "connection refused", 1);
        IndicationFilter::ObjectList out(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
        for (const WXNSmrPtr<IWexaObject>& o : existing)
            if (same(str(o->getClassName()).substr(7), str(className).substr(4)))
                out->append(o);
        out->append(WXNSmrPtr<IWexaObject>());
        return out;
    }
    void createInstance(const WXNString& nameSpace, const WXNSmrPtr<IWexaObject>& instance) override
    {
        EXPECT_EQ("interop", str(nameSpace));
        const size_t i = created.size();
        created.push_back(describe(instance));
        const int answer = i < answers.size() ? answers[i] : 0;
        if (answer == -1)
            throw std::runtime_error("broken");
        if (answer != 0)
            throw WexaBaseException("Provider", "where", "who", WXNString(("refused " + std::to_string(answer)).c_str()), answer);
    }
    std::vector<WXNSmrPtr<IWexaObject> > existing;
    std::vector<int> answers;
    bool enumerateFails = false;
    std::vector<std::string> enumerated;
    std::vector<std::string> created;
};

api::InstanceRef filter(Session& s, const std::string& name, const std::string& system = "array1",
                        const std::string& className = "TIRSA_IndicationFilter")
{
    return s.add(className, {{"CreationClassName", text(className)},
                             {"SystemCreationClassName", text("TIRSA_System")},
                             {"SystemName", text(system)},
                             {"Name", text(name)},
                             {"Query", text("SELECT * FROM CIM_AlertIndication")},
                             {"QueryLanguage", text("DMTF:CQL")},
                             {"Extra", text("not the server's")}});
}

const std::string HOST = "advertised.host";
// The full path of an imported filter of that name.
std::string F(const std::string& name)
{
    return "//" + HOST + "/interop:vantor_indicationfilter.CreationClassName=\"VANTOR_IndicationFilter\",Name=\"" +
           name + "\",SystemCreationClassName=\"QUMO_System\",SystemName=\"" + HOST + "\"";
}

class IndicationFilterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        serverLog().take();
        session.clear();
        bridge.container().n_repository = WXNSmrPtr<IWexaRepository>(new Repository());
    }
    void TearDown() override { session.clear(); }
    // The log without its trace lines.
    std::vector<std::string> problems()
    {
        std::vector<std::string> out;
        for (const std::string& line : serverLog().take())
            if (line.find("|4|") == std::string::npos)
                out.push_back(line);
        return out;
    }

    Session& session = Session::get();
    Context* context = new Context();
    WXNSmrPtr<qumo::IProviderContext> held{context};
    Bridge bridge{held};
    Server server;
    IndicationFilter importer{bridge.container(), server};
};

TEST_F(IndicationFilterTest, FiltersCollectionsAndMembershipsBecomeTheServersOwn)
{
    const api::InstanceRef alerts = filter(session, "Alerts");
    const api::InstanceRef mirrored = filter(session, "tirsaPROVIDER.pltest.Filter.17");
    const api::InstanceRef existing = filter(session, "Existing");
    const api::InstanceRef collection =
        session.add("TIRSA_FilterCollection", {{"InstanceID", text("col1")}, {"CollectionName", text("SNIA")}});
    session.add("TIRSA_MemberOfCollection_FC_IF", {{"Collection", ref(collection)}, {"Member", ref(alerts)}});
    // Its collection end is no collection; its member is not imported.
    session.add("TIRSA_MemberOfCollection_FC_IF", {{"Collection", ref(alerts)}, {"Member", ref(alerts)}});
    session.add("TIRSA_MemberOfCollection_FC_IF", {{"Collection", ref(collection)}, {"Member", ref(mirrored)}});
    // The server has the normalized form of one filter already.
    {
        IndicationFilter probe(bridge.container(), server);
        probe.n_class = Repository().getClass("interop", "VANTOR_IndicationFilter");
        probe.n_instance = qumo::provider::tirsa::translator::C::Instance::f2n(existing);
        ASSERT_EQ(0, probe.normalize());
        server.existing.push_back(probe.n_instance);
    }
    serverLog().take();

    importer.process();
    EXPECT_EQ(3, importer.type);
    EXPECT_EQ((std::vector<std::string>{"interop:CIM_IndicationFilter", "interop:CIM_FilterCollection",
                                        "interop:CIM_MemberOfCollection"}),
              server.enumerated);
    const std::string filterPath = F("Alerts");
    EXPECT_EQ((std::vector<std::string>{
                  filterPath + " key CreationClassName=VANTOR_IndicationFilter key SystemCreationClassName=QUMO_System"
                               " key SystemName=" + HOST + " key Name=Alerts Query=SELECT * FROM CIM_AlertIndication"
                               " QueryLanguage=DMTF:CQL",
                  "//" + HOST + "/interop:vantor_filtercollection.InstanceID=\"col1\" key InstanceID=col1"
                                " CollectionName=SNIA",
                  "//" + HOST + "/interop:vantor_memberofcollection.Collection=\"vantor_filtercollection.InstanceID="
                                "\\\"col1\\\"\",Member=\"vantor_indicationfilter.CreationClassName=\\\"VANTOR_"
                                "IndicationFilter\\\",Name=\\\"Alerts\\\",SystemCreationClassName=\\\"QUMO_System\\\","
                                "SystemName=\\\"" + HOST + "\\\"\" key Collection=<vantor_filtercollection.InstanceID="
                                "\"col1\"> key Member=<vantor_indicationfilter.CreationClassName=\"VANTOR_IndicationFilter\","
                                "Name=\"Alerts\",SystemCreationClassName=\"QUMO_System\",SystemName=\"" + HOST + "\">",
              }),
              server.created);
    EXPECT_EQ(std::vector<std::string>(), problems());
}

// A membership's references as the provider gives them: with their own
// namespace, or with none and so in the namespace of the membership.
TEST_F(IndicationFilterTest, AMembershipsReferencesWithoutANamespaceAreInItsOwn)
{
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > PropertyList;
    const auto key = [](const char* name, const std::string& value) {
        return WXNSmrPtr<IWexaProperty>(new CWexaProperty(WXNString(name), new CWexaValue(WXNString(value.c_str())), true));
    };
    const auto path = [](const std::string& ns) {
        return ns.empty() ? WXNSmrPtr<IWexaNameSpacePath>()
                          : WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath(WXNString("array.host"),
                                                                                 WXNString(ns.c_str())));
    };
    const auto reference = [&](const char* className, const WXNSmrPtr<PropertyList>& keys, const std::string& ns) {
        return WXNSmrPtr<IWexaValue>(
            new CWexaValue(WXNSmrPtr<IWexaInstanceName>(new CWexaInstanceName(WXNString(className), keys, path(ns)))));
    };
    const std::string collectionPart = "Collection=\"vantor_filtercollection.InstanceID=\\\"col1\\\"\"";
    const std::string memberPart = "Member=\"vantor_indicationfilter.CreationClassName=\\\"VANTOR_IndicationFilter\\\","
                                   "Name=\\\"Alerts\\\",SystemCreationClassName=\\\"QUMO_System\\\",SystemName=\\\"" +
                                   HOST + "\\\"\"";
    const std::string imported =
        "//array.host/interop:vantor_memberofcollection." + collectionPart + "," + memberPart +
        " key Collection=<vantor_filtercollection.InstanceID=\"col1\"> key Member=<vantor_indicationfilter."
        "CreationClassName=\"VANTOR_IndicationFilter\",Name=\"Alerts\",SystemCreationClassName=\"QUMO_System\","
        "SystemName=\"" + HOST + "\">";
    struct Case {
        const char* what;
        std::string membership;  // the membership's own namespace
        std::string references;  // that of both references; empty: none
        std::string result;      // the normalized membership; empty: dropped
        bool serverHasThem = true;  // the server's repository has the provider's classes
    };
    const std::vector<Case> cases = {
        {"references with their namespace", NS, NS, imported},
        {"references without one", NS, "", imported},
        {"references elsewhere than the membership", "root/other", NS, imported},
        {"without one, in a namespace without those classes", "root/other", "", ""},
        {"classes only the provider's session has", NS, NS, imported, false},
        {"classes only the provider's session has, elsewhere", "root/other", "", "", false},
    };
    for (const Case& c : cases) {
        WXNSmrPtr<PropertyList> collectionKeys(new PropertyList());
        collectionKeys->append(key("InstanceID", "col1"));
        WXNSmrPtr<PropertyList> filterKeys(new PropertyList());
        filterKeys->append(key("CreationClassName", "TIRSA_IndicationFilter"));
        filterKeys->append(key("Name", "Alerts"));
        filterKeys->append(key("SystemCreationClassName", "TIRSA_System"));
        filterKeys->append(key("SystemName", "array1"));
        WXNSmrPtr<PropertyList> keys(new PropertyList());
        keys->append(new CWexaProperty(WXNString("Collection"),
                                       reference("TIRSA_FilterCollection", collectionKeys, c.references), true));
        keys->append(new CWexaProperty(WXNString("Member"),
                                       reference("TIRSA_IndicationFilter", filterKeys, c.references), true));
        const CWexaInstanceName name(WXNString("TIRSA_MemberOfCollection_FC_IF"), keys, path(c.membership));

        bridge.container().n_repository = WXNSmrPtr<IWexaRepository>(new Repository(c.serverHasThem));
        IndicationFilter probe(bridge.container(), server);
        probe.type = 2;
        probe.n_class = Repository().getClass("interop", "VANTOR_MemberOfCollection");
        probe.n_instance = new CWexaBaseObject(name, WXNSmrPtr<PropertyList>());
        EXPECT_EQ(0, probe.normalize()) << c.what;
        EXPECT_EQ(c.result, probe.n_instance.IsNull() ? std::string() : describe(probe.n_instance)) << c.what;
    }
}

TEST_F(IndicationFilterTest, WhatIsSkippedAndWhatIsLogged)
{
    const api::InstanceRef a = filter(session, "Same", "array1");
    filter(session, "Same", "array2");  // the same once normalized
    filter(session, "Line\nBreak");
    session.add("TIRSA_FilterCollection", {{"InstanceID", text("col1")}});
    // Targets: one listed twice.
    IndicationFilter probe(bridge.container(), server);
    probe.n_class = Repository().getClass("interop", "VANTOR_IndicationFilter");
    probe.n_instance = qumo::provider::tirsa::translator::C::Instance::f2n(a);
    ASSERT_EQ(0, probe.normalize());
    const std::string same = str(probe.n_name);
    server.existing = {probe.n_instance, probe.n_instance};
    server.answers = {7};
    serverLog().take();

    importer.process();
    const std::string newline = F("Line\nBreak");
    EXPECT_EQ(2u, server.created.size());
    const std::string source = "TirsaProvider|";
    EXPECT_EQ((std::vector<std::string>{
                  source + "2|Target instance name has been encountered more than once. occurrence: 2instanceName: " +
                      logged(same),
                  source + "2|Source instance name has been encountered more than once. Skipping current instance. "
                           "occurrence: 2. Current source instanceName: " + logged(same),
                  source + "1|refused 7. Type: Provider. Code: 7. instanceName: " + logged(newline),
              }),
              problems());
}

TEST_F(IndicationFilterTest, TheTraceOfOneFilter)
{
    const api::InstanceRef a = filter(session, "One");
    server.answers = {11};
    importer.process2();
    const std::string before = qumo::provider::tirsa::translator::C::Instance::f2n(a)->getInstanceName()->toFullPathString().data();
    EXPECT_EQ((std::vector<std::string>{
                  "TirsaProvider|4|Source instance name before normalizing: " + logged(before),
                  "TirsaProvider|4|Attempting to create instance. instanceName: " + logged(F("One")),
                  // Already there counts as made; the answer is traced.
                  "TirsaProvider|4|refused 11. instanceName: " + logged(F("One")),
              }),
              serverLog().take());
}

TEST_F(IndicationFilterTest, FiveFailuresOfOneKindEndTheType)
{
    struct Case {
        const char* name;
        std::vector<int> answers;
        size_t attempts;  // of 8 filters
        const char* summary;
    } cases[] = {
        {"all fail", {4, 4, 4, 4, 4, 4, 4, 4}, 5,
         "Filter instances total: 5. Filter instances dropped: 5. Filter instances succeeded: 0. Error code: 4"},
        {"alternating", {4, 5, 4, 5, 4, 5, 4, 5}, 8, nullptr},
        {"successes between", {4, 0, 4, 0, 4, 4, 4, 0}, 7,
         "Filter instances total: 7. Filter instances dropped: 5. Filter instances succeeded: 2. Error code: 4"},
        {"already there", {11, 11, 11, 11, 11, 11, 11, 11}, 8, nullptr},
        {"unknown failures", {-1, -1, -1, -1, -1, 0, 0, 0}, 5,
         "Filter instances total: 5. Filter instances dropped: 5. Filter instances succeeded: 0. Error code: 1"},
        {"a change of code starts again", {4, 4, 4, 4, 6, 6, 6, 6}, 8, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        session.clear();
        for (int i = 0; i < 8; ++i)
            filter(session, "f" + std::to_string(i));
        Server fresh;
        fresh.answers = c.answers;
        IndicationFilter run(bridge.container(), fresh);
        run.process2();
        EXPECT_EQ(c.attempts, fresh.created.size());
        std::vector<std::string> summaries;
        for (const std::string& line : serverLog().take())
            if (line.find("consecutive") != std::string::npos)
                summaries.push_back(line);
        EXPECT_EQ(c.summary == nullptr
                      ? std::vector<std::string>()
                      : std::vector<std::string>{"TirsaProvider|1|Failed to create remaining plugin filter instances "
                                                 "due to consecutive failures of the same error. SessionId: "
                                                 "pltest:plugin. class: CIM_IndicationFilter. " +
                                                 std::string(c.summary) + ". Consecutive retries: 5"},
                  summaries);
    }
}

TEST_F(IndicationFilterTest, MissingClassesFailedListsAndShutdown)
{
    filter(session, "Alerts");
    session.add("TIRSA_FilterCollection", {{"InstanceID", text("col1")}});

    // No filter class: collections are still imported.
    session.hide("CIM_IndicationFilter");
    importer.process();
    EXPECT_EQ(std::vector<std::string>{"interop:CIM_FilterCollection"}, server.enumerated);
    EXPECT_EQ(1u, server.created.size());
    EXPECT_EQ(std::vector<std::string>(), problems());

    // The server's list fails: the import goes on without targets.
    session.clear();
    filter(session, "Alerts");
    Server failing;
    failing.enumerateFails = true;
    IndicationFilter again(bridge.container(), failing);
    again.process();
    EXPECT_EQ(1u, failing.created.size());
    EXPECT_EQ(std::vector<std::string>{"TirsaProvider|1|cimapi.enumerateInstances failed on classpath "
                                       "interop:CIM_IndicationFilter. Attemping to continue ..."},
              problems());

    // Shutting down: nothing is read or made.
    bridge.container().state.shutdown.store(true);
    Server quiet;
    IndicationFilter stopped(bridge.container(), quiet);
    stopped.process();
    EXPECT_EQ(std::vector<std::string>(), quiet.enumerated);
    EXPECT_EQ(std::vector<std::string>(), quiet.created);

    // Without the server's class of the type, nothing is made either.
    bridge.container().state.shutdown.store(false);
    bridge.container().n_repository = WXNSmrPtr<IWexaRepository>();
    Server noClass;
    IndicationFilter blind(bridge.container(), noClass);
    blind.process();
    EXPECT_EQ(std::vector<std::string>(), noClass.created);
    EXPECT_EQ(std::vector<std::string>(), problems());
}

TEST_F(IndicationFilterTest, NormalizingKeepsUnknownKeysAndDropsNamelessInstances)
{
    importer.n_class = Repository().getClass("interop", "VANTOR_FilterCollection");
    importer.type = IndicationFilter::Type_FilterCollection;
    typedef WXNValSlist<WXNSmrPtr<IWexaProperty> > Props;
    WXNSmrPtr<Props> keys(new Props());
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("InstanceID", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("c"))), true)));
    keys->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Odd", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("k"))), true)));
    WXNSmrPtr<Props> others(new Props());
    others->append(WXNSmrPtr<IWexaProperty>(new CWexaProperty("Stray", WXNSmrPtr<IWexaValue>(new CWexaValue(WXNString("s"))), false)));
    const CWexaInstanceName name("TIRSA_FilterCollection", keys,
                                 WXNSmrPtr<IWexaNameSpacePath>(new CWexaNameSpacePath("somehost", NS)));
    importer.n_instance = new CWexaBaseObject(name, others);
    EXPECT_EQ(0, importer.normalize());
    EXPECT_EQ("//somehost/interop:vantor_filtercollection.InstanceID=\"c\",Odd=\"k\" key InstanceID=c key Odd=k",
              describe(importer.n_instance));

    importer.n_instance = WXNSmrPtr<IWexaObject>();
    EXPECT_EQ(1, importer.normalize());
    EXPECT_TRUE(importer.n_name.isNull());
    EXPECT_EQ(std::vector<std::string>{"TirsaProvider|1|Source instance name is NULL"}, problems());

    // The descriptors, and the filter's for any type beyond the last.
    EXPECT_EQ(std::string("TIRSA_MemberOfCollection"), IndicationFilter::getType(2).foreign);
    EXPECT_EQ(std::string("VANTOR_IndicationFilter"), IndicationFilter::getType(3).native);
}

TEST(IndicationFilterReachTest, TheServersOwnClientReachesTheImportsClassesOnly)
{
    struct Case {
        const char* nameSpace;
        const char* className;
        bool creating;
        bool reached;
    } cases[] = {
        {"interop", "CIM_IndicationFilter", false, true},
        {"INTEROP", "cim_filtercollection", false, true},
        {"interop", "CIM_MemberOfCollection", false, true},
        {"interop", "VANTOR_IndicationFilter", true, true},
        {"interop", "VANTOR_FilterCollection", true, true},
        {"interop", "VANTOR_MemberOfCollection", true, true},
        {"interop", "VANTOR_IndicationFilter", false, false},
        {"interop", "CIM_IndicationFilter", true, false},
        {"interop", "CIM_IndicationSubscription", false, false},
        {"interop", "VANTOR_IndicationSubscription", true, false},
        {"interop", "", true, false},
        {"root/cimv2", "CIM_IndicationFilter", false, false},
        {"root/cimv2", "VANTOR_IndicationFilter", true, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.reached, IndicationFilter::reaches(c.nameSpace, c.className, c.creating))
            << c.nameSpace << ":" << c.className << (c.creating ? " create" : " list");
}

}  // namespace
