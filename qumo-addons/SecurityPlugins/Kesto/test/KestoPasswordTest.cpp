// Password changes and resets, the password quality and the never-expire
// choice, through a started security manager over a real toolkit
// directory: who may do what, the translated failures and their texts,
// the log lines, and the cached sign-ins a change or a reset leaves.
#include <functional>
#include <typeinfo>

#include "KestoAuthenticator.h"
#include "KestoTestSupport.h"
#include "KestoUserManager.h"
#include "SecurityException.h"

using namespace qumo::security;
using namespace kestotest;

namespace {

class ForeignToken : public ISecurityToken {
public:
    bool getAttributeByName(WXNString const&, WXNString&) override { return false; }
    WXNString toString() const override { return "foreign"; }
};

struct Failure {
    std::string kind;  // the exception's class, or "(none)"
    std::string message;
    bool operator==(const Failure& other) const { return kind == other.kind && message == other.message; }
};

std::ostream& operator<<(std::ostream& out, const Failure& failure)
{
    return out << failure.kind << ": " << failure.message;
}

// The security exception the call throws, by class and message.
template <class F>
Failure failureOf(F call)
{
    try {
        call();
    } catch (IncorrectPasswordException& e) {
        return {"IncorrectPassword", wxntest::str(e.getMessage())};
    } catch (InvalidCredentialsException& e) {
        return {"InvalidCredentials", wxntest::str(e.getMessage())};
    } catch (ObjectDoesntExistException& e) {
        return {"ObjectDoesntExist", wxntest::str(e.getMessage())};
    } catch (ObjectAlreadyExistsException& e) {
        return {"ObjectAlreadyExists", wxntest::str(e.getMessage())};
    } catch (InvalidArgumentException& e) {
        return {"InvalidArgument", wxntest::str(e.getMessage())};
    } catch (AccessDeniedException& e) {
        return {"AccessDenied", wxntest::str(e.getMessage())};
    } catch (OperationFailedException& e) {
        return {"OperationFailed", wxntest::str(e.getMessage())};
    }
    return {"(none)", ""};
}

class KestoPasswordTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        install().freshToolkitDirectory();
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", _cacheSeconds);
        _manager = start();
        ForceCopySmrPtr(_users, _manager->getUserManager());
        ForceCopySmrPtr(_authenticator, _manager->getAuthenticator());
        _admin = signIn("admin", AdminPassword);
        ASSERT_FALSE(_admin.IsNull());
        _users->createUser("mona", "mona-pass-1", "monitor", *_admin, -1);
        _mona = signIn("mona", "mona-pass-1");
        ASSERT_FALSE(_mona.IsNull());
        install().takeLog();
    }
    void TearDown() override
    {
        _admin = _mona = WXNSmrPtr<ISecurityToken>();
        _users = WXNSmrPtr<KestoUserManager>();
        _authenticator = WXNSmrPtr<KestoAuthenticator>();
        stop(_manager);
        QumoConfigManager::getInstance()->setUint32("Security", "KestoAuthenticationCacheRefresh", 0);
    }
    WXNSmrPtr<ISecurityToken> signIn(const char* user, const char* password)
    {
        return _authenticator->authenticate(user, password, "127.0.0.1");
    }
    // The lines of the user manager since the last call, with its
    // translated failures of source "QUMO" (not the roles file's lines).
    Lines managerLines()
    {
        Lines out;
        for (const std::string& line : install().takeLog())
            if (line.compare(0, 17, "KestoUserManager|") == 0 || line.compare(0, 15, "SecurityChange|") == 0 || line.compare(0, 25, "QUMO|2|[KestoUserManager]") == 0)
                out.push_back(line);
        return out;
    }
    PasswordQuality quality()
    {
        PasswordQuality q;
        _users->getPasswordQuality(q, *_admin);
        return q;
    }

    std::unique_ptr<KestoSecurityManager> _manager;
    WXNSmrPtr<KestoUserManager> _users;
    WXNSmrPtr<KestoAuthenticator> _authenticator;
    WXNSmrPtr<ISecurityToken> _admin, _mona;
    uint32_t _cacheSeconds = 0;
};

