// The options manager: single options of an application, and typed sets of
// settings per options type and name, kept as configurations in the
// configuration store (type = class name, version 1).
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <mutex>

#include "KespaInternal.h"

namespace KESPA {
namespace OPTION {

bool IStringSetting::fromText(const std::string& text)
{
    _value = text;
    return true;
}

bool IIntegerSetting::fromText(const std::string& text)
{
    if (text.empty())
        return false;
    char* end = nullptr;
    errno = 0;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (errno != 0 || *end != '\0' || value < INT_MIN || value > INT_MAX)
        return false;
    _value = static_cast<int>(value);
    return true;
}

bool IBooleanSetting::fromText(const std::string& text)
{
    if (text != "true" && text != "false")
        return false;
    _value = text == "true";
    return true;
}

std::string IChoiceSetting::retrieveChoiceAt(size_t index) const
{
    if (index >= _choices.size())
        KESPA_THROW(InvalidArgumentException, "The setting " + retrieveSettingName() + " has no entry " +
                                                  std::to_string(index));
    return _choices[index];
}

void IChoiceSetting::assignChoice(size_t index)
{
    retrieveChoiceAt(index);
    _chosen = index;
}

bool IChoiceSetting::fromText(const std::string& text)
{
    for (size_t i = 0; i < _choices.size(); ++i)
        if (_choices[i] == text) {
            _chosen = i;
            return true;
        }
    return false;
}

}  // namespace OPTION

namespace INTERNAL {

namespace {

using OPTION::Setting;

// The settings of each options type, in order, with their defaults.
Vector<Setting> defaultsOf(const std::string& type)
{
    if (type == "LocalDirectory")
        return {new OPTION::IIntegerSetting("PasswordDays", 0),
                new OPTION::IIntegerSetting("PasswordLength", 8),
                new OPTION::IIntegerSetting("MaxPasswordLength", 64),
                new OPTION::IIntegerSetting("NumPasswords", 0),
                new OPTION::IBooleanSetting("SpecialCharsRequired", false),
                new OPTION::IBooleanSetting("AlphaNumericRequired", false),
                new OPTION::IBooleanSetting("MixedCaseRequired", false)};
    return Vector<Setting>();
}

bool knownType(const std::string& type)
{
    return !defaultsOf(type).empty();
}

[[noreturn]] void notStored(const std::string& type, const std::string& name)
{
    throw EXCEPTIONS::ObjectNotFoundException("", name, type.c_str(), -1, nullptr,
                                              ("No " + type + " options are stored as " + name).c_str(), __FILE__,
                                              __LINE__, __func__);
}

template <class Data>
auto findOptions(Data& data, const std::string& type, const std::string& name) -> decltype(&data.configs[0])
{
    for (auto& record : data.configs)
        if (record.className == type && record.version == 1 && record.name == name)
            return &record;
    return nullptr;
}

class OptionsManager : public OPTION::IOptionsManager {
public:
    explicit OptionsManager(const std::string& application) : _application(application) {}

    std::string getOption(const std::string& name, const std::string& defaultValue) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        const auto& options = Context::instance().data().options;
        auto found = options.find(_key(name));
        return found == options.end() ? defaultValue : found->second;
    }

    void setOption(const std::string& name, const std::string& value) override
    {
        checkText("An option name", name, 256);
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        StoreData changed = Context::instance().data();
        changed.options[_key(name)] = value;
        Context::instance().commit(CONFIG, changed);
    }

    std::vector<std::string> listOptionNames(const std::string& prefix) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        std::vector<std::string> names;
        const std::string start = _key(prefix);
        for (const auto& option : Context::instance().data().options)
            if (option.first.compare(0, start.size(), start) == 0)
                names.push_back(option.first.substr(_application.size() + 1));
        return names;
    }

    OPTION::Options createOptions(const std::string& type, const AttributeVector&) override
    {
        if (!knownType(type))
            KESPA_THROW(InvalidArgumentException, "Unknown options type " + type);
        return new OPTION::IOptions(type, "", defaultsOf(type));
    }

    OPTION::Options retrieveOptions(const std::string& type, const std::string& name,
                                    const AttributeVector&) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        const ConfigRecord* found = findOptions(Context::instance().data(), type, name);
        if (found == nullptr)
            notStored(type, name);
        return new OPTION::IOptions(type, name, settingsOf(type, found->settings));
    }

    OPTION::Options retrieveOptions(const CFG::ConfigId& configId, const AttributeVector& attributes) override
    {
        return retrieveOptions(configId->getClassId()->getClassName(), configId->getConfigName(), attributes);
    }

    void saveOptions(const OPTION::Options& options, const std::string& name) override
    {
        const std::string type = options->retrieveOptionsType();
        const std::string stored = options->retrieveOptionsName();
        const bool isNew = stored.empty();
        const std::string target = isNew ? name : stored;
        if (!isNew && !name.empty() && name != stored)
            KESPA_THROW(InvalidArgumentException, "Stored options are saved under their own name " + stored);
        checkText("An options name", target, 256);
        std::map<std::string, std::string> values;
        for (const Setting& setting : options->retrieveSettings())
            values[setting->retrieveSettingName()] = setting->toText();
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        StoreData changed = Context::instance().data();
        ConfigRecord* found = findOptions(changed, type, target);
        if (isNew) {
            if (found != nullptr)
                KESPA_THROW(ObjectAlreadyExistsException, type + " options named " + target + " exist");
            ConfigRecord record;
            record.className = type;
            record.version = 1;
            record.name = target;
            record.settings = values;
            changed.configs.push_back(record);
        } else {
            if (found == nullptr)
                notStored(type, target);
            found->settings = values;
        }
        Context::instance().commit(CONFIG, changed);
    }

    Vector<CFG::ConfigId> listOptions(const std::string& type, const AttributeVector&) override
    {
        const RT::SmartPointer<IClassId> classId = createClassId(type, 1);
        Vector<CFG::ConfigId> ids;
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        for (const ConfigRecord& record : Context::instance().data().configs)
            if (record.className == type && record.version == 1)
                ids.push_back(new CFG::IConfigId(classId, record.name));
        return ids;
    }

    void deleteOptions(const std::string& type, const std::string& name) override
    {
        std::lock_guard<std::mutex> guard(Context::instance().lock());
        requireOpen();
        StoreData changed = Context::instance().data();
        for (auto at = changed.configs.begin(); at != changed.configs.end(); ++at)
            if (at->className == type && at->version == 1 && at->name == name) {
                changed.configs.erase(at);
                Context::instance().commit(CONFIG, changed);
                return;
            }
        notStored(type, name);
    }

private:
    std::string _key(const std::string& name) const { return _application + "\t" + name; }
    std::string _application;
};

}  // namespace

Vector<OPTION::Setting> settingsOf(const std::string& type, const std::map<std::string, std::string>& stored)
{
    Vector<OPTION::Setting> settings = defaultsOf(type);
    for (OPTION::Setting& setting : settings) {
        auto found = stored.find(setting->retrieveSettingName());
        // A value that does not read as its kind keeps the default.
        if (found != stored.end())
            setting->fromText(found->second);
    }
    return settings;
}

}  // namespace INTERNAL

RT::SmartPointer<OPTION::IOptionsManager> getOptionsManager(
    const RT::SmartPointer<APP::IApplicationId>& applicationId)
{
    return new INTERNAL::OptionsManager(applicationId->getApplicationName());
}

}  // namespace KESPA
