// The simulated array's run-time class definitions (flags, namespaces, the
// three forms, related instances, associators and references over a class
// family), its generated associations, the scaffolding classes, the
// indication trigger, and the generated schema class VANTOR_Base with its
// qualifier definitions.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <deque>
#include <memory>
#include <string>
#include <vector>

#include "DSF_IndicationControl.h"
#include "PDCConfigDataParser.h"
#include "XmlReaderClassDef.h"
#include "XmlReaderLog.h"
#include "XmlReaderScaffolding.h"
#include "Instance/Instance.h"
#include "Session.h"
#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ApiXMLReaderQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/CIM_ManagedElement.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/ParameterSet.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/QualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/VANTOR_Base.h"
#include "com/vantor/pelk/tirsa/api/base/AnyClassDefSession.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/ind/IndicationBase.h"
#include "com/vantor/pelk/tirsa/api/meta/InstanceVectorCollector.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "support/ExpectFailure.h"
#include "support/FixtureSession.h"
#include "support/LogCapture.h"
#include "support/ModelFakes.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
namespace xr = com::vantor::pelk::tirsa::xmlreader;
using api::Type;
using api::Value;
using tirsatest::expectFailure;

typedef std::vector<std::string> Strings;

// ---------------------------------------------------------------- helpers

Strings names(CI_AutoPtr_U<api::ConstPropertyDefIterator> it)
{
    Strings out;
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}

Strings qualifiers(CI_AutoPtr_U<api::ConstQualifierIterator> it)
{
    Strings out;
    while (it->hasNext())
        out.push_back(it->next().getName());
    return out;
}

// An instance of any class that keeps what it is given and belongs to a
// session of the test's choosing.
class Held : public modeltest::MapInstance {
public:
    Held(const api::ClassDef& cls, api::SessionRef session) : cls(cls), session(std::move(session))
    {
    }
    const api::ClassDef& getClass() const override { return cls; }
    api::SessionRef getSession() const override { return session; }

private:
    const api::ClassDef& cls;
    const api::SessionRef session;
};

api::InstanceRef held(const api::ClassDef& cls, api::SessionRef session = api::SessionRef())
{
    return api::InstanceRef(new Held(cls, std::move(session)));
}

// The factory of the association classes below: an instance holding the
// keys it was made with.
api::InstanceRef makeHeld(const api::SessionRef& session, const api::ClassDef& cls,
                          const api::PropertySet& keys, const api::PropertySet&)
{
    api::InstanceRef made = held(cls, session);
    CI_AutoPtr_U<api::ConstPropertyIterator> it = keys.getAll();
    while (it->hasNext()) {
        const api::Property& p = it->next();
        dynamic_cast<Held&>(*made).put(p.getName(), p.getValue());
    }
    return made;
}

std::string otherNamespace(const api::ClassDef&)
{
    return "root/other";
}

// What the instance functions were called with, in order.
std::vector<std::string>& calls()
{
    static std::vector<std::string> c;
    return c;
}

void relatedA(api::InstanceCollector& out, const xr::ClassDef::ConstInstanceVector& origins,
              const api::ClassDef& assoc, const std::string& role)
{
    calls().push_back("A " + std::to_string(origins.size()) + " " + assoc.getName() + " " + role);
    out.add(held(assoc));
}

void relatedB(api::InstanceCollector& out, const xr::ClassDef::ConstInstanceVector&,
              const api::ClassDef& assoc, const std::string& role)
{
    calls().push_back("B " + role);
    out.add(held(assoc));
    out.add(held(assoc));
}

void assocs(api::InstanceCollector&, const api::ConstInstanceRef& source, const api::ClassDef& a,
            const api::ClassDef& r, const std::string& role, const std::string& resultRole,
            const api::PropertySet&)
{
    calls().push_back("assocs " + source->getClass().getName() + " " + a.getName() + " " +
                      r.getName() + " " + role + " " + resultRole);
}

void refs(api::InstanceCollector&, const api::ConstInstanceRef& source, const api::ClassDef& a,
          const api::ClassDef& r, const std::string& role, const api::PropertySet&)
{
    calls().push_back("refs " + source->getClass().getName() + " " + a.getName() + " " +
                      r.getName() + " " + role);
}

// A provider session over a fixed list of classes, with its cache file in
// /tmp.
class ClassSession : public api::base::AnyClassDefSession {
public:
    ClassSession(std::vector<const api::ClassDef*> classes, const std::string& cache)
        : AnyClassDefSession("test", "t1", com::vantor::pelk::bexl::io::Properties(), cache),
          classes(std::move(classes))
    {
    }

protected:
    void getClassDefs(ClassDefVector& out) const override
    {
        out.insert(out.end(), classes.begin(), classes.end());
    }

private:
    const std::vector<const api::ClassDef*> classes;
};