TEST_F(KestoPasswordTest, UsersChangeTheirOwnPasswordWithoutARightAndOnlyUnderTheirExactName)
{
    _users->changePassword("mona", "mona-pass-1", "mona-pass-2", *_mona);
    EXPECT_EQ((Lines{"SecurityChange|3|Password of account \"mona\" changed, by user \"mona\" from an unknown client"}),
              managerLines());
    EXPECT_TRUE(signIn("mona", "mona-pass-1").IsNull());
    EXPECT_FALSE(signIn("mona", "mona-pass-2").IsNull());
    install().takeLog();

    // "Mona" is another name: the right is asked for, and a monitor lacks it.
    const std::string denied = "Change password failed: Access Denied for user \"mona\" to perform this operation.";
    EXPECT_EQ((Failure{"AccessDenied", denied}),
              failureOf([&] { _users->changePassword("Mona", "mona-pass-2", "mona-pass-3", *_mona); }));
    EXPECT_EQ((Failure{"AccessDenied", denied}),
              failureOf([&] { _users->changePassword("admin", AdminPassword, "admin-pass-3", *_mona); }));
    EXPECT_TRUE(contains(managerLines(), "KestoUserManager|2|" + denied));
    EXPECT_FALSE(signIn("admin", AdminPassword).IsNull());

    // A token of another class is refused before anything is asked.
    ForeignToken foreign;
    EXPECT_THROW(_users->changePassword("mona", "mona-pass-2", "mona-pass-3", foreign), std::bad_cast);
    const Lines lines = managerLines();
    ASSERT_EQ(1u, lines.size());
    EXPECT_EQ(0u, lines[0].find("KestoUserManager|2|Invalid casting in KestoUserManager::changePassword().  "))
        << lines[0];
}

TEST_F(KestoPasswordTest, ChangesAndResetsTranslateTheToolkitsFailures)
{
    struct Case {
        const char* what;
        std::function<void()> call;
        Failure expected;
    };
    _users->setPasswordQuality(0, 10, 64, false, false, false, 0, *_admin);
    const std::string noUser = "The user nobody does not exist";
    const Case cases[] = {
        {"an administrator with a wrong current password",
         [&] { _users->changePassword("mona", "not-monas", "mona-pass-22", *_admin); },
         {"IncorrectPassword", "Change password failed: "}},
        {"a change for an unknown user", [&] { _users->changePassword("nobody", "x", "long-enough-1"); },
         {"ObjectDoesntExist", "Change password failed: "}},
        {"a change the policy refuses", [&] { _users->changePassword("mona", "mona-pass-1", "short-pw1", *_mona); },
         {"InvalidCredentials", "Change password failed: "}},
        {"a reset the policy refuses", [&] { _users->resetPassword("mona", "short-pw1", *_admin); },
         {"InvalidCredentials", "Password reset failed: "}},
        {"a reset of an unknown user", [&] { _users->resetPassword("nobody", "long-enough-1", *_admin); },
         {"ObjectDoesntExist", "Password reset failed: "}},
        {"a reset by a monitor", [&] { _users->resetPassword("admin", "long-enough-1", *_mona); },
         {"AccessDenied", "Reset password failed: Access Denied for user \"mona\" to perform this operation."}},
    };
    for (const Case& c : cases) {
        install().takeLog();
        Failure got = failureOf(c.call);
        // The translated texts end with the toolkit's own text.
        const std::string prefix = c.expected.message;
        const bool translated = prefix.back() == ' ';
        EXPECT_EQ(c.expected.kind, got.kind) << c.what;
        if (translated)
            EXPECT_EQ(0u, got.message.find(prefix)) << c.what << ": " << got.message;
        else
            EXPECT_EQ(prefix, got.message) << c.what;
        EXPECT_EQ((Lines{"KestoUserManager|2|" + got.message}), managerLines()) << c.what;
    }
    // Nothing was changed by any of them.
    EXPECT_FALSE(signIn("mona", "mona-pass-1").IsNull());
    EXPECT_FALSE(signIn("admin", AdminPassword).IsNull());
}

