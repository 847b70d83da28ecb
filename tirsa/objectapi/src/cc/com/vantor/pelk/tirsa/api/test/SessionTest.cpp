#include <gtest/gtest.h>

#include <functional>

#include "com/vantor/pelk/bexl/io/Properties.h"
#include "com/vantor/pelk/tirsa/api/ClassDef.h"
#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/MetaSession.h"
#include "com/vantor/pelk/tirsa/api/PropertySet.h"
#include "com/vantor/pelk/tirsa/api/Session.h"
#include "com/vantor/pelk/tirsa/api/Value.h"
#include "com/vantor/pelk/tirsa/api/src/Exceptions.h"
#include "support/ExpectFailure.h"
#include "support/FixtureClasses.h"
#include "support/FixtureInstance.h"
#include "support/FixtureSession.h"

namespace {

namespace api = com::vantor::pelk::tirsa::api;
using tirsatest::expectFailure;
using tirsatest::FixtureSession;

tirsatest::Failure classNotFound(const std::string& name)
{
    return {false, 0, api::ERROR_CLASS_RESOURCE_UNAVAILABLE, api::ERROR_FAMILY_INVALID_CLASS, 0,
            "Class \"" + name + "\" not found."};
}

TEST(SessionTest, GetClassFindsOrNamesTheMissingClass)
{
    const api::SessionRef known = FixtureSession::standard();
    EXPECT_EQ(&tirsatest::classes::disk(), &known->getClass("NS:disk"));
    EXPECT_EQ(&tirsatest::classes::disk(), &known->getClass("Disk", "ns"));

    const api::SessionRef none = FixtureSession::empty();
    expectFailure([&] { none->getClass("root/n:C"); }, classNotFound("root/n:C"));
    expectFailure([&] { none->getClass("C", "root/n"); }, classNotFound("root/n:C"));
    expectFailure([&] { none->getClass("C", ""); }, classNotFound(":C"));
}

TEST(SessionTest, UnmarshalRebuildsAMarshalledInstanceInTheSession)
{
    namespace classes = tirsatest::classes;
    using api::Type;
    using api::Value;
    const api::SessionRef session = FixtureSession::standard();
    const api::InstanceRef disk = tirsatest::makeInstance(
        *session, classes::disk(),
        {{"Id", Value(7u, Type::TYPE_UINT32)}, {"System", Value("a%b", Type::TYPE_STRING)},
         {"Label", Value("l", Type::TYPE_STRING)}});
    for (bool full : {true, false}) {
        SCOPED_TRACE(full ? "full" : "keys");
        const api::InstanceRef back = session->unmarshal(disk->marshal(full), full);
        ASSERT_TRUE(back);
        EXPECT_EQ(&classes::disk(), &back->getClass());
        EXPECT_EQ("ns:Disk%Id=7%System=a\\%b", back->instanceName());
        EXPECT_EQ(full, back->equals(*disk, api::Instance::COMPARE_CUR_PROPS));
    }
    // A fixture instance is never sparse: marshal() is the full form.
    EXPECT_EQ(disk->marshal(true), disk->marshal());
}

TEST(SessionTest, ErrorOperationsWrapTheirArgument)
{
    typedef void (*Raise)(const std::string&);
    const struct {
        Raise raise;
        const char* lead;
        api::ErrorFamily family;
    } cases[] = {
        {&api::Exceptions::throwTypeMismatch, "Type mismatch '", api::ERROR_FAMILY_TYPE_MISMATCH},
        {&api::Exceptions::throwQueryFailed, "Query failed '", api::ERROR_FAMILY_QUERY_INVALID},
        {&api::Exceptions::throwInvalidClass, "Invalid class '", api::ERROR_FAMILY_INVALID_CLASS},
        {&api::Exceptions::throwOperationNotAvailable, "Operation not available '",
         api::ERROR_FAMILY_OPERATION_NOT_AVAILABLE},
        {&api::Exceptions::throwInvalidParam, "Invalid parameter '",
         api::ERROR_FAMILY_INVALID_PARAMETER},
        {&api::Exceptions::throwMissingParam, "Missing tag or empty value for parameter '",
         api::ERROR_FAMILY_INVALID_PARAMETER},
    };
    for (const auto& c : cases) {
        for (const std::string arg : {"x y", ""}) {
            expectFailure([&] { c.raise(arg); },
                          {false, 0, api::ERROR_CLASS_SOFTWARE, c.family, 0,
                           std::string(c.lead) + arg + "'."});
        }
    }
    // A not-found one names the object alone: its family says the rest,
    // which a reason told in words puts before it.
    for (const std::string arg : {"x y", ""}) {
        expectFailure([&] { api::Exceptions::throwObjectNotFound(arg); },
                      {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0, arg});
    }
}

TEST(SessionTest, AnEmptyRegistryFindsNothingAndNeedsAProviderToOpen)
{
    api::MetaSession& registry = api::MetaSession::getMetaSession();
    EXPECT_EQ(&registry, &api::MetaSessionManager::getMetaSession());
    EXPECT_TRUE(!registry.findSession("ns:Disk", api::MetaSession::Filter::Class,
                                      api::MetaSession::Flag::None));
    expectFailure([&] { registry.getInstance("ns:Disk%Id=7", api::PropertySet::EMPTY); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_NOT_FOUND, 0,
                   "ns:Disk%Id=7"});
    const com::vantor::pelk::bexl::io::Properties settings;
    expectFailure([&] { api::Session::getSession("inst:prov", settings); },
                  {false, 0, api::ERROR_CLASS_SOFTWARE, api::ERROR_FAMILY_INVALID_PARAMETER, 0,
                   "Missing tag or empty value for parameter "
                   "'inst/com.vantor.pelk.tirsa.api.Session.provider.prov.resource'."});
    EXPECT_TRUE(api::Session::releaseSessions(false));
    EXPECT_TRUE(api::Session::releaseSessions(true));
}

}  // namespace