class CacheFile {
public:
    CacheFile()
    {
        char templ[] = "/tmp/xmlsimcacheXXXXXX";
        const int fd = ::mkstemp(templ);
        if (fd >= 0)
            ::close(fd);
        path = templ;
    }
    ~CacheFile() { ::unlink(path.c_str()); }
    std::string path;
};

api::SessionRef classSession(std::vector<const api::ClassDef*> classes, const CacheFile& file)
{
    return api::SessionRef(new ClassSession(std::move(classes), file.path));
}

// A class with the given keys, all of reference type unless said.
struct AssocClass {
    AssocClass(const api::ClassDef* super, const std::string& name, const Strings& keys,
               bool isAbstract = false, const char* plainKey = nullptr)
    {
        const meta::PropertyDef* prev = nullptr;
        for (const std::string& k : keys) {
            quals.emplace_back(api::getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN), nullptr);
            const Type::TypeE type = plainKey != nullptr && k == plainKey ? Type::TYPE_STRING
                                                                           : Type::TYPE_REFERENCE;
            props.emplace_back(k, type, &quals.back(), prev, nullptr, Value());
            prev = &props.back();
        }
        cd.reset(new xr::ClassDef(super, name, nullptr, prev, nullptr, nullptr,
                                  isAbstract ? nullptr : &makeHeld, nullptr, nullptr, nullptr,
                                  nullptr, nullptr, isAbstract, false, false));
    }
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> props;
    std::unique_ptr<xr::ClassDef> cd;
};

// ---------------------------------------------------------------- ClassDef

