// Kespa: the security toolkit of the security manager plug-in: identities,
// the application with its service manager, the lockbox that holds the key
// of every store, and the services (authentication, users, roles, tokens,
// configurations, lockbox, certificates, logging) over enciphered stores in
// the configuration directory.
//
// Thread-safety: the services may be called from any thread; each store is
// guarded by the toolkit's own lock, and every change is on disk (a new
// file renamed over the old one) before the call returns.
#ifndef KESPA_H
#define KESPA_H

#include <cstdint>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "KespaExceptions.h"
#include "KespaRT.h"

// Start-up C functions. Results: 0 or more is success; a negative value is
// the negated lockbox error code (-51: the lockbox exists).
extern "C" {
const char* kespa_getVersionString();
int kesto_initialize(const char* configDirectory, const char* passPhrase, int createFlag);
int clb_open(const char* lockboxPath, const char* passPhrase, int flags, void** handle);
// Closes the open lockbox (a null handle: whichever is open); the
// services then refuse every call until it is opened again.
int clb_close(void* handle);
const char* clb_getErrorMessage(int result);
void clb_shredString(char* text);
}

namespace KESPA {

namespace ATTR {
class IAttribute : public RT::Object {
public:
    IAttribute(const std::string& name, const std::string& value);
    std::string getName() const { return _name; }
    void addValue(const std::string& value) { _values.push_back(value); }
    const std::vector<std::string>& getValues() const { return _values; }
    // The first value, or empty.
    std::string getValue() const { return _values.empty() ? std::string() : _values.front(); }
    std::string retrieveName() const { return _name; }
    // The value at index; InvalidArgumentException past the last one.
    std::string valueAt(size_t index) const;

private:
    std::string _name;
    std::vector<std::string> _values;
};
}  // namespace ATTR

typedef RT::SmartPointer<ATTR::IAttribute> Attribute;
typedef Vector<Attribute> AttributeVector;

namespace Attributes {
// An empty value gives an attribute without values.
Attribute createAttribute(const std::string& name, const std::string& value);
// The empty list, named either as Empty or as Empty().
struct EmptyList : AttributeVector {
    const AttributeVector& operator()() const { return *this; }
};
extern const EmptyList Empty;
bool containsAttribute(const AttributeVector& attributes, const std::string& name);
// The attribute of that name, or null.
Attribute findAttribute(const AttributeVector& attributes, const std::string& name);
}  // namespace Attributes

namespace APP {
class IProductId : public RT::Object {
public:
    IProductId(const std::string& product, const std::string& component, const std::string& version)
        : _product(product), _component(component), _version(version) {}
    std::string getProductName() const { return _product; }
    std::string getComponentName() const { return _component; }
    std::string getVersion() const { return _version; }

private:
    std::string _product, _component, _version;
};

class IApplicationId : public RT::Object {
public:
    IApplicationId(const RT::SmartPointer<IProductId>& product, const std::string& name)
        : _product(product), _name(name) {}
    RT::SmartPointer<IProductId> getProductId() const { return _product; }
    std::string getApplicationName() const { return _name; }

private:
    RT::SmartPointer<IProductId> _product;
    std::string _name;
};
}  // namespace APP

class IClassId : public RT::Object {
public:
    IClassId(const std::string& name, int version) : _name(name), _version(version) {}
    std::string getClassName() const { return _name; }
    int getClassVersion() const { return _version; }

private:
    std::string _name;
    int _version;
};

namespace CFG {
class IConfigId : public RT::Object {
public:
    IConfigId(const RT::SmartPointer<IClassId>& classId, const std::string& name)
        : _classId(classId), _name(name) {}
    std::string getConfigName() const { return _name; }
    RT::SmartPointer<IClassId> getClassId() const { return _classId; }

private:
    RT::SmartPointer<IClassId> _classId;
    std::string _name;
};
typedef RT::SmartPointer<IConfigId> ConfigId;

}  // namespace CFG

class IAuthorityId : public RT::Object {
public:
    IAuthorityId(const std::string& name, const std::string& type) : _name(name), _type(type) {}
    IAuthorityId(const std::string& name, const std::string& type, const CFG::ConfigId& config)
        : _name(name), _type(type), _config(config) {}
    std::string getAuthorityName() const { return _name; }
    std::string getAuthorityType() const { return _type; }
    // The configuration the authority works from; null when it has none.
    CFG::ConfigId getConfigId() const { return _config; }

private:
    std::string _name, _type;
    CFG::ConfigId _config;
};

namespace AUTHN {
class IAccountId : public RT::Object {
public:
    enum Kind { USER = 0, GROUP = 1 };
    IAccountId(const std::string& name, Kind kind) : _name(name), _kind(kind) {}
    std::string getAccountName() const { return _name; }
    Kind getKind() const { return _kind; }

private:
    std::string _name;
    Kind _kind;
};

// An account of an authority. Two identities are the same member of a role
// when their key() texts are equal.
class IIdentity : public RT::Object {
public:
    IIdentity(const RT::SmartPointer<IAuthorityId>& authority,
              const RT::SmartPointer<IAccountId>& account)
        : _authority(authority), _account(account) {}
    std::string getAccountName() const { return _account->getAccountName(); }
    std::string getAuthorityName() const { return _authority->getAuthorityName(); }
    std::string getAuthorityType() const { return _authority->getAuthorityType(); }
    bool isGroup() const { return _account->getKind() == IAccountId::GROUP; }
    std::string key() const;

private:
    RT::SmartPointer<IAuthorityId> _authority;
    RT::SmartPointer<IAccountId> _account;
};
typedef RT::SmartPointer<IIdentity> Identity;

RT::SmartPointer<IAccountId> createAccountId(const std::string& name, IAccountId::Kind kind);
RT::SmartPointer<IAccountId> createUserAccount(const std::string& name);
RT::SmartPointer<IAccountId> createGroupAccount(const std::string& name);

// A question of the toolkit to whoever signs in. Kinds: "Choice",
// "String", "Encrypted", "Message".
class ICredential : public RT::Object {
public:
    ICredential(const std::string& name, const std::string& kind, const std::string& prompt)
        : _name(name), _kind(kind), _prompt(prompt), _assigned(false) {}
    ~ICredential() override;
    std::string retrieveCredentialName() const { return _name; }
    std::string retrieveCredentialType() const { return _kind; }
    std::string retrievePromptText() const { return _prompt; }
    bool instanceOf(const std::string& kind) const { return kind == _kind; }
    bool assigned() const { return _assigned; }
    // String and encrypted credentials; a message takes no value.
    void assignValue(const std::string& value);
    std::string retrieveValue() const { return _value; }
    // Choice credentials.
    size_t choiceCount() const { return _choices.size(); }
    std::string retrieveChoiceAt(size_t index) const;
    void assignChoice(size_t index);
    size_t retrieveChoiceIndex() const { return _choice; }
    void addChoice(const std::string& choice) { _choices.push_back(choice); }

private:
    std::string _name, _kind, _prompt, _value;
    std::vector<std::string> _choices;
    size_t _choice = 0;
    bool _assigned;
};
typedef RT::SmartPointer<ICredential> Credential;
typedef Vector<Credential> CredentialVector;

Credential createCredential(const std::string& name, const std::string& kind,
                            const std::string& prompt);
}  // namespace AUTHN

// Answers the toolkit's questions during a sign-in.
class CredentialsProvider {
public:
    virtual ~CredentialsProvider() {}
    virtual bool obtainCredentials(AUTHN::CredentialVector& credentials) const = 0;
};

class LogProvider {
public:
    virtual ~LogProvider() {}
    virtual void log(const std::string& text) = 0;
};

namespace TIME {
class IDateTime : public RT::Object {
public:
    explicit IDateTime(time_t seconds) : _seconds(seconds) {}
    time_t getSecondsFromEpoch() const { return _seconds; }

private:
    time_t _seconds;
};
}  // namespace TIME

namespace SVC {
class IService : public RT::Object {
public:
    virtual std::string getServiceName() const = 0;
};
}  // namespace SVC

class IServiceManager : public RT::Object {
public:
    // Null when no service of that name (and those attributes) exists.
    virtual RT::SmartPointer<SVC::IService> retrieveService(const std::string& name,
                                                            const AttributeVector& attributes) = 0;
};

namespace APP {
class IApplication : public RT::Object {
public:
    virtual void assignProperty(const std::string& name, const std::string& value) = 0;
    virtual std::string retrieveProperty(const std::string& name,
                                         const std::string& defaultValue) const = 0;
    virtual void assignBootstrapPath(const std::string& directory) = 0;
    virtual std::string retrieveBootstrapPath() const = 0;
    // The provider must outlive the application; null restores the default.
    virtual void setLogProvider(LogProvider* provider) = 0;
    // IOException while the lockbox of the bootstrap path is not open.
    virtual RT::SmartPointer<IServiceManager> getServiceManager() = 0;
};
}  // namespace APP

RT::SmartPointer<APP::IProductId> createProductId(const std::string& product,
                                                  const std::string& component,
                                                  const std::string& version);
RT::SmartPointer<APP::IApplicationId> createApplicationId(
    const RT::SmartPointer<APP::IProductId>& product, const std::string& name);
// One application per application name in the process.
RT::SmartPointer<APP::IApplication> getApplication(
    const RT::SmartPointer<APP::IApplicationId>& applicationId);
RT::SmartPointer<IClassId> createClassId(const std::string& name, int version);
RT::SmartPointer<IAuthorityId> createAuthorityId(const std::string& name, const std::string& type);
AUTHN::Identity createIdentity(const RT::SmartPointer<IAuthorityId>& authority,
                               const RT::SmartPointer<AUTHN::IAccountId>& account);

namespace TOKEN {
extern const char* const KESPA_TOKEN_TYPE_NATIVE;    // "KESPA_TOKEN_TYPE_NATIVE"
extern const char* const KESPA_TOKEN_TYPE_SAML_2_0;  // "KESPA_TOKEN_TYPE_SAML_2_0"

class IToken : public RT::Object {
public:
    IToken(const std::string& type, const AUTHN::Identity& principal, time_t issued,
           time_t expires, const std::string& text)
        : _type(type), _principal(principal), _issued(issued), _expires(expires), _text(text) {}
    std::string getTokenType() const { return _type; }
    AUTHN::Identity getPrincipal() const { return _principal; }
    time_t getIssueTime() const { return _issued; }
    time_t getExpiryTime() const { return _expires; }
    // The text that createToken turns back into this token.
    std::string toString() const { return _text; }
    // Names of the principal's groups in its authority, as at sign-in.
    const std::vector<std::string>& getGroups() const { return _groups; }
    void setGroups(const std::vector<std::string>& groups) { _groups = groups; }
    // The generation of a local principal's account at sign-in (see
    // UAM::IUser): the token is of that account in that generation alone,
    // and roles and validity are answered for it only while the account
    // has it. Empty for a principal of another authority.
    const std::string& getGeneration() const { return _generation; }
    void setGeneration(const std::string& generation) { _generation = generation; }

private:
    std::string _type;
    AUTHN::Identity _principal;
    time_t _issued, _expires;
    std::string _text;
    std::vector<std::string> _groups;
    std::string _generation;
};
typedef RT::SmartPointer<IToken> Token;

enum TokenValidationStatus {
    KESPA_TokenValid = 0,
    KESPA_TokenExpired = 1,
    KESPA_TokenNotYetValid = 2,
    KESPA_TokenPrincipalUnknown = 3
};

class ITokenValidationResult : public RT::Object {
public:
    explicit ITokenValidationResult(TokenValidationStatus status) : _status(status) {}
    TokenValidationStatus getValidationStatus() const { return _status; }

private:
    TokenValidationStatus _status;
};

class ITokenService : public SVC::IService {
public:
    virtual AUTHN::Identity retrievePrincipal(const Token& token) = 0;
    virtual Set<AUTHN::Identity> retrieveGroups(const Token& token,
                                                const AttributeVector& attributes) = 0;
    virtual RT::SmartPointer<TIME::IDateTime> retrieveIssueDate(const Token& token) = 0;
    virtual RT::SmartPointer<TIME::IDateTime> retrieveExpiryDate(const Token& token) = 0;
    virtual Token exchangeToken(const Token& token, const std::string& tokenType,
                                const AttributeVector& exchangeAttributes,
                                const AttributeVector& attributes) = 0;
    // InvalidArgumentException for a text that is not a whole token of this
    // toolkit.
    virtual Token createToken(const std::string& text, const AttributeVector& attributes) = 0;
    virtual RT::SmartPointer<ITokenValidationResult> checkValidity(
        const Token& token, const AttributeVector& attributes) = 0;
    // PEM of the certificate whose key signs the SAML 2.0 assertions.
    virtual std::string retrieveSigningCertificate() = 0;
};
}  // namespace TOKEN

namespace AUTHN {
enum KESPA_AuthenticationStatus : int {
    KESPA_AUTH_Continued = 0,
    KESPA_AUTH_Succeeded = 1,
    KESPA_AUTH_Failed = 2
};

// One step of an interactive sign-in: the credentials asked for, which the
// caller fills before handing the request back.
class IAuthenticationRequest : public RT::Object {
public:
    virtual CredentialVector& getCredentials() = 0;
    virtual const CredentialVector& getCredentials() const = 0;
};

// The toolkit's answer to a step; it is also the request of the next one.
class IAuthenticationResponse : public IAuthenticationRequest {
public:
    virtual KESPA_AuthenticationStatus getAuthenticationStatus() const = 0;
    // Null unless the sign-in succeeded.
    virtual TOKEN::Token getToken() const = 0;
};

class IAuthenticationService : public SVC::IService {
public:
    // Null when the credentials do not sign anyone in.
    virtual TOKEN::Token authenticate(const CredentialVector& credentials,
                                      const CredentialsProvider& provider,
                                      const AttributeVector& attributes) = 0;
    // The names of the authorities a caller may sign in to.
    virtual std::vector<std::string> listAuthorities() = 0;
    // The same authorities with their types and configurations, in the same
    // order.
    virtual Vector<RT::SmartPointer<IAuthorityId>> listAuthorities(
        const AttributeVector& attributes) = 0;
    // Interactive sign-in: the first answer asks for the user name (and the
    // authority when there are several), the next for the password; a
    // refused password is asked again, and the third refusal fails the
    // sign-in. InvalidArgumentException for a request of another toolkit.
    virtual RT::SmartPointer<IAuthenticationResponse> startAuthentication(
        const std::string& requestName, const CredentialVector& credentials,
        const AttributeVector& attributes) = 0;
    virtual RT::SmartPointer<IAuthenticationResponse> continueAuthentication(
        const RT::SmartPointer<IAuthenticationRequest>& request) = 0;
};
}  // namespace AUTHN

namespace UAM {
class IUser : public RT::Object {
public:
    IUser(const AUTHN::Identity& identity, const std::map<std::string, std::vector<std::string>>& attributes)
        : _identity(identity), _attributes(attributes) {}
    AUTHN::Identity getIdentity() const { return _identity; }
    // The account's attributes become those of the list, and only those.
    void setAttributes(const AttributeVector& attributes);
    void removeAttribute(const std::string& name) { _attributes.erase(name); }
    AttributeVector getAttributes() const;
    bool hasAttribute(const std::string& name) const { return _attributes.count(name) != 0; }
    const std::map<std::string, std::vector<std::string>>& attributeMap() const { return _attributes; }
    // The account's generation (a local account's: 32 hex digits that
    // change whenever its password is set and whenever it is made, telling
    // nothing of the password); empty where the authority keeps none.
    const std::string& getGeneration() const { return _generation; }
    void setGeneration(const std::string& generation) { _generation = generation; }

private:
    AUTHN::Identity _identity;
    std::map<std::string, std::vector<std::string>> _attributes;
    std::string _generation;
};
typedef RT::SmartPointer<IUser> User;

class IUserManagementService : public SVC::IService {
public:
    // InvalidArgumentException for a bad name, PolicyException for a
    // password the policy refuses, ObjectAlreadyExistsException.
    virtual User createUser(const std::string& name, const std::string& password) = 0;
    // ObjectNotFoundException for an unknown account, InvalidArgumentException
    // for a name no account can have.
    virtual User retrieveUser(const std::string& name) = 0;
    virtual User retrieveGroup(const std::string& name) = 0;
    virtual void saveUser(const User& user) = 0;
    virtual void deleteUser(const std::string& name) = 0;
    // "KESPA_UAM_MAX_ENTRIES" limits the count (-1: no limit).
    virtual void listUsers(const AttributeVector& attributes, Set<AUTHN::Identity>& users) = 0;
    virtual void listGroups(const AttributeVector& attributes, Set<AUTHN::Identity>& groups) = 0;
    // Checks the current password (AccessDeniedException) and the policy
    // (PolicyException); ObjectNotFoundException for an unknown user.
    virtual void setUserPassword(const std::string& name, const std::string& currentPassword,
                                 const std::string& newPassword) = 0;
    // Checks the policy only.
    virtual void resetUserPassword(const std::string& name, const std::string& newPassword) = 0;
    // The service's own attributes: "KESPA_UAM_AUTH_NAME", the name of the
    // authority whose users it keeps.
    virtual AttributeVector listServiceAttributes(const AttributeVector& attributes) = 0;
};
}  // namespace UAM

namespace ROLE {
class IRole : public RT::Object {
public:
    explicit IRole(const std::string& name) : _name(name) {}
    std::string getRoleName() const { return _name; }

private:
    std::string _name;
};

// Each listRoleNames empties the list before filling it.
class IRoleManagement : public SVC::IService {
public:
    virtual void listRoleNames(std::vector<std::string>& names) = 0;
    virtual void listRoleNames(const TOKEN::Token& token, std::vector<std::string>& names) = 0;
    virtual void listRoleNames(const AUTHN::Identity& identity, std::vector<std::string>& names) = 0;
    virtual RT::SmartPointer<IRole> createRole(const std::string& name) = 0;
    virtual void addIdentities(const std::string& role, const Set<AUTHN::Identity>& identities) = 0;
    virtual void removeIdentities(const std::string& role,
                                  const Set<AUTHN::Identity>& identities) = 0;
    virtual bool checkRole(const AUTHN::Identity& identity, const std::string& role) = 0;
};
}  // namespace ROLE

namespace CFG {
class IConfigurationService : public SVC::IService {
public:
    virtual void listConfigurations(const RT::SmartPointer<IClassId>& classId,
                                    const AttributeVector& attributes,
                                    Vector<ConfigId>& configurations) = 0;
    // The settings of one configuration; ObjectNotFoundException.
    virtual std::map<std::string, std::string> retrieveSettings(const ConfigId& config) = 0;
    virtual void storeSettings(const ConfigId& config,
                               const std::map<std::string, std::string>& settings) = 0;
};
}  // namespace CFG

namespace OPTION {
// One named value of a set of options; re-typed to its kind to be read or
// written.
class ISetting : public RT::Object {
public:
    explicit ISetting(const std::string& name) : _name(name) {}
    std::string retrieveSettingName() const { return _name; }

private:
    std::string _name;
};

class IStringSetting : public ISetting {
public:
    explicit IStringSetting(const std::string& name) : ISetting(name) {}
    // The value may be a password: its memory is wiped.
    ~IStringSetting() override;
    std::string getValue() const { return _value; }
    void setValue(const std::string& value) { _value = value; }

private:
    std::string _value;
};

class IIntegerSetting : public ISetting {
public:
    IIntegerSetting(const std::string& name, int minimum, int maximum)
        : ISetting(name), _minimum(minimum), _maximum(maximum) {}
    int getValue() const { return _value; }
    // InvalidArgumentException outside the setting's range.
    void setValue(int value);

private:
    int _value = 0;
    int _minimum, _maximum;
};

class IBooleanSetting : public ISetting {
public:
    explicit IBooleanSetting(const std::string& name) : ISetting(name) {}
    bool getValue() const { return _value; }
    void setValue(bool value) { _value = value; }

private:
    bool _value = false;
};

class IChoiceSetting : public ISetting {
public:
    IChoiceSetting(const std::string& name, const std::vector<std::string>& choices)
        : ISetting(name), _choices(choices) {}
    size_t choiceCount() const { return _choices.size(); }
    // InvalidArgumentException for an index past the entries.
    std::string retrieveChoiceAt(size_t index) const;
    size_t retrieveChoice() const { return _choice; }
    void assignChoice(size_t index);

private:
    std::vector<std::string> _choices;
    size_t _choice = 0;
};

// A set of settings of one options type ("LDAP"), new or as stored.
class IOptions : public RT::Object {
public:
    IOptions(const std::string& type, const std::string& name, const Vector<RT::SmartPointer<ISetting>>& settings)
        : _type(type), _name(name), _settings(settings) {}
    std::string getOptionsType() const { return _type; }
    // The name the options were fetched under; empty for new options.
    std::string getName() const { return _name; }
    Vector<RT::SmartPointer<ISetting>> retrieveSettings() const { return _settings; }

private:
    std::string _type, _name;
    Vector<RT::SmartPointer<ISetting>> _settings;
};
}  // namespace OPTION

// Settings per application, kept in the enciphered configuration store, and
// the typed options of the toolkit's authorities.
class IOptionsManager : public RT::Object {
public:
    virtual std::string getOption(const std::string& name, const std::string& defaultValue) = 0;
    virtual void setOption(const std::string& name, const std::string& value) = 0;
    virtual std::vector<std::string> listOptionNames(const std::string& prefix) = 0;

