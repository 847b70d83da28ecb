#include <gtest/gtest.h>

#include <deque>
#include <functional>
#include <memory>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaDef.h"
#include "com/vantor/pelk/tirsa/api/NamedValue.h"
#include "com/vantor/pelk/tirsa/api/Parameter.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/meta/Iterators.h"
#include "com/vantor/pelk/tirsa/api/meta/MethodDef.h"
#include "com/vantor/pelk/tirsa/api/meta/ParameterDef.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/QualifierDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
namespace meta = com::vantor::pelk::tirsa::api::meta;
using api::Type;
using api::Value;
namespace classes = tirsatest::classes;

const tirsatest::Failure END{true, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_LOGICAL, 0,
                             "Attempt to iterate beyond end of collection."};

// The four names of every collection, in the order they are declared.
const std::vector<std::string> DECLARED{"beta", "Alpha", "alp", "_x"};
// Ignoring case, the shorter first on a common prefix.
const std::vector<std::string> IGNORING_CASE{"_x", "alp", "Alpha", "beta"};
// Plain byte order.
const std::vector<std::string> PLAIN_ORDER{"Alpha", "_x", "alp", "beta"};

// Definitions of every kind named after DECLARED, chained in that order,
// and the collections the iterators walk.
struct Collections {
    std::deque<meta::QualifierDef> qualDefs;
    std::deque<meta::Qualifier> quals;
    std::deque<meta::PropertyDef> props;
    std::deque<meta::MethodDef> methods;
    std::deque<meta::ParameterDef> params;
    meta::PropertyDefVector propVector;
    meta::MethodDefVector methodVector;
    meta::ParameterDefVector paramVector;
    meta::QualifierVector qualVector;
    meta::ClassDefVector classVector;
    meta::PropertyDefMap propMap;
    meta::MethodDefMap methodMap;
    meta::ParameterDefMap paramMap;
    meta::QualifierMap qualMap;
    std::vector<api::Property> propValues;
    std::vector<api::Parameter> paramValues;
    meta::NamedValueCollection namedValues;

    Collections()
    {
        const meta::Qualifier* q = nullptr;
        const meta::PropertyDef* p = nullptr;
        const meta::MethodDef* m = nullptr;
        const meta::ParameterDef* a = nullptr;
        for (auto n = DECLARED.rbegin(); n != DECLARED.rend(); ++n) {
            qualDefs.emplace_back(*n, Type::TYPE_STRING, 511, nullptr, 0);
            quals.emplace_back(qualDefs.back(), Value(*n, Type::TYPE_STRING), q);
            q = &quals.back();
            props.emplace_back(*n, Type::TYPE_STRING, nullptr, p, nullptr, Value());
            p = &props.back();
            methods.emplace_back(*n, Type::TYPE_UINT32, nullptr, nullptr, m);
            m = &methods.back();
            params.emplace_back(*n, Type::TYPE_UINT32, nullptr, a);
            a = &params.back();
        }
        for (; p != nullptr; p = p->getNext(), q = q->getNext(), m = m->getNext(), a = a->getNext()) {
            propVector.push_back(p);
            methodVector.push_back(m);
            paramVector.push_back(a);
            qualVector.push_back(q);
            propMap[p->getName()] = p;
            methodMap[m->getName()] = m;
            paramMap[a->getName()] = a;
            qualMap[q->getName()] = q;
            propValues.emplace_back(*p, Value(p->getName(), Type::TYPE_STRING));
            paramValues.emplace_back(*a, Value(1u, Type::TYPE_UINT32));
            namedValues.emplace(p->getName(), api::NamedValue(p->getName(), Value(), false));
        }
        classVector = {&classes::disk(), &classes::link()};
    }
};

Collections& data()
{
    static Collections c;
    return c;
}

std::string nameOf(const api::ClassDef& d) { return d.getName(); }
std::string nameOf(const api::MetaDef& d) { return d.getName(); }
std::string nameOf(const api::Qualifier& q) { return q.getName(); }
std::string nameOf(const api::Property& p) { return p.getName(); }
std::string nameOf(const api::Parameter& p) { return p.getName(); }
std::string nameOf(const api::NamedValue& v) { return v.getName(); }

// Asking twice must not skip an element.
template <class It>
std::vector<std::string> walk(const It& it)
{
    std::vector<std::string> out;
    while (it.hasNext() && it.hasNext())
        out.push_back(nameOf(it.next()));
    return out;
}

