// Class definitions: names and namespaces, members with inheritance and
// overrides, keys first, proxies, instance operations and completion under
// concurrent first use.
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "MetaTestSupport.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::text;
using metatest::expectFailure;
using metatest::LOGIC;
using metatest::PLAIN;

namespace {

const meta::QualifierDef noteDef("Note", Type::TYPE_STRING, 0, nullptr, 0);
const meta::Qualifier keyTrue(getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN));

std::atomic<int> factoryCalls(0);
std::atomic<int> namespaceCalls(0);

InstanceRef makeFixture(const SessionRef& session, const ClassDef& type, const PropertySet& keys,
                        const PropertySet& constraints)
{
    ++factoryCalls;
    return tirsatest::FixtureInstance::make(session, type, keys, constraints);
}

InstanceRef makeNothing(const SessionRef&, const ClassDef&, const PropertySet&,
                        const PropertySet&)
{
    ++factoryCalls;
    return InstanceRef();
}

std::string testNamespace(const ClassDef&)
{
    ++namespaceCalls;
    return "root/test";
}

// Base (abstract root): Description, Note; K2 (key), P, P2; Stop, Run.
const meta::Qualifier baseNote(noteDef, text("base note"));
const meta::Qualifier baseDesc(getDescriptionQualifierDef(), text("base"), &baseNote);
const meta::PropertyDef baseP2("P2", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
const meta::PropertyDef baseP("P", Type::TYPE_STRING, nullptr, &baseP2, nullptr, Value());
const meta::PropertyDef baseK2("K2", Type::TYPE_UINT32, &keyTrue, &baseP, nullptr, Value());
const meta::MethodDef baseRun("Run", Type::TYPE_UINT32, nullptr, nullptr, nullptr);
const meta::MethodDef baseStop("Stop", Type::TYPE_UINT32, nullptr, nullptr, &baseRun);
const meta::ClassDef base(nullptr, "Base", &baseDesc, &baseK2, &baseStop);

// ns:Child below Base: Note; K1 (key), P, p2; Run.
const meta::Qualifier childNote(noteDef, text("child note"));
const meta::PropertyDef childLowerP2("p2", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
const meta::PropertyDef childP("P", Type::TYPE_STRING, nullptr, &childLowerP2, nullptr, Value());
const meta::PropertyDef childK1("K1", Type::TYPE_UINT32, &keyTrue, &childP, nullptr, Value());
const meta::MethodDef childRun("Run", Type::TYPE_UINT32, nullptr, nullptr, nullptr);
const meta::ClassDef child(&base, "ns:Child", &childNote, &childK1, &childRun, nullptr, nullptr,
                           makeFixture, nullptr, meta::ClassDef::CLS_CREATABLE);

template <class Iterator>
std::vector<const void*> members(CI_AutoPtr_U<Iterator> it)
{
    std::vector<const void*> out;
    while (it->hasNext())
        out.push_back(&it->next());
    return out;
}

template <class Iterator>
std::vector<std::string> namesOf(CI_AutoPtr_U<Iterator> it)
{
    std::vector<std::string> out;
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}

}  // namespace

TEST(ClassDefTest, QualifiedConcreteAndAbstractNames)
{
    const int before = factoryCalls + namespaceCalls;
    EXPECT_FALSE(child.isAbstract());
    EXPECT_EQ("Child", child.getName());
    EXPECT_EQ("ns", child.getNamespace());
    EXPECT_EQ("ns:Child", child.getFqName());
    EXPECT_EQ(before, factoryCalls + namespaceCalls);

    EXPECT_TRUE(base.isAbstract());
    EXPECT_EQ("Base", base.getName());
    EXPECT_EQ(":Base", base.getFqName());
    for (int attempt = 0; attempt < 2; ++attempt)
        expectFailure([] { base.getNamespace(); },
                      {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0,
                       "Class Base is abstract and has no namespace."});
    EXPECT_EQ(&base, &child.getSuperClass());
    EXPECT_TRUE(child.hasSuperClass());
    EXPECT_FALSE(base.hasSuperClass());
    EXPECT_EQ(nullptr, base.findSuperClass());
    expectFailure([] { base.getSuperClass(); },
                  {PLAIN, ERROR_CLASS_UNSUPPORTED_OPERATION, ERROR_FAMILY_INVALID_SUPERCLASS, 0,
                   "Class Base has no super class."});
    EXPECT_TRUE(child.isA(base));
    EXPECT_FALSE(base.isA(child));
}

TEST(ClassDefTest, InconsistentConstructionFails)
{
    struct Case {
        const char* name;
        meta::ClassDef::NamespaceAccess_f ns;
        meta::ClassDef::InstanceFactory_f factory;
    };
    const Case cases[] = {
        {"ns:Both", testNamespace, makeFixture},
        {"NoFactory", testNamespace, nullptr},
        {"ns:NoFactory", nullptr, nullptr},
        {"AbstractWithFactory", nullptr, makeFixture},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        expectFailure(
            [&] {
                meta::ClassDef def(nullptr, c.name, nullptr, nullptr, nullptr, nullptr, c.ns,
                                   c.factory);
            },
            {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
             std::string("Class ") + c.name + " was initialized incorrectly."});
    }
    // The iterators handed to a constructor that fails are not leaked.
    CI_AutoPtr_U<ConstQualifierIterator> quals(new meta::ConstQualifierIterator(&childNote));
    CI_AutoPtr_U<ConstPropertyDefIterator> props(new meta::ConstPropertyDefIterator(&childK1));
    CI_AutoPtr_U<ConstMethodDefIterator> meths(new meta::ConstMethodDefIterator(&childRun));
    expectFailure(
        [&] {
            meta::ClassDef def(nullptr, "ns:X", quals, props, meths, nullptr, nullptr, nullptr,
                               nullptr, 0);
        },
        {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER, 0,
         "Class ns:X was initialized incorrectly."});
    EXPECT_EQ(nullptr, props.get());
}

TEST(ClassDefTest, NamespaceFunctionRunsOnceOnFirstUse)
{
    const int before = namespaceCalls;
    const meta::ClassDef viaFq(nullptr, "Named", nullptr, nullptr, nullptr, nullptr,
                               testNamespace, makeFixture);
    EXPECT_FALSE(viaFq.isAbstract());
    EXPECT_EQ(before, namespaceCalls);
    EXPECT_EQ("root/test:Named", viaFq.getFqName());
    EXPECT_EQ("root/test", viaFq.getNamespace());
    EXPECT_EQ("root/test:Named", viaFq.getFqName());
    EXPECT_EQ(before + 1, namespaceCalls);

    const meta::ClassDef viaNs(nullptr, "Named", nullptr, nullptr, nullptr, nullptr,
                               testNamespace, makeFixture);
    EXPECT_EQ("root/test", viaNs.getNamespace());
    EXPECT_EQ("root/test:Named", viaNs.getFqName());
    EXPECT_EQ(before + 2, namespaceCalls);
}

TEST(ClassDefTest, PropertiesKeysFirstAndOverridesByExactName)
{
    // Local keys, inherited keys, local non-keys, inherited non-keys; the
    // local P hides the inherited P, p2 does not hide P2.
    EXPECT_EQ((std::vector<const void*>{&childK1, &baseK2, &childP, &childLowerP2, &baseP2}),
              members(child.getProperties(false)));
    EXPECT_EQ((std::vector<const void*>{&childK1, &baseK2}), members(child.getKeyProperties()));
    EXPECT_EQ((std::vector<const void*>{&childK1, &childP, &childLowerP2}),
              members(child.getProperties(true)));
    EXPECT_EQ((std::vector<const void*>{&baseK2}), members(base.getKeyProperties()));
    EXPECT_EQ((std::vector<const void*>{&baseK2, &baseP, &baseP2}),
              members(base.getProperties(false)));

    struct Case {
        const char* name;
        bool localonly;
        const PropertyDef* found;
    };
    const Case cases[] = {
        {"p2", false, &childLowerP2}, {"P2", false, &childLowerP2}, {"p", false, &childP},
        {"k2", false, &baseK2},       {"K2", true, nullptr},         {"k1", true, &childK1},
        {"Nope", false, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.found, child.findProperty(c.name, c.localonly));
        EXPECT_EQ(c.found != nullptr, child.hasProperty(c.name, c.localonly));
        if (c.found != nullptr)
            EXPECT_EQ(c.found, &child.getProperty(c.name, c.localonly));
        else
            expectFailure([&] { child.getProperty(c.name, c.localonly); },
                          {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                           std::string("Property \"") + c.name + "\" not found."});
    }
}

TEST(ClassDefTest, MethodsAndQualifiersInherit)
{
    EXPECT_EQ((std::vector<const void*>{&childRun, &baseStop}), members(child.getMethods(false)));
    EXPECT_EQ((std::vector<const void*>{&baseStop, &baseRun}), members(base.getMethods(false)));
    EXPECT_EQ(&childRun, child.findMethod("RUN", false));
    EXPECT_EQ(&baseStop, &child.getMethod("stop", false));
    EXPECT_FALSE(child.hasMethod("Stop", true));
    expectFailure([] { child.getMethod("Stop", true); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Method \"Stop\" not found."});

    EXPECT_EQ((std::vector<const void*>{&childNote, &baseDesc}),
              members(child.getQualifiers(false)));
    EXPECT_EQ((std::vector<const void*>{&childNote}), members(child.getQualifiers(true)));
    EXPECT_EQ((std::vector<const void*>{&baseDesc, &baseNote}), members(base.getQualifiers(false)));
    EXPECT_EQ(&childNote, child.findQualifier("note", false));
    EXPECT_EQ(&baseDesc, &child.getQualifier("DESCRIPTION", false));
    EXPECT_TRUE(child.hasQualifier("Description", false));
    EXPECT_FALSE(child.hasQualifier("Description", true));
    expectFailure([] { child.getQualifier("Description", true); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Qualifier \"Description\" not found."});
}

TEST(ClassDefTest, LocalListingOrderByForm)
{
    const meta::PropertyDef x2("x", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
    const meta::PropertyDef beta("beta", Type::TYPE_STRING, nullptr, &x2, nullptr, Value());
    const meta::PropertyDef x1("X", Type::TYPE_STRING, nullptr, &beta, nullptr, Value());
    const meta::PropertyDef alp("alp", Type::TYPE_STRING, nullptr, &x1, nullptr, Value());
    const meta::PropertyDef alpha("Alpha", Type::TYPE_STRING, nullptr, &alp, nullptr, Value());
    const meta::ClassDef linked(nullptr, "Linked", nullptr, &alpha);
    // Linked form: list order, duplicates kept; a find gives the later.
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alp", "X", "beta", "x"}),
              namesOf(linked.getProperties(true)));
    EXPECT_EQ((std::vector<std::string>{"Alpha", "alp", "X", "beta", "x"}),
              namesOf(linked.getProperties(false)));
    EXPECT_EQ(&x2, linked.findProperty("X"));

    // Iterator form: the name map, ignoring case.
    CI_AutoPtr_U<ConstQualifierIterator> quals(new meta::ConstQualifierIterator(&baseDesc));
    CI_AutoPtr_U<ConstPropertyDefIterator> props(new meta::ConstPropertyDefIterator(&alpha));
    CI_AutoPtr_U<ConstMethodDefIterator> meths(new meta::ConstMethodDefIterator(&baseStop));
    const meta::ClassDef mapped(nullptr, "Mapped", quals, props, meths, nullptr, nullptr, nullptr,
                                nullptr, 0);
    EXPECT_EQ(nullptr, props.get());
    EXPECT_EQ((std::vector<std::string>{"alp", "Alpha", "beta", "x"}),
              namesOf(mapped.getProperties(true)));
    EXPECT_EQ((std::vector<std::string>{"Run", "Stop"}), namesOf(mapped.getMethods(true)));
    EXPECT_EQ((std::vector<std::string>{"Description", "Note"}),
              namesOf(mapped.getQualifiers(false)));
    EXPECT_EQ(&x2, mapped.findProperty("X"));

    // A definition that never used its iterators deletes them.
    CI_AutoPtr_U<ConstQualifierIterator> q2(new meta::ConstQualifierIterator(&baseDesc));
    CI_AutoPtr_U<ConstPropertyDefIterator> p2(new meta::ConstPropertyDefIterator(&alpha));
    CI_AutoPtr_U<ConstMethodDefIterator> m2(new meta::ConstMethodDefIterator(&baseStop));
    {
        const meta::ClassDef unused(
            nullptr, "Unused", q2, p2, m2, nullptr, nullptr, nullptr, nullptr, 0);
    }
}

TEST(ClassDefTest, ProxyAnswersFromTheWrappedDefinition)
{
    const meta::ClassDef named(child, nullptr, testNamespace, makeFixture, nullptr, 0x01);
    EXPECT_EQ("Child", named.getName());
    EXPECT_EQ("root/test:Child", named.getFqName());
    EXPECT_EQ(0x09u, named.classFlags());
    EXPECT_EQ(&base, named.findSuperClass());
    EXPECT_EQ(members(child.getProperties(false)), members(named.getProperties(false)));
    EXPECT_EQ(members(child.getProperties(true)), members(named.getProperties(true)));
    EXPECT_EQ(members(child.getKeyProperties()), members(named.getKeyProperties()));
    EXPECT_EQ(members(child.getMethods(false)), members(named.getMethods(false)));
    EXPECT_EQ(members(child.getQualifiers(false)), members(named.getQualifiers(false)));
    EXPECT_EQ(&childLowerP2, named.findProperty("P2"));
    EXPECT_EQ(&baseStop, &named.getMethod("Stop"));
    EXPECT_FALSE(named.hasQualifier("Description", true));
    expectFailure([&] { named.getProperty("K2", true); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_FOUND, 0,
                   "Property \"K2\" not found."});

    // Without a namespace function a concrete class is wrapped by its
    // qualified name.
    const meta::ClassDef byFq(child, nullptr, nullptr, makeFixture, nullptr, 0);
    EXPECT_EQ("Child", byFq.getName());
    EXPECT_EQ("ns", byFq.getNamespace());
    EXPECT_EQ("ns:Child", byFq.getFqName());
    const meta::ClassDef abstractProxy(base, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_TRUE(abstractProxy.isAbstract());
    EXPECT_EQ(":Base", abstractProxy.getFqName());
}

namespace {

class CountingCollector : public InstanceCollector {
public:
    bool add(const InstanceRef&) override
    {
        ++added;
        return true;
    }
    int added = 0;
};

void collectTwo(InstanceCollector& instances, const SessionRef& session, const ClassDef& type,
                const PropertySet& constraints)
{
    instances += type.newInstance(session, constraints, PropertySet::EMPTY);
    instances += type.newInstance(session, constraints, PropertySet::EMPTY);
}

int deletions = 0;

void deleteOne(const SessionRef&, const ClassDef&, const PropertySet&)
{
    ++deletions;
}

}  // namespace

TEST(ClassDefTest, InstanceOperationsGoToTheFunctions)
{
    const SessionRef none;
    const SessionRef session(new tirsatest::FixtureSession({&child}));

    // No collector function: nothing happens, not even the session check.
    CountingCollector collector;
    child.getInstances(collector, none, PropertySet::EMPTY);
    EXPECT_EQ(0, collector.added);

    const meta::ClassDef collecting(nullptr, "ns:Collecting", nullptr, nullptr, nullptr,
                                    collectTwo, nullptr, makeFixture, deleteOne, 0);
    collecting.getInstances(collector, session, PropertySet::EMPTY);
    EXPECT_EQ(2, collector.added);
    const metatest::Failure nilSession{LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_INVALID_PARAMETER,
                                       0, "Unable to operate on nil Session reference."};
    expectFailure([&] { collecting.getInstances(collector, none, PropertySet::EMPTY); },
                  nilSession);
    expectFailure([&] { collecting.getInstances(none, PropertySet::EMPTY); }, nilSession);
    expectFailure([&] { collecting.newInstance(none, PropertySet::EMPTY, PropertySet::EMPTY); },
                  nilSession);
    expectFailure([&] { collecting.deleteInstance(none, PropertySet::EMPTY); }, nilSession);
    collecting.deleteInstance(session, PropertySet::EMPTY);
    EXPECT_EQ(1, deletions);
    expectFailure([&] { child.deleteInstance(session, PropertySet::EMPTY); },
        {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0,
            "Instances of class Child cannot be deleted."});
    expectFailure(
        [&] { collecting.createInstance(session, PropertySet::EMPTY, PropertySet::EMPTY); },
        {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_NOT_SUPPORTED, 0,
            "Class Collecting cannot be created explicitly."});

    // getInstances asks the session.
    CI_AutoPtr_U<InstanceIterator> listed = child.getInstances(session, PropertySet::EMPTY);
    EXPECT_FALSE(listed->hasNext());

    PropertySet keys;
    keys.add(Property(childK1, Value(uint32_t(3), Type::TYPE_UINT32)));
    InstanceRef made = child.newInstance(session, keys, PropertySet::EMPTY);
    ASSERT_TRUE(!!made);
    EXPECT_EQ(&child, &made->getClass());
    EXPECT_EQ(3u, made->getProperty("K1").getValue().getUint32());
}

TEST(ClassDefTest, NewInstanceWithoutAnInstance)
{
    const SessionRef session(new tirsatest::FixtureSession(std::vector<const ClassDef*>()));
    const meta::ClassDef empty(nullptr, "ns:Empty", nullptr, nullptr, nullptr, nullptr, nullptr,
                               makeNothing);
    expectFailure([&] { empty.newInstance(session, PropertySet::EMPTY, PropertySet::EMPTY); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0,
                   "Class Empty is abstract and cannot be instantiated. (factory is NOT NULL)"});
    expectFailure([&] { base.newInstance(session, PropertySet::EMPTY, PropertySet::EMPTY); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0,
                   "Class Base is abstract and cannot be instantiated. (factory is NULL)"});
}

namespace {

const char* const INTERCEPT = "com.vantor.tirsa.api.interceptCreateInstance";
bool sawIntercept = false;

InstanceRef makeRecording(const SessionRef& session, const ClassDef& type, const PropertySet& keys,
                          const PropertySet& constraints)
{
    sawIntercept = constraints.contains(INTERCEPT);
    return tirsatest::FixtureInstance::make(session, type, keys, constraints);
}

}  // namespace

TEST(ClassDefTest, CreateInstanceMarksTheConstraintsAndPopulates)
{
    const meta::ClassDef creatable(&base, "ns:Creatable", nullptr, &childK1, nullptr, nullptr,
                                   nullptr, makeRecording, nullptr, meta::ClassDef::CLS_CREATABLE);
    const SessionRef session(new tirsatest::FixtureSession({&creatable}));
    PropertySet props;
    props.add(Property(childK1, Value(uint32_t(5), Type::TYPE_UINT32)));
    props.add(Property(childP, text("p")));
    PropertySet constraints;
    constraints.add(Property(childLowerP2, text("kept")));
    InstanceRef made = creatable.createInstance(session, props, constraints);
    ASSERT_TRUE(!!made);
    EXPECT_TRUE(sawIntercept);
    EXPECT_FALSE(constraints.contains(INTERCEPT));
    const auto& fixture = dynamic_cast<const tirsatest::FixtureInstance&>(*made);
    EXPECT_EQ((std::vector<std::string>{"P"}), fixture.privilegedWrites());
    EXPECT_EQ("p", made->getProperty("P").getValue().getString());

    const meta::PropertyDef intercept(INTERCEPT, Type::TYPE_BOOLEAN, nullptr, nullptr, nullptr,
                                      Value());
    constraints.add(Property(intercept, Value(true, Type::TYPE_BOOLEAN)));
    expectFailure([&] { creatable.createInstance(session, props, constraints); },
                  {PLAIN, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_ALREADY_EXISTS, 0,
                   std::string("Collection already contains Property \"") + INTERCEPT + "\""});
}

namespace {

// Counts the key tests, which only the key-first cache makes.
class CountedProperty : public meta::PropertyDef {
public:
    CountedProperty(const char* name, const meta::Qualifier* quals, const meta::PropertyDef* next)
        : meta::PropertyDef(name, Type::TYPE_UINT32, quals, next, nullptr, Value())
    {
    }
    bool isKey() const override
    {
        ++keyTests;
        return meta::PropertyDef::isKey();
    }
    static std::atomic<int> keyTests;
};
std::atomic<int> CountedProperty::keyTests(0);

}  // namespace

TEST(ClassDefTest, CompletionRunsOnceUnderConcurrentFirstUse)
{
    const CountedProperty rootB("B", nullptr, nullptr);
    const CountedProperty rootA("A", &keyTrue, &rootB);
    const meta::ClassDef root(nullptr, "Root", &baseDesc, &rootA, &baseStop);
    const CountedProperty leafD("D", nullptr, nullptr);
    const CountedProperty leafC("C", &keyTrue, &leafD);
    std::atomic<int> calls(0);
    static std::atomic<int>* counter;
    counter = &calls;
    const meta::ClassDef leaf(
        &root, "Leaf", &childNote, &leafC, &childRun, nullptr,
        [](const ClassDef&) -> std::string {
            ++*counter;
            // Widen the window in which the other threads arrive.
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            return "root/race";
        },
        makeFixture);

    constexpr int THREADS = 8;
    struct Seen {
        std::string fq;
        std::vector<const void*> props, keys, methods, quals;
    };
    std::vector<Seen> seen(THREADS);
    std::atomic<int> ready(0);
    std::vector<std::thread> threads;
    for (int i = 0; i < THREADS; ++i)
        threads.emplace_back([&, i] {
            ++ready;
            while (ready < THREADS)
                std::this_thread::yield();
            seen[i].fq = leaf.getFqName();
            seen[i].props = members(leaf.getProperties(false));
            seen[i].keys = members(leaf.getKeyProperties());
            seen[i].methods = members(leaf.getMethods(false));
            seen[i].quals = members(leaf.getQualifiers(false));
        });
    for (std::thread& t : threads)
        t.join();

    EXPECT_EQ(1, calls);
    // Four properties, each tested once by the one cache.
    EXPECT_EQ(4, CountedProperty::keyTests);
    const std::vector<const void*> props{&leafC, &rootA, &leafD, &rootB};
    for (const Seen& s : seen) {
        EXPECT_EQ("root/race:Leaf", s.fq);
        EXPECT_EQ(props, s.props);
        EXPECT_EQ((std::vector<const void*>{&leafC, &rootA}), s.keys);
        EXPECT_EQ((std::vector<const void*>{&childRun, &baseStop}), s.methods);
        EXPECT_EQ((std::vector<const void*>{&childNote, &baseDesc}), s.quals);
    }
}

TEST(ClassDefTest, FailuresNameTheirOperation)
{
    const SessionRef none;
    struct Case {
        std::function<void()> call;
        const char* label;
    };
    const Case cases[] = {
        {[] { child.getProperty("x"); }, "com.vantor.pelk.tirsa.api.meta.ClassDef.getProperty()"},
        {[] { child.getMethod("x"); }, "com.vantor.pelk.tirsa.api.meta.ClassDef.getMethod()"},
        {[] { base.getNamespace(); }, "com.vantor.pelk.tirsa.api.meta.ClassDef.getNamespace()"},
        {[] { base.getSuperClass(); }, "com.vantor.pelk.tirsa.api.meta.ClassDef.getSuperClass()"},
        {[&] { base.newInstance(none, PropertySet::EMPTY, PropertySet::EMPTY); },
         "com.vantor.pelk.tirsa.api.meta.ClassDef.newInstance()"},
        {[&] { base.deleteInstance(none, PropertySet::EMPTY); },
         "com.vantor.pelk.tirsa.api.meta.ClassDef.deleteInstance()"},
        {[] { meta::ClassDef bad(nullptr, "ns:Bad"); },
         "com.vantor.pelk.tirsa.api.meta.ClassDef.ClassDef()"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        metatest::expectWhere(c.call, c.label);
    }
}

namespace {

// Fails its first key test.
class FlakyProperty : public meta::PropertyDef {
public:
    FlakyProperty(const char* name, const meta::PropertyDef* next)
        : meta::PropertyDef(name, Type::TYPE_UINT32, nullptr, next, nullptr, Value())
    {
    }
    bool isKey() const override
    {
        if (failures++ == 0)
            throw LogicException(0, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, 0,
                                 "first test fails");
        return meta::PropertyDef::isKey();
    }
    mutable int failures = 0;
};

}  // namespace

TEST(ClassDefTest, ACacheStepThatThrowsIsTriedAgain)
{
    const meta::PropertyDef last("Last", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
    const FlakyProperty flaky("Flaky", &last);
    const meta::PropertyDef first("First", Type::TYPE_UINT32, &keyTrue, &flaky, nullptr, Value());
    const meta::ClassDef flakyClass(&base, "Flaky", nullptr, &first);
    expectFailure([&] { flakyClass.getProperties(false); },
                  {LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0, "first test fails"});
    EXPECT_EQ((std::vector<const void*>{&first, &baseK2, &flaky, &last, &baseP, &baseP2}),
              members(flakyClass.getProperties(false)));
    EXPECT_EQ((std::vector<const void*>{&first, &baseK2}), members(flakyClass.getKeyProperties()));
}
