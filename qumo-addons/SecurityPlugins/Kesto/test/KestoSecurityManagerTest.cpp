// The security manager's start-up over a real toolkit directory: version
// checks, the lockbox error table, the first start and a restart, the
// pass phrase file, missing settings, the service getters and the text of
// toolkit exceptions.
#include <sys/stat.h>

#include <cstdio>
#include <fstream>
#include <sstream>

#include "KestoException.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "SecurityException.h"

using qumo::security::KestoSecurityManager;
using namespace kestotest;

namespace {

mode_t modeOf(const std::string& path)
{
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? (st.st_mode & 0777) : 0;
}

TEST(KestoVersion, ThreePartsMustAgree)
{
    struct Case {
        const char* available;
        bool compatible;
    } cases[] = {{"3.0.1", true},  {"3.0.1.9", true}, {"03.00.01", true}, {"3.0", false},
                 {"3.0.2", false}, {"3.1.1", false},  {"2.7", false},     {"", false},
                 {"v3.0.1", false}, {"3.0.1.", false}, {"123456.0.1", false}};
    for (const Case& c : cases)
        EXPECT_EQ(c.compatible, KestoSecurityManager::isCompatible("3.0.1", c.available)) << c.available;
    int parts[4];
    EXPECT_TRUE(KestoSecurityManager::convertToKespaVersion("3.0.1.9", parts));
    EXPECT_EQ(9, parts[3]);
    EXPECT_TRUE(KestoSecurityManager::convertToKespaVersion("3.0", parts));
    EXPECT_EQ(-1, parts[2]);
    EXPECT_STREQ("3.0.1", kespa_getVersionString());
}

TEST(KestoErrorTable, FiftyFourEntries)
{
    const char* const* table = qumo::security::kestoErrorMessage;
    EXPECT_STREQ("NO_ERR", table[0]);
    EXPECT_STREQ("ERR_INVALID_PW", table[4]);
    EXPECT_STREQ("ERR_LOCKBOX_CORRUPT", table[39]);
    EXPECT_STREQ("ERR_CXT_STILL_OPEN", table[50]);
    EXPECT_STREQ("ERR_ALREADY_EXISTS", table[51]);
    EXPECT_STREQ("ERR_LB_FILE_READ", table[52]);
    EXPECT_STREQ("", table[53]);
    for (int i = 0; i < 53; ++i)
        EXPECT_EQ(0, std::string(table[i]).compare(0, 3, i == 0 ? "NO_" : "ERR")) << i;
}

KESPA::EXCEPTIONS::KespaException make(const std::string& type, const char* message, const char* file,
                                       const char* function)
{
    return KESPA::EXCEPTIONS::KespaException(type, message, file, 12, function);
}

TEST(KestoExceptionText, EveryCombinationOfParts)
{
    struct Case {
        std::string type;
        const char* message;
        const char* file;
        const char* function;
        std::vector<std::pair<std::string, std::string>> details;
        std::string text;
    } cases[] = {
        {"", nullptr, nullptr, nullptr, {}, "Exception"},
        {"IOException", nullptr, nullptr, "f ()", {}, "IOException at f ()"},
        // The source file and line never reach the text: clients see it.
        {"IOException", nullptr, "a.cpp", nullptr, {}, "IOException"},
        {"IOException", "m", nullptr, nullptr, {}, "IOException, Error Message=\"m\""},
        {"T", nullptr, nullptr, nullptr, {{"SystemError", "5"}}, "T, System Error=\"5\""},
        {"T", "m", "a.cpp", "f ()",
         {{"FileName", "x"}, {"OperationName", "o"}, {"SystemMessage", "s"}, {"SystemError", "7"}},
         "T at f (), Error Message=\"m\", File Name=\"x\", Operation Name=\"o\", "
         "System Message=\"s\", System Error=\"7\""},
        {"", "a \"quoted\" text", nullptr, nullptr, {{"OperationName", "op"}},
         "Exception, Error Message=\"a \"quoted\" text\", Operation Name=\"op\""},
    };
    for (const Case& c : cases) {
        KESPA::EXCEPTIONS::KespaException e = make(c.type, c.message, c.file, c.function);
        for (const auto& d : c.details)
            e.setDetail(d.first, d.second);
        EXPECT_EQ(c.text, wxntest::str(qumo::security::KestoException::getMessage(e)));
    }
    KESPA::EXCEPTIONS::NullPointerException missing(
        "", -1, "", "KESTO Exception: Unable to retrieve log service", "KestoSecurityManager.cpp", 9,
        "qumo::security::KestoSecurityManager::getKestoLogSvc ()");
    EXPECT_EQ("NullPointerException at qumo::security::KestoSecurityManager::getKestoLogSvc (), "
              "Error Message=\"KESTO Exception: Unable to retrieve log service\"",
              wxntest::str(qumo::security::KestoException::getMessage(missing)));
}

class KestoStartTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        _dir = install().freshToolkitDirectory();
        install().takeLog();
    }
    void TearDown() override { clb_close(nullptr); }
    std::string _dir;
};

