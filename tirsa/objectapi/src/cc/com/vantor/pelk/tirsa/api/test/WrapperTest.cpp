// The decorator session, wrapper instances and iterators, the instance
// wrapper and the name-only class definition.
#include <gtest/gtest.h>

#include <sstream>

#include "com/vantor/pelk/bexl/sys/system_error.h"
#include "com/vantor/pelk/tirsa/api/InstanceCollector.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/wrapper/Session.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace wrapper = com::vantor::pelk::tirsa::api::wrapper;
namespace classes = tirsatest::classes;
using api::PropertySet;
using api::Type;
using api::Value;
using tirsatest::expectFailure;
using tirsatest::FixtureSession;

// Wrappers of a type of their own, for a given target class.
class Special : public wrapper::Instance {
public:
    Special(const api::Instance* inst, const std::string& target) { initialize(inst, target); }
    using wrapper::Instance::getWrapped;

protected:
    ~Special() override {}
};

class SpecialWrapper : public wrapper::InstanceWrapper {
public:
    InstanceRef wrap(const api::InstanceRef& instance) override
    {
        return !instance ? InstanceRef() : InstanceRef(new Special(instance.get(), "Instance"));
    }
    ConstInstanceRef wrapConst(const api::ConstInstanceRef& instance) override
    {
        return !instance ? ConstInstanceRef()
                         : ConstInstanceRef(new Special(instance.get(), "Instance"));
    }
};

// A session whose cache hands out no iterator at all.
class NoIteratorSession : public FixtureSession {
public:
    NoIteratorSession() : FixtureSession(classes::all()) {}
    InstanceIteratorRef getCachedInstances(const api::ClassDef&, const PropertySet&) const override
    {
        return InstanceIteratorRef();
    }
};

tirsatest::Failure nilSession()
{
    return {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
            "Attempt to dereference nil Session reference."};
}

void expectNullReference(const std::function<void()>& body, const std::string& what)
{
    SCOPED_TRACE(what);
    try {
        body();
        ADD_FAILURE() << "no exception";
    } catch (const com::vantor::pelk::bexl::sys::system_error& e) {
        EXPECT_EQ(22, e.error());
        EXPECT_STREQ("Attempt to dereference null reference.", e.what());
    }
}

class WrapperTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        fixture = new FixtureSession(classes::all());
        inner = api::SessionRef(fixture);
        disk = tirsatest::makeInstance(*fixture, classes::disk(),
                                       {{"Id", Value(7u, Type::TYPE_UINT32)},
                                        {"System", Value("s", Type::TYPE_STRING)},
                                        {"Label", Value("l", Type::TYPE_STRING)}});
        big = tirsatest::makeInstance(*fixture, classes::bigDisk(),
                                      {{"Id", Value(8u, Type::TYPE_UINT32)},
                                       {"System", Value("s", Type::TYPE_STRING)}});
        fixture->cacheInstance(disk, false, 0);
        fixture->cacheInstance(big, false, 0);
        decorated = wrapper::Session::wrap(inner, wrapper::InstanceWrapper::getWrapper());
    }
    void TearDown() override { fixture->flushCachedInstances(); }

    static const wrapper::Instance* asWrapper(const api::InstanceRef& i)
    {
        return dynamic_cast<const wrapper::Instance*>(i.get());
    }

    FixtureSession* fixture = nullptr;
    api::SessionRef inner;
    api::InstanceRef disk;
    api::InstanceRef big;
    api::SessionRef decorated;
};

TEST_F(WrapperTest, InstancesHandedOutAreWrappedAndForwardEverything)
{
    const std::string name = disk->instanceName();
    const api::InstanceRef found = decorated->findInstance(name, PropertySet::EMPTY);
    ASSERT_NE(nullptr, asWrapper(found));
    EXPECT_NE(disk.get(), found.get());
    EXPECT_EQ(name, found->instanceName());
    EXPECT_EQ(&classes::disk(), &found->getClass());
    EXPECT_EQ(disk->getNamespace(), found->getNamespace());
    EXPECT_EQ(disk->getProperty("Label").get(), found->getProperty("Label").get());
    EXPECT_EQ(disk->findProperty("Label").get(), found->findProperty("Label").get());
    EXPECT_TRUE(found->hasProperty("label"));
    EXPECT_EQ(disk->marshal(true), found->marshal(true));
    EXPECT_TRUE(found->equals(*disk, api::Instance::COMPARE_KEYS));
    std::ostringstream a;
    std::ostringstream b;
    disk->displayFormatted(a, "  ");
    EXPECT_EQ(&b, &found->displayFormatted(b, "  "));
    EXPECT_EQ(a.str(), b.str());
    found->setProperty("Label", Value("new", Type::TYPE_STRING));
    EXPECT_EQ("new", disk->getProperty("Label").getValue().getString());

    EXPECT_EQ(asWrapper(decorated->getInstance(name, PropertySet::EMPTY))->instanceName(), name);
    EXPECT_TRUE(!decorated->findInstance("ns:Disk%Id=99%System=s", PropertySet::EMPTY));
    // Rebuilt instances are the wrapped session's own.
    const api::InstanceRef back = decorated->unmarshal(disk->marshal(true), true);
    EXPECT_EQ(nullptr, asWrapper(back));
    EXPECT_EQ(name, back->instanceName());
}

