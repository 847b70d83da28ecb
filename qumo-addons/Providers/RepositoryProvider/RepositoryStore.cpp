#include "RepositoryStore.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <strings.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

#include "CI_Exception.h"
#include "CI_Filespec.h"
#include "CI_FilespecIterator.h"
#include "IWexaClass.h"
#include "IWexaNameSpacePath.h"
#include "QumoConfigManager.h"
#include "RepositoryException.h"
#include "RepositoryFileNames.h"
#include "Serialize.h"
#include "WXNLog.h"
#include "WXNXMLError.h"
#include "WexaBaseException.h"

using qumo::repository::assureDirExists;
using qumo::repository::instanceNameToKey;
using qumo::repository::keyToFileName;

namespace {

const uint32_t DEFAULT_MAX_INSTANCE_COUNT = 1000;
const char* const CATEGORY = "Repository";
const char* const TEMP_SUFFIX = ".tmp";

WXNString wxn(const CI_String& s) { return WXNString(s.data(), s.length()); }
WXNString wxn(const std::string& s) { return WXNString(s.data(), s.size()); }

void logLine(const char* who, const WXNString& what, WexaTraceLog::Severity severity)
{
    // A server log that is not set up must not fail the store's operation.
    try {
        WXNLog::log(WXNString(who), what, severity, WexaTraceLog::WEXA_DEBUG_HIGH, 0,
                    WXNLog::CIMOMLOG);
    } catch (const WXNLog::LogNotInitializedException&) {
    }
}

RepositoryException openFailure(const CI_String& path, const char* purpose)
{
    return RepositoryException(WXNString("Unable to open persistence file \"") + wxn(path) +
                               WXNString("\" for ") + WXNString(purpose) + WXNString("."));
}

// Writes the whole buffer to a new file beside the target, syncs it and
// renames it over the target, so the target is always either the old or the
// new document, never a partial one.
// True when the file at target holds exactly content.
bool holdsAlready(const std::string& target, const std::string& content)
{
    std::ifstream in(target.c_str(), std::ios::in | std::ios::binary);
    if (!in)
        return false;
    in.seekg(0, std::ios::end);
    if (!in || static_cast<std::string::size_type>(in.tellg()) != content.size())
        return false;
    in.seekg(0, std::ios::beg);
    std::string held(content.size(), '\0');
    in.read(&held[0], static_cast<std::streamsize>(held.size()));
    return in && held == content;
}

void writeFileAtomically(const CI_String& path, const std::string& content)
{
    std::string target(path.data(), path.length());
    // A document written again unchanged, as every restored instance is at
    // start-up, costs a read instead of two synced writes.
    if (holdsAlready(target, content))
        return;
    std::string temp = target + TEMP_SUFFIX;
    // The instances may hold anything their providers store: owner-only,
    // like every other file the server keeps.
    int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0)
        throw openFailure(path, "writing");
    size_t done = 0;
    bool ok = true;
    while (ok && done < content.size()) {
        ssize_t n = ::write(fd, content.data() + done, content.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        ok = n > 0;
        if (ok)
            done += static_cast<size_t>(n);
    }
    ok = ok && ::fsync(fd) == 0;
    ok = (::close(fd) == 0) && ok;
    ok = ok && ::rename(temp.c_str(), target.c_str()) == 0;
    if (!ok) {
        ::unlink(temp.c_str());
        throw openFailure(path, "writing");
    }
    // The rename itself must reach the disk for the write to be durable.
    std::string::size_type slash = target.find_last_of('/');
    std::string dir = slash == std::string::npos ? std::string(".") : target.substr(0, slash + 1);
    int dirFd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

// XML 1.0 cannot carry control characters other than tab, line feed and
// carriage return, not even as references: a file holding one could not be
// read back at the next start, so such an instance is refused, not stored.
void checkStorable(const std::string& document, const CI_String& path)
{
    for (unsigned char c : document) {
        if (c < 0x20 && c != '\t' && c != '\n' && c != '\r') {
            char code[8];
            std::snprintf(code, sizeof code, "0x%02X", c);
            throw RepositoryException(WXNString("The instance for persistence file \"") +
                                      wxn(path) +
                                      WXNString("\" holds the control character ") +
                                      WXNString(code) +
                                      WXNString(", which cannot be stored."));
        }
    }
}

bool sameNamespace(const WXNSmrPtr<IWexaObject>& inst, const WXNString& nameSpace)
{
    WXNSmrPtr<IWexaInstanceName> name = inst->getInstanceName();
    if (name.IsNull() || name->getNameSpacePath().IsNull())
        return false;
    WXNString own = name->getNameSpacePath()->getLocalNameSpacePath();
    return own.length() == nameSpace.length() &&
           (own.length() == 0 || ::strncasecmp(own.data(), nameSpace.data(), own.length()) == 0);
}

}  // namespace

RepositoryStore::RepositoryStore(qumo::IProviderContext& context)
    : _context(context), _curInstanceCount(0), _maxInstanceCount(DEFAULT_MAX_INSTANCE_COUNT)
{
    construct();
}

RepositoryStore::~RepositoryStore() noexcept {}

void RepositoryStore::construct()
{
    _curInstanceCount = 0;
    _maxInstanceCount = DEFAULT_MAX_INSTANCE_COUNT;
    QumoConfigManager* config = QumoConfigManager::getInstance();
    config->getUint32(WXNString(CATEGORY), WXNString("MaxInstanceCount"), _maxInstanceCount);

    const char* env = ::getenv("PELK_QUMO_DIR_BASE");
    WXNString base = (env != nullptr && *env != '\0') ? WXNString(env) : WXNString(".");
    WXNString dirName("QumoDefaultReposDir");
    config->getString(WXNString(CATEGORY), WXNString("RepositoryDirPath"), dirName);
    _reposDirName = base + "/" + dirName;
    revertInMemory();
}

uint32_t RepositoryStore::curInstanceCount() const
{
    CI_Locked_ guard(_repositoryLock);
    return _curInstanceCount;
}

std::string RepositoryStore::absFileName(const std::string& fileName) const
{
    return std::string(_reposDirName.data(), _reposDirName.length()) + "/" + fileName;
}

std::string RepositoryStore::pathOfKey(const std::string& key) const
{
    return absFileName(keyToFileName(key));
}

// ---- public operations --------------------------------------------------

uint32_t RepositoryStore::hasInstance(WXNSmrPtr<IWexaTransaction>&,
                                      const WXNSmrPtr<IWexaInstanceName>& name,
                                      WXNSmrPtr<bool>& result)
{
    if (name.IsNull())
        return 1;
    std::string key = instanceNameToKey(name);
    result = WXNSmrPtr<bool>(new bool(false));
    CI_Locked_ guard(_repositoryLock);
    *result = unlockedHasInstance(key);
    return 0;
}

uint32_t RepositoryStore::getInstance(WXNSmrPtr<IWexaTransaction>&,
                                      const WXNSmrPtr<IWexaInstanceName>& name,
                                      WXNSmrPtr<IWexaObject>& result)
{
    if (name.IsNull())
        return 2;
    std::string key = instanceNameToKey(name);
    CI_Locked_ guard(_repositoryLock);
    InstanceMap_t::const_iterator found = _elements.find(key);
    if (found == _elements.end())
        return 1;
    const WXNSmrPtr<IWexaObject>& instance = found->second;
    CI_ASSERT(! instance.IsNull());
    result = instance;
    return 0;
}

uint32_t RepositoryStore::getInstances(WXNSmrPtr<IWexaTransaction>&,
                                       WXNSmrPtr<WXNString> nameSpace,
                                       WXNSmrPtr<WXNString> className, ObjectList& results)
{
    if (nameSpace.IsNull() || className.IsNull())
        return 2;
    WXNSmrPtr<IWexaRepository> operations = _context.getCimomOperationInterface();
    WXNSmrPtr<IWexaClass> requested = operations->getClass(*nameSpace, *className);
    if (requested.IsNull())
        return 1;

    InstanceMap_t copy;
    {
        CI_Locked_ guard(_repositoryLock);
        copy = _elements;
    }

    ObjectList kept(new WXNValSlist<WXNSmrPtr<IWexaObject> >());
    for (InstanceMap_t::const_iterator it = copy.begin(); it != copy.end(); ++it) {
        const WXNSmrPtr<IWexaObject>& inst = it->second;
        CI_ASSERT(! inst.IsNull());
        if (!sameNamespace(inst, *nameSpace))
            continue;
        WXNSmrPtr<IWexaClass> cls;
        try {
            cls = operations->getClass(*nameSpace, inst->getClassName());
        } catch (const WexaBaseException& e) {
            logLine("QUMO_Repository::getInstances",
                    WXNString("Skipping a stored instance of class ") + inst->getClassName() +
                        ": " + e.getMessage(),
                    WexaTraceLog::WEXA_TRACE);
            continue;
        }
        if (!cls.IsNull() && cls->isA(*requested))
            kept->append(inst);
    }
    results = kept;
    return 0;
}

uint32_t RepositoryStore::addInstance(WXNSmrPtr<IWexaTransaction>&,
                                      const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return 2;
    std::string key = instanceNameToKey(object->getInstanceName());
    CI_Locked_ guard(_repositoryLock);
    if (unlockedHasInstance(key))
        return 1;
    return unlockedAddInstance(object, true) ? 0 : 3;
}

uint32_t RepositoryStore::removeInstance(WXNSmrPtr<IWexaTransaction>&,
                                         const WXNSmrPtr<IWexaInstanceName>& name)
{
    std::string key = instanceNameToKey(name);
    CI_Locked_ guard(_repositoryLock);
    return unlockedRemoveInstance(key) ? 0 : 1;
}

uint32_t RepositoryStore::replaceInstance(WXNSmrPtr<IWexaTransaction>&,
                                          const WXNSmrPtr<IWexaObject>& object)
{
    if (object.IsNull())
        return 2;
    std::string key = instanceNameToKey(object->getInstanceName());
    CI_Locked_ guard(_repositoryLock);
    InstanceMap_t::iterator found = _elements.find(key);
    if (found == _elements.end())
        return 1;
    // The new file replaces the old one in a single rename, so the old
    // instance stays stored, on disk and in memory, if the write fails.
    WXNSmrPtr<IWexaObject> previous = found->second;
    found->second = object;
    try {
        unlockedAddInstanceFile(object);
    } catch (...) {
        found->second = previous;
        throw;
    }
    return 0;
}

uint32_t RepositoryStore::dontUseThisPurge(WXNSmrPtr<IWexaTransaction>&)
{
    CI_Locked_ guard(_repositoryLock);
    _elements.clear();
    _curInstanceCount = 0;
    return 0;
}

uint32_t RepositoryStore::dontUseThisDelete(WXNSmrPtr<IWexaTransaction>&)
{
    CI_Locked_ guard(_repositoryLock);
    for (const CI_String& path : unlockedListFiles("/*.xml"))
        unlockedRemoveInstanceFile(wxn(path));
    return 0;
}

uint32_t RepositoryStore::dontUseThisRevert(WXNSmrPtr<IWexaTransaction>&)
{
    revertInMemory();
    return 0;
}

void RepositoryStore::revertInMemory()
{
    CI_Locked_ guard(_repositoryLock);
    // Left over by writes interrupted before their rename; none was answered
    // as done.
    for (const CI_String& path : unlockedListFiles("/*.xml.tmp"))
        unlockedRemoveInstanceFile(wxn(path));
    for (const CI_String& path : unlockedListFiles("/*.xml"))
        unlockedReadOrSkip(path);
}

// ---- under the caller's lock ----------------------------------------------

bool RepositoryStore::unlockedHasInstance(const std::string& key) const
{
    return _elements.find(key) != _elements.end();
}

bool RepositoryStore::unlockedAddInstance(const WXNSmrPtr<IWexaObject>& inst, bool persist)
{
    CI_ASSERT(! inst.IsNull());
    std::string key = instanceNameToKey(inst->getInstanceName());
    if (unlockedHasInstance(key))
        return false;
    if (_curInstanceCount == _maxInstanceCount)
        return false;
    CI_ASSERT(_curInstanceCount <= _maxInstanceCount);
    InstanceMap_t::iterator added = _elements.insert(std::make_pair(key, inst)).first;
    ++_curInstanceCount;
    CI_ASSERT(_curInstanceCount <= _maxInstanceCount);
    if (!persist)
        return true;
    try {
        unlockedAddInstanceFile(inst);
    } catch (...) {
        _elements.erase(added);
        --_curInstanceCount;
        throw;
    }
    return true;
}

bool RepositoryStore::unlockedRemoveInstance(const std::string& key)
{
    InstanceMap_t::iterator instToRemove = _elements.find(key);
    if (instToRemove == _elements.end())
        return false;
    CI_ASSERT(_curInstanceCount > 0);
    _elements.erase(instToRemove);
    --_curInstanceCount;
    unlockedRemoveInstanceFile(wxn(pathOfKey(key)));
    return true;
}

void RepositoryStore::unlockedAddInstanceFile(const WXNSmrPtr<IWexaObject>& inst) const
{
    std::string key = instanceNameToKey(inst->getInstanceName());
    std::string path = pathOfKey(key);
    CI_Filespec spec(CI_String(path.c_str(), path.size()), CI_Filespec::DONTCARE, 0);
    CI_String directory = spec.directory();
    if (directory.length() > 0)
        assureDirExists(directory);
    CI_String target = spec.filespec();
    if (target.length() == 0)
        throw RepositoryException(WXNString("Unable to find persistence file \"."));

    std::ostringstream document;
    qumo::serial::Serialize::serialize(document, inst, _context.getAdvertisedHostName(),
                                       WXNString(""));
    const std::string content = document.str();
    checkStorable(content, target);
    writeFileAtomically(target, content);
}

void RepositoryStore::unlockedReadInstanceFile(const WXNString& path)
{
    std::ifstream in(path.data(), std::ios::in | std::ios::binary);
    if (!in)
        throw openFailure(CI_String(path.data(), path.length()), "reading");
    WXNSmrPtr<IWexaObject> inst = qumo::serial::Serialize::reconstitute(
        in, _context.getCimomOperationInterface(), _context.getAdvertisedHostName());
    if (inst.IsNull() || inst->getInstanceName().IsNull())
        throw RepositoryException(WXNString("No instance in persistence file \"") + path +
                                  WXNString("\"."));
    std::string key = instanceNameToKey(inst->getInstanceName());
    InstanceMap_t::iterator found = _elements.find(key);
    if (found != _elements.end()) {
        found->second = inst;
        return;
    }
    if (!unlockedAddInstance(inst, false))
        logLine("QUMO_Repository::revertInMemory",
                WXNString("Repository full (MaxInstanceCount ") +
                    wxn(std::to_string(_maxInstanceCount)) +
                    WXNString("): the instance in \"") + path + WXNString("\" is not loaded."),
                WexaTraceLog::WEXA_WARNING);
}

void RepositoryStore::unlockedRemoveInstanceFile(const WXNString& path) const
{
    ::unlink(path.data());
}

std::vector<CI_String> RepositoryStore::unlockedListFiles(const char* pattern) const
{
    std::string spec = std::string(_reposDirName.data(), _reposDirName.length()) + pattern;
    CI_Filespec files(CI_String(spec.c_str(), spec.size()), CI_Filespec::DONTCARE, 0);
    CI_FilespecIterator it(files, 1);
    std::vector<CI_String> paths;
    CI_String path;
    while (it.next(path))
        paths.push_back(path);
    return paths;
}

void RepositoryStore::unlockedReadOrSkip(const CI_String& path)
{
    WXNString reason;
    try {
        unlockedReadInstanceFile(wxn(path));
        return;
    } catch (const WexaBaseException& e) {
        reason = e.getMessage();
    } catch (const WXNXMLError& e) {
        // A value the reader cannot make (an unknown type, a bad number).
        reason = e.GetErrorMessage();
    } catch (const CI_Exception_& e) {
        reason = wxn(e.asString());
    } catch (const std::exception& e) {
        reason = WXNString(e.what());
    }
    logLine("QUMO_Repository::revertInMemory",
            WXNString("Skipping persistence file \"") + wxn(path) + WXNString("\": ") + reason,
            WexaTraceLog::WEXA_ERROR);
}
