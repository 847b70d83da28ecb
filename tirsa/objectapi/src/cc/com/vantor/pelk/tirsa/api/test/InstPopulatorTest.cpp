#include <gtest/gtest.h>

#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Property.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/ind/InstPopulator.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using api::Type;
using api::Value;
using api::ind::InstPopulator;
namespace classes = tirsatest::classes;

api::PropertySet diskData()
{
    const api::ClassDef& d = classes::disk();
    api::PropertySet data;
    data.insert(d.getProperty("Id")) = Value(7u, Type::TYPE_UINT32);
    data.insert(d.getProperty("Size")) = Value(10ull, Type::TYPE_UINT64);  // Write false
    data.insert(d.getProperty("Label")) = Value("l", Type::TYPE_STRING);
    return data;
}

TEST(InstPopulatorTest, ClassMakesTheInstanceThenEveryNonKeyIsWrittenPrivileged)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const api::InstanceRef made =
        InstPopulator::createPopulated(session, classes::disk(), diskData(), api::PropertySet::EMPTY,
                                       false);
    auto& inst = dynamic_cast<tirsatest::FixtureInstance&>(*made);
    EXPECT_EQ(&classes::disk(), &inst.getClass());
    EXPECT_EQ((std::vector<std::string>{"Size", "Label"}), inst.privilegedWrites());
    EXPECT_EQ(Value(7u, Type::TYPE_UINT32), inst.getProperty("Id").getValue());
    EXPECT_EQ(Value(10ull, Type::TYPE_UINT64), inst.getProperty("Size").getValue());
    EXPECT_EQ(Value("l", Type::TYPE_STRING), inst.getProperty("Label").getValue());
    // A client write of the same property is refused.
    EXPECT_THROW(inst.setProperty("Size", Value(1ull, Type::TYPE_UINT64)), api::Exception);
}

TEST(InstPopulatorTest, UserCreationGoesThroughTheClassAndItsFailuresPass)
{
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    // The fixture classes are not marked creatable.
    tirsatest::expectFailure(
        [&] {
            InstPopulator::createPopulated(session, classes::disk(), diskData(),
                                           api::PropertySet::EMPTY, true);
        },
        {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_SUPPORTED, 0,
         "Class Disk cannot be created explicitly."});
    // A property the class does not know fails in the write.
    api::PropertySet data = diskData();
    data.insert(classes::link().getProperty("Weight")) = Value(1u, Type::TYPE_UINT32);
    tirsatest::expectFailure(
        [&] {
            InstPopulator::createPopulated(session, classes::disk(), data, api::PropertySet::EMPTY,
                                           false);
        },
        {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
         "Property \"Weight\" not found."});
}

// The factory of a class that announces what it makes, as a provider that
// registers an instance where other threads read it: the instance it
// makes holds the whole set given.
api::InstanceRef makeWhole(const api::SessionRef& session, const api::ClassDef& type,
                           const api::PropertySet& data, const api::PropertySet&)
{
    return api::InstanceRef(new tirsatest::FixtureInstance(session.get(), type, data));
}

TEST(InstPopulatorTest, NothingIsWrittenIntoAnInstanceItsClassMadeWhole)
{
    static const tirsatest::FixtureClass announcing("ns:Announced", nullptr,
                                                    {{"Id", Type::TYPE_UINT32, true, false, nullptr},
                                                     {"Size", Type::TYPE_UINT64, false, true, nullptr},
                                                     {"Label", Type::TYPE_STRING, false, false, nullptr}},
                                                    &makeWhole);
    const api::ClassDef& c = announcing.def();
    api::PropertySet data;
    data.insert(c.getProperty("Id")) = Value(7u, Type::TYPE_UINT32);
    data.insert(c.getProperty("Size")) = Value(10ull, Type::TYPE_UINT64);
    data.insert(c.getProperty("Label")) = Value("l", Type::TYPE_STRING);
    const api::SessionRef session = tirsatest::FixtureSession::standard();
    const api::InstanceRef made =
        InstPopulator::createPopulated(session, c, data, api::PropertySet::EMPTY, false);
    auto& inst = dynamic_cast<tirsatest::FixtureInstance&>(*made);
    EXPECT_EQ(std::vector<std::string>{}, inst.privilegedWrites());
    EXPECT_EQ(Value(10ull, Type::TYPE_UINT64), inst.getProperty("Size").getValue());
    EXPECT_EQ(Value("l", Type::TYPE_STRING), inst.getProperty("Label").getValue());
}

}  // namespace
