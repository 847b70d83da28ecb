#include "WexaProviderInfo.h"

#include <dlfcn.h>
#include <errno.h>
#include <limits.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <exception>
#include <set>

#include "CI_Exception.h"
#include "CWexaProviderException.h"
#include "IProvider.h"
#include "QumoConfigManager.h"
#include "WXNLog.h"
#include "WexaBaseException.h"
#include "WexaProviderArgument.h"

namespace {

const char* const EntryPrefix = "getWexa";
const char* const DeletePrefix = "deleteWexa";
const char* const ControllingProviderName = "TirsaProvider";
const char* const DirectLoadingKey = "EnableDirectNativeProviderLoading";

typedef qumo::IProvider* (*ProviderEntry)(WexaProviderArgument*);
typedef void (*ProviderRelease)();

void logLine(const char* source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

struct CaseInsensitiveLess {
    bool operator()(const WXNString& a, const WXNString& b) const { return a.compareTo(b, 0) < 0; }
};

// Which native providers go to the controlling provider, read once from
// the settings at the first load of the process.
struct DirectLoadingPolicy {
    bool directLoading = true;
    std::set<WXNString, CaseInsensitiveLess> providerNames;

    DirectLoadingPolicy()
    {
        QumoConfigManager& settings = *QumoConfigManager::getInstance();
        const WXNString& category = QumoConfigManager::category_QUMO;
        if (settings.getPropertyType(category, DirectLoadingKey) == QumoConfigManager::BOOL) {
            logLine("PluginMgr",
                    WXNString("Config entry \"") + DirectLoadingKey +
                        "\" defined as boolean is no longer supported. Its now defined as a "
                        "string that takes a space separated list of native provider names. "
                        "Please consult the documentation or the config file. For now this will "
                        "be tolerated, but future QUMO versions will abort starting up because "
                        "of this.",
                    WexaTraceLog::WEXA_ERROR);
            settings.getBool(category, DirectLoadingKey, directLoading);
            if (!directLoading)
                providerNames.insert("*");
        } else {
            WXNString names;
            settings.getString(category, DirectLoadingKey, names);
            addPieces(names);
        }
        if (!providerNames.empty()) {
            directLoading = false;
            if (providerNames.size() == 1 && *providerNames.begin() == "*")
                providerNames.clear();
        }
    }

    void addPieces(const WXNString& names)
    {
        const char* text = names.data();
        size_t start = 0;
        for (size_t i = 0; i <= names.length(); ++i) {
            if (i == names.length() || text[i] == '\t' || text[i] == ' ' || text[i] == ',') {
                if (i > start)
                    providerNames.insert(WXNString(text + start, i - start));
                start = i + 1;
            }
        }
    }

    bool handsOver(const WXNString& name) const
    {
        return !directLoading && (providerNames.empty() || providerNames.count(name) != 0);
    }
};

const DirectLoadingPolicy& directLoadingPolicy()
{
    static const DirectLoadingPolicy policy;
    return policy;
}

// Empty when nobody but the owner and root can write the file or directory.
WXNString writableByOthers(const char* path)
{
    struct stat st;
    if (::stat(path, &st) != 0)
        return WXNString("cannot examine ") + path + ": " + GetLastErrorText();
    if ((st.st_mode & (S_IWGRP | S_IWOTH)) != 0)
        return WXNString(path) + " is writable by others than its owner and root";
    return WXNString();
}

// Whether the resolved file lies below one of the directories, each taken
// as resolved too: a Location with ".." or a symbolic link must not reach
// a library elsewhere.
bool insideAny(const char* resolvedFile, const WXNValSlist<WXNString>& directories)
{
    const size_t fileLength = ::strlen(resolvedFile);
    WXNValSlistIterator<WXNString> it(directories);
    while (it()) {
        char root[PATH_MAX];
        if (it.key().isNull() || ::realpath(it.key().data(), root) == nullptr)
            continue;
        size_t length = ::strlen(root);
        if (length == 1)
            length = 0;  // "/" holds everything
        if (fileLength > length + 1 && ::strncmp(resolvedFile, root, length) == 0 &&
            resolvedFile[length] == '/')
            return true;
    }
    return false;
}

// Opens the library at an absolute path after checking where it lies and
// who may change it.
WXNString openLibrary(const WXNString& path, const WXNValSlist<WXNString>& directories,
                      WXNProviderHandle& handle)
{
    handle = nullptr;
    if (path.isNull() || path[0] != '/')
        return "not an absolute path";
    char resolved[PATH_MAX];
    if (::realpath(path.data(), resolved) == nullptr)
        return GetLastErrorText();
    if (!insideAny(resolved, directories)) {
        const WXNString refusal =
            WXNString(resolved) + " lies outside the provider library directories";
        logLine("PluginMgr", "Refused to load " + path + ": " + refusal, WexaTraceLog::WEXA_ERROR);
        return refusal;
    }
    WXNString refusal = writableByOthers(resolved);
    if (!refusal.isNull())
        return refusal;
    WXNString file(resolved);
    WXNString directory = file.left(static_cast<size_t>(file.reverseFind('/')));
    refusal = writableByOthers(directory.isNull() ? "/" : directory.data());
    if (!refusal.isNull())
        return refusal;
    handle = ::dlopen(resolved, RTLD_NOW | RTLD_GLOBAL);
    if (handle == nullptr) {
        const char* text = ::dlerror();
        return text == nullptr ? WXNString("Unknown") : WXNString(text);
    }
    return WXNString();
}

// The library's base name: the last path component without the suffix
// that begins at its last ".".
WXNString baseNameOf(const WXNString& libraryPath)
{
    int slash = libraryPath.reverseFind('/');
    WXNString name = slash < 0 ? libraryPath : libraryPath.substr(static_cast<size_t>(slash) + 1);
    int dot = name.reverseFind('.');
    return dot < 0 ? name : name.left(static_cast<size_t>(dot));
}

WXNString directoryOf(const WXNString& libraryPath)
{
    int slash = libraryPath.reverseFind('/');
    return slash < 0 ? WXNString() : libraryPath.left(static_cast<size_t>(slash));
}

WXNString libraryPart(const WXNString& name)
{
    int colon = name.find(':');
    return colon < 0 ? name : name.left(static_cast<size_t>(colon));
}

WXNString describe(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WexaBaseException& e) {
        return "WexaBaseException detail: " + e.getType() + " " + e.getWhere() + " " + e.getWho() +
               " " + e.getMessage();
    } catch (const CI_Exception_& e) {
        return WXNString("CI_Exception detail: ") + e.asString(78).data();
    } catch (const std::exception& e) {
        return WXNString("std::exception detail: ") + e.what();
    } catch (...) {
        return "unknown exception";
    }
}

// The failure's own text, for a client.
WXNString reasonOf(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const WexaBaseException& e) {
        return e.getMessage();
    } catch (const std::exception& e) {
        return e.what();
    } catch (...) {
        return "unknown exception";
    }
}

}  // namespace