TEST_F(WrapperTest, WrappersNeverNestAndEachSessionIsANewDecorator)
{
    const api::InstanceRef once = decorated->findInstance(disk->instanceName(), PropertySet::EMPTY);
    const wrapper::InstanceWrapperRef plain = wrapper::InstanceWrapper::getWrapper();
    EXPECT_NE(plain.get(), wrapper::InstanceWrapper::getWrapper().get());
    const api::InstanceRef twice(plain->wrap(once));
    EXPECT_NE(once.get(), twice.get());
    EXPECT_EQ(disk, wrapper::InstanceWrapper::unwrap(twice));
    EXPECT_EQ(disk, wrapper::InstanceWrapper::unwrapConst(api::ConstInstanceRef(twice)));
    EXPECT_EQ(disk, wrapper::InstanceWrapper::unwrap(disk));
    EXPECT_TRUE(!wrapper::InstanceWrapper::unwrap(api::InstanceRef()));
    EXPECT_TRUE(!plain->wrap(api::InstanceRef()));
    EXPECT_TRUE(!plain->wrapConst(api::ConstInstanceRef()));

    // A decorator with its own instance wrapper; the session of one of its
    // instances wraps with a new default one.
    const api::SessionRef special =
        wrapper::Session::wrap(inner, wrapper::InstanceWrapperRef(new SpecialWrapper));
    const api::InstanceRef s = special->findInstance(disk->instanceName(), PropertySet::EMPTY);
    ASSERT_NE(nullptr, dynamic_cast<Special*>(s.get()));
    const api::SessionRef first = s->getSession();
    const api::SessionRef second = s->getSession();
    EXPECT_NE(first.get(), second.get());
    EXPECT_NE(nullptr, dynamic_cast<wrapper::Session*>(first.get()));
    EXPECT_EQ(inner->instanceName(), first->instanceName());
    const api::InstanceRef viaFirst = first->findInstance(disk->instanceName(), PropertySet::EMPTY);
    EXPECT_NE(nullptr, asWrapper(viaFirst));
    EXPECT_EQ(nullptr, dynamic_cast<Special*>(viaFirst.get()));
}

TEST_F(WrapperTest, TheTargetClassOfAWrapperAdmitsItsClassAndSubclasses)
{
    const struct {
        const api::InstanceRef* source;
        const char* target;
        bool admitted;
    } cases[] = {
        {&disk, "Instance", true}, {&big, "Instance", true}, {&disk, "Disk", true},
        {&big, "disk", true},      {&big, "BIGDISK", true},  {&disk, "BigDisk", false},
        {&disk, "instance", false}, {&disk, "Link", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string((*c.source)->getClass().getName()) + " as " + c.target);
        if (c.admitted) {
            const com::vantor::pelk::bexl::mem::RcoRef<Special> made(
                new Special(c.source->get(), c.target));
            EXPECT_EQ(*c.source, made->getWrapped());
        } else {
            expectFailure(
                [&] {
                    const com::vantor::pelk::bexl::mem::RcoRef<Special> refused(
                        new Special(c.source->get(), c.target));
                },
                          {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_TYPE_MISMATCH, 0,
                           "source instance of " + (*c.source)->getClass().getName() +
                               " is not compatible with target wrapper for " + c.target + "."});
        }
    }
}

