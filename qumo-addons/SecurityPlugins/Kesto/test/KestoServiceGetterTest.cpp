// The texts of the security manager's service getters when the toolkit has
// no such service: this program links a service manager in place of the
// toolkit's that withholds the service named in g_withheld.
#include <regex>

#include "KespaInternal.h"
#include "KestoException.h"
#include "KestoTestSupport.h"
#include "SecurityException.h"

namespace {

std::string g_withheld;

class WithholdingServiceManager : public KESPA::IServiceManager {
public:
    KESPA::RT::SmartPointer<KESPA::SVC::IService> retrieveService(const std::string& name,
                                                                  const KESPA::AttributeVector& attributes) override
    {
        if (name == g_withheld)
            return KESPA::RT::SmartPointer<KESPA::SVC::IService>();
        return _toolkit->retrieveService(name, attributes);
    }

private:
    KESPA::RT::SmartPointer<KESPA::IServiceManager> _toolkit = KESPA::INTERNAL::newServiceManager();
};

}  // namespace

namespace KESPA {
namespace INTERNAL {

RT::SmartPointer<IServiceManager> makeServiceManager()
{
    return new WithholdingServiceManager();
}

}  // namespace INTERNAL
}  // namespace KESPA

namespace {

using namespace kestotest;

// The one-line text of a getter's NullPointerException: the getter named,
// no source file.
std::regex missingText(const std::string& getter, const std::string& message)
{
    return std::regex("NullPointerException at qumo::security::KestoSecurityManager::" + getter +
                      " \\(\\), Error Message=\"" + message + "\"");
}

class KestoServiceGetterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        install().takeLog();
    }
    void TearDown() override
    {
        g_withheld.clear();
        clb_close(nullptr);
    }
};

// Start-up looks every service up: a missing one is logged with its
// getter's text, and start-up fails with that text.
TEST_F(KestoServiceGetterTest, AServiceMissingAtStartUpFailsItWithItsGettersText)
{
    struct Case {
        const char* service;
        const char* getter;
        const char* message;
    };
    const Case cases[] = {
        {"Authentication", "getKestoAuthSvc", "KESTO Exception: Unable to retrieve authentication service"},
        {"RoleManagement", "getKestoRoleMgmtSvc", "KESTO Exception: Unable to retrieve role mgmt service"},
        {"UserManagement", "getKestoUserMgmtSvc", "KESTO Exception: Unable to retrieve user mgmt service"},
        {"TokenService", "getKestoTokenSvc", "KESTO Exception: Unable to retrieve token service"},
        {"Configuration", "getKestoConfigSvc", "KESTO Exception: Unable to retrieve configuration service"},
        {"Lockbox", "getKestoLockBoxSvc", "KESTO Exception: Unable to retrieve lockbox service"},
        {"Logging", "getKestoLogSvc", "KESTO Exception: Unable to retrieve log service"},
        {"CertificateManagement", "getKestoCertMgmtSvc",
         "KESTO Exception: Unable to retrieve certificate management service"},
    };
    for (const Case& c : cases) {
        install().freshToolkitDirectory();
        install().takeLog();
        g_withheld = c.service;
        const std::regex text = missingText(c.getter, c.message);
        try {
            start();
            ADD_FAILURE() << c.service << ": started without it";
        } catch (qumo::security::OperationFailedException& e) {
            const std::string message = wxntest::str(e.getMessage());
            EXPECT_TRUE(std::regex_match(message, text)) << c.service << ": " << message;
            // The getter's line, then start-up's.
            const Lines lines = install().takeLog();
            EXPECT_EQ(2u, count(lines, "QUMO|2|" + message)) << c.service << ": " << ::testing::PrintToString(lines);
        }
        clb_close(nullptr);
    }
}

// The user management service of an authority is looked up on every call.
TEST_F(KestoServiceGetterTest, AMissingUserManagementServiceOfAnAuthority)
{
    std::unique_ptr<qumo::security::KestoSecurityManager> manager = start();
    EXPECT_TRUE(manager->getKestoUserMgmtSvc("LocalDirectory"));
    install().takeLog();
    g_withheld = "UserManagement";
    try {
        manager->getKestoUserMgmtSvc("LocalDirectory");
        ADD_FAILURE() << "the service was withheld";
    } catch (KESPA::EXCEPTIONS::NullPointerException& e) {
        const std::string message = wxntest::str(qumo::security::KestoException::getMessage(e));
        EXPECT_TRUE(std::regex_match(
            message, missingText("getKestoUserMgmtSvc", "KESTO Exception: Unable to retrieve user mgmt service")))
            << message;
        EXPECT_EQ(Lines{"QUMO|2|" + message}, install().takeLog());
    }
    // Every other service was looked up at start-up.
    EXPECT_TRUE(manager->getKestoAuthSvc());
    stop(manager);
}

}  // namespace