void deleteWexaProvider(WXNProviderHandle handle, const WXNString& providerName)
{
    if (handle == nullptr)
        return;
    WXNString symbol = DeletePrefix + libraryPart(providerName);
    void* address = ::dlsym(handle, symbol.data());
    if (address != nullptr)
        reinterpret_cast<ProviderRelease>(address)();
}

WXNString GetLastErrorText()
{
    return WexaBaseException::getErrorText(errno);
}

WexaProviderInfo::WexaProviderInfo()
    : _dependencies(new WXNValSlist<WXNString>()),
      _provider(nullptr),
      _handle(nullptr),
      _started(false),
      _profileList(new WXNValSlist<WXNSmrPtr<QumoProfileInfo> >()),
      _productList(new WXNValSlist<WXNSmrPtr<QumoProductInfo> >())
{
}

WexaProviderInfo::~WexaProviderInfo()
{
    releaseProvider();
}

void WexaProviderInfo::setName(const WXNString& name)
{
    _name = name;
}
void WexaProviderInfo::setNameSpace(const WXNString& nameSpace)
{
    _nameSpace = nameSpace;
    _nameSpace.replace('<', '/');
}
void WexaProviderInfo::setVendor(const WXNString& vendor)
{
    _vendor = vendor;
}
void WexaProviderInfo::setProtocolInterface(const WXNString& protocolInterface)
{
    _protocolInterface = protocolInterface;
}
void WexaProviderInfo::setApiMapping(const WXNString& apiMapping)
{
    _apiMapping = apiMapping;
}
void WexaProviderInfo::setType(const WXNString& type)
{
    _type = type;
}
void WexaProviderInfo::setLocation(const WXNString& location)
{
    _location = location;
}
void WexaProviderInfo::setVersion(const WXNString& version)
{
    _version = version;
}
void WexaProviderInfo::setPackagePath(const WXNString& packagePath)
{
    _packagePath = packagePath;
}