TEST(XmlReaderClassDef, FlagsAndNamespaceFromTheThreeBooleans)
{
    struct Row {
        bool noNamespace, async, creatable;
        const char* name;
        xr::ClassDef::NamespaceAccess_f ns;
        bool factory;
        uint64_t flags;
        bool isAbstract;
        const char* nsName;
    };
    const Row rows[] = {
        {false, false, false, "A", nullptr, true, 0x0, false, "root/vantor"},
        {false, true, false, "A", nullptr, true, 0x1, false, "root/vantor"},
        {false, false, true, "A", nullptr, true, 0x10, false, "root/vantor"},
        {false, true, true, "A", &otherNamespace, true, 0x11, false, "root/other"},
        // The first drops every namespace function, given or default.
        {true, false, false, "A", &otherNamespace, false, 0x800, true, nullptr},
        {true, true, true, "A", nullptr, false, 0x811, true, nullptr},
        // ... unless the name carries one.
        {true, false, false, "root/named:A", &otherNamespace, true, 0x800, false, "root/named"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(std::string(r.name) + " flags " + std::to_string(r.flags));
        xr::ClassDef cd(&api::Instance::classDef(), r.name, nullptr, nullptr, nullptr, nullptr,
                        r.factory ? &makeHeld : nullptr, nullptr, nullptr, nullptr, r.ns, nullptr,
                        r.noNamespace, r.async, r.creatable);
        EXPECT_EQ(r.flags, cd.classFlags());
        EXPECT_EQ(r.isAbstract, cd.isAbstract());
        EXPECT_EQ("A", cd.getName());
        if (r.nsName != nullptr) {
            EXPECT_EQ(r.nsName, cd.getNamespace());
        } else {
            EXPECT_THROW(cd.getNamespace(), api::LogicException);
        }
    }
}

TEST(XmlReaderClassDef, TheObjectLayersConstructionCheckStands)
{
    const tirsatest::Failure bad{true, 0, api::ERROR_CLASS_SOFTWARE,
                                 api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                                 "Class A was initialized incorrectly."};
    // A factory without a namespace.
    expectFailure([] {
        xr::ClassDef(&api::Instance::classDef(), "A", nullptr, nullptr, nullptr, nullptr,
                     &makeHeld, nullptr, nullptr, nullptr, nullptr, nullptr, true, false, false);
    }, bad);
    // A namespace in the name and a namespace function (the default one).
    expectFailure([] {
        xr::ClassDef(&api::Instance::classDef(), "root/x:A", nullptr, nullptr, nullptr, nullptr,
                     &makeHeld, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false);
    }, {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
        "Class root/x:A was initialized incorrectly."});
}

TEST(XmlReaderClassDef, WrappingAndInheritingForms)
{
    AssocClass base(&api::Instance::classDef(), "Base", {"Left", "Right"});
    xr::ClassDef wrap(*base.cd, nullptr, &makeHeld, nullptr, nullptr, nullptr, nullptr, nullptr);
    EXPECT_EQ("Base", wrap.getName());
    EXPECT_EQ("root/vantor", wrap.getNamespace());
    EXPECT_EQ(&api::Instance::classDef(), wrap.findSuperClass());
    EXPECT_EQ(0x8u, wrap.classFlags()) << "the object layer's own mark of a stand-in";
    EXPECT_EQ((Strings{"Right", "Left"}), names(wrap.getProperties(true)));
    xr::ClassDef wrapElsewhere(*base.cd, nullptr, &makeHeld, nullptr, nullptr, nullptr,
                               &otherNamespace, nullptr);
    EXPECT_EQ("root/other", wrapElsewhere.getNamespace());

    xr::ClassDef child(base.cd.get(), "Child", nullptr, &makeHeld, nullptr, nullptr, nullptr,
                       nullptr, nullptr, false, false, true);
    EXPECT_EQ(base.cd.get(), child.findSuperClass());
    Strings own = names(child.getProperties(true));
    std::sort(own.begin(), own.end());
    EXPECT_EQ((Strings{"Left", "Right"}), own) << "the superclass's own members";
    EXPECT_EQ(&base.cd->getProperty("Left", true), &child.getProperty("Left", true))
        << "the same definitions";
    EXPECT_EQ(0x10u, child.classFlags());
    EXPECT_EQ("root/vantor", child.getNamespace());
}

TEST(XmlReaderClassDef, CollectionsCallTheirFunctionOrNothing)
{
    AssocClass a(&api::Instance::classDef(), "Assoc", {"L", "R"});
    xr::ClassDef with(&api::Instance::classDef(), "With", nullptr, nullptr, nullptr, nullptr,
                      &makeHeld, nullptr, &assocs, &refs, nullptr, nullptr, false, false, false);
    xr::ClassDef without(&api::Instance::classDef(), "Without", nullptr, nullptr, nullptr,
                         nullptr, &makeHeld, nullptr, nullptr, nullptr, nullptr, nullptr, false,
                         false, false);
    meta::InstanceVectorCollector out;
    const api::InstanceRef source = held(with);
    calls().clear();
    without.collectAssocs(out, source, *a.cd, with, "r", "rr", api::PropertySet::EMPTY);
    without.collectRefs(out, source, *a.cd, with, "r", api::PropertySet::EMPTY);
    EXPECT_TRUE(calls().empty());
    with.collectAssocs(out, source, *a.cd, without, "r", "rr", api::PropertySet::EMPTY);
    with.collectRefs(out, source, *a.cd, without, "r", api::PropertySet::EMPTY);
    EXPECT_EQ((Strings{"assocs With Assoc Without r rr", "refs With Assoc Without r"}), calls());
    EXPECT_TRUE(out.getVector().empty());
    EXPECT_FALSE(xr::ClassDef::degenerateInstFactory(api::SessionRef(), with,
                                                     api::PropertySet::EMPTY,
                                                     api::PropertySet::EMPTY));
}

TEST(XmlReaderClassDef, RelatedInstancesOverTheClassFamily)
{
    AssocClass assoc(&api::Instance::classDef(), "Link", {"L", "R"});
    xr::ClassDef top(&api::Instance::classDef(), "Top", nullptr, nullptr, nullptr, nullptr,
                     &makeHeld, &relatedA, nullptr, nullptr, nullptr, nullptr, false, false, false);
    xr::ClassDef mid(&top, "Mid", nullptr, nullptr, nullptr, nullptr, &makeHeld, nullptr, nullptr,
                     nullptr, nullptr, nullptr, false, false, false);
    xr::ClassDef leaf(&mid, "Leaf", nullptr, nullptr, nullptr, nullptr, &makeHeld, &relatedB,
                      nullptr, nullptr, nullptr, nullptr, false, false, false);
    // A plain class of the family relates nothing.
    meta::ClassDef plain(&top, "root/vantor:Plain", nullptr, nullptr, nullptr, nullptr, nullptr,
                         &makeHeld, nullptr, 0);
    const api::SessionRef session(
        new tirsatest::FixtureSession({&top, &mid, &leaf, &plain}, "fixture:related"));
    const api::InstanceRef origin = held(top, session);

    calls().clear();
    CI_AutoPtr_U<api::InstanceIterator> it =
        top.getRelatedInstances(api::ConstInstanceRef(origin), *assoc.cd, "Antecedent");
    int n = 0;
    while (it->hasNext()) {
        EXPECT_EQ(assoc.cd.get(), &it->next()->getClass());
        ++n;
    }
    EXPECT_EQ(3, n) << "one from Top, two from Leaf";
    EXPECT_EQ((Strings{"A 1 Link Antecedent", "B Antecedent"}), calls());

    calls().clear();
    it = leaf.getRelatedInstances(xr::ClassDef::ConstInstanceVector{origin, origin}, *assoc.cd, "R");
    EXPECT_EQ((Strings{"B R"}), calls()) << "only the class and those below it";
}

TEST(XmlReaderClassDef, RelatedInstancesEdgeCases)
{
    AssocClass assoc(&api::Instance::classDef(), "Link", {"L", "R"});
    xr::ClassDef top(&api::Instance::classDef(), "Top", nullptr, nullptr, nullptr, nullptr,
                     &makeHeld, &relatedA, nullptr, nullptr, nullptr, nullptr, false, false, false);
    calls().clear();
    // No origins: nothing, and no session asked.
    EXPECT_FALSE(top.getRelatedInstances(xr::ClassDef::ConstInstanceVector{}, *assoc.cd, "R")
                     ->hasNext());
    EXPECT_TRUE(calls().empty());
    expectFailure([&] {
        top.getRelatedInstances(xr::ClassDef::ConstInstanceVector{held(top, tirsatest::FixtureSession::standard()),
                                                                  api::ConstInstanceRef()},
                                *assoc.cd, "R");
    }, {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
        "Unable to operate on nil Instance reference."}, "a null origin");
    expectFailure([&] { top.getRelatedInstances(api::ConstInstanceRef(held(top)), *assoc.cd, "R"); },
                  {true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Unable to operate on nil Session reference."});
    EXPECT_TRUE(calls().empty());

    // A session that lacks the class: the sessions of its namespace are
    // asked instead (none here), and the class alone is the family.
    xr::ClassDef quiet(&api::Instance::classDef(), "Quiet", nullptr, nullptr, nullptr, nullptr,
                       &makeHeld, nullptr, nullptr, nullptr, nullptr, nullptr, false, false, false);
    const api::SessionRef lacking(new tirsatest::FixtureSession({}, "fixture:lacking"));
    EXPECT_FALSE(quiet.getRelatedInstances(api::ConstInstanceRef(held(quiet, lacking)), *assoc.cd,
                                           "R")
                     ->hasNext());
    CI_AutoPtr_U<api::InstanceIterator> one =
        top.getRelatedInstances(api::ConstInstanceRef(held(top, lacking)), *assoc.cd, "R");
    ASSERT_TRUE(one->hasNext());
    one->next();
    EXPECT_FALSE(one->hasNext());
    EXPECT_EQ((Strings{"A 1 Link R"}), calls()) << "the class's own function still runs";
}

TEST(XmlReaderClassDef, AllAssociatorsAndReferences)
{
    CacheFile file;
    AssocClass assoc(&api::Instance::classDef(), "Link", {"L", "R"});
    // A plain class chain, whose names the session's namespaces resolve to
    // the provider's classes.
    meta::ClassDef plainTop(&api::Instance::classDef(), "Top", nullptr, nullptr, nullptr, nullptr,
                            nullptr, nullptr, nullptr, 0);
    meta::ClassDef plainLeaf(&plainTop, "Leaf", nullptr, nullptr, nullptr, nullptr, nullptr,
                             nullptr, nullptr, 0);
    xr::ClassDef top(&api::Instance::classDef(), "Top", nullptr, nullptr, nullptr, nullptr,
                     &makeHeld, nullptr, &assocs, &refs, nullptr, nullptr, false, false, false);
    xr::ClassDef topElsewhere(&api::Instance::classDef(), "Top", nullptr, nullptr, nullptr,
                              nullptr, &makeHeld, nullptr, &assocs, &refs, &otherNamespace,
                              nullptr, false, false, false);
    xr::ClassDef leaf(&top, "Leaf", nullptr, nullptr, nullptr, nullptr, &makeHeld, nullptr,
                      &assocs, &refs, nullptr, nullptr, false, false, false);
    const api::SessionRef session = classSession({&top, &topElsewhere, &leaf}, file);
    const auto& acds = dynamic_cast<const api::base::AnyClassDefSession&>(*session);
    meta::InstanceVectorCollector out;

    calls().clear();
    xr::ClassDef::collectAllAssociators(acds, out, held(leaf, session), *assoc.cd, top, "a", "b",
                                        api::PropertySet::EMPTY);
    EXPECT_EQ((Strings{"assocs Leaf Link Top a b"}), calls()) << "the source's own class, once";

    calls().clear();
    xr::ClassDef::collectAllReferences(acds, out, held(plainLeaf, session), *assoc.cd, top, "a",
                                       api::PropertySet::EMPTY);
    // Leaf in root/vantor only, then Top in root/other and root/vantor.
    EXPECT_EQ((Strings{"refs Leaf Link Top a", "refs Leaf Link Top a", "refs Leaf Link Top a"}),
              calls());
    calls().clear();
    xr::ClassDef::collectAllAssociators(acds, out, held(plainTop, session), *assoc.cd, top, "x",
                                        "y", api::PropertySet::EMPTY);
    EXPECT_EQ((Strings{"assocs Top Link Top x y", "assocs Top Link Top x y"}), calls());
    EXPECT_TRUE(out.getVector().empty());
}

// ---------------------------------------------------------------- associations

const api::Instance* target(const api::InstanceRef& made, const std::string& key)
{
    return dynamic_cast<Held&>(*made).stored(key).getReference().get();
}

TEST(XmlReaderAssociation, KeysReferToTheInstanceOfTheirRole)
{
    AssocClass two(&api::Instance::classDef(), "Two", {"Antecedent", "Dependent"});
    AssocClass three(&api::Instance::classDef(), "Three", {"A", "B", "C"});
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const api::InstanceRef first = held(*two.cd), second = held(*two.cd);

    api::InstanceRef made = xr::Association::generateDorvikAssociation(
        session, *two.cd, first, second, "Dependent", api::PropertySet::EMPTY);
    EXPECT_EQ(two.cd.get(), &made->getClass());
    EXPECT_EQ(second.get(), target(made, "Antecedent"));
    EXPECT_EQ(first.get(), target(made, "Dependent"));

    made = xr::Association::generateDorvikAssociation(session, *three.cd, first, second, "B",
                                                      api::PropertySet::EMPTY);
    EXPECT_EQ(second.get(), target(made, "A"));
    EXPECT_EQ(first.get(), target(made, "B"));
    EXPECT_EQ(second.get(), target(made, "C"));
    // A role that names no key, or another case of one: the second everywhere.
    for (const char* role : {"Nobody", "b"}) {
        made = xr::Association::generateDorvikAssociation(session, *three.cd, first, second, role,
                                                          api::PropertySet::EMPTY);
        for (const char* key : {"A", "B", "C"})
            EXPECT_EQ(second.get(), target(made, key)) << role << " " << key;
    }
}

TEST(XmlReaderAssociation, ANonReferenceKeyIsLoggedAndRefused)
{
    AssocClass odd(&api::Instance::classDef(), "Odd", {"Ref", "Id"}, false, "Id");
    tirsatest::LogCapture log;
    const api::InstanceRef a = held(*odd.cd), b = held(*odd.cd);
    expectFailure([&] {
        xr::Association::generateDorvikAssociation(tirsatest::FixtureSession::standard(), *odd.cd,
                                                   a, b, "Ref", api::PropertySet::EMPTY);
    }, {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_FAILED, 0,
        "Found non-reference key property in association Odd: Id"});
    EXPECT_EQ((Strings{"ERROR : Found non-reference key property in association Odd: Id"}),
              log.lines("ERROR"));
}

TEST(XmlReaderAssociation, OnePerConcreteClassOfTheSubtreeDepthFirst)
{
    CacheFile file;
    AssocClass root(&api::Instance::classDef(), "Root", {"L", "R"}, true);
    AssocClass one(root.cd.get(), "One", {"L", "R"});
    AssocClass oneDeep(one.cd.get(), "OneDeep", {"L", "R"});
    AssocClass two(root.cd.get(), "Two", {"L", "R"});
    AssocClass broken(two.cd.get(), "Broken", {"L", "Id"}, false, "Id");
    const api::SessionRef session =
        classSession({root.cd.get(), one.cd.get(), oneDeep.cd.get(), two.cd.get()}, file);
    const api::InstanceRef a = held(*root.cd), b = held(*root.cd);

    meta::InstanceVectorCollector out;
    xr::Association::generateDorvikChildAssociations(out, session, *root.cd, a, b, "L",
                                                     api::PropertySet::EMPTY);
    Strings made;
    for (const api::InstanceRef& i : out.getVector())
        made.push_back(i->getClass().getName());
    // Each parent before its children; siblings in the session's order
    // (its class map's, by name).
    EXPECT_EQ((Strings{"One", "OneDeep", "Two"}), made);
    for (const api::InstanceRef& i : out.getVector()) {
        EXPECT_EQ(a.get(), target(i, "L"));
        EXPECT_EQ(b.get(), target(i, "R"));
    }

    // An abstract association with one concrete child: exactly one.
    CacheFile file2;
    AssocClass lone(&api::Instance::classDef(), "Lone", {"L", "R"}, true);
    AssocClass loneChild(lone.cd.get(), "LoneChild", {"L", "R"});
    meta::InstanceVectorCollector single;
    xr::Association::generateDorvikChildAssociations(
        single, classSession({lone.cd.get(), loneChild.cd.get()}, file2), *lone.cd, a, b, "R",
        api::PropertySet::EMPTY);
    ASSERT_EQ(1u, single.getVector().size());
    EXPECT_EQ("LoneChild", single.getVector()[0]->getClass().getName());

    // A failing class stops the walk and passes the failure on.
    CacheFile file3;
    tirsatest::LogCapture log;
    meta::InstanceVectorCollector partial;
    EXPECT_THROW(xr::Association::generateDorvikChildAssociations(
                     partial, classSession({two.cd.get(), broken.cd.get()}, file3), *two.cd, a, b,
                     "L", api::PropertySet::EMPTY),
                 api::Exception);
    ASSERT_EQ(1u, partial.getVector().size());
    EXPECT_EQ("Two", partial.getVector()[0]->getClass().getName());
}

// ---------------------------------------------------------------- scaffolding

TEST(XmlReaderScaffolding, TheDummyClassDefinition)
{
    const api::ClassDef& cd = xr::XMLReader_Dummy::classDef();
    EXPECT_EQ(&cd, &xr::XMLReader_Dummy::classDef());
    EXPECT_NE(nullptr, dynamic_cast<const xr::ClassDef*>(&cd));
    EXPECT_EQ("XMLReader_Dummy", cd.getName());
    EXPECT_EQ("root/vantor", cd.getNamespace());
    EXPECT_EQ("root/vantor:XMLReader_Dummy", cd.getFqName());
    EXPECT_EQ(&api::VANTOR_Base::classDef(), cd.findSuperClass());
    EXPECT_EQ(0u, cd.classFlags());
    EXPECT_FALSE(cd.isAbstract());
    EXPECT_TRUE(names(cd.getProperties(true)).empty());
    EXPECT_FALSE(cd.getMethods(true)->hasNext());
    EXPECT_EQ((Strings{"Vantor_isleaf", "Description"}), qualifiers(cd.getQualifiers(true)));
    EXPECT_TRUE(cd.getQualifier("Vantor_isleaf", true).getValue().getBoolean());
    EXPECT_EQ("[See documentation for description.]",
              cd.getQualifier("Description", true).getValue().getString());

    // Registered twice in the provider's own list, and only there.
    int seen = 0;
    for (const meta::ClassRegistrar* r = xr::ClassRegistrar::listHead(); r != nullptr;
         r = r->initNext)
        seen += r->getClass == &xr::XMLReader_Dummy::classDef;
    EXPECT_EQ(2, seen);
    xr::ClassRegistrar mine(&api::Instance::classDef);
    EXPECT_EQ(&mine, xr::ClassRegistrar::listHead());
}

TEST(XmlReaderScaffolding, DummyInstancesServeNothing)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const api::ClassDef& cd = xr::XMLReader_Dummy::classDef();
    api::PropertySet keys;
    keys.add(api::Property(cd.getProperty("Name"), Value("d1", Type::TYPE_STRING)));
    api::PropertySet others;
    others.add(api::Property(cd.getProperty("Caption"), Value("c", Type::TYPE_STRING)));
    api::InstanceRef dummy = cd.newInstance(session, keys, others);
    ASSERT_TRUE(dummy);
    EXPECT_EQ(&cd, &dummy->getClass());
    EXPECT_EQ(&cd, &dummy->getClass());
    Strings present;
    CI_AutoPtr_U<api::ConstPropertyIterator> it = dummy->getProperties(true);
    while (it->hasNext()) {
        const api::Property& p = it->next();
        present.push_back(p.getName() + "=" + p.getValue().getString());
    }
    EXPECT_EQ((Strings{"Name=d1"}), present) << "the key alone";
    EXPECT_EQ("d1", dynamic_cast<api::VANTOR_Base&>(*dummy).getName());

    api::ParameterSet params;
    expectFailure([&] { dummy->invokeMethod("Reset", params); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                   "Method \"Reset\" not found."});

    meta::InstanceVectorCollector out;
    xr::XMLReader_Dummy::instCollect(out, session, cd, api::PropertySet::EMPTY);
    xr::XMLReader_Dummy::relatedInsts(out, {dummy}, cd, "r");
    xr::XMLReader_Dummy::associatorsInsts(out, dummy, cd, cd, "r", "rr", api::PropertySet::EMPTY);
    xr::XMLReader_Dummy::referencesInsts(out, dummy, cd, cd, "r", api::PropertySet::EMPTY);
    EXPECT_TRUE(out.getVector().empty());
    EXPECT_FALSE(dynamic_cast<const xr::ClassDef&>(cd)
                     .getRelatedInstances(api::ConstInstanceRef(dummy), cd, "r")
                     ->hasNext());
}

// An indication whose sending is a log line of its own.
class Marked : public api::ind::IndicationBase {
public:
    explicit Marked(api::SessionRef s) : InstanceOps(s), IndicationBase(s) {}
    const api::ClassDef& getClass() const override { return api::Indication::classDef(); }
    void send() override
    {
        xr::xmlreaderLog(com::vantor::pelk::bexl::log::Severity_INFO, __FILE__, __LINE__, "sent");
    }
};

TEST(XmlReaderScaffolding, IndicationsAreSentTheGivenNumberOfTimes)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    com::vantor::pelk::bexl::mem::RcoRef<Marked> indication(new Marked(session));
    DSF_IndicationControl control(session, "unused");
    tirsatest::LogCapture log;
    EXPECT_EQ(0, control.InitiateIndicationDelivery(3, *indication));
    EXPECT_EQ((Strings{"INFO : Sending indication...", "INFO : sent", "INFO : Sending indication...",
                       "INFO : sent", "INFO : Sending indication...", "INFO : sent"}),
              log.lines("INFO"));
    EXPECT_EQ(0, control.InitiateIndicationDelivery(0, *indication));
    EXPECT_EQ("", log.fresh());
}

// ---------------------------------------------------------------- VANTOR_Base

TEST(GeneratedVantorBase, ClassDefinition)
{
    const api::ClassDef& cd = api::VANTOR_Base::classDef();
    EXPECT_EQ(&cd, &api::VANTOR_Base::classDef());
    EXPECT_EQ("VANTOR_Base", cd.getName());
    EXPECT_EQ(&api::CIM_ManagedElement::classDef(), cd.findSuperClass());
    EXPECT_TRUE(cd.isAbstract());
    EXPECT_EQ(0u, cd.classFlags());
    EXPECT_EQ((Strings{"Vantor_base"}), qualifiers(cd.getQualifiers(true)));
    EXPECT_TRUE(cd.getQualifier("Vantor_base", true).getValue().getBoolean());
    EXPECT_EQ((Strings{"Name"}), names(cd.getProperties(true)));
    EXPECT_EQ((Strings{"Name"}), names(cd.getKeyProperties()));
    EXPECT_FALSE(cd.getMethods(false)->hasNext());
    Strings all = names(cd.getProperties(false));
    std::sort(all.begin(), all.end());
    EXPECT_EQ((Strings{"Caption", "Description", "ElementName", "Generation", "InstanceID", "Name"}),
              all);

    const api::PropertyDef& name = cd.getProperty("Name", true);
    EXPECT_EQ(Type::TYPE_STRING, name.getType().getType());
    EXPECT_THROW(name.getReferenceClassDef(), api::LogicException) << "not a reference";
    EXPECT_FALSE(name.getDefaultValue().isAssigned());
    EXPECT_EQ((Strings{"Maxlen", "Key", "Description"}), qualifiers(name.getQualifiers()));
    EXPECT_EQ(256u, name.findQualifier("Maxlen")->getValue().getUint32());
    EXPECT_TRUE(name.findQualifier("Key")->getValue().getBoolean());
    EXPECT_EQ("[See documentation for description.]",
              name.findQualifier("Description")->getValue().getString());
    const meta::PropertyDef* generated = dynamic_cast<const meta::PropertyDef*>(&name);
    ASSERT_NE(nullptr, generated);
    EXPECT_FALSE(generated->isDynamicRead());

    // Registered with the object layer's class list when loaded.
    int seen = 0;
    for (const meta::ClassRegistrar* r = api::core::ApiClassRegistrar::listHead(); r != nullptr;
         r = r->initNext)
        seen += r->getClass == &api::VANTOR_Base::classDef;
    EXPECT_EQ(1, seen);
}

TEST(GeneratedVantorBase, NameAccessors)
{
    com::vantor::pelk::bexl::mem::RcoRef<api::VANTOR_Base> view = modeltest::make<api::VANTOR_Base>();
    EXPECT_FALSE(view->hasName());
    EXPECT_THROW(view->getName(), api::Exception);
    view->setName("array-1");
    EXPECT_TRUE(view->hasName());
    EXPECT_EQ("array-1", view->getName());
    std::string into;
    view->getName(into);
    EXPECT_EQ("array-1", into);
    EXPECT_EQ(Type::TYPE_STRING, modeltest::storeOf(view).stored("Name").getType());
    view->removeName();
    EXPECT_FALSE(view->hasName());
    EXPECT_EQ(&api::VANTOR_Base::classDef(), &view->getClass());
}

TEST(GeneratedVantorBase, QualifierDefinitions)
{
    struct Row {
        const api::QualifierDef& def;
        const char* name;
        uint32_t scope;
    };
    const Row rows[] = {{api::getSourceQualifierDef(), "Source", 0x7},
                        {api::getSourcetypeQualifierDef(), "Sourcetype", 0xF},
                        {api::getNonlocalQualifierDef(), "Nonlocal", 0x8},
                        {api::getNonlocaltypeQualifierDef(), "Nonlocaltype", 0x8}};
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        EXPECT_EQ(r.name, r.def.getName());
        EXPECT_EQ(Type::TYPE_STRING, r.def.getType().getType());
        EXPECT_FALSE(r.def.isTypeArray());
        EXPECT_EQ(r.scope, r.def.getScope());
        EXPECT_EQ(0u, r.def.getFlavor());
        EXPECT_EQ(Type::TYPE_STRING, r.def.getDefault().getType());
        EXPECT_FALSE(r.def.getDefault().isAssigned());
    }
    EXPECT_EQ(&api::getSourceQualifierDef(), &api::getSourceQualifierDef());
}

