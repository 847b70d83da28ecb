// Class registrars, the metadata initialisation lock and the application
// of a request's constraints to an instance.
#include "com/vantor/pelk/tirsa/api/meta/ClassRegistrar.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "com/vantor/pelk/tirsa/api/InstanceConstraints.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/SessionRef.h"
#include "com/vantor/pelk/tirsa/api/StandardQualifierDefs.h"
#include "com/vantor/pelk/tirsa/api/meta/ApplyConstraints.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/meta/InitLock.h"
#include "com/vantor/pelk/tirsa/api/meta/PropertyDef.h"
#include "com/vantor/pelk/tirsa/api/meta/Qualifier.h"
#include "MetaTestSupport.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::strings;
using metatest::classA;
using metatest::classB;
using metatest::classC;

namespace {

std::vector<std::string> walk(const meta::ClassRegistrar* head)
{
    std::vector<std::string> out;
    for (const meta::ClassRegistrar* cur = head; cur != nullptr; cur = cur->initNext)
        out.push_back(cur->getClass().getName());
    return out;
}

}  // namespace

TEST(ClassRegistrarTest, NewestRegistrarHeadsTheList)
{
    const meta::ClassRegistrar* head = nullptr;
    const meta::ClassRegistrar a(classA, head);
    EXPECT_EQ(&a, head);
    EXPECT_EQ(nullptr, a.initNext);
    const meta::ClassRegistrar b(classB, head);
    const meta::ClassRegistrar c(classC, head);
    EXPECT_EQ(&c, head);
    EXPECT_EQ(&b, c.initNext);
    EXPECT_EQ(&a, b.initNext);
    EXPECT_EQ((std::vector<std::string>{"C", "B", "A"}), walk(head));
}

TEST(ClassRegistrarTest, InitLockIsRecursiveAndExclusive)
{
    std::atomic<bool> inside(false);
    std::atomic<bool> otherEntered(false);
    std::thread other;
    {
        meta::InitLock outer;
        {
            meta::InitLock again;
            meta::InitLock third;
            inside = true;
        }
        // Still held once: another thread waits.
        other = std::thread([&] {
            meta::InitLock lock;
            otherEntered = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_FALSE(otherEntered);
    }
    other.join();
    EXPECT_TRUE(inside);
    EXPECT_TRUE(otherEntered);
}

namespace {

const meta::Qualifier keyTrue(getKeyQualifierDef(), Value(true, Type::TYPE_BOOLEAN));
const meta::PropertyDef sizeDef("Size", Type::TYPE_UINT64, nullptr, nullptr, nullptr, Value());
const meta::PropertyDef idDef("Id", Type::TYPE_UINT32, &keyTrue, &sizeDef, nullptr, Value());
const meta::ClassDef diskBase(nullptr, "DiskBase", nullptr, &idDef);
const meta::PropertyDef labelDef("Label", Type::TYPE_STRING, nullptr, nullptr, nullptr, Value());
const meta::ClassDef disk(&diskBase, "ns:Disk", nullptr, &labelDef, nullptr, nullptr, nullptr,
                          tirsatest::FixtureInstance::make);

// Counts its own population.
class PopulatedInstance : public tirsatest::FixtureInstance {
public:
    PopulatedInstance(Session* session) : FixtureInstance(session, disk, PropertySet::EMPTY) {}
    void assurePopulated() override { ++populations; }
    int populations = 0;
};

}  // namespace

TEST(ClassRegistrarTest, ApplyConstraintsPopulatesWhenAsked)
{
    const PropertyDef& assure = InstanceConstraints::getAssurePopulated();
    const PropertyDef& list = InstanceConstraints::getPropertyList();
    struct Case {
        const char* label;
        std::vector<Property> constraints;
        bool populates;
    };
    const Case cases[] = {
        {"no constraint", {}, false},
        {"AssurePopulated true", {Property(assure, Value(true, Type::TYPE_BOOLEAN))}, true},
        {"AssurePopulated false", {Property(assure, Value(false, Type::TYPE_BOOLEAN))}, false},
        {"AssurePopulated unassigned", {Property(assure, Value(Type::TYPE_BOOLEAN))}, false},
        {"AssurePopulated false, list unassigned",
         {Property(assure, Value(false, Type::TYPE_BOOLEAN)),
          Property(list, Value(Type::TYPE_STRING_ARRAY))},
         true},
        {"list unassigned", {Property(list, Value(Type::TYPE_STRING_ARRAY))}, true},
        {"list empty", {Property(list, strings({}))}, false},
        {"list of keys", {Property(list, strings({"ID", "id"}))}, false},
        {"list with an unknown name and a non-key",
         {Property(list, strings({"Missing", "label"}))},
         true},
        {"list naming an inherited non-key", {Property(list, strings({"Id", "SIZE"}))}, true},
        {"list of unknown names", {Property(list, strings({"Missing"}))}, false},
    };
    Session* raw = new tirsatest::FixtureSession(std::vector<const ClassDef*>{&disk});
    const SessionRef session(raw);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.label);
        PropertySet constraints;
        constraints.load(c.constraints);
        PopulatedInstance* instance = new PopulatedInstance(raw);
        InstanceRef target(instance);
        EXPECT_TRUE(meta::applyConstraints(target, constraints));
        EXPECT_EQ(c.populates ? 1 : 0, instance->populations);
    }
    InstanceRef none;
    EXPECT_FALSE(meta::applyConstraints(none, PropertySet::EMPTY));
}

TEST(ClassRegistrarTest, ApplyConstraintsPassesValueErrors)
{
    Session* raw = new tirsatest::FixtureSession(std::vector<const ClassDef*>{&disk});
    const SessionRef session(raw);
    InstanceRef target(new PopulatedInstance(raw));
    PropertySet scalarList;
    scalarList.add(
        Property(InstanceConstraints::getPropertyList(), Value("Label", Type::TYPE_STRING)));
    metatest::expectFailure([&] { meta::applyConstraints(target, scalarList); },
        {metatest::LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
            "Instance does not contain an array value."});
    PropertySet textAssure;
    textAssure.add(
        Property(InstanceConstraints::getAssurePopulated(), Value("true", Type::TYPE_STRING)));
    metatest::expectFailure([&] { meta::applyConstraints(target, textAssure); },
                            {metatest::LOGIC, ERROR_CLASS_SOFTWARE, ERROR_FAMILY_TYPE_MISMATCH, 0,
                             "Attempt to convert a value to an incompatible type: STRING ==> "
                             "BOOLEAN."});
    // An empty reference reads no constraint.
    InstanceRef none;
    EXPECT_FALSE(meta::applyConstraints(none, scalarList));
}
