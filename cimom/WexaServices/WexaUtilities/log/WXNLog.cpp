#include "WXNLog.h"

#include <stdio.h>
#include <stdlib.h>

#include <map>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <vector>

#include "dv_si_module.h"
#include "dv_si_syslog.h"

#include "ILogDestinationPlugin.h"
#include "QumoConfigManager.h"
#include "QumoTraceLogEntry.h"
#include "SecurityChangeLog.h"
#include "WXNCriticalSectionGuard.h"
#include "WexaLegacyTraceLog.h"
#include "WexaTraceStrings.h"

using qumo::log::ILogDestination;

namespace {

const char* const kBuiltInDestination = "WexaTraceLogDestination";

std::once_flag g_initFlag;
std::once_flag g_severityNamesFlag;
std::map<WXNString, ILogDestination::Severity>* g_severityNames = nullptr;

// The table has one slot per bit of a 32-bit mask.
const int kMaskBits = 32;

bool isSet(uint32_t mask, int bit)
{
    return (mask >> bit) & 1u;
}

int lowestBit(uint32_t mask)
{
    return __builtin_ctz(mask);
}

// Doubles every '%' so that destinations that format the text see it literally.
WXNString escapePercents(const WXNString& text)
{
    const char* s = text;
    if (s == nullptr || text.find('%') < 0)
        return text;
    std::string out;
    out.reserve(text.length() + 8);
    for (size_t i = 0; i < text.length(); ++i) {
        out += s[i];
        if (s[i] == '%')
            out += '%';
    }
    return WXNString(out.c_str(), out.size());
}

void buildSeverityNames()
{
    // Keys order through WXNString's operator<, which ignores case.
    g_severityNames = new std::map<WXNString, ILogDestination::Severity>();
    std::map<WXNString, ILogDestination::Severity>& m = *g_severityNames;
    m[WexaTraceStrings::WEXA_NO_SEVERITY_STRING] = ILogDestination::LOGSEV_NONE;
    m[WexaTraceStrings::WEXA_CRITICAL_STRING] = ILogDestination::LOGSEV_CRITICAL;
    m[WexaTraceStrings::WEXA_ERROR_STRING] = ILogDestination::LOGSEV_ERROR;
    m[WexaTraceStrings::WEXA_WARNING_STRING] = ILogDestination::LOGSEV_WARNING;
    m[WexaTraceStrings::WEXA_INFORMATION_STRING] = ILogDestination::LOGSEV_INFORMATION;
    m[WexaTraceStrings::WEXA_TRACE_STRING] = ILogDestination::LOGSEV_TRACE;
}

// Guards the table of destinations: every line reads it, only set-up and
// close change it. A destination that logs while it logs reads again,
// which a reader-preferring lock (the default) never makes wait.
std::shared_mutex* g_mapLock = nullptr;

// Set once a log-destination plug-in is loaded; the built-in one otherwise.
WXNLogDestinationFactory destinationFactory = nullptr;

// A log as a change line names it.
WXNString logNamed(uint32_t id)
{
    switch (id) {
    case WXNLog::CIMOMLOG:
        return "the server log";
    case WXNLog::SECURITYLOG:
        return "the security log";
    case WXNLog::HTTP_TRACE_LOG:
        return "the HTTP trace";
    case WXNLog::SECURITYCHANGELOG:
        return "the security change log";
    default:
        return "log " + WXNString::ultoa(id);
    }
}

// The two enumerations have the same numbers.
WXNString severityNamed(ILogDestination::Severity severity)
{
    return WexaLegacyTraceLog::severityToString(static_cast<WexaTraceLog::Severity>(severity));
}

} // namespace

const uint32_t WXNLog::CIMOMLOG;
const uint32_t WXNLog::SECURITYLOG;
const uint32_t WXNLog::HTTP_TRACE_LOG;
const uint32_t WXNLog::SECURITYCHANGELOG;

