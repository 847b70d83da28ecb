// The security plug-in contract's own code: the exception family with its
// fixed codes and catch relations, the PKCS#12 pass phrases, the password
// rules, and the security manager's getters that offer nothing unless a
// plug-in overrides them.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "ISecurityManager.h"
#include "IWexaObject.h"
#include "PKCS12Passphrases.h"
#include "PasswordQuality.h"
#include "SecurityException.h"

using namespace qumo::security;

namespace {

std::string str(const WXNString& s) { return std::string(s.buffer() ? s.buffer() : "", s.length()); }

template <class E>
std::function<void()> thrower()
{
    return [] { throw E("SecMgr.cpp", "UserStore", "it went wrong"); };
}

}  // namespace

TEST(WxnSecurityException, EachKindCarriesItsCodeAndIsCaughtByItsBases)
{
    struct {
        const char* name;
        std::function<void()> raise;
        int code;
        bool objectDoesntExist;  // caught as ObjectDoesntExistException
    } cases[] = {
        {"OperationFailed", thrower<OperationFailedException>(), 1, false},
        {"UnknownResource", thrower<UnknownResourceException>(), 6, false},
        {"ObjectDoesntExist", thrower<ObjectDoesntExistException>(), 6, true},
        {"RoleDoesntExist", thrower<RoleDoesntExistException>(), 6, true},
        {"GroupDoesntExist", thrower<GroupDoesntExistException>(), 6, true},
        {"UserDoesntExist", thrower<UserDoesntExistException>(), 6, true},
        {"ObjectAlreadyExists", thrower<ObjectAlreadyExistsException>(), 11, false},
        {"InvalidCredentials", thrower<InvalidCredentialsException>(), 4, false},
        {"PasswordExpired", thrower<PasswordExpiredException>(), 1, false},
        {"IncorrectPassword", thrower<IncorrectPasswordException>(), 1, false},
        {"InvalidArgument", thrower<InvalidArgumentException>(), 1, false},
        {"AccessDenied", thrower<AccessDeniedException>(), 2, false},
    };
    for (const auto& c : cases) {
        try {
            c.raise();
        } catch (const WexaBaseException& e) {
            EXPECT_EQ(str(e.getType()), "Security") << c.name;
            EXPECT_EQ(str(e.getWhere()), "SecMgr.cpp") << c.name;
            EXPECT_EQ(str(e.getWho()), "UserStore") << c.name;
            EXPECT_EQ(str(e.getMessage()), "it went wrong") << c.name;
            EXPECT_EQ(e.getCode(), c.code) << c.name;
            EXPECT_TRUE(e.getInstances().IsNull()) << c.name;
        }
        EXPECT_THROW(c.raise(), SecurityException) << c.name;
        bool caught = false;
        try {
            c.raise();
        } catch (const ObjectDoesntExistException&) {
            caught = true;
        } catch (...) {
        }
        EXPECT_EQ(caught, c.objectDoesntExist) << c.name;
    }
}

TEST(WxnSecurityException, BaseTakesAnyCodeAndCopiesKeepEverything)
{
    SecurityException base("w", "who", "m", 27);
    EXPECT_EQ(base.getCode(), 27);
    EXPECT_EQ(str(base.getType()), "Security");

    UserDoesntExistException original("f.cpp", "Users", "no such user: bob");
    UserDoesntExistException copy(original);
    EXPECT_EQ(str(copy.getMessage()), "no such user: bob");
    EXPECT_EQ(str(copy.getWho()), "Users");
    EXPECT_EQ(copy.getCode(), 6);
    try {
        throw copy;
    } catch (const SecurityException& e) {
        EXPECT_EQ(str(e.getWhere()), "f.cpp");
    }
}

TEST(WxnPKCS12Passphrases, FieldsInOrderSettersAndCopies)
{
    PKCS12Passphrases empty;
    EXPECT_TRUE(empty.getMacEncryptionPassword().isNull());
    EXPECT_TRUE(empty.getPackageEncryptionPassword().isNull());
    EXPECT_TRUE(empty.getPrivateKeyEncryptionPassword().isNull());
    EXPECT_TRUE(PKCS12Passphrases::PKCS12PWD_EMPTY.getMacEncryptionPassword().isNull());
    EXPECT_TRUE(PKCS12Passphrases::PKCS12PWD_EMPTY.getPackageEncryptionPassword().isNull());
    EXPECT_TRUE(PKCS12Passphrases::PKCS12PWD_EMPTY.getPrivateKeyEncryptionPassword().isNull());

    PKCS12Passphrases p("mac", "package", "key");
    EXPECT_EQ(str(p.getMacEncryptionPassword()), "mac");
    EXPECT_EQ(str(p.getPackageEncryptionPassword()), "package");
    EXPECT_EQ(str(p.getPrivateKeyEncryptionPassword()), "key");

    PKCS12Passphrases copy(p);
    p.setMacEncryptionPassword("mac2");
    p.setPackageEncryptionPassword("package2");
    p.setPrivateKeyEncryptionPassword("key2");
    EXPECT_EQ(str(p.getMacEncryptionPassword()), "mac2");
    EXPECT_EQ(str(p.getPackageEncryptionPassword()), "package2");
    EXPECT_EQ(str(p.getPrivateKeyEncryptionPassword()), "key2");
    // The copy is its own value.
    EXPECT_EQ(str(copy.getMacEncryptionPassword()), "mac");
    copy = p;
    EXPECT_EQ(str(copy.getPrivateKeyEncryptionPassword()), "key2");
}

TEST(WxnPasswordQuality, DefaultsAreZeroAndTheConstructorFollowsFieldOrder)
{
    PasswordQuality none;
    EXPECT_EQ(none.passwordsExpireAfter, 0);
    EXPECT_EQ(none.minimumPasswordLength, 0);
    EXPECT_EQ(none.maximumPasswordLength, 0);
    EXPECT_EQ(none.passwordCount, 0);
    EXPECT_FALSE(none.specialCharactersRequired || none.alphaNumericMixRequired || none.mixedCaseRequired);

    PasswordQuality q(90, 8, 64, 5, true, false, true);
    EXPECT_EQ(q.passwordsExpireAfter, 90);
    EXPECT_EQ(q.minimumPasswordLength, 8);
    EXPECT_EQ(q.maximumPasswordLength, 64);
    EXPECT_EQ(q.passwordCount, 5);
    EXPECT_TRUE(q.specialCharactersRequired);
    EXPECT_FALSE(q.alphaNumericMixRequired);
    EXPECT_TRUE(q.mixedCaseRequired);
}

TEST(WxnSecurityManager, ServicesAreNotOfferedUnlessOverridden)
{
    class NameOnly : public ISecurityManager {
    public:
        void getPluginName(WXNString& rPluginName) const override { rPluginName = "name only"; }
    };
    NameOnly m;
    const ISecurityManager& i = m;
    EXPECT_TRUE(i.getAuthenticator().IsNull());
    EXPECT_TRUE(i.getUserManager().IsNull());
    EXPECT_TRUE(i.getConfigurationManager().IsNull());
    EXPECT_TRUE(i.getLDAPConfigurationManager().IsNull());
    EXPECT_TRUE(i.getOSLoginConfigurationManager().IsNull());
    EXPECT_TRUE(i.getGSSConfigurationManager().IsNull());
    EXPECT_TRUE(i.getSecurityTokenService().IsNull());
    // The plug-in object serves unchanged as its first base.
    const qumo::IPlugin* plugin = &m;
    EXPECT_EQ(static_cast<const void*>(plugin), static_cast<const void*>(&m));
}
