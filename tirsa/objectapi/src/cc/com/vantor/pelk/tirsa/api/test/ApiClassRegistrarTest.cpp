// The object layer's class registrar list and its namespace names.
#include "com/vantor/pelk/tirsa/api/core/ApiClassRegistrar.h"

#include <gtest/gtest.h>

#include "MetaTestSupport.h"

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "com/vantor/pelk/tirsa/api/Instance.h"
#include "com/vantor/pelk/tirsa/api/core/Namespaces.h"
#include "com/vantor/pelk/tirsa/api/meta/ClassDef.h"

using namespace com::vantor::pelk::tirsa::api;
using metatest::classA;
using metatest::classB;
using metatest::classC;
using core::ApiClassRegistrar;

namespace {

// The names from the head forward, and checks that every back link
// mirrors its forward link.
std::vector<std::string> walk()
{
    std::vector<std::string> out;
    const ApiClassRegistrar* before = nullptr;
    for (const ApiClassRegistrar* cur = ApiClassRegistrar::listHead(); cur != nullptr;
         cur = static_cast<const ApiClassRegistrar*>(cur->initNext)) {
        EXPECT_EQ(before, cur->prev);
        EXPECT_EQ(cur->initNext, cur->next);
        out.push_back(cur->getClass().getName());
        before = cur;
    }
    return out;
}

}  // namespace

TEST(ApiClassRegistrarTest, RegistrarsLinkAndUnlinkBothWays)
{
    // The library's own generated classes registered at load.
    const ApiClassRegistrar* const loaded = ApiClassRegistrar::listHead();
    const std::vector<std::string> own = walk();
    EXPECT_NE(own.end(), std::find(own.begin(), own.end(), "CIM_ManagedElement"));
    auto with = [&own](std::vector<std::string> added) {
        added.insert(added.end(), own.begin(), own.end());
        return added;
    };
    auto a = std::make_unique<ApiClassRegistrar>(classA);
    auto b = std::make_unique<ApiClassRegistrar>(classB);
    auto c = std::make_unique<ApiClassRegistrar>(classC);
    EXPECT_EQ(c.get(), ApiClassRegistrar::listHead());
    EXPECT_EQ(with({"C", "B", "A"}), walk());

    b.reset();
    EXPECT_EQ(with({"C", "A"}), walk());
    EXPECT_EQ(c.get(), a->prev);
    c.reset();
    EXPECT_EQ(a.get(), ApiClassRegistrar::listHead());
    EXPECT_EQ(nullptr, a->prev);
    EXPECT_EQ(with({"A"}), walk());
    a.reset();
    EXPECT_EQ(loaded, ApiClassRegistrar::listHead());
    EXPECT_EQ(own, walk());
}

TEST(ApiClassRegistrarTest, NamespaceNames)
{
    EXPECT_STREQ("com.vantor.pelk.tirsa.api.core", core::NAMESPACE_NAME);
    EXPECT_EQ("TIRSA_", core::tirsaMofNamespace());
    EXPECT_EQ("root/vantor", core::defaultNamespace(classA()));
    const meta::ClassDef other(nullptr, "ns:Other", nullptr, nullptr, nullptr, nullptr, nullptr,
                               [](const SessionRef&, const ClassDef&, const PropertySet&,
                                  const PropertySet&) { return InstanceRef(); });
    EXPECT_EQ("root/vantor", core::defaultNamespace(other));
    // As a namespace function.
    const meta::ClassDef placed(nullptr, "Placed", nullptr, nullptr, nullptr, nullptr,
                                core::defaultNamespace,
                                [](const SessionRef&, const ClassDef&, const PropertySet&,
                                   const PropertySet&) { return InstanceRef(); });
    EXPECT_EQ("root/vantor:Placed", placed.getFqName());
}