    // InvalidArgumentException for an unknown options type.
    virtual RT::SmartPointer<OPTION::IOptions> createOptions(const std::string& type,
                                                             const AttributeVector& attributes) = 0;
    // ObjectNotFoundException when none is stored under that name.
    virtual RT::SmartPointer<OPTION::IOptions> retrieveOptions(const std::string& type,
                                                               const std::string& name,
                                                               const AttributeVector& attributes) = 0;
    virtual RT::SmartPointer<OPTION::IOptions> retrieveOptions(const CFG::ConfigId& config,
                                                               const AttributeVector& attributes) = 0;
    // An empty name saves fetched options under the name they were fetched
    // with; new options need a name that is not taken
    // (ObjectAlreadyExistsException).
    virtual void saveOptions(const RT::SmartPointer<OPTION::IOptions>& options, const std::string& name) = 0;
    virtual Vector<CFG::ConfigId> listOptions(const std::string& type, const AttributeVector& attributes) = 0;
    // ObjectNotFoundException when none is stored under that name.
    virtual void deleteOptions(const std::string& type, const std::string& name) = 0;
};
namespace OPTION {
using KESPA::IOptionsManager;
}
RT::SmartPointer<IOptionsManager> getOptionsManager(
    const RT::SmartPointer<APP::IApplicationId>& applicationId);

namespace LKBX {
class ILockboxService : public SVC::IService {
public:
    virtual bool isOpen() const = 0;
    virtual std::string retrieveLockboxPath() const = 0;
};
}  // namespace LKBX

namespace LOG {
enum Level { KESPA_LOG_ERROR = 0, KESPA_LOG_WARNING = 1, KESPA_LOG_INFO = 2, KESPA_LOG_DEBUG = 3 };
class ILogService : public SVC::IService {
public:
    virtual void log(Level level, const std::string& text) = 0;
};
}  // namespace LOG

}  // namespace KESPA

#endif
