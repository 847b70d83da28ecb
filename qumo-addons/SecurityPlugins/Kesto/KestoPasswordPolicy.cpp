// KestoUserManager: the password quality of the local directory (its
// option settings) and the per-user choice that a password never expires
// (an attribute of the account).
#include "KestoRank.h"
#include "KestoSecurityManager.h"
#include "KestoText.h"
#include "KestoUserManager.h"
#include "KestoUserManagerSupport.h"

namespace qumo {
namespace security {

using namespace usermanager;

namespace {

const char kNeverExpires[] = "KESPA_PSWD_NEVER_EXPIRE";

// The seven values, in the order of the value forms.
struct QualityValues {
    int* passwordsExpireAfter;
    int* minimumPasswordLength;
    int* maximumPasswordLength;
    bool* specialCharactersRequired;
    bool* alphaNumericMixRequired;
    bool* mixedCaseRequired;
    int* passwordCount;

    int* number(const std::string& setting) const
    {
        if (setting == "PasswordDays")
            return passwordsExpireAfter;
        if (setting == "PasswordLength")
            return minimumPasswordLength;
        if (setting == "MaxPasswordLength")
            return maximumPasswordLength;
        if (setting == "NumPasswords")
            return passwordCount;
        return nullptr;
    }
    bool* flag(const std::string& setting) const
    {
        if (setting == "SpecialCharsRequired")
            return specialCharactersRequired;
        if (setting == "AlphaNumericRequired")
            return alphaNumericMixRequired;
        if (setting == "MixedCaseRequired")
            return mixedCaseRequired;
        return nullptr;
    }
};

// The local directory authority's name, as its user service names it.
std::string localAuthorityName(KestoSecurityManager& manager)
{
    std::string name;
    const KESPA::AttributeVector attributes =
        manager.getKestoUserMgmtSvc()->listServiceAttributes(KESPA::Attributes::Empty());
    for (const KESPA::Attribute& attribute : attributes)
        if (attribute->retrieveName() == "KESPA_UAM_AUTH_NAME")
            name = attribute->valueAt(0);
    return name;
}

// Reads the matching settings into the values, or writes the values into
// them and saves them.
void exchangeQuality(const KESPA::RT::SmartPointer<KESPA::APP::IApplicationId>& appId, const std::string& authority,
                     const QualityValues& values, bool write)
{
    KESPA::RT::SmartPointer<KESPA::OPTION::IOptionsManager> options = KESPA::getOptionsManager(appId);
    KESPA::RT::SmartPointer<KESPA::OPTION::IOptions> quality = options->retrieveOptions("LocalDirectory", authority, KESPA::Attributes::Empty());
    for (const KESPA::RT::SmartPointer<KESPA::OPTION::ISetting>& setting : quality->retrieveSettings()) {
        const std::string name = setting->retrieveSettingName();
        if (int* number = values.number(name)) {
            KESPA::RT::SmartPointer<KESPA::OPTION::IIntegerSetting> integer = setting;
            if (write)
                integer->setValue(*number);
            else
                *number = integer->getValue();
        } else if (bool* flag = values.flag(name)) {
            KESPA::RT::SmartPointer<KESPA::OPTION::IBooleanSetting> boolean = setting;
            if (write)
                boolean->setValue(*flag);
            else
                *flag = boolean->getValue();
        }
    }
    if (write)
        options->saveOptions(quality, "");
}

// Runs the age operation's toolkit calls, turning toolkit failures into
// logged security exceptions with the prefix.
template <class F>
void underAgeTranslation(const char* prefix, F calls)
{
    try {
        calls();
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        translateToolkitFailure(prefix, ALREADY_EXISTS | INVALID_ARGUMENT | POLICY);
    }
}

bool neverExpires(const KESPA::UAM::User& account)
{
    return KESPA::Attributes::containsAttribute(account->getAttributes(), kNeverExpires);
}

}  // namespace

void KestoUserManager::setPasswordQuality(int passwordsExpireAfter, int minimumPasswordLength,
                                          int maximumPasswordLength, bool specialCharactersRequired,
                                          bool alphaNumericMixRequired, bool mixedCaseRequired, int passwordCount,
                                          ISecurityToken const& rpToken)
{
    const std::string authority = localAuthorityName(*m_pSecurityManager);
    const bool allowed = authorize("SetPasswordQuality", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Setting password quality failed: Access denied for user ", caller);
    requireBindsOnlyLesser(rpToken, caller, "Setting password quality failed: ");
    try {
        if (minimumPasswordLength <= 0 || maximumPasswordLength <= 0 ||
            minimumPasswordLength > maximumPasswordLength)
            ThrowException<InvalidArgumentException>(
                "Setting password quality failed. Minimum/maximum password length values should be non-zero, "
                "positive values, and min should be less than or equal to max value.");
        const QualityValues values = {&passwordsExpireAfter,      &minimumPasswordLength,   &maximumPasswordLength,
                                      &specialCharactersRequired, &alphaNumericMixRequired, &mixedCaseRequired,
                                      &passwordCount};
        exchangeQuality(m_pAppId, authority, values, true);
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        translateToolkitFailure("Setting password quality failed: ", NOT_FOUND, "QUMO");
    }
    const auto yes = [](bool required) { return required ? "required" : "not required"; };
    // 0 days: no password expires.
    changed(WXNString("Password quality of the local accounts set: passwords ") +
                (passwordsExpireAfter > 0 ? "expire after " + WXNString::ltoa(passwordsExpireAfter) + " days"
                                          : WXNString("never expire")) +
                ", are " +
                WXNString::ltoa(minimumPasswordLength) + " to " +
                WXNString::ltoa(maximumPasswordLength) +
                " characters long, special characters " + yes(specialCharactersRequired) +
                ", letters and digits mixed " + yes(alphaNumericMixRequired) + ", mixed case " +
                yes(mixedCaseRequired) + ", the last " + WXNString::ltoa(passwordCount) +
                " not used again",
            caller);
}

void KestoUserManager::setPasswordQuality(PasswordQuality const& passwordQuality, ISecurityToken const& rpToken)
{
    IUserManager& users = *this;
    users.setPasswordQuality(passwordQuality.passwordsExpireAfter, passwordQuality.minimumPasswordLength,
                             passwordQuality.maximumPasswordLength, passwordQuality.specialCharactersRequired,
                             passwordQuality.alphaNumericMixRequired, passwordQuality.mixedCaseRequired,
                             passwordQuality.passwordCount, rpToken);
}

void KestoUserManager::getPasswordQuality(int& passwordsExpireAfter, int& minimumPasswordLength,
                                          int& maximumPasswordLength, bool& specialCharactersRequired,
                                          bool& alphaNumericMixRequired, bool& mixedCaseRequired, int& passwordCount,
                                          ISecurityToken const& rpToken)
{
    const std::string authority = localAuthorityName(*m_pSecurityManager);
    const bool allowed = authorize("GetPasswordQuality", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Getting password quality failed: Access denied for user ", caller);
    try {
        const QualityValues values = {&passwordsExpireAfter,      &minimumPasswordLength,   &maximumPasswordLength,
                                      &specialCharactersRequired, &alphaNumericMixRequired, &mixedCaseRequired,
                                      &passwordCount};
        exchangeQuality(m_pAppId, authority, values, false);
        logSuccess(WXNString("User ") + quoted(caller) +
                   " has retrieved the password quality information for local authority (" + toWXN(authority) + ")");
    } catch (KESPA::EXCEPTIONS::KespaException&) {
        translateToolkitFailure("Getting password quality failed: ", NOT_FOUND, "QUMO");
    }
}

void KestoUserManager::getPasswordQuality(PasswordQuality& passwordQuality, ISecurityToken const& rpToken)
{
    IUserManager& users = *this;
    users.getPasswordQuality(passwordQuality.passwordsExpireAfter, passwordQuality.minimumPasswordLength,
                             passwordQuality.maximumPasswordLength, passwordQuality.specialCharactersRequired,
                             passwordQuality.alphaNumericMixRequired, passwordQuality.mixedCaseRequired,
                             passwordQuality.passwordCount, rpToken);
}

int KestoUserManager::getPasswordAge(WXNString const& rUserId, ISecurityToken const& rpToken)
{
    const bool allowed = authorize("GetPasswordAge", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Get password age failed: Access Denied for user ", caller);
    int age = -1;
    underAgeTranslation("Get password age failed: ", [&] {
        age = neverExpires(m_pSecurityManager->getKestoUserMgmtSvc()->retrieveUser(toStd(rUserId))) ? 0 : -1;
    });
    return age;
}

void KestoUserManager::setPasswordAge(WXNString const& rUserId, int passwordAge, ISecurityToken const& rpToken)
{
    const bool allowed = authorize("SetPasswordAge", rpToken);
    const WXNString caller = getUser(rpToken);
    if (!allowed)
        deny("Set password age failed: Access Denied for user ", caller);
    requireActsOn(rpToken, caller, rUserId, "Set password age failed: ");
    underAgeTranslation("Set password age failed: ", [&] {
        KESPA::RT::SmartPointer<KESPA::UAM::IUserManagementService> users = m_pSecurityManager->getKestoUserMgmtSvc();
        KESPA::UAM::User account = users->retrieveUser(toStd(rUserId));
        if (passwordAge == 0) {
            if (neverExpires(account))
                ThrowException<InvalidArgumentException>(WXNString("Set password age failed: the password of ") +
                                                         quoted(rUserId) + " is already set never to expire.");
            account->setAttributes(KESPA::AttributeVector{KESPA::Attributes::createAttribute(kNeverExpires, "")});
            users->saveUser(account);
        } else if (passwordAge < 0) {
            if (!neverExpires(account))
                ThrowException<InvalidArgumentException>(WXNString("Set password age failed: the password of ") +
                                                         quoted(rUserId) +
                                                         " already expires after the days of the password quality.");
            KESPA::AttributeVector rest;
            for (const KESPA::Attribute& attribute : account->getAttributes())
                if (attribute->retrieveName() != kNeverExpires)
                    rest.push_back(attribute);
            account->setAttributes(rest);
            users->saveUser(account);
        } else {
            ThrowException<InvalidArgumentException>(WXNString("Set password age failed: ") + OwnAgeRefused);
        }
    });
    changed(WXNString("Password of ") + named("account", rUserId) +
                (passwordAge == 0 ? " set never to expire" : " set to expire after the days of the password quality"),
            caller);
}

void KestoUserManager::requireBindsOnlyLesser(ISecurityToken const& rpToken, const WXNString& caller,
                                              const char* prefix) const
{
    const KestoRank rank(*m_pSecurityManager, rpToken, caller);
    const WXNSmrPtr<WXNValSlist<WXNString> > accounts = listUsers();
    for (uint64_t i = 0; i < accounts->entries(); ++i) {
        const WXNString& account = accounts->at(i);
        const WXNString why = rank.whyNotHolder(namesOf(getUserRoles(account)), account);
        if (!why.isNull())
            refuse(prefix, WXNString("the password quality binds every local account, \"") + account + "\" too: " +
                               why);
    }
}

}  // namespace security
}  // namespace qumo
