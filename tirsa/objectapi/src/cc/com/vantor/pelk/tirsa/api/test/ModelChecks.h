// Checks shared by the tests of the generated model classes: chains read
// back in build order, and qualifier chains against the facts.
#ifndef TIRSA_TEST_MODELCHECKS_H
#define TIRSA_TEST_MODELCHECKS_H

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <type_traits>
#include <vector>

#include "CI_AutoPtr_U.h"
#include "com/vantor/pelk/tirsa/api/Iterator.h"
#include "com/vantor/pelk/tirsa/api/Qualifier.h"
#include "com/vantor/pelk/tirsa/api/Type.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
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

}  // namespace modelchecks

#endif