template <class It>
void expectEnd(It& it)
{
    EXPECT_FALSE(it.hasNext());
    const It& read_only = it;
    tirsatest::expectFailure([&] { read_only.next(); }, END, "next() const");
    tirsatest::expectFailure([&] { it.next(); }, END, "next()");
    EXPECT_FALSE(it.hasNext());
}

// Walks a full iterator and an empty one of the same class.
template <class It>
void checkKind(const char* what, const std::function<It*()>& full,
               const std::function<It*()>& none, const std::vector<std::string>& expected)
{
    SCOPED_TRACE(what);
    std::unique_ptr<It> it(full());
    EXPECT_EQ(expected, walk(*it));
    expectEnd(*it);
    std::unique_ptr<It> empty(none());
    expectEnd(*empty);
}

template <class It, class Vector>
It* filled(const Vector& source)
{
    It* it = new It;
    it->getVector().assign(source.begin(), source.end());
    it->setBegin();
    return it;
}

TEST(IteratorsTest, EveryKindWalksItsCollectionInOrderAndFailsAtTheEnd)
{
    Collections& c = data();
    static const meta::PropertyDefVector noProps;
    static const meta::MethodDefVector noMethods;
    static const meta::QualifierVector noQuals;
    static const meta::PropertyDefMap noPropMap;
    static const meta::MethodDefMap noMethodMap;
    static const meta::ParameterDefMap noParamMap;
    static const meta::QualifierMap noQualMap;
    std::vector<api::Property> noPropValues;
    std::vector<api::Parameter> noParamValues;
    meta::NamedValueCollection noNamedValues;

    checkKind<meta::ClassDefVectorIterator>(
        "ClassDefVectorIterator", [&] { return filled<meta::ClassDefVectorIterator>(c.classVector); },
        [] { return new meta::ClassDefVectorIterator; }, {"Disk", "Link"});
    checkKind<meta::MethodDefVectorIterator>(
        "MethodDefVectorIterator",
        [&] { return filled<meta::MethodDefVectorIterator>(c.methodVector); },
        [] { return new meta::MethodDefVectorIterator; }, DECLARED);
    checkKind<meta::ParameterDefVectorIterator>(
        "ParameterDefVectorIterator",
        [&] { return filled<meta::ParameterDefVectorIterator>(c.paramVector); },
        [] { return new meta::ParameterDefVectorIterator; }, DECLARED);
    checkKind<meta::PropertyDefVectorIterator>(
        "PropertyDefVectorIterator",
        [&] { return filled<meta::PropertyDefVectorIterator>(c.propVector); },
        [] { return new meta::PropertyDefVectorIterator; }, DECLARED);
    checkKind<meta::QualifierVectorIterator>(
        "QualifierVectorIterator",
        [&] { return filled<meta::QualifierVectorIterator>(c.qualVector); },
        [] { return new meta::QualifierVectorIterator; }, DECLARED);

    checkKind<meta::MethodDefConstVectorIterator>(
        "MethodDefConstVectorIterator",
        [&] { return new meta::MethodDefConstVectorIterator(c.methodVector.begin() + 1, c.methodVector.end()); },
        [] { return new meta::MethodDefConstVectorIterator(noMethods.begin(), noMethods.end()); },
        {"Alpha", "alp", "_x"});
    checkKind<meta::PropertyDefConstVectorIterator>(
        "PropertyDefConstVectorIterator",
        [&] { return new meta::PropertyDefConstVectorIterator(c.propVector.begin(), c.propVector.end() - 1); },
        [] { return new meta::PropertyDefConstVectorIterator(noProps.begin(), noProps.end()); },
        {"beta", "Alpha", "alp"});
    checkKind<meta::QualifierConstVectorIterator>(
        "QualifierConstVectorIterator",
        [&] { return new meta::QualifierConstVectorIterator(c.qualVector.begin(), c.qualVector.end()); },
        [] { return new meta::QualifierConstVectorIterator(noQuals.begin(), noQuals.end()); },
        DECLARED);

    checkKind<meta::ConstMethodDefIterator>(
        "ConstMethodDefIterator", [&] { return new meta::ConstMethodDefIterator(&c.methods.back()); },
        [] { return new meta::ConstMethodDefIterator(nullptr); }, DECLARED);
    checkKind<meta::MethodDefIterator>(
        "MethodDefIterator", [&] { return new meta::MethodDefIterator(&c.methods.back()); },
        [] { return new meta::MethodDefIterator(nullptr); }, DECLARED);
    checkKind<meta::ConstParameterDefIterator>(
        "ConstParameterDefIterator", [&] { return new meta::ConstParameterDefIterator(&c.params.back()); },
        [] { return new meta::ConstParameterDefIterator(nullptr); }, DECLARED);
    checkKind<meta::ParameterDefIterator>(
        "ParameterDefIterator", [&] { return new meta::ParameterDefIterator(&c.params.back()); },
        [] { return new meta::ParameterDefIterator(nullptr); }, DECLARED);
    checkKind<meta::ConstPropertyDefIterator>(
        "ConstPropertyDefIterator", [&] { return new meta::ConstPropertyDefIterator(&c.props.back()); },
        [] { return new meta::ConstPropertyDefIterator(nullptr); }, DECLARED);
    checkKind<meta::PropertyDefIterator>(
        "PropertyDefIterator", [&] { return new meta::PropertyDefIterator(&c.props.back()); },
        [] { return new meta::PropertyDefIterator(nullptr); }, DECLARED);
    checkKind<meta::ConstQualifierIterator>(
        "ConstQualifierIterator", [&] { return new meta::ConstQualifierIterator(&c.quals.back()); },
        [] { return new meta::ConstQualifierIterator(nullptr); }, DECLARED);
    checkKind<meta::QualifierIterator>(
        "QualifierIterator", [&] { return new meta::QualifierIterator(&c.quals.back()); },
        [] { return new meta::QualifierIterator(nullptr); }, DECLARED);

    checkKind<meta::ConstMethodDefMapIterator>(
        "ConstMethodDefMapIterator", [&] { return new meta::ConstMethodDefMapIterator(c.methodMap); },
        [] { return new meta::ConstMethodDefMapIterator(noMethodMap); }, IGNORING_CASE);
    checkKind<meta::ConstParameterDefMapIterator>(
        "ConstParameterDefMapIterator",
        [&] { return new meta::ConstParameterDefMapIterator(c.paramMap); },
        [] { return new meta::ConstParameterDefMapIterator(noParamMap); }, IGNORING_CASE);
    checkKind<meta::ConstPropertyDefMapIterator>(
        "ConstPropertyDefMapIterator", [&] { return new meta::ConstPropertyDefMapIterator(c.propMap); },
        [] { return new meta::ConstPropertyDefMapIterator(noPropMap); }, IGNORING_CASE);
    checkKind<meta::ConstQualifierMapIterator>(
        "ConstQualifierMapIterator", [&] { return new meta::ConstQualifierMapIterator(c.qualMap); },
        [] { return new meta::ConstQualifierMapIterator(noQualMap); }, IGNORING_CASE);

    checkKind<meta::ConstPropertyIterator>(
        "ConstPropertyIterator", [&] { return new meta::ConstPropertyIterator(c.propValues); },
        [&] { return new meta::ConstPropertyIterator(noPropValues); }, DECLARED);
    checkKind<meta::PropertyIterator>(
        "PropertyIterator", [&] { return new meta::PropertyIterator(c.propValues); },
        [&] { return new meta::PropertyIterator(noPropValues); }, DECLARED);
    checkKind<meta::ConstParameterIterator>(
        "ConstParameterIterator", [&] { return new meta::ConstParameterIterator(c.paramValues); },
        [&] { return new meta::ConstParameterIterator(noParamValues); }, DECLARED);
    checkKind<meta::ParameterIterator>(
        "ParameterIterator", [&] { return new meta::ParameterIterator(c.paramValues); },
        [&] { return new meta::ParameterIterator(noParamValues); }, DECLARED);
    checkKind<meta::ConstNamedValueIterator>(
        "ConstNamedValueIterator", [&] { return new meta::ConstNamedValueIterator(c.namedValues); },
        [&] { return new meta::ConstNamedValueIterator(noNamedValues); }, PLAIN_ORDER);
    checkKind<meta::NamedValueIterator>(
        "NamedValueIterator", [&] { return new meta::NamedValueIterator(c.namedValues); },
        [&] { return new meta::NamedValueIterator(noNamedValues); }, PLAIN_ORDER);

    meta::EmptyPropertyIterator noProperty;
    expectEnd(noProperty);
    meta::EmptyInstanceIterator noInstance;
    expectEnd(noInstance);
}