QumoTraceLogEntry* WXNLog::_traceLogEntriesArray[WXNLog::SLOT_COUNT] = {};
uint32_t WXNLog::_httpTraceDest = WXNLog::HTTP_TRACE_LOG;
uint64_t WXNLog::_httpTraceMaxSize = 386400;

WXNLog::LogException::LogException() : WexaBaseException("", "", "", "", 0) {}
WXNLog::LogException::~LogException() {}
WXNLog::LogNotInitializedException::LogNotInitializedException() {}
WXNLog::LogNotInitializedException::~LogNotInitializedException() {}
WXNLog::LogAlreadyExistsException::LogAlreadyExistsException() {}
WXNLog::LogAlreadyExistsException::~LogAlreadyExistsException() {}

WXNLog::WXNLog(const WXNString&) {}
WXNLog::~WXNLog() {}

qumo::log::ILogDestination::Severity str2enum::severity(const WXNString& str)
{
    std::call_once(g_severityNamesFlag, buildSeverityNames);
    std::map<WXNString, ILogDestination::Severity>::const_iterator it =
        g_severityNames->find(str);
    return it == g_severityNames->end() ? ILogDestination::LOGSEV_CRITICAL : it->second;
}

void WXNLog::_init()
{
    // A set-up that raised is run again on the next use; keep the lock made.
    if (g_mapLock == nullptr)
        g_mapLock = new std::shared_mutex();

    WXNString name;
    QumoConfigManager::getInstance()->getString("Log", "LogDestination", name);
    if (name.length() == 0 || name == kBuiltInDestination)
        return;

    dv_lhandle_t handle = nullptr;
    char* loaderText = nullptr;
    dv_err_t rc = dv_si_library_nload(name, &loaderText, &handle);
    free(loaderText);
    if (rc != 0 || handle == nullptr) {
        fprintf(stderr, "-W- Failed to load Log Destination \"%s\". Falling back to %s.\n",
                static_cast<const char*>(name), kBuiltInDestination);
        return;
    }
    // The library stays loaded for the life of the process.
    void* symbol = dv_si_lib_find_symbol(handle, nullptr, WXN_LOG_DESTINATION_ENTRY);
    if (symbol == nullptr) {
        fprintf(stderr,
                "-W- Couldn't find symbol \"%s\" for Log Destination \"%s\". Falling back to "
                "%s.\n",
                WXN_LOG_DESTINATION_ENTRY, static_cast<const char*>(name), kBuiltInDestination);
        return;
    }
    destinationFactory = reinterpret_cast<WXNLogDestinationFactory>(symbol);
}

void WXNLog::_ensureInit()
{
    std::call_once(g_initFlag, _init);
}

QumoTraceLogEntry* WXNLog::_entry(int bit)
{
    QumoTraceLogEntry* entry = _traceLogEntriesArray[bit];
    if (entry == nullptr)
        throw LogNotInitializedException();
    return entry;
}

void WXNLog::Initialize(uint32_t id, const WXNString& logDir, const WXNString& logFileName,
                        const WXNString& logMode, const WXNString& logFacility,
                        const WXNString& logSeverity, const WXNString& logVerbosity,
                        uint64_t logMaxSize, uint32_t maxVersions)
{
    _ensureInit();

    ILogDestination* destination = nullptr;
    if (destinationFactory != nullptr) {
        std::map<std::string, std::string> settings;
        settings["dir"] = std::string(static_cast<const char*>(logDir), logDir.length());
        settings["filename"] =
            std::string(static_cast<const char*>(logFileName), logFileName.length());
        settings["maxSize"] = std::to_string(logMaxSize);
        settings["maxVersions"] = std::to_string(maxVersions);
        destination = destinationFactory(settings);
        if (destination != nullptr)
            destination->setSeverity(str2enum::severity(logSeverity));
    } else {
        destination = new WexaLegacyTraceLog(logDir, logFileName, logMode, logFacility,
                                             logSeverity, logVerbosity, logMaxSize,
                                             maxVersions);
    }
    Initialize(id, destination, logFileName);
}