TEST_F(KestoPasswordTest, AResetActsOnlyOnAccountsWhoseRoleTheCallersRoleHoldsAndNeverOnItself)
{
    _users->createUser("sam", "sam-pass-1", "securityadministrator", *_admin, -1);
    _users->createUser("ada", "ada-pass-1", "administrator", *_admin, -1);
    const WXNSmrPtr<ISecurityToken> sam = signIn("sam", "sam-pass-1");
    ASSERT_FALSE(sam.IsNull());
    const std::string refused = "Reset password failed: Access Denied: ";
    struct Case {
        const char* caller;
        const ISecurityToken& token;
        const char* account;
        const char* oldPassword;
        Failure expected;
    };
    const Case cases[] = {
        {"sam", *sam, "ada", "ada-pass-1",
         {"AccessDenied", refused + "the role \"administrator\" of \"ada\" holds rights that the role of \"sam\" "
                                    "does not hold"}},
        {"sam", *sam, "admin", AdminPassword,
         {"AccessDenied", refused + "the role \"administrator\" of \"admin\" holds rights that the role of "
                                    "\"sam\" does not hold"}},
        {"sam", *sam, "sam", "sam-pass-1",
         {"AccessDenied", refused + "an account changes its own password with its current one"}},
        {"admin", *_admin, "admin", AdminPassword,
         {"AccessDenied", refused + "an account changes its own password with its current one"}},
        {"sam", *sam, "mona", "mona-pass-1", {"(none)", ""}},
        {"admin", *_admin, "sam", "sam-pass-1", {"(none)", ""}},
        {"admin", *_admin, "ada", "ada-pass-1", {"(none)", ""}},
    };
    for (const Case& c : cases) {
        install().takeLog();
        const std::string what = std::string(c.caller) + " resets " + c.account;
        EXPECT_EQ(c.expected, failureOf([&] { _users->resetPassword(c.account, "reset-pass-9", c.token); }))
            << what;
        const bool done = c.expected.kind == "(none)";
        EXPECT_EQ(done, signIn(c.account, c.oldPassword).IsNull()) << what;
        EXPECT_EQ(done, !signIn(c.account, "reset-pass-9").IsNull()) << what;
        if (!done) {
            EXPECT_EQ((Lines{"KestoUserManager|2|" + c.expected.message}), managerLines()) << what;
        }
    }
}

TEST_F(KestoPasswordTest, AChangeOrAResetEndsTheOldPasswordsCachedSignInsAtOnce)
{
    _cacheSeconds = 300;
    TearDown();
    SetUp();
    const char* forms[] = {"mona", "mona@LocalDirectory", "LocalDirectory/mona"};
    for (const char* form : forms)
        ASSERT_FALSE(signIn(form, "mona-pass-1").IsNull()) << form;
    // From the cache now.
    install().takeLog();
    ASSERT_FALSE(signIn("mona", "mona-pass-1").IsNull());
    ASSERT_TRUE(contains(install().takeLog(), "KestoAuthenticator|4|Returning cached security token"));

    // An administrator changes it, knowing the current password.
    _users->changePassword("mona", "mona-pass-1", "mona-pass-2", *_admin);
    EXPECT_EQ((Lines{"SecurityChange|3|Password of account \"mona\" changed, by user \"admin\" from an unknown client"}),
              managerLines());
    for (const char* form : forms) {
        EXPECT_TRUE(signIn(form, "mona-pass-1").IsNull()) << form;
        EXPECT_FALSE(signIn(form, "mona-pass-2").IsNull()) << form;
    }

    // A reset needs no current password and ends every cached sign-in.
    install().takeLog();
    _users->resetPassword("mona", "mona-pass-3", *_admin);
    EXPECT_EQ((Lines{"SecurityChange|3|Password of account \"mona\" reset, by user \"admin\" from an unknown client"}), managerLines());
    for (const char* form : forms) {
        EXPECT_TRUE(signIn(form, "mona-pass-2").IsNull()) << form;
        EXPECT_FALSE(signIn(form, "mona-pass-3").IsNull()) << form;
    }
}