TEST(IteratorsTest, ModifiableIteratorsHandOutTheElementsInPlace)
{
    Collections& c = data();
    meta::PropertyIterator props(c.propValues);
    EXPECT_EQ(&c.propValues[0], &props.next());
    meta::NamedValueIterator named(c.namedValues);
    EXPECT_EQ(&c.namedValues.begin()->second, &named.next());
    meta::ParameterIterator params(c.paramValues);
    EXPECT_EQ(&c.paramValues[0], &params.next());
    meta::PropertyDefIterator defs(&c.props.back());
    EXPECT_EQ(static_cast<const api::PropertyDef*>(&c.props.back()), &defs.next());
}

TEST(IteratorsTest, DetachedIteratorsStayAtTheEndWhenTheSetGrows)
{
    const api::PropertyDef& extra = *data().propVector[0];
    std::vector<api::Property> values;
    meta::ConstPropertyIterator early(values);
    EXPECT_FALSE(early.hasNext());
    values.emplace_back(extra, Value());
    EXPECT_FALSE(early.hasNext());

    meta::NamedValueCollection named;
    meta::NamedValueIterator late(named);
    tirsatest::expectFailure([&] { late.next(); }, END);
    named.emplace("n", api::NamedValue("n", Value(), false));
    EXPECT_FALSE(late.hasNext());

    std::vector<api::Parameter> params{api::Parameter(*data().paramVector[0], Value())};
    meta::ParameterIterator read(params);
    read.next();
    EXPECT_FALSE(read.hasNext());
    params.emplace_back(*data().paramVector[1], Value());
    EXPECT_FALSE(read.hasNext());
}