// ---------------------------------------------------------------- session

TEST(XmlSimSession, RulesByTypeAndNameAnEnumerationOfNothingAndTheFactory)
{
    char dir[] = "/tmp/xmlsimcoreXXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(dir));
    com::vantor::pelk::bexl::io::Properties settings;
    settings.setProperty("db.dir", dir);
    {
        xr::Load load;
        xr::Session* simulated = new xr::Session("t:simarray", settings);
        const api::SessionRef ref(simulated);
        auto rule = [](const char* name, uint64_t to) {
            xr::PerformanceDataConfiguration* r = new xr::PerformanceDataConfiguration;
            r->setPropertyName(name);
            r->setRangeTo(to);
            return r;
        };
        simulated->pushToConfigDataMap(load, 8, "KBytesRead", rule("KBytesRead", 1));
        simulated->pushToConfigDataMap(load, 18, "KBytesRead", rule("KBytesRead", 2));
        simulated->pushToConfigDataMap(load, 8, "KBytesRead", rule("KBytesRead", 3));
        simulated->pushToConfigDataMap(load, -5, "", rule("", 4));
        Strings seen;
        for (const auto& entry : simulated->getPerformanceDataConfiguraionsMap())
            seen.push_back(entry.first + "=" + std::to_string(entry.second->getRangeTo()));
        EXPECT_EQ((Strings{"-5:=4", "18:KBytesRead=2", "8:KBytesRead=3"}), seen)
            << "a later rule of the same key replaces the earlier";

        // The session has no records and no class of that name.
        meta::InstanceVectorCollector out;
        xr::instEnumerate(out, ref, xr::XMLReader_Dummy::classDef(), api::PropertySet::EMPTY);
        EXPECT_TRUE(out.getVector().empty());
        const api::ClassDef& dummy = xr::XMLReader_Dummy::classDef();
        api::PropertySet keys;
        keys.add(api::Property(dummy.getProperty("Name"), Value("d1", Type::TYPE_STRING)));
        const api::InstanceRef made = xr::Instance::NewInstance(ref, dummy, keys, keys);
        ASSERT_TRUE(made);
        EXPECT_EQ(&dummy, &made->getClass());
        EXPECT_EQ(dummy.getNamespace(), made->getNamespace());
        EXPECT_EQ("d1", made->getProperty("Name").getValue().getString());
    }
    ::unlink(xr::Session::session_persist_path("t:simarray", settings).c_str());
    ::rmdir(dir);
}

}  // namespace