TEST_F(KestoPasswordTest, TheLengthsOfTheQualityAreChecked)
{
    const std::string text =
        "Setting password quality failed. Minimum/maximum password length values should be non-zero, positive "
        "values, and min should be less than or equal to max value.";
    struct Case {
        int minimum, maximum;
        bool accepted;
    };
    const Case cases[] = {{8, 8, true}, {9, 8, false}, {0, 8, false}, {8, 0, false},
                          {-1, 8, false}, {8, -5, false}, {1, 200, true}};
    for (const Case& c : cases) {
        const PasswordQuality before = quality();
        install().takeLog();
        const Failure got = failureOf([&] { _users->setPasswordQuality(0, c.minimum, c.maximum, false, false, false, 0, *_admin); });
        const PasswordQuality after = quality();
        if (c.accepted) {
            EXPECT_EQ("(none)", got.kind) << c.minimum << "/" << c.maximum << " " << got;
            EXPECT_EQ(c.minimum, after.minimumPasswordLength);
            EXPECT_EQ(c.maximum, after.maximumPasswordLength);
        } else {
            EXPECT_EQ((Failure{"InvalidArgument", text}), got) << c.minimum << "/" << c.maximum;
            EXPECT_EQ(before.minimumPasswordLength, after.minimumPasswordLength);
            EXPECT_EQ(before.maximumPasswordLength, after.maximumPasswordLength);
        }
    }
}

TEST_F(KestoPasswordTest, QualityValuesComeBackInTheirFieldsAndAreEnforced)
{
    // The default rules of a new directory.
    const PasswordQuality defaults = quality();
    EXPECT_EQ((std::vector<int>{0, 8, 64, 0, 0, 0, 0}),
              (std::vector<int>{defaults.passwordsExpireAfter, defaults.minimumPasswordLength,
                                defaults.maximumPasswordLength, defaults.passwordCount,
                                defaults.specialCharactersRequired, defaults.alphaNumericMixRequired,
                                defaults.mixedCaseRequired}));
    install().takeLog();
    // The old-password count is fourth in the record and last in the value forms.
    _users->setPasswordQuality(PasswordQuality(30, 12, 40, 5, true, false, true), *_admin);
    EXPECT_EQ((Lines{"SecurityChange|3|Password quality of the local accounts set: passwords expire after 30 days, "
                     "are 12 to 40 characters long, special characters required, letters and digits mixed not "
                     "required, mixed case required, the last 5 not used again, by user \"admin\" from an unknown "
                     "client"}),
              managerLines());
    int expire = -9, minimum = -9, maximum = -9, count = -9;
    bool special = false, mix = true, mixed = false;
    _users->getPasswordQuality(expire, minimum, maximum, special, mix, mixed, count, *_admin);
    EXPECT_EQ((std::vector<int>{30, 12, 40, 1, 0, 1, 5}),
              (std::vector<int>{expire, minimum, maximum, special, mix, mixed, count}));
    EXPECT_EQ((Lines{"KestoUserManager|4|User \"admin\" has retrieved the password quality information for local "
                     "authority (LocalDirectory)"}),
              managerLines());
    const PasswordQuality record = quality();
    EXPECT_EQ((std::vector<int>{30, 12, 40, 5, 1, 0, 1}),
              (std::vector<int>{record.passwordsExpireAfter, record.minimumPasswordLength,
                                record.maximumPasswordLength, record.passwordCount,
                                record.specialCharactersRequired, record.alphaNumericMixRequired,
                                record.mixedCaseRequired}));
    // No test of the expiry or the count: they go to the toolkit as they are.
    _users->setPasswordQuality(0, 12, 40, false, false, false, -3, *_admin);
    EXPECT_EQ(-3, quality().passwordCount);
    EXPECT_EQ(0, quality().passwordsExpireAfter);

    // The toolkit applies them: twelve characters at least.
    const Failure created = failureOf([&] { _users->createUser("ten", "ten-chars1", "monitor", *_admin, -1); });
    EXPECT_EQ("InvalidCredentials", created.kind) << created;
    EXPECT_EQ(0u, created.message.find("Create user failed: ")) << created;
    _users->createUser("twelve", "twelve-chars", "monitor", *_admin, -1);
    EXPECT_FALSE(signIn("twelve", "twelve-chars").IsNull());
}