TEST_F(KestoStartTest, FirstStartCreatesTheLockboxRolesAndAdminAndARestartKeepsThem)
{
    std::unique_ptr<KestoSecurityManager> manager = start();
    const Lines first = install().takeLog();
    EXPECT_TRUE(contains(first, "QUMO|3|Successfully initialized kesto lockbox"));
    for (const char* file : {"kespa.clb", "kespa.clb.key", "kespa-users.kst", "kespa-roles.kst",
                             "kespa-config.kst", "kespa-certs.kst"})
        EXPECT_EQ(0600u, modeOf(_dir + "/" + file)) << file;
    WXNSmrPtr<qumo::security::KestoUserManager> users;
    ForceCopySmrPtr(users, manager->getUserManager());
    for (const char* role : {"administrator", "manager", "monitor", "securityadministrator"})
        EXPECT_TRUE(users->doesRoleExist(role)) << role;
    EXPECT_TRUE(users->doesUserExist("admin"));
    EXPECT_EQ(1u, users->getUserRoles("admin")->entries());
    EXPECT_EQ("administrator", wxntest::str(users->getUserRoles("admin")->first()));
    EXPECT_FALSE(anyContains(first, AdminPassword));
    EXPECT_FALSE(anyContains(first, readAll(_dir + "/kespa.clb.key").substr(16, 8)));

    WXNString name;
    manager->getPluginName(name);
    EXPECT_EQ("KestoSecurityPlugin", wxntest::str(name));
    ASSERT_FALSE(manager->getLDAPConfigurationManager().IsNull());
    EXPECT_EQ(manager->getLDAPConfigurationManager().Get(), manager->getLDAPConfigurationManager().Get());
    // The OS-login and GSS managers: one each, handed out again and again;
    // the GSS authorizer is the GSS manager.
    ASSERT_FALSE(manager->getOSLoginConfigurationManager().IsNull());
    ASSERT_FALSE(manager->getGSSConfigurationManager().IsNull());
    EXPECT_EQ(manager->getOSLoginConfigurationManager().Get(), manager->getOSLoginConfigurationManager().Get());
    EXPECT_EQ(manager->getGSSConfigurationManager().Get(), manager->getGSSAuthorizer().Get());
    EXPECT_EQ(manager->getAuthenticator().Get(), manager->getAuthenticator().Get());
    EXPECT_EQ(manager->getKestoAuthSvc().get(), manager->getKestoAuthSvc().get());
    EXPECT_NE(manager->getKestoUserMgmtSvc("LocalDirectory").get(),
              manager->getKestoUserMgmtSvc("LocalDirectory").get());
    EXPECT_THROW(manager->getKestoUserMgmtSvc("NoSuchAuthority"), KESPA::EXCEPTIONS::NullPointerException);

    const std::string lockbox = readAll(_dir + "/kespa.clb");
    const std::string key = readAll(_dir + "/kespa.clb.key");
    stop(manager);
    manager = start();
    const Lines second = install().takeLog();
    EXPECT_TRUE(contains(second, "QUMO|2|KESTO Lockbox Initialization Error:ERR_ALREADY_EXISTS"));
    EXPECT_TRUE(contains(second, "QUMO|3|Successfully initialized kesto lockbox"));
    EXPECT_EQ(lockbox, readAll(_dir + "/kespa.clb"));
    EXPECT_EQ(key, readAll(_dir + "/kespa.clb.key"));
    ForceCopySmrPtr(users, manager->getUserManager());
    EXPECT_TRUE(users->doesUserExist("admin"));
    stop(manager);
}