WXNString WexaProviderInfo::getName() const
{
    return _name;
}
WXNString WexaProviderInfo::getNameSpace() const
{
    return _nameSpace;
}
WXNString WexaProviderInfo::getVendor() const
{
    return _vendor;
}
WXNString WexaProviderInfo::getProtocolInterface() const
{
    return _protocolInterface;
}
WXNString WexaProviderInfo::getApiMapping() const
{
    return _apiMapping;
}
WXNString WexaProviderInfo::getType() const
{
    return _type;
}
WXNString WexaProviderInfo::getLocation() const
{
    return _location;
}
WXNString WexaProviderInfo::getVersion() const
{
    return _version;
}
WXNString WexaProviderInfo::getPackagePath() const
{
    return _packagePath;
}

void WexaProviderInfo::addDependency(const WXNString& name)
{
    WXNString lower = WXNString::toLowerCase(name);
    if (!_dependencies->contains(lower))
        _dependencies->append(lower);
}

WexaProviderInfo::StringList WexaProviderInfo::getDependencies() const
{
    return _dependencies;
}

void WexaProviderInfo::addProfile(const WXNSmrPtr<QumoProfileInfo>& profile)
{
    _profileList->append(profile);
}

void WexaProviderInfo::addProduct(const WXNSmrPtr<QumoProductInfo>& product)
{
    _productList->append(product);
}

WexaProviderInfo::ProfileList WexaProviderInfo::getProfileList() const
{
    return _profileList;
}
WexaProviderInfo::ProductList WexaProviderInfo::getProductList() const
{
    return _productList;
}

qumo::IProvider* WexaProviderInfo::getProvider() const
{
    return _provider;
}
WXNProviderHandle WexaProviderInfo::getHandle() const
{
    return _handle;
}
bool WexaProviderInfo::isStarted() const
{
    return _started;
}

bool WexaProviderInfo::sanityCheck(WXNString& missingField) const
{
    const struct {
        const WXNString& value;
        const char* field;
    } required[] = {{_name, "Name"},
                    {_nameSpace, "NameSpace"},
                    {_vendor, "Vendor"},
                    {_protocolInterface, "ProtocolInterface"},
                    {_apiMapping, "ApiMapping"},
                    {_location, "Location"}};
    for (const auto& r : required) {
        if (r.value.isNull()) {
            missingField = r.field;
            return false;
        }
    }
    return true;
}

bool WexaProviderInfo::loadProvider(const WXNValSlist<WXNString>& dllPathList,
                                    const WXNSmrPtr<IWexaRepository>& repository,
                                    WXNString& workAreaPath, WXNString& reason)
{
    if (_handle != nullptr)
        return true;
    if (dllPathList.isEmpty()) {
        reason = "no dll path list was specified.";
        return false;
    }
    WXNValSlistIterator<WXNString> it(dllPathList);
    while (it()) {
        // A library an earlier attempt left loaded (without an entry, or
        // whose hand-over failed) is released before its handle goes.
        releaseProvider();
        WXNString libraryPath = it.key() + "/" + _location;
        WXNString failure = loadLibrary(libraryPath, nullptr, dllPathList);
        if (!failure.isNull()) {
            if (reason.isNull())
                reason = failure;
            continue;
        }
        try {
            _provider->initialize(repository);
            workAreaPath += "/" + _provider->getProviderName();
            _provider->setWorkArea(workAreaPath);
            WXNString version;
            if (_provider->getVersion(version))
                setVersion(version);
        } catch (...) {
            _provider = nullptr;
            if (reason.isNull())
                reason = "Unknown exception occured initializing " + libraryPath;
        }
        return true;
    }
    return false;
}

WXNString WexaProviderInfo::loadLibrary(const WXNString& libraryPath,
                                        WexaProviderArgument* argument,
                                        const WXNValSlist<WXNString>& directories)
{
    const DirectLoadingPolicy& policy = directLoadingPolicy();
    WexaProviderArgument localArgument;
    WexaProviderArgument& arg = argument != nullptr ? *argument : localArgument;
    bool native = !_name.contains(":");
    if (!native)
        arg.setString(_name);
    WXNString entryName = EntryPrefix + libraryPart(_name);
    WXNString path = directoryOf(libraryPath) + "/lib" + baseNameOf(libraryPath) + ".so";
    try {
        _provider = nullptr;
        _handle = nullptr;
        WXNString loaderText = openLibrary(path, directories, _handle);
        if (_handle == nullptr)
            return "Failed to load " + libraryPath + " : " + loaderText;
        void* entry = ::dlsym(_handle, entryName.data());
        if (entry != nullptr) {
            try {
                _provider = reinterpret_cast<ProviderEntry>(entry)(&arg);
            } catch (...) {
                // A throwing entry counts as one that answered null.
            }
        }
        if (_provider == nullptr) {
            if (entry != nullptr)
                return "Function returned null pointer: " + entryName + " library: " + libraryPath;
            return "Entry point not found: " + entryName + " library: " + libraryPath;
        }
        if (native && policy.handsOver(_name))
            return handToControllingProvider(libraryPath, arg, directories);
        return WXNString();
    } catch (...) {
        return "Unknown exception occurred loading: " + libraryPath;
    }
}