TEST_F(KestoPasswordTest, QualityAndAgeNeedTheirRights)
{
    struct Case {
        std::function<void()> call;
        std::string message;
    };
    int i = 0;
    bool b = false;
    PasswordQuality q;
    const Case cases[] = {
        {[&] { _users->setPasswordQuality(0, 8, 8, false, false, false, 0, *_mona); },
         "Setting password quality failed: Access denied for user \"mona\" to perform this operation."},
        {[&] { _users->setPasswordQuality(q, *_mona); },
         "Setting password quality failed: Access denied for user \"mona\" to perform this operation."},
        {[&] { _users->getPasswordQuality(i, i, i, b, b, b, i, *_mona); },
         "Getting password quality failed: Access denied for user \"mona\" to perform this operation."},
        {[&] { _users->getPasswordQuality(q, *_mona); },
         "Getting password quality failed: Access denied for user \"mona\" to perform this operation."},
        {[&] { _users->setPasswordAge("mona", 0, *_mona); },
         "Set password age failed: Access Denied for user \"mona\" to perform this operation."},
        {[&] { _users->getPasswordAge("mona", *_mona); },
         "Get password age failed: Access Denied for user \"mona\" to perform this operation."},
    };
    for (const Case& c : cases) {
        install().takeLog();
        EXPECT_EQ((Failure{"AccessDenied", c.message}), failureOf(c.call));
        EXPECT_EQ((Lines{"KestoUserManager|2|" + c.message}), managerLines());
    }
    EXPECT_EQ(8, quality().minimumPasswordLength);
    EXPECT_EQ(-1, _users->getPasswordAge("mona", *_admin));
}

TEST_F(KestoPasswordTest, ThePasswordAgeIsTheNeverExpireAttribute)
{
    struct Case {
        int age;
        Failure failure;
        int after;
    };
    const std::string ownAge = "Set password age failed: an expiry period of one account's own is not offered: a "
                               "password either never expires or expires after the days of the password quality.";
    const Case cases[] = {
        {0, {"(none)", ""}, 0},
        {0, {"InvalidArgument", "Set password age failed: the password of \"mona\" is already set never to expire."}, 0},
        {-7, {"(none)", ""}, -1},
        {-1,
         {"InvalidArgument",
          "Set password age failed: the password of \"mona\" already expires after the days of the password quality."},
         -1},
        {30, {"InvalidArgument", ownAge}, -1},
        {0, {"(none)", ""}, 0},
        {30, {"InvalidArgument", ownAge}, 0},
    };
    EXPECT_EQ(-1, _users->getPasswordAge("mona", *_admin));
    // The default administrator's password never expires.
    EXPECT_EQ(0, _users->getPasswordAge("admin", *_admin));
    for (const Case& c : cases) {
        install().takeLog();
        EXPECT_EQ(c.failure, failureOf([&] { _users->setPasswordAge("mona", c.age, *_admin); })) << c.age;
        EXPECT_EQ(c.after, _users->getPasswordAge("mona", *_admin)) << c.age;
        // A change has its one line, a failure too.
        EXPECT_EQ(c.failure.message.empty()
                      ? Lines{std::string("SecurityChange|3|Password of account \"mona\" ") +
                              (c.age == 0 ? "set never to expire" : "set to expire after the days of the password quality") +
                              ", by user \"admin\" from an unknown client"}
                      : Lines{"KestoUserManager|2|" + c.failure.message},
                  managerLines())
            << c.age;
    }
    // An unknown account is the toolkit's failure, falling to the last row.
    for (const bool reading : {true, false}) {
        const Failure got = failureOf([&] {
            if (reading)
                _users->getPasswordAge("nobody", *_admin);
            else
                _users->setPasswordAge("nobody", 0, *_admin);
        });
        EXPECT_EQ("OperationFailed", got.kind) << got;
        EXPECT_EQ(0u, got.message.find(reading ? "Get password age failed: " : "Set password age failed: ")) << got;
    }
}

}  // namespace
