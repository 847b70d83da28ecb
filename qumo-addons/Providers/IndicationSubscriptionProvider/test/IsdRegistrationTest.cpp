// The shipped registration and roles name the classes that the provider
// registers with its instance manager, with the same bases, and give them
// to administrators.
#include <gtest/gtest.h>

#include <map>
#include <regex>
#include <string>

#include "wxn_test_util.h"

#include "IsdTestSupport.h"

using namespace isdtest;

namespace {

std::string shipped(const std::string& name)
{
    const char* build = getenv("QUMO_BUILD_DIR");
    return wxntest::readFile(
        std::string(build != nullptr ? build : ".") +
        "/source/qumo-addons/Providers/IndicationSubscriptionProvider/registration/" + name);
}

// Class name -> base class name ("" for none), as the file declares them.
std::map<std::string, std::string> declaredClasses(const std::string& text)
{
    std::map<std::string, std::string> classes;
    static const std::regex re("<Class Name=\"([^\"]+)\"(?: BaseClass=\"([^\"]+)\")?");
    for (std::sregex_iterator it(text.begin(), text.end(), re), end; it != end; ++it)
        classes[(*it)[1].str()] = (*it)[2].str();
    return classes;
}

}  // namespace

TEST(IsdRegistration, TheRegistrationFileAgreesWithTheClassRecords)
{
    Bench bench;
    const std::map<std::string, std::string> declared =
        declaredClasses(shipped("IndicationSubscriptionProvider_prg.xml"));
    ASSERT_EQ(45u, declared.size());
    EXPECT_NE(std::string::npos, shipped("IndicationSubscriptionProvider_prg.xml")
                                     .find("<Location Value=\"indsub_provider\"/>"));
    for (const auto& c : declared) {
        SCOPED_TRACE(c.first);
        WXNSmrPtr<qumo::pf::Class> record = bench.getInstanceManager().lookupClass(c.first.c_str());
        ASSERT_FALSE(record.IsNull());
        WXNSmrPtr<qumo::pf::Class> base = record->getBaseClass();
        EXPECT_EQ(c.second, base.IsNull() ? std::string() : str(base->getClassName()));
    }
    const std::string roles = shipped("IndicationSubscriptionProvider_Roles.xml");
    for (const auto& c : declared)
        EXPECT_NE(std::string::npos, roles.find("<Object Name=\"" + c.first +
                                                "\"><Role Name=\"administrator\"/></Object>"))
            << c.first;
}
