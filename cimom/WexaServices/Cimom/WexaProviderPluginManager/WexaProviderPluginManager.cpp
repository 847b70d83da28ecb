#include "WexaProviderPluginManager.h"

#include <algorithm>
#include <atomic>
#include <fstream>
#include <ostream>
#include <vector>

#include "CIMOMException.h"
#include "CWexaRepository.h"
#include "CI_Closure.h"
#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_FilespecIterator.h"
#include "CI_ShutdownRegistry.h"
#include "ConfigFileMap.h"
#include "IProvider.h"
#include "IQumoServer.h"
#include "ProviderContext.h"
#include "QumoConfigManager.h"
#include "WXNCriticalSectionGuard.h"
#include "WXNLog.h"
#include "WXNSAX.h"
#include "WexaProviderPluginManagerBodyHandler.h"
#include "WexaProviderPluginManagerEndHandler.h"
#include "WexaProviderPluginManagerStartHandler.h"
#include "WexaProviderPluginManagerStrings.h"
#include "WexaProviderPostStartup.h"
#include "WexaProviderShutdown.h"

namespace {

typedef WexaProviderPluginManagerStrings Names;

std::atomic<WexaProviderPluginManager*> theManager(nullptr);

const char* const PluginMgr = "PluginMgr";
const char* const ShuttingDownText =
    "Plugin Manager is shutting down, nofurther requests will be honored.";
const char* const AbortLoadText = "Aborting load of providers because QUMO is Shutting Down.";
const WXNuint32 NameMapBuckets = 150;

void logLine(const WXNString& source, const WXNString& text, WexaTraceLog::Severity severity)
{
    WXNLog::log(source, text, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
}

WXNString absolute(WXNString path)
{
    QumoConfigManager::cvtToAbsolutePath(path);
    return path;
}

// The base names of the directory's entries matching the pattern.
std::vector<CI_String> matchingFiles(const WXNString& directory, const char* pattern)
{
    std::vector<CI_String> paths;
    CI_Filespec mask(CI_String(static_cast<const char*>(nullptr)),
                     CI_String(directory.data(), CI_String::NPOS), CI_String(pattern),
                     CI_Filespec::READ, 1);
    CI_FilespecIterator it(mask, 1);
    while (it.next())
        paths.push_back(it.filespec());
    return paths;
}

WXNString baseName(const CI_String& path)
{
    CI_String base = CI_Filespec(path, CI_Filespec::DONTCARE, 1).parse(CI_Filespec::BASENAME);
    return WXNString(base.data(), base.length());
}

}  // namespace

WexaProviderPluginManagerLoadException::WexaProviderPluginManagerLoadException(
    const WXNString& message)
    : _message(message)
{
}

const WXNString& WexaProviderPluginManagerLoadException::getMessage() const
{
    return _message;
}

std::ostream& operator<<(std::ostream& out, const WexaProviderPluginManagerLoadException& e)
{
    return out << e.getMessage().data() << std::endl;
}

WexaProviderPluginManager::WexaProviderPluginManager(const WXNSmrPtr<IWexaRepository>& repository)
    : _isPluginManagerShuttingDown(false), _shutdownSemaphore(0), _providerShutdownCount(0),
      _isPluginManagerInitialized(false), _postStartupSemaphore(0), _providerPostStartupCount(0),
      _wexaRepository(repository), _providerList(new WXNValSlist<WXNSmrPtr<WexaProviderInfo> >()),
      _currentProvider(nullptr), _currentClass(nullptr), _currentMethod(nullptr),
      _currentQualified(nullptr), _currentQualifier(nullptr), _currentQualifierDef(nullptr),
      _prgSettingsFile(Names::prgSettingsFile), _loadedFilesMap(nullptr),
      _providerContext(nullptr)
{
    theManager.store(this);
}

WexaProviderPluginManager::WexaProviderPluginManager(
    const WXNSmrPtr<IWexaRepository>& repository,
    const WXNSmrPtr<qumo::IProviderContext>& providerContext)
    : WexaProviderPluginManager(repository)
{
    _connectContext(providerContext);
}

WexaProviderPluginManager::WexaProviderPluginManager(
    const WXNSmrPtr<qumo::IProviderContext>& providerContext)
    : WexaProviderPluginManager(WXNSmrPtr<IWexaRepository>(nullptr))
{
    _wexaRepository = new CWexaRepository(this);
    _connectContext(providerContext);
}

WXNSmrPtr<WexaProviderPluginManager> WexaProviderPluginManager::createWexaProviderPluginManager(
    const WXNSmrPtr<qumo::IProviderContext>& providerContext)
{
    return WXNSmrPtr<WexaProviderPluginManager>(new WexaProviderPluginManager(providerContext));
}

void WexaProviderPluginManager::_connectContext(
    const WXNSmrPtr<qumo::IProviderContext>& providerContext)
{
    _providerContext = providerContext;
    CI_ASSERT(! _providerContext.IsNull());
    WXNSmrPtr<qumo::ProviderContext> ctx(nullptr);
    ForceCopySmrPtr(ctx, _providerContext);
    CI_ASSERT(! ctx.IsNull());
    ctx->setOperationIfc(_wexaRepository);
}

WexaProviderPluginManager::~WexaProviderPluginManager()
{
    WexaProviderPluginManager* self = this;
    theManager.compare_exchange_strong(self, nullptr);
}

WexaProviderPluginManager* WexaProviderPluginManager::getWexaProviderPluginManager()
{
    return theManager.load();
}

WXNSmrPtr<IWexaRepository> WexaProviderPluginManager::getRepository()
{
    return _wexaRepository;
}

void WexaProviderPluginManager::_handleShutdown() const
{
    if (_isPluginManagerShuttingDown)
        throw CIMOMException("WexaProviderPluginManager", ShuttingDownText, 1);
}

void WexaProviderPluginManager::initialize()
{
    _loadedFilesMap = new NameMap(hashKeyWXNString, NameMapBuckets);
    QumoConfigManager& settings = *QumoConfigManager::getInstance();
    CI_ShutdownRegistry::std()->insert(new CI_Closure0(&WexaProviderPluginManager::_shutdown),
                                       CI_RelTime(120, 0));
    WXNString commonDir;
    settings.getString(QumoConfigManager::category_QUMO, "CommonDir", commonDir);
    commonDir = absolute(commonDir);
    if (!commonDir.isNull())
        _loadPackages(commonDir);
    _setPrgAndDllPaths("PluginManager", Names::prgDir, Names::pluginDir);
    _loadProviders(Names::prgSettingsFile);
    _loadedFilesMap = nullptr;
    {
        std::lock_guard<std::mutex> hold(_startLock);
        WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
        while (it())
            if (it.key()->getProvider() != nullptr)
                _pendingStarts.insert(it.key().Get());
    }
    _isPluginManagerInitialized = true;
}

bool WexaProviderPluginManager::isInitialized() const
{
    return _isPluginManagerInitialized;
}

void WexaProviderPluginManager::_loadPackages(const WXNString& commonDir)
{
    WXNString packageDir = commonDir + "/packages";
    try {
        std::vector<CI_String> files = matchingFiles(packageDir + "/", "*_packageprg.xml");
        for (const CI_String& path : files) {
            if (_isPluginManagerShuttingDown)
                break;
            WXNString category;
            if (!_addConfigFile(packageDir, baseName(path), category))
                continue;
            _setPrgAndDllPaths(category, Names::prgDir, Names::dllDir);
            _loadProviders(Names::prgSettingsFile);
            _prgPathList.clear();
            _dllPathList.clear();
        }
    } catch (const CI_ExWarning&) {
        logLine("WexaProviderPluginManager::Initialize",
                "Unable to locate alternate package file path", WexaTraceLog::WEXA_TRACE);
    }
}

bool WexaProviderPluginManager::_addConfigFile(const WXNString& directory,
                                               const WXNString& fileName, WXNString& category)
{
    ConfigFileMap* map = new ConfigFileMap(directory, fileName);
    WXNSmrPtr<IConfigMap> shared(map);
    if (!map->load()) {
        logLine("WexaProviderPluginManager::_addConfigFile",
                "Failed to load configuration file: " + fileName, WexaTraceLog::WEXA_ERROR);
        return false;
    }
    category = map->getCategoryName();
    QumoConfigManager::getInstance()->add(category, shared);
    return true;
}

void WexaProviderPluginManager::_setPrgAndDllPaths(const WXNString& category,
                                                   const WXNString& directoryKey,
                                                   const WXNString& libraryKey)
{
    QumoConfigManager& settings = *QumoConfigManager::getInstance();
    WXNString text;
    // An empty piece would name the file system's root: it is skipped.
    auto appendPieces = [&text](WXNValSlist<WXNString>& list) {
        const char* chars = text.data();
        size_t start = 0;
        for (size_t i = 0; i <= text.length(); ++i) {
            if (i == text.length() || chars[i] == ',') {
                if (i > start)
                    list.append(absolute(WXNString(chars + start, i - start)));
                start = i + 1;
            }
        }
    };
    settings.getString(category, directoryKey, text);
    appendPieces(_prgPathList);
    settings.getString(category, libraryKey, text);
    appendPieces(_dllPathList);
}

void WexaProviderPluginManager::_loadProviders(const WXNString& settingsSet)
{
    _prgSettingsFile = settingsSet;
    WXNCriticalSectionGuard guard(_shutdownCriticalSection, true);
    try {
        WXNValSlistIterator<WXNString> it(_prgPathList);
        while (!_isPluginManagerShuttingDown && it())
            _loadDirectory(it.key());
    } catch (...) {
        logLine(PluginMgr,
                "An Unknown excpetion occured while parsing provider registration file '" +
                    _prgSettingsFile + "'.",
                WexaTraceLog::WEXA_ERROR);
    }
    if (_isPluginManagerShuttingDown)
        logLine("WexaProviderPluginManager::_loadProviders", AbortLoadText,
                WexaTraceLog::WEXA_WARNING);
}

void WexaProviderPluginManager::_loadDirectory(const WXNString& directory)
{
    try {
        std::vector<CI_String> files = matchingFiles(directory + "/", "*_prg.xml");
        std::sort(files.begin(), files.end());
        for (const CI_String& path : files) {
            if (_isPluginManagerShuttingDown)
                break;
            WXNString fileName = baseName(path);
            WXNString seen;
            if (!_loadedFilesMap.IsNull() && _loadedFilesMap->find(fileName, seen)) {
                logLine(PluginMgr,
                        "Skipping file " + directory + "\\" + fileName +
                            ", it is a duplicate of an earlier provider that was loaded.",
                        WexaTraceLog::WEXA_INFORMATION);
                continue;
            }
            if (!_loadedFilesMap.IsNull())
                _loadedFilesMap->insert(fileName, fileName);
            loadProvider(directory, fileName);
        }
    } catch (const CI_ExWarning& e) {
        logLine("WexaProviderPluginManager::_loadProviders", e.asString(78).data(),
                WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logLine(PluginMgr,
                "An Unknown excpetion occured while parsing provider registration file '" +
                    _prgSettingsFile + "'.",
                WexaTraceLog::WEXA_ERROR);
    }
}

void WexaProviderPluginManager::loadProvider(const WXNString& directory,
                                             const WXNString& fileName)
{
    WXNString workArea;
    QumoConfigManager::getInstance()->getString(QumoConfigManager::category_QUMO,
                                                "ProviderWorkAreaBase", workArea);
    workArea = absolute(workArea);
    _currentWorkAreaPath = workArea.isNull() ? directory : workArea;
    _currentPackagePath = directory;
    WXNString path = directory + "/" + fileName;
    std::ifstream in(path.data(), std::ios::in | std::ios::binary);
    if (!in) {
        logLine(PluginMgr, "Could not open '" + path + "', the provider will not be loaded",
                WexaTraceLog::WEXA_ERROR);
        return;
    }
    try {
        WexaProviderPluginManagerStartHandler startHandler(this);
        WexaProviderPluginManagerEndHandler endHandler(this);
        WexaProviderPluginManagerBodyHandler bodyHandler(this);
        WXNSAX parser(in);
        parser.setStartElementHandler(startHandler);
        parser.setEndElementHandler(endHandler);
        parser.setBodyHandler(bodyHandler);
        parser.parse();
    } catch (const WXNXMLError& e) {
        WXNString text = e.GetErrorMessage();
        if (text.contains("provider is not enabled", 0))
            logLine(PluginMgr, text, WexaTraceLog::WEXA_INFORMATION);
        else
            logLine(PluginMgr,
                    "An error occured parsing the provider registration file '" + path + "': " +
                        text,
                    WexaTraceLog::WEXA_ERROR);
    } catch (const WexaProviderPluginManagerLoadException& e) {
        logLine(PluginMgr,
                "An error occured loading the provider in registration file '" + path + "': " +
                    e.getMessage(),
                WexaTraceLog::WEXA_ERROR);
    } catch (...) {
        logLine(PluginMgr,
                "An Unknown excpetion occured while a provider from registration file '" + path +
                    "'",
                WexaTraceLog::WEXA_ERROR);
    }
    _clearReaderState();
}

void WexaProviderPluginManager::_clearReaderState()
{
    _currentQualifierDefList.clear();
    _currentClassList.clear();
    _currentURLList.clear();
    _elementHierarchyList.clear();
    _currentProvider = nullptr;
    _currentClass = nullptr;
    _currentMethod = nullptr;
    _currentQualified = nullptr;
    _currentQualifier = nullptr;
    _currentQualifierDef = nullptr;
}

void WexaProviderPluginManager::_shutdown()
{
    WexaProviderPluginManager* manager = theManager.load();
    if (manager == nullptr || manager->_isPluginManagerInitialized)
        return;
    manager->_isPluginManagerShuttingDown = true;
    WXNCriticalSectionGuard guard(manager->_shutdownCriticalSection, true);
}

WexaProviderPluginManager::ProviderList WexaProviderPluginManager::getAllProviders()
{
    _handleShutdown();
    return _providerList;
}

WXNSmrPtr<WexaProviderInfo> WexaProviderPluginManager::getProviderInfo(
    const WXNString& providerName)
{
    WXNValSlistIterator<WXNSmrPtr<WexaProviderInfo> > it(*_providerList);
    while (it()) {
        if (it.key()->getName().equalsIgnoreCase(providerName))
            return it.key();
    }
    return WXNSmrPtr<WexaProviderInfo>(nullptr);
}

qumo::IProvider* WexaProviderPluginManager::findProvider(const WXNString& providerName)
{
    _handleShutdown();
    WXNSmrPtr<WexaProviderInfo> info = getProviderInfo(providerName);
    return info.IsNull() ? nullptr : info->getProvider();
}

void WexaProviderPluginManager::addProvider(const WXNSmrPtr<WexaProviderInfo>& provider)
{
    _handleShutdown();
    qumo::IProvider* object = provider->getProvider();
    if (object != nullptr && !_providerContext.IsNull())
        object->setProviderContext(_providerContext);
    _providerList->append(provider);
}

bool WexaProviderPluginManager::_providerEncountered(const WXNString& providerName)
{
    return !getProviderInfo(providerName).IsNull();
}

void WexaProviderPluginManager::addClassList(const WXNSmrPtr<WexaProviderClassList>& classList)
{
    _providerNameSpaceList.addClassList(classList);
}

WXNSmrPtr<WexaProviderClassList> WexaProviderPluginManager::findClassList(
    const WXNString& nameSpace)
{
    return _providerNameSpaceList.findClassList(nameSpace);
}

WXNSmrPtr<WXNValSlist<WXNString> > WexaProviderPluginManager::getNamespaceList()
{
    return _providerNameSpaceList.getNamespaceList();
}

WexaProviderPluginManager::ProviderList WexaProviderPluginManager::locateProviders(
    const WXNString& nameSpace, const WXNString& className)
{
    _handleShutdown();
    return _providerNameSpaceList.locateProviders(nameSpace, className, _providerList);
}

WXNSmrPtr<WexaProviderClassList> WexaProviderPluginManager::findLeafClassList(
    const WXNString& nameSpace, const WXNString& className)
{
    return _providerNameSpaceList.findLeafClassList(nameSpace, className);
}

bool WexaProviderPluginManager::isChildOf(const WXNString& nameSpace, const WXNString& childClass,
                                          const WXNString& parentClass)
{
    return _providerNameSpaceList.isChildOf(nameSpace, childClass, parentClass);
}

void WexaProviderPluginManager::registerURI(const WXNString& providerName, const WXNString& url)
{
    WXNSmrPtr<WexaProviderInfo> provider = getProviderInfo(providerName);
    if (!provider.IsNull())
        _wexaProviderURLList.addURL(url, provider);
}

WXNSmrPtr<WexaProviderInfo> WexaProviderPluginManager::locateProviderForURL(const WXNString& url)
{
    _handleShutdown();
    return _wexaProviderURLList.findProvider(url);
}