TEST_F(WrapperTest, ClassDefinitionsAreResolvedByName)
{
    const wrapper::ClassDef byName("disk");
    api::Session::InstanceIteratorRef all = decorated->getInstances(byName, PropertySet::EMPTY);
    std::vector<std::string> names;
    while (all->hasNext()) {
        const api::InstanceRef i = all->next();
        EXPECT_NE(nullptr, asWrapper(i));
        names.push_back(i->instanceName());
    }
    EXPECT_EQ((std::vector<std::string>{disk->instanceName(), big->instanceName()}), names);
    expectFailure([&] { decorated->getInstances(wrapper::ClassDef("Nope"), PropertySet::EMPTY); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_CLASS, 0,
                   "Class 'Nope' not found in any namespace."});
    EXPECT_EQ(&classes::disk(), &wrapper::ClassDef::unwrap(*inner, byName));
    EXPECT_EQ(&classes::link(), &wrapper::ClassDef::unwrap(*inner, classes::link()));

    // A plain definition reaches the wrapped session as it is; a source
    // wrapper instance is replaced by what it wraps, a plain one is not.
    const api::InstanceRef w = decorated->findInstance(disk->instanceName(), PropertySet::EMPTY);
    decorated->getReferences(w, classes::link(), wrapper::ClassDef("Link"), "r", PropertySet::EMPTY);
    EXPECT_EQ("getReferences", fixture->lastCall().op);
    EXPECT_EQ(disk, fixture->lastCall().instance);
    EXPECT_EQ(&classes::link(), fixture->lastCall().first);
    EXPECT_EQ(&classes::link(), fixture->lastCall().second);
    decorated->getAssociators(disk, wrapper::ClassDef("link"), classes::disk(), "r", "rr",
                              PropertySet::EMPTY);
    EXPECT_EQ("getAssociators", fixture->lastCall().op);
    EXPECT_EQ(disk, fixture->lastCall().instance);
    EXPECT_EQ(&classes::link(), fixture->lastCall().first);
    EXPECT_EQ(&classes::disk(), fixture->lastCall().second);

    api::Session::ClassDefVector children = decorated->getClassChildren(wrapper::ClassDef("Disk"));
    EXPECT_EQ(fixture->getClassChildren(classes::disk()), children);
    EXPECT_EQ(&classes::disk(), &decorated->getClass("ns:Disk"));
    EXPECT_EQ(&classes::disk(), decorated->findClass("Disk", true));
}

TEST_F(WrapperTest, TheCacheSeesTheCallersInstanceUnchanged)
{
    fixture->flushCachedInstances();
    const api::InstanceRef w = api::InstanceRef(wrapper::InstanceWrapper::getWrapper()->wrap(disk));
    decorated->cacheInstance(w, false, 0);
    api::Session::InstanceIteratorRef raw = fixture->getCachedInstances(classes::disk(),
                                                                        PropertySet::EMPTY);
    ASSERT_TRUE(raw->hasNext());
    EXPECT_EQ(w, raw->next());
    EXPECT_TRUE(decorated->uncacheInstance(w));
    EXPECT_FALSE(decorated->uncacheInstance(disk));

    fixture->cacheInstance(disk, false, 0);
    fixture->cacheInstance(big, false, 0);
    // Both forms of next advance the wrapped iterator alike.
    api::Session::InstanceIteratorRef cached =
        decorated->getCachedInstances(classes::disk(), PropertySet::EMPTY);
    const api::ConstInstanceIterator& asConst = *cached;
    const api::ConstInstanceRef first = asConst.next();
    const api::InstanceRef second = cached->next();
    EXPECT_EQ(disk->instanceName(), first->instanceName());
    EXPECT_EQ(big->instanceName(), second->instanceName());
    EXPECT_NE(nullptr, dynamic_cast<const wrapper::Instance*>(first.get()));
    EXPECT_FALSE(cached->hasNext());
    expectFailure([&] { cached->next(); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                   "Attempt to iterate beyond end of collection."});

    // No iterator from the wrapped session reads as an empty one.
    const api::SessionRef none = wrapper::Session::wrap(api::SessionRef(new NoIteratorSession),
                                                       wrapper::InstanceWrapper::getWrapper());
    api::Session::InstanceIteratorRef empty =
        none->getCachedInstances(classes::disk(), PropertySet::EMPTY);
    ASSERT_NE(nullptr, empty.get());
    EXPECT_FALSE(empty->hasNext());
    expectFailure([&] { empty->next(); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                   "Attempt to iterate beyond end of collection."});
}