TEST_F(KestoStartTest, ALostOrAlteredPassPhraseFileFailsStartUpAndChangesNothing)
{
    std::unique_ptr<KestoSecurityManager> manager = start();
    stop(manager);
    const std::string lockbox = readAll(_dir + "/kespa.clb");
    const std::string key = readAll(_dir + "/kespa.clb.key");

    std::string altered = key;
    altered[20] ^= 0x40;
    std::ofstream(_dir + "/kespa.clb.key", std::ios::binary | std::ios::trunc) << altered;
    EXPECT_THROW(start(), qumo::security::OperationFailedException);
    std::remove((_dir + "/kespa.clb.key").c_str());
    EXPECT_THROW(start(), qumo::security::OperationFailedException);
    EXPECT_EQ(lockbox, readAll(_dir + "/kespa.clb"));

    std::ofstream(_dir + "/kespa.clb.key", std::ios::binary | std::ios::trunc) << key;
    EXPECT_NO_THROW(manager = start());
    stop(manager);
}

TEST_F(KestoStartTest, MissingSettingsAndTheEntry)
{
    QumoConfigManager::getInstance()->setString("Security", "KestoConfigDirectory", "");
    try {
        start();
        FAIL() << "started without a toolkit directory";
    } catch (qumo::security::InvalidArgumentException& e) {
        EXPECT_EQ("KestoConfigDirectory setting not configured", wxntest::str(e.getMessage()));
    }
    EXPECT_TRUE(contains(install().takeLog(), "QUMO|2|KestoConfigDirectory setting not configured"));

    install().freshToolkitDirectory();
    QumoConfigManager::getInstance()->setBool("Security", "ManageKestoLockBox", false);
    try {
        start();
        FAIL() << "started without a lockbox";
    } catch (qumo::security::OperationFailedException& e) {
        EXPECT_EQ("QUMO could not to open lockbox...", wxntest::str(e.getMessage()));
    }
    QumoConfigManager::getInstance()->setBool("Security", "ManageKestoLockBox", true);
}

TEST_F(KestoStartTest, AnOpenLockboxNeedsNoManagingAndARefusedAdminPasswordMakesNoAdmin)
{
    std::unique_ptr<KestoSecurityManager> manager = start();
    manager.reset();  // the lockbox stays open, as in a process that keeps the toolkit
    QumoConfigManager::getInstance()->setBool("Security", "ManageKestoLockBox", false);
    EXPECT_NO_THROW(manager = start());
    QumoConfigManager::getInstance()->setBool("Security", "ManageKestoLockBox", true);
    stop(manager);

    install().freshToolkitDirectory();
    QumoConfigManager::getInstance()->setString("Security", "DefaultAdminPassword", "short");
    install().takeLog();
    manager = start();
    QumoConfigManager::getInstance()->setString("Security", "DefaultAdminPassword", AdminPassword);
    WXNSmrPtr<qumo::security::KestoUserManager> users;
    ForceCopySmrPtr(users, manager->getUserManager());
    EXPECT_FALSE(users->doesUserExist("admin"));
    EXPECT_TRUE(users->doesRoleExist("administrator"));
    const Lines lines = install().takeLog();
    EXPECT_TRUE(contains(lines, "QUMO|2|[KestoSecurityManager]:Create user failed: the password is shorter than 8 "
                                "characters: choose a password that the password quality rules allow."));
    EXPECT_FALSE(anyContains(lines, "\"short\""));
    stop(manager);
}

TEST_F(KestoStartTest, AMissingServiceIsANullPointerExceptionWithTheGettersText)
{
    std::unique_ptr<KestoSecurityManager> manager = start();
    install().takeLog();
    try {
        manager->getKestoUserMgmtSvc("NoSuchAuthority");
        FAIL() << "the toolkit keeps no users of that authority";
    } catch (KESPA::EXCEPTIONS::NullPointerException& e) {
        const std::string text = wxntest::str(qumo::security::KestoException::getMessage(e));
        EXPECT_EQ("NullPointerException at qumo::security::KestoSecurityManager::getKestoUserMgmtSvc (), "
                  "Error Message=\"KESTO Exception: Unable to retrieve user mgmt service\"",
                  text);
        EXPECT_TRUE(contains(install().takeLog(), "QUMO|2|" + text));
    }
    stop(manager);
}

}  // namespace