// The controlling provider is looked for in the directory of the native
// library. A failed hand-over leaves no provider object: a native provider
// meant to run under the controlling one is never started on its own.
WXNString WexaProviderInfo::handToControllingProvider(const WXNString& libraryPath,
                                                      WexaProviderArgument& argument,
                                                      const WXNValSlist<WXNString>& directories)
{
    qumo::IProvider* nativeProvider = _provider;
    WXNProviderHandle nativeHandle = _handle;
    argument.setNamespace(_nameSpace);
    argument.setProvider(nativeProvider);
    WXNString name = _name;
    _name = WXNString(ControllingProviderName) + ":" + name;
    WXNString failure;
    try {
        failure = loadLibrary(directoryOf(libraryPath) + "/" + ControllingProviderName, &argument,
                              directories);
    } catch (...) {
        failure = "Unknown exception occurred loading: " + libraryPath;
    }
    _name = name;
    argument.setProvider(nullptr);
    if (failure.isNull())
        return failure;
    _handle = nativeHandle;
    _provider = nullptr;
    return "Provider controlling " + name + " failed to load. Original failure: " + failure;
}

bool WexaProviderInfo::startup()
{
    if (_provider == nullptr)
        return false;
    bool started = false;
    try {
        _provider->startup();
        _started = started = true;
    } catch (...) {
        WXNString detail = describe(std::current_exception());
        _startFailure = reasonOf(std::current_exception());
        logLine("CIMOM", "An exception occured starting the provider " + _name,
                WexaTraceLog::WEXA_ERROR);
        logLine("CIMOM", detail, WexaTraceLog::WEXA_ERROR);
    }
    if (!started) {
        removeProviderFromConsideration();
        return false;
    }
    // A plug-in may learn its version only while it starts; a failing
    // answer keeps the one it gave when loaded.
    try {
        WXNString version;
        if (_provider->getVersion(version))
            setVersion(version);
    } catch (...) {
    }
    return true;
}

bool WexaProviderInfo::postStartup()
{
    if (_provider == nullptr)
        return false;
    try {
        _provider->postStartup();
        _started = true;
        return true;
    } catch (...) {
        logLine("CIMOM", "An exception occured post starting the provider " + _name,
                WexaTraceLog::WEXA_ERROR);
    }
    removeProviderFromConsideration();
    return false;
}

bool WexaProviderInfo::shutdown(bool release)
{
    if (_provider == nullptr || !_started)
        return false;
    try {
        _provider->shutdown();
        _started = false;
        if (release)
            releaseProvider();
        return true;
    } catch (const CWexaProviderException& e) {
        logLine("CIMOM",
                "An WexaProviderException occured shutting down the provider " + _name + ".",
                WexaTraceLog::WEXA_CRITICAL);
        logLine("CIMOM",
                "The WexaProviderException for " + _name +
                    " contained the following information: \nWhere (" + e.getWhere() +
                    "), Message (" + e.getMessage() + "), Code (" + WXNString::itoa(e.getCode()) +
                    ")",
                WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logLine("CIMOM", "An exception occured shutting down the provider " + _name + ".",
                WexaTraceLog::WEXA_CRITICAL);
    }
    removeProviderFromConsideration();
    return false;
}

void WexaProviderInfo::releaseProvider()
{
    if (_handle == nullptr)
        return;
    try {
        deleteWexaProvider(_handle, _name);
    } catch (...) {
        logLine("PluginMgr",
                "An Unknown exception occured freeing the library for provider " + _name + ".",
                WexaTraceLog::WEXA_CRITICAL);
    }
    // The library's release deleted the object.
    _provider = nullptr;
    _handle = nullptr;
}

void WexaProviderInfo::removeProviderFromConsideration()
{
    _provider = nullptr;
    _started = false;
}
