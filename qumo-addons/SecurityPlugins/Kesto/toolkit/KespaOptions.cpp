#include "KespaOptions.h"

#include <openssl/crypto.h>

#include <climits>
#include <cstdlib>
#include <mutex>

#include "KespaInternal.h"

namespace KESPA {

namespace OPTION {

IStringSetting::~IStringSetting()
{
    if (!_value.empty())
        OPENSSL_cleanse(&_value[0], _value.size());
}

void IIntegerSetting::setValue(int value)
{
    if (value < _minimum || value > _maximum)
        KESPA_THROW(InvalidArgumentException, "The value " + std::to_string(value) + " of " +
                                                  retrieveSettingName() + " is outside " +
                                                  std::to_string(_minimum) + " to " +
                                                  std::to_string(_maximum));
    _value = value;
}

std::string IChoiceSetting::retrieveChoiceAt(size_t index) const
{
    if (index >= _choices.size())
        KESPA_THROW(InvalidArgumentException,
                    "No entry " + std::to_string(index) + " in the choices of " + retrieveSettingName());
    return _choices[index];
}

void IChoiceSetting::assignChoice(size_t index)
{
    retrieveChoiceAt(index);
    _choice = index;
}

}  // namespace OPTION

namespace INTERNAL {

namespace {

enum Kind { TEXT, NUMBER, CHOICE, FLAG };

struct SettingSpec {
    const char* name;
    Kind kind;
    const char* initial;
    int minimum;
    int maximum;
};

// The settings of the "LDAP" options, in their order. Times are in
// milliseconds.
const SettingSpec kLdapSettings[] = {
    {"protocol", CHOICE, "ldap", 0, 0},
    {"serverName", TEXT, "", 0, 0},
    {"portNumber", NUMBER, "389", 1, 65535},
    {"bindDN", TEXT, "", 0, 0},
    {"bindPassword", TEXT, "", 0, 0},
    {"userSearchPath", TEXT, "", 0, 0},
    {"groupSearchPath", TEXT, "", 0, 0},
    {"userIdAttribute", TEXT, "uid", 0, 0},
    {"groupNameAttribute", TEXT, "cn", 0, 0},
    {"userObjectClass", TEXT, "inetOrgPerson", 0, 0},
    {"groupObjectClass", TEXT, "groupOfUniqueNames", 0, 0},
    {"groupMemberAttribute", TEXT, "uniqueMember", 0, 0},
    {"certificateFile", TEXT, "", 0, 0},
    {"clientCertificate", TEXT, "", 0, 0},
    {"clientKeyFile", TEXT, "", 0, 0},
    {"clientKeyPassword", TEXT, "", 0, 0},
    {"ldapTimeout", NUMBER, "30000", 1, 3600000},
    {"ldapDebugLevel", NUMBER, "0", 0, 65535},
};
const std::vector<std::string> kProtocols = {"ldap", "ldaps"};

// The password rules of the local directory. The numbers go to the rules
// as they are given.
const SettingSpec kLocalDirectorySettings[] = {
    {"PasswordDays", NUMBER, "0", INT_MIN, INT_MAX},
    {"PasswordLength", NUMBER, "8", INT_MIN, INT_MAX},
    {"MaxPasswordLength", NUMBER, "64", INT_MIN, INT_MAX},
    {"NumPasswords", NUMBER, "0", INT_MIN, INT_MAX},
    {"SpecialCharsRequired", FLAG, "false", 0, 0},
    {"AlphaNumericRequired", FLAG, "false", 0, 0},
    {"MixedCaseRequired", FLAG, "false", 0, 0},
};

const SettingSpec* specsOf(const std::string& type, size_t& count)
{
    if (type == "LDAP") {
        count = sizeof kLdapSettings / sizeof kLdapSettings[0];
        return kLdapSettings;
    }
    if (type == "LocalDirectory") {
        count = sizeof kLocalDirectorySettings / sizeof kLocalDirectorySettings[0];
        return kLocalDirectorySettings;
    }
    KESPA_THROW(InvalidArgumentException, "Unknown options type " + type);
}

void checkName(const std::string& name)
{
    if (name.empty() || name.size() > 256)
        KESPA_THROW(InvalidArgumentException, "An options name must be 1 to 256 characters long");
    for (char c : name)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            KESPA_THROW(InvalidArgumentException, "An options name must not hold control characters");
}

// Texts that reach a directory server's address or a file name hold no
// control characters.
void checkText(const SettingSpec& spec, const std::string& value)
{
    for (char c : value)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            KESPA_THROW(InvalidArgumentException,
                        std::string("The value of ") + spec.name + " must not hold control characters");
}

RT::SmartPointer<OPTION::IOptions> build(const std::string& type, const std::string& name,
                                         const std::map<std::string, std::string>* stored)
{
    size_t count = 0;
    const SettingSpec* specs = specsOf(type, count);
    Vector<RT::SmartPointer<OPTION::ISetting>> settings;
    for (size_t i = 0; i < count; ++i) {
        const SettingSpec& spec = specs[i];
        std::string text = spec.initial;
        if (stored != nullptr) {
            auto found = stored->find(spec.name);
            if (found != stored->end())
                text = found->second;
        }
        if (spec.kind == TEXT) {
            OPTION::IStringSetting* setting = new OPTION::IStringSetting(spec.name);
            setting->setValue(text);
            settings.push_back(setting);
        } else if (spec.kind == NUMBER) {
            OPTION::IIntegerSetting* setting = new OPTION::IIntegerSetting(spec.name, spec.minimum, spec.maximum);
            RT::SmartPointer<OPTION::ISetting> held(setting);
            const long value = std::strtol(text.c_str(), nullptr, 10);
            if (value >= spec.minimum && value <= spec.maximum)
                setting->setValue(static_cast<int>(value));
            else
                setting->setValue(static_cast<int>(std::strtol(spec.initial, nullptr, 10)));
            settings.push_back(held);
        } else if (spec.kind == FLAG) {
            OPTION::IBooleanSetting* setting = new OPTION::IBooleanSetting(spec.name);
            setting->setValue(text == "true");
            settings.push_back(setting);
        } else {
            OPTION::IChoiceSetting* setting = new OPTION::IChoiceSetting(spec.name, kProtocols);
            RT::SmartPointer<OPTION::ISetting> held(setting);
            for (size_t c = 0; c < kProtocols.size(); ++c)
                if (kProtocols[c] == text)
                    setting->assignChoice(c);
            settings.push_back(held);
        }
    }
    return new OPTION::IOptions(type, name, settings);
}

std::map<std::string, std::string> textsOf(const RT::SmartPointer<OPTION::IOptions>& options)
{
    size_t count = 0;
    const SettingSpec* specs = specsOf(options->getOptionsType(), count);
    std::map<std::string, std::string> texts;
    for (const RT::SmartPointer<OPTION::ISetting>& setting : options->retrieveSettings()) {
        const std::string name = setting->retrieveSettingName();
        for (size_t i = 0; i < count; ++i) {
            if (name != specs[i].name)
                continue;
            if (specs[i].kind == TEXT) {
                const std::string value = RT::SmartPointer<OPTION::IStringSetting>(setting)->getValue();
                checkText(specs[i], value);
                texts[name] = value;
            } else if (specs[i].kind == NUMBER) {
                texts[name] = std::to_string(RT::SmartPointer<OPTION::IIntegerSetting>(setting)->getValue());
            } else if (specs[i].kind == FLAG) {
                texts[name] = RT::SmartPointer<OPTION::IBooleanSetting>(setting)->getValue() ? "true" : "false";
            } else {
                RT::SmartPointer<OPTION::IChoiceSetting> choice(setting);
                texts[name] = choice->retrieveChoiceAt(choice->retrieveChoice());
            }
        }
    }
    return texts;
}

ConfigRecord* findRecord(StoreData& data, const std::string& type, const std::string& name)
{
    for (ConfigRecord& record : data.configs)
        if (record.className == type && record.name == name)
            return &record;
    return nullptr;
}

[[noreturn]] void notFound(const std::string& type, const std::string& name)
{
    throw EXCEPTIONS::ObjectNotFoundException("", name, "Options", -1, nullptr,
                                              ("No " + type + " options named " + name).c_str(), __FILE__,
                                              __LINE__, __func__);
}

void requireOpen()
{
    if (!Context::instance().isOpen())
        KESPA_THROW(IOException, "The lockbox is not open");
}

}  // namespace

RT::SmartPointer<OPTION::IOptions> newOptions(const std::string& type)
{
    return build(type, "", nullptr);
}

RT::SmartPointer<OPTION::IOptions> optionsFromTexts(const std::string& type,
                                                    const std::map<std::string, std::string>& texts)
{
    return build(type, "", &texts);
}

std::map<std::string, std::string> defaultTexts(const std::string& type)
{
    return textsOf(newOptions(type));
}

RT::SmartPointer<OPTION::IOptions> storedOptions(const std::string& type, const std::string& name)
{
    size_t count = 0;
    specsOf(type, count);
    std::map<std::string, std::string> settings;
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        const ConfigRecord* found =
            findRecord(const_cast<StoreData&>(Context::instance().data()), type, name);
        if (found == nullptr)
            notFound(type, name);
        settings = found->settings;
    }
    RT::SmartPointer<OPTION::IOptions> options = build(type, name, &settings);
    for (auto& setting : settings)
        if (!setting.second.empty())
            OPENSSL_cleanse(&setting.second[0], setting.second.size());
    return options;
}

void saveStoredOptions(const RT::SmartPointer<OPTION::IOptions>& options, const std::string& name)
{
    options.checkDeref();
    const bool isNew = options->getName().empty();
    const std::string target = name.empty() ? options->getName() : name;
    checkName(target);
    const std::map<std::string, std::string> texts = textsOf(options);
    std::lock_guard<std::mutex> guard(Context::instance().lock());
    requireOpen();
    StoreData changed = Context::instance().data();
    ConfigRecord* found = findRecord(changed, options->getOptionsType(), target);
    if (found == nullptr) {
        if (!isNew && name.empty())
            notFound(options->getOptionsType(), target);
        ConfigRecord record;
        record.className = options->getOptionsType();
        record.name = target;
        record.settings = texts;
        changed.configs.push_back(record);
    } else {
        if (isNew || (!name.empty() && name != options->getName()))
            KESPA_THROW(ObjectAlreadyExistsException,
                        "The " + options->getOptionsType() + " options named " + target + " exist already");
        found->settings = texts;
    }
    Context::instance().commit(CONFIG, changed);
}

Vector<CFG::ConfigId> listStoredOptions(const std::string& type)
{
    size_t count = 0;
    specsOf(type, count);
    Vector<CFG::ConfigId> ids;
    const RT::SmartPointer<IClassId> classId = createClassId(type, 1);
    std::lock_guard<std::mutex> guard(Context::instance().lock());
    requireOpen();
    for (const ConfigRecord& record : Context::instance().data().configs)
        if (record.className == type)
            ids.push_back(new CFG::IConfigId(classId, record.name));
    return ids;
}

void deleteStoredOptions(const std::string& type, const std::string& name)
{
    size_t count = 0;
    specsOf(type, count);
    std::lock_guard<std::mutex> guard(Context::instance().lock());
    requireOpen();
    StoreData changed = Context::instance().data();
    for (auto at = changed.configs.begin(); at != changed.configs.end(); ++at)
        if (at->className == type && at->name == name) {
            changed.configs.erase(at);
            Context::instance().commit(CONFIG, changed);
            return;
        }
    notFound(type, name);
}

std::vector<std::pair<std::string, std::map<std::string, std::string>>> storedOptionValues(
    const std::string& type)
{
    std::vector<std::pair<std::string, std::map<std::string, std::string>>> values;
    std::lock_guard<std::mutex> guard(Context::instance().lock());
    requireOpen();
    for (const ConfigRecord& record : Context::instance().data().configs)
        if (record.className == type)
            values.emplace_back(record.name, record.settings);
    return values;
}

}  // namespace INTERNAL
}  // namespace KESPA
