// Checks shared by the tests of the generated model classes: chains read
// back in build order, qualifier chains and whole class definitions against
// the facts, and the classes registered at load.
#ifndef TIRSA_TEST_MODELCHECKS_H
#define TIRSA_TEST_MODELCHECKS_H

#include <gtest/gtest.h>

#include <functional>
#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Exception.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "GeneratedModelFacts.h"

namespace modelchecks {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;
using modelfacts::Quals;
typedef std::vector<std::string> Strings;

// Chains: each element names the one built before it, and the definition
// holds the last one built. The chain is read back from the elements that a
// definition lists, so the order is the build order whatever the listing's.

template <class Meta, class Elem, class Iter>
std::vector<const Meta*> buildOrder(const std::string& where, CI_AutoPtr_U<Iter> it)
{
    std::vector<const Meta*> listed;
    while (it->hasNext()) {
        const Elem& e = it->next();
        const Meta* m;
        if constexpr (std::is_polymorphic<Elem>::value) {
            m = dynamic_cast<const Meta*>(&e);
            EXPECT_NE(nullptr, m) << where << ": an element of another kind";
        } else {
            // Qualifiers have no virtual members: the chains hold only
            // chain elements.
            m = static_cast<const Meta*>(&e);
        }
        if (m != nullptr)
            listed.push_back(m);
    }
    std::set<const Meta*> linked;
    for (const Meta* m : listed)
        if (m->getNext() != nullptr)
            linked.insert(m->getNext());
    std::vector<const Meta*> order;
    for (const Meta* m : listed) {
        if (linked.count(m) == 0) {
            for (const Meta* at = m; at != nullptr; at = at->getNext())
                order.insert(order.begin(), at);
        }
    }
    EXPECT_EQ(listed.size(), order.size()) << where << ": the listing and the chain differ";
    return order;
}

inline std::string text(const Value& v)
{
    try {
        return Type::typeName(v.getType().getType()) + std::string(v.isAssigned() ? " " : " null ") +
               (v.isAssigned() ? v.toString() : std::string());
    } catch (const std::exception& e) {
        return std::string("(") + e.what() + ")";
    }
}

inline void checkQualifiers(const std::string& where, const Quals& want,
                     CI_AutoPtr_U<api::ConstQualifierIterator> listed)
{
    const std::vector<const api::meta::Qualifier*> got =
        buildOrder<api::meta::Qualifier, api::Qualifier>(where, listed);
    Strings wantNames, gotNames;
    for (const modelfacts::QualFact& q : want)
        wantNames.push_back(q.name);
    for (const api::meta::Qualifier* q : got)
        gotNames.push_back(q->getName());
    EXPECT_EQ(wantNames, gotNames) << where << ": qualifier names in chain order";
    for (size_t i = 0; i < want.size() && i < got.size(); ++i) {
        if (wantNames[i] != gotNames[i])
            continue;
        EXPECT_TRUE(want[i].value == got[i]->getValue())
            << where << ", qualifier " << want[i].name << ": " << text(got[i]->getValue())
            << ", wanted " << text(want[i].value);
    }
}

inline bool flagged(const Quals& quals, const char* name)
{
    for (const modelfacts::QualFact& q : quals)
        if (std::string(q.name) == name)
            return q.value == modelfacts::B(true);
    return false;
}

inline const modelfacts::ClassFact* findFact(const std::vector<modelfacts::ClassFact>& facts,
                                             const std::string& name)
{
    for (const modelfacts::ClassFact& f : facts)
        if (name == f.name)
            return &f;
    return nullptr;
}

// The definition functions the registrars hold.
inline std::set<api::meta::ClassRegistrar::ClassDefAccessor_f> registeredAtLoad()
{
    std::set<api::meta::ClassRegistrar::ClassDefAccessor_f> out;
    for (const api::core::ApiClassRegistrar* r = api::core::ApiClassRegistrar::listHead();
         r != nullptr; r = static_cast<const api::core::ApiClassRegistrar*>(r->initNext))
        out.insert(r->getClass);
    return out;
}

typedef std::function<const api::ClassDef*(const std::string&)> DefinitionLookup;

// One generated class definition against its facts: name, superclass
// object, flags, abstract, qualifiers, own properties in build order with
// type, key, required, dynamic read, referenced class, default and
// qualifiers; then every property the chain offers, listed once, each the
// nearest declaration; and no methods. rootNames are the properties that
// classes outside the facts give the chain.
inline void checkClass(const modelfacts::ClassFact& f,
                       const std::vector<modelfacts::ClassFact>& facts,
                       const DefinitionLookup& definitionOf, const Strings& rootNames = {})
{
    const std::string cls = f.name;
    const api::ClassDef* def = definitionOf(cls);
    ASSERT_NE(nullptr, def) << cls;
    EXPECT_EQ(cls, def->getName());
    EXPECT_EQ(definitionOf(f.super), def->findSuperClass()) << cls << ": the superclass object";
    EXPECT_EQ(0u, def->classFlags()) << cls;
    EXPECT_TRUE(def->isAbstract()) << cls;
    checkQualifiers(cls, f.quals, def->getQualifiers(true));

    const std::vector<const api::meta::PropertyDef*> props =
        buildOrder<api::meta::PropertyDef, api::PropertyDef>(cls + " properties",
                                                             def->getProperties(true));
    Strings wantNames, gotNames;
    for (const modelfacts::PropFact& p : f.props)
        wantNames.push_back(p.name);
    for (const api::meta::PropertyDef* p : props)
        gotNames.push_back(p->getName());
    ASSERT_EQ(wantNames, gotNames) << cls << ": properties in build order";
    for (size_t i = 0; i < f.props.size(); ++i) {
        const modelfacts::PropFact& want = f.props[i];
        const api::meta::PropertyDef& got = *props[i];
        const std::string where = cls + "." + want.name;
        const bool key = flagged(want.quals, "Key");
        EXPECT_EQ(want.type, got.getType().getType()) << where << ": type code";
        EXPECT_EQ(key, got.isKey()) << where;
        EXPECT_EQ(key || flagged(want.quals, "Required"), got.isRequired()) << where;
        EXPECT_FALSE(got.isDynamicRead()) << where;
        if (want.type == Type::TYPE_REFERENCE) {
            EXPECT_EQ(want.refClass != nullptr ? definitionOf(want.refClass) : nullptr,
                      got.getReferenceClassDef())
                << where << ": referenced class";
        }
        EXPECT_TRUE(want.def == got.getDefaultValue())
            << where << ": default " << text(got.getDefaultValue());
        checkQualifiers(where, want.quals, got.getQualifiers());
    }

    std::vector<const modelfacts::ClassFact*> chain;
    for (const modelfacts::ClassFact* at = &f; at != nullptr; at = findFact(facts, at->super))
        chain.push_back(at);
    std::set<std::string> visible(rootNames.begin(), rootNames.end());
    for (const modelfacts::ClassFact* at : chain)
        for (const modelfacts::PropFact& p : at->props)
            visible.insert(p.name);
    std::multiset<std::string> listed;
    for (auto it = def->getProperties(false); it->hasNext();)
        listed.insert(it->next().getName());
    EXPECT_EQ(std::multiset<std::string>(visible.begin(), visible.end()), listed) << cls;
    for (const modelfacts::ClassFact* at : chain)
        for (const modelfacts::PropFact& p : at->props) {
            const modelfacts::ClassFact* nearest = nullptr;
            for (const modelfacts::ClassFact* c : chain) {
                for (const modelfacts::PropFact& q : c->props)
                    if (std::string(q.name) == p.name)
                        nearest = c;
                if (nearest != nullptr)
                    break;
            }
            EXPECT_EQ(definitionOf(nearest->name)->findProperty(p.name, true),
                      def->findProperty(p.name, false))
                << cls << "." << p.name << " should be " << nearest->name << "'s";
        }
    EXPECT_FALSE(def->getMethods(false)->hasNext()) << cls;
}

// The labels of the markers open where body failed, innermost first and
// without their lines.
inline Strings openMarkers(const std::function<void()>& body)
{
    try {
        body();
    } catch (const api::Exception& e) {
        Strings out;
        for (const std::string& label : e.trace())
            out.push_back(label.substr(0, label.rfind(':')));
        return out;
    }
    return {"no failure"};
}

}  // namespace modelchecks

#endif