void WXNLog::Initialize(uint32_t id, qumo::log::ILogDestination* destination,
                        const WXNString& logFileName)
{
    // Ownership passes here: a destination that cannot be registered is
    // deleted rather than leaked.
    WXNSmrPtr<ILogDestination> owned(destination);
    _ensureInit();

    if (id == 0 || (id & (id - 1)) != 0)
        throw LogException();
    int bit = lowestBit(id);

    std::unique_lock<std::shared_mutex> guard(*g_mapLock);
    if (_traceLogEntriesArray[bit] != nullptr)
        throw LogAlreadyExistsException();
    QumoTraceLogEntry* entry = new QumoTraceLogEntry(logFileName, nullptr);
    entry->logInstance = owned;
    _traceLogEntriesArray[bit] = entry;
}

void WXNLog::log(const WXNString& who, const WXNString& what, WexaTraceLog::Severity severity,
                 WexaTraceLog::Verbosity, uint32_t elapsedTime, uint32_t whichLogFiles)
{
    WXNString text = escapePercents(what);

    _ensureInit();
    std::shared_lock<std::shared_mutex> guard(*g_mapLock);
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (!isSet(whichLogFiles, bit))
            continue;
        QumoTraceLogEntry* entry = _entry(bit);
        WXNCriticalSectionGuard entryGuard(*entry->lock);
        if (entry->logInstance.IsNull())
            continue;
        entry->logInstance->log(who, static_cast<ILogDestination::Severity>(severity),
                                elapsedTime, text);
    }
}

void WXNLog::log(const WXNString& who, const WXNString& what,
                 qumo::log::ILogDestination::Severity severity, uint32_t elapsedTime,
                 uint32_t whichLogFiles)
{
    log(who, what, static_cast<WexaTraceLog::Severity>(severity), WexaTraceLog::WEXA_DEBUG_HIGH,
        elapsedTime, whichLogFiles);
}

void WXNLog::log(const WXNString& who, const WexaBaseException& what,
                 WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity,
                 uint32_t elapsedTime, uint32_t whichLogFiles)
{
    log(who, what.getWho() + ": " + what.getMessage(), severity, verbosity, elapsedTime,
        whichLogFiles);
}

void WXNLog::log(const WXNString& who, const WexaBaseException& what,
                 qumo::log::ILogDestination::Severity severity, uint32_t elapsedTime,
                 uint32_t whichLogFiles)
{
    log(who, what, static_cast<WexaTraceLog::Severity>(severity), WexaTraceLog::WEXA_DEBUG_HIGH,
        elapsedTime, whichLogFiles);
}

void WXNLog::writeSystemLog(const WXNString& what, qumo::log::ILogDestination::Severity severity)
{
    if (severity == ILogDestination::LOGSEV_NONE || what.length() == 0)
        return;
    // Letter and system-log priority of each severity, in severity order.
    static const struct {
        ILogDestination::Severity severity;
        char letter;
        int priority;
    } kSystemLog[] = {
        {ILogDestination::LOGSEV_CRITICAL, 'C', SI_LOG_CRIT},
        {ILogDestination::LOGSEV_ERROR, 'E', SI_LOG_ERR},
        {ILogDestination::LOGSEV_WARNING, 'W', SI_LOG_WARNING},
        {ILogDestination::LOGSEV_INFORMATION, 'I', SI_LOG_INFO},
        {ILogDestination::LOGSEV_TRACE, 'T', SI_LOG_DEBUG},
    };
    char letter = '?';
    int priority = SI_LOG_DEBUG;
    for (const auto& row : kSystemLog) {
        if (row.severity == severity) {
            letter = row.letter;
            priority = row.priority;
            break;
        }
    }
    dv_si_syslog(priority, "-%c- %s", letter, static_cast<const char*>(what));
}