TEST_F(WrapperTest, ANameOnlyDefinitionRefusesAllButItsName)
{
    const wrapper::ClassDef& none = wrapper::Instance::nullClassDef();
    EXPECT_EQ("", none.getName());
    EXPECT_EQ("Instance", wrapper::Instance::classDef().getName());
    EXPECT_EQ(&none, &wrapper::Instance::nullClassDef());
    const api::SessionRef session;
    std::string a;
    std::string b;
    const std::vector<std::pair<const char*, std::function<void()>>> ops = {
        {"classFlags", [&] { none.classFlags(); }},
        {"getNamespace", [&] { none.getNamespace(); }},
        {"getFqName", [&] { none.getFqName(); }},
        {"getFqName", [&] { wrapper::ClassDef::getFqName("ns", "C"); }},
        {"parseFqName", [&] { wrapper::ClassDef::parseFqName("ns:C", a, b); }},
        {"hasSuperClass", [&] { none.hasSuperClass(); }},
        {"getSuperClass", [&] { none.getSuperClass(); }},
        {"findSuperClass", [&] { none.findSuperClass(); }},
        {"hasProperty", [&] { none.hasProperty("p"); }},
        {"getProperty", [&] { none.getProperty("p"); }},
        {"findProperty", [&] { none.findProperty("p"); }},
        {"getProperties", [&] { none.getProperties(); }},
        {"getKeyProperties", [&] { none.getKeyProperties(); }},
        {"hasMethod", [&] { none.hasMethod("m"); }},
        {"getMethod", [&] { none.getMethod("m"); }},
        {"findMethod", [&] { none.findMethod("m"); }},
        {"getMethods", [&] { none.getMethods(); }},
        {"hasQualifier", [&] { none.hasQualifier("q"); }},
        {"getQualifier", [&] { none.getQualifier("q"); }},
        {"findQualifier", [&] { none.findQualifier("q"); }},
        {"getQualifiers", [&] { none.getQualifiers(); }},
        {"getInstances", [&] { none.getInstances(session, PropertySet::EMPTY); }},
        {"getInstances",
         [&] {
             struct Sink : api::InstanceCollector {
                 bool add(const api::InstanceRef&) override { return true; }
             } sink;
             none.getInstances(sink, session, PropertySet::EMPTY);
         }},
        {"isAbstract", [&] { none.isAbstract(); }},
        {"newInstance", [&] { none.newInstance(session, PropertySet::EMPTY, PropertySet::EMPTY); }},
        {"createInstance",
         [&] { none.createInstance(session, PropertySet::EMPTY, PropertySet::EMPTY); }},
        {"deleteInstance", [&] { none.deleteInstance(session, PropertySet::EMPTY); }},
        {"isA", [&] { none.isA(classes::disk()); }},
        {"equals", [&] { none.equals(classes::disk()); }},
    };
    for (const auto& op : ops) {
        expectFailure(op.second,
                      {false, 0, api::ERROR_CLASS_SOFTWARE,
                       api::ERROR_FAMILY_OPERATION_NOT_AVAILABLE, 0,
                       std::string("Operation not available '") + op.first +
                           "' in wrapped ClassDef."},
                      op.first);
    }
}

TEST_F(WrapperTest, MissingPartsFailWithTheNullReferenceErrors)
{
    const std::string name = disk->instanceName();
    // No instance wrapper: single results fail after the call, sources
    // before it, iterators on next; the rest works.
    const api::SessionRef noWrapper = wrapper::Session::wrap(inner, wrapper::InstanceWrapperRef());
    expectNullReference([&] { noWrapper->findInstance(name, PropertySet::EMPTY); }, "find");
    fixture->getReferences(disk, classes::disk(), classes::disk(), "before", PropertySet::EMPTY);
    expectNullReference(
        [&] {
            noWrapper->getReferences(disk, classes::link(), classes::link(), "r",
                                     PropertySet::EMPTY);
        },
        "references");
    EXPECT_EQ("before", fixture->lastCall().role);
    api::Session::InstanceIteratorRef it = noWrapper->getInstances(classes::disk(), PropertySet::EMPTY);
    ASSERT_TRUE(it->hasNext());
    expectNullReference([&] { it->next(); }, "next");
    api::Session::StringVector namespaces;
    noWrapper->getNamespaces(namespaces);
    EXPECT_EQ(api::Session::StringVector{"ns"}, namespaces);

    // No session: every operation fails at the nil session reference.
    const api::SessionRef noSession =
        wrapper::Session::wrap(api::SessionRef(), wrapper::InstanceWrapper::getWrapper());
    expectFailure([&] { noSession->instanceName(); }, nilSession(), "instanceName");
    expectFailure([&] { noSession->findInstance(name, PropertySet::EMPTY); }, nilSession(), "find");
    expectFailure([&] { noSession->start(); }, nilSession(), "start");

    // A wrapper made from nothing fails every forwarded operation.
    const com::vantor::pelk::bexl::mem::RcoRef<Special> empty(new Special(nullptr, "Disk"));
    expectNullReference([&] { empty->instanceName(); }, "instanceName");
    expectNullReference([&] { empty->getSession(); }, "getSession");
    expectNullReference([&] { empty->getClass(); }, "getClass");
    // Never sparse: marshal() asks for the full form, which is forwarded.
    const api::Instance& plainView = *empty;
    expectNullReference([&] { plainView.marshal(); }, "marshal");
}

}  // namespace