TEST(IteratorsTest, CopiesWalkOnTheirOwn)
{
    Collections& c = data();
    meta::ConstPropertyDefIterator list(&c.props.back());
    meta::ConstPropertyDefIterator list_copy(list);
    list_copy.next();
    EXPECT_EQ(DECLARED, walk(list));
    EXPECT_EQ(std::vector<std::string>(DECLARED.begin() + 1, DECLARED.end()), walk(list_copy));

    meta::ConstQualifierMapIterator map(c.qualMap);
    map.next();
    meta::ConstQualifierMapIterator map_copy(map);
    map_copy.next();
    EXPECT_EQ(std::vector<std::string>(IGNORING_CASE.begin() + 1, IGNORING_CASE.end()), walk(map));
    EXPECT_EQ(std::vector<std::string>(IGNORING_CASE.begin() + 2, IGNORING_CASE.end()),
              walk(map_copy));

    // A copy of a detached iterator is detached too.
    meta::ConstQualifierMapIterator detached(map);
    EXPECT_FALSE(detached.hasNext());
}

TEST(IteratorsTest, OwningVectorsFillRewindAndShareTheirInstances)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    auto disk = [&](uint32_t id) {
        return tirsatest::makeInstance(*session, classes::disk(),
                                       {{"Id", Value(id, Type::TYPE_UINT32)},
                                        {"System", Value("s", Type::TYPE_STRING)}});
    };
    const api::InstanceRef one = disk(1);
    api::InstanceRef kept;
    {
        std::unique_ptr<meta::InstanceVectorIterator> it(new meta::InstanceVectorIterator);
        EXPECT_FALSE(it->hasNext());
        it->getVector().push_back(one);
        it->getVector().push_back(disk(2));
        // Read before setBegin: the index starts at the first element.
        EXPECT_EQ(one.get(), it->next().get());
        it->setBegin();
        EXPECT_EQ(one.get(), it->next().get());
        kept = it->next();
        expectEnd(*it);
        it->setBegin();
        const meta::InstanceVectorIterator& read_only = *it;
        EXPECT_EQ(one.get(), read_only.next().get());
        EXPECT_EQ(2u, one->refCount(true));
    }
    EXPECT_EQ(1u, one->refCount(true));
    ASSERT_TRUE(kept);
    EXPECT_EQ(Value(2u, Type::TYPE_UINT32), kept->getProperty("Id").getValue());
    EXPECT_EQ(1u, kept->refCount(true));
}

}  // namespace