void WXNLog::setSeverity(uint32_t whichLogFiles, qumo::log::ILogDestination::Severity severity)
{
    _ensureInit();
    std::vector<WXNString> changed;
    {
        std::shared_lock<std::shared_mutex> guard(*g_mapLock);
        for (int bit = 0; bit < kMaskBits; ++bit) {
            if (!isSet(whichLogFiles, bit))
                continue;
            QumoTraceLogEntry* entry = _entry(bit);
            WXNCriticalSectionGuard entryGuard(*entry->lock);
            if (entry->logInstance.IsNull())
                continue;
            const ILogDestination::Severity before = entry->logInstance->getSeverity();
            entry->logInstance->setSeverity(severity);
            if (before != severity)
                changed.push_back("Severity of " + logNamed(1u << bit) + " changed from \"" + severityNamed(before) +
                                  "\" to \"" + severityNamed(severity) + "\"");
        }
    }
    // Written once the table is let go: the change log is one of its logs.
    for (const WXNString& what : changed)
        SecurityChangeLog::record(what);
}

void WXNLog::setSeverity(uint32_t whichLogFiles, const WXNString& logSeverity)
{
    setSeverity(whichLogFiles, str2enum::severity(logSeverity));
}

qumo::log::ILogDestination::Severity WXNLog::getSeverity(uint32_t whichLogFiles)
{
    if (whichLogFiles == 0)
        return ILogDestination::LOGSEV_NONE;
    _ensureInit();
    std::shared_lock<std::shared_mutex> guard(*g_mapLock);
    QumoTraceLogEntry* entry = _entry(lowestBit(whichLogFiles));
    WXNCriticalSectionGuard entryGuard(*entry->lock);
    if (entry->logInstance.IsNull())
        return ILogDestination::LOGSEV_NONE;
    return entry->logInstance->getSeverity();
}

WXNString WXNLog::getLogFileName(uint32_t whichLogFiles)
{
    if (whichLogFiles == 0)
        return WXNString();
    _ensureInit();
    std::shared_lock<std::shared_mutex> guard(*g_mapLock);
    return _entry(lowestBit(whichLogFiles))->fileName;
}

int WXNLog::deleteLogFile(uint32_t whichLogFiles)
{
    _ensureInit();
    std::vector<uint32_t> emptied;
    {
        std::shared_lock<std::shared_mutex> guard(*g_mapLock);
        for (int bit = 0; bit < kMaskBits; ++bit) {
            if (!isSet(whichLogFiles, bit))
                continue;
            QumoTraceLogEntry* entry = _entry(bit);
            WXNCriticalSectionGuard entryGuard(*entry->lock);
            if (!entry->logInstance.IsNull() && entry->logInstance->truncateFile() == 0)
                emptied.push_back(1u << bit);
        }
    }
    // A log emptied is a change, written to the logs that were not: a line
    // in an emptied one would tell its reader it was not.
    uint32_t left = 0;
    for (uint32_t id : emptied)
        left |= id;
    for (uint32_t id : emptied)
        SecurityChangeLog::record("The lines of " + logNamed(id) + " deleted, with its backups", WXNString(), left);
    return 0;
}

void WXNLog::close(uint32_t whichLogFiles)
{
    _ensureInit();
    std::unique_lock<std::shared_mutex> guard(*g_mapLock);
    for (int bit = 0; bit < kMaskBits; ++bit) {
        if (!isSet(whichLogFiles, bit))
            continue;
        QumoTraceLogEntry* entry = _entry(bit);
        _traceLogEntriesArray[bit] = nullptr;
        delete entry;
    }
}

void WXNLog::open(uint32_t) {}

void WXNLog::setHTTPTraceDest(const uint32_t& dest)
{
    _httpTraceDest = dest;
}

uint32_t WXNLog::getHTTPTraceDest()
{
    return _httpTraceDest;
}

void WXNLog::setHTTPTraceMaxFileSize(uint64_t size)
{
    _httpTraceMaxSize = size;
}

uint64_t WXNLog::getHTTPTraceMaxFileSize()
{
    return _httpTraceMaxSize;
}
