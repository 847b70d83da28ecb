#include "WexaLegacyTraceLog.h"

#include <fcntl.h>
#include <stdarg.h>
#include <string.h>
#include <unistd.h>

#include <iostream>
#include <string>

#include "CI_Thread.h"
#include "FileSyncUtil.h"

#include "WXNLogTimeStamp.h"
#include "WXNPort.h"
#include "WexaTraceStrings.h"

namespace {

const size_t kMaxBackupName = 254;

char severityLetter(int severity)
{
    switch (severity) {
    case WexaTraceLog::WEXA_NO_SEVERITY:
        return ' ';
    case WexaTraceLog::WEXA_CRITICAL:
        return 'C';
    case WexaTraceLog::WEXA_ERROR:
        return 'E';
    case WexaTraceLog::WEXA_WARNING:
        return 'W';
    case WexaTraceLog::WEXA_INFORMATION:
        return 'I';
    case WexaTraceLog::WEXA_TRACE:
        return 'T';
    default:
        return '?';
    }
}

bool endsWithNewline(const char* s)
{
    size_t n = s == nullptr ? 0 : strlen(s);
    return n > 0 && s[n - 1] == '\n';
}

} // namespace

WexaLegacyTraceLog::WexaLegacyTraceLog(const WXNString& dirName, const WXNString& fileName,
                                       const WXNString& logMode, const WXNString&,
                                       const WXNString& logSeverity,
                                       const WXNString& logVerbosity,
                                       const uint64_t& logMaxSize, const uint32_t& maxVersions)
    : _severity(WexaTraceLog::WEXA_NO_SEVERITY),
      _verbosity(WexaTraceLog::WEXA_NO_VERBOSITY),
      _severityThresholdAll(WexaTraceLog::WEXA_NO_SEVERITY),
      _verbosityThresholdAll(WexaTraceLog::WEXA_NO_VERBOSITY),
      _fp(nullptr),
      _posfp(nullptr),
      _fileStatus(UNINITIALIZED),
      _fileTraceFlags(0),
      _mode(false),
      _currentPos(0),
      _maxSize(logMaxSize),
      _maxVersions(maxVersions),
      _overwriting(false),
      _dirName(dirName),
      _fileName(fileName)
{
    for (int i = 0; i < WexaTraceLog::FACILITY_MAXCOUNT; ++i) {
        _severityThreshold[i] = WexaTraceLog::WEXA_NO_SEVERITY;
        _verbosityThreshold[i] = WexaTraceLog::WEXA_NO_VERBOSITY;
        _loggingFacility[i] = false;
    }
    WXNString path;
    try {
        path = dirName + "/" + fileName;
        _loggingFacility[WexaTraceLog::WEXA_TRACE_FILE] = true;
        setTraceFileName(path, 2);
        setSeverityVerbosity(logSeverity, logVerbosity);
        _mode = !logMode.equalsIgnoreCase(WexaTraceStrings::WEXA_TRACE_DISABLED);
        openFile("a+");
    } catch (...) {
        if (path.length() == 0)
            dumpError("WexaLegacyTraceLog::open - traceFileName is NULL");
        else
            dumpError(WXNString("WexaLegacyTraceLog::open - traceFileName: ") + path);
    }
}

WexaLegacyTraceLog::~WexaLegacyTraceLog()
{
    closeFile();
}

bool WexaLegacyTraceLog::openFile(const char* mode)
{
    // Logs tell of accounts and requests: the owner's only, whatever the umask.
    const bool truncate = mode[0] == 'w';
    const int fd = FileSyncUtil::openOwnerOnly(_currentLogFileName,
                                               O_RDWR | (truncate ? O_TRUNC : O_APPEND));
    _fp = fd < 0 ? nullptr : fdopen(fd, mode);
    if (_fp == nullptr && fd >= 0)
        ::close(fd);
    if (_fp == nullptr) {
        std::cout << "-W- Error opening log file:" << _currentLogFileName << std::endl;
        _fileStatus = INVALID;
        return false;
    }
    // The size is kept from here on: every line is appended, so the file
    // grows by what is written and needs no seek per line.
    long size = fseek(_fp, 0, SEEK_END) == 0 ? ftell(_fp) : 0;
    _currentPos = size < 0 ? 0 : static_cast<uint64_t>(size);
    _fileStatus = INITIALIZED;
    return true;
}

void WexaLegacyTraceLog::closeFile()
{
    if (_fp != nullptr) {
        fclose(_fp);
        _fp = nullptr;
    }
}

// Time, thread and severity letter, then the source when there is one.
std::string WexaLegacyTraceLog::prefix(const char* providerName, int severity)
{
    std::string text;
    text.reserve(96);
    WXNLogTimeStamp::append(text);
    // The identifier is a 32-bit unsigned number.
    text += " -";
    text += std::to_string(static_cast<uint32_t>(CI_Thread::getSelf()->getThreadId()));
    text += '-';
    text += severityLetter(severity);
    text += '-';
    if (providerName != nullptr) {
        text += ' ';
        text += providerName;
    }
    text += ": ";
    return text;
}

void WexaLegacyTraceLog::log(const char* providerName, Severity severity, uint32_t elapsedTime,
                             const char* msg)
{
    if (severity == LOGSEV_NONE || static_cast<int>(_severity) < static_cast<int>(severity))
        return;

    std::string line = prefix(providerName, severity);
    if (elapsedTime != 0)
        line += "<" + std::to_string(elapsedTime) + " msecs> ";
    if (msg != nullptr)
        line += msg;
    if (!endsWithNewline(msg))
        line += '\n';

    writeLine(line, true);
}

// The facade doubles every '%'; a pair goes to the file as one, and a lone
// '%' (a source name's, say) as itself.
void WexaLegacyTraceLog::writeLine(const std::string& line, bool collapsePercents)
{
    if (!_mode || _fileStatus == INVALID || _fp == nullptr)
        return;

    std::string out;
    if (collapsePercents && line.find('%') != std::string::npos) {
        out.reserve(line.size());
        for (size_t i = 0; i < line.size(); ++i) {
            out += line[i];
            if (line[i] == '%' && i + 1 < line.size() && line[i + 1] == '%')
                ++i;
        }
    }
    const std::string& data = out.empty() ? line : out;

    // Appended (the file is open for appending) and flushed at once, so a
    // crash loses no line written before it.
    const size_t written = fwrite(data.data(), 1, data.size(), _fp);
    fflush(_fp);
    _currentPos += written;
    if (_currentPos >= _maxSize)
        rollOver();
}

WXNString WexaLegacyTraceLog::backupName(uint32_t index) const
{
    char buf[kMaxBackupName + 1];
    snprintf(buf, sizeof(buf), "%s.%u", static_cast<const char*>(_currentLogFileName), index);
    return WXNString(buf);
}

void WexaLegacyTraceLog::rollOver()
{
    closeFile();
    // With no backups kept nothing survives: "w+" below empties the file.
    if (_maxVersions > 0) {
        WXNPort::deleteFile(backupName(_maxVersions - 1));
        for (uint32_t i = _maxVersions - 1; i >= 1; --i)
            WXNPort::renameFile(backupName(i - 1), backupName(i));
        WXNPort::renameFile(_currentLogFileName, backupName(0));
    }
    openFile("w+");
    _currentPos = 0;
}

qumo::log::ILogDestination::Severity WexaLegacyTraceLog::getSeverity() const
{
    return static_cast<Severity>(_severity);
}

void WexaLegacyTraceLog::setSeverity(Severity severity)
{
    _severity = static_cast<WexaTraceLog::Severity>(severity);
}

int WexaLegacyTraceLog::truncateFile()
{
    if (_fp != nullptr) {
        closeFile();
        _fileStatus = UNINITIALIZED;
    }
    int result = WXNPort::deleteFile(_currentLogFileName);
    if (result != 0)
        std::cout << "-W- Error deleting log file:" << _currentLogFileName << std::endl;
    // Opening measures what is left (all of it when the delete failed).
    if (!openFile("a+"))
        result = 2;
    if (result == 0) {
        for (uint32_t i = 0; i < _maxVersions; ++i)
            WXNPort::deleteFile(backupName(i));
    }
    return result;
}

int64_t WexaLegacyTraceLog::getMaxSize() const
{
    return static_cast<int64_t>(_maxSize);
}

WXNString WexaLegacyTraceLog::getTraceFileName()
{
    return _currentLogFileName;
}

void WexaLegacyTraceLog::setTraceFileName(const WXNString& filename, uint32_t flags)
{
    _currentLogFileName = filename;
    int dot = filename.reverseFind('.');
    int slash = filename.reverseFind('/');
    _configFileName = (dot > slash ? filename(0, static_cast<size_t>(dot)) : filename) +
                      WexaTraceStrings::CONFIGFILEEXT;
    closeFile();
    _fileTraceFlags = flags;
}

void WexaLegacyTraceLog::setSeverityVerbosity(const WXNString& rSeverity,
                                              const WXNString& rVerbosity)
{
    _verbosity = stringToVerbosity(rVerbosity);
    _severity = stringToSeverity(rSeverity);
}

void WexaLegacyTraceLog::tprintf(const WXNString& providerName, WexaTraceLog::Severity severity,
                                 WexaTraceLog::Verbosity, int32_t elapsedTime,
                                 const char* formatSpec, ...)
{
    if (severity == WexaTraceLog::WEXA_NO_SEVERITY ||
        static_cast<int>(_severity) < static_cast<int>(severity))
        return;
    if (!_mode || _fileStatus == INVALID || _fp == nullptr)
        return;

    try {
        std::string text;
        if (formatSpec != nullptr) {
            va_list args;
            va_start(args, formatSpec);
            va_list copy;
            va_copy(copy, args);
            int n = vsnprintf(nullptr, 0, formatSpec, copy);
            va_end(copy);
            if (n > 0) {
                text.resize(static_cast<size_t>(n) + 1);
                vsnprintf(&text[0], text.size(), formatSpec, args);
                text.resize(static_cast<size_t>(n));
            }
            va_end(args);
        }

        std::string line = prefix(providerName.length() > 0 ? static_cast<const char*>(providerName)
                                                            : nullptr,
                                  severity);
        if (elapsedTime != 0)
            line += "<" + std::to_string(elapsedTime) + " msecs> ";
        line += text;
        if (!endsWithNewline(formatSpec))
            line += '\n';
        // The format has already turned its "%%" into "%".
        writeLine(line, false);
    } catch (...) {
        _fileStatus = INVALID;
        if (providerName.length() == 0)
            dumpError("WexaLegacyTraceLog::tprintf() - Provider Name is NULL");
        else
            dumpError(WXNString("WexaLegacyTraceLog::tprintf() - Provider Name: ") +
                      providerName);
    }
}

void WexaLegacyTraceLog::dumpError(const WXNString& errMessage)
{
    try {
        const int fd = FileSyncUtil::openOwnerOnly("LogError.txt", O_WRONLY | O_TRUNC);
        FILE* f = fd < 0 ? nullptr : fdopen(fd, "w");
        if (f == nullptr) {
            if (fd >= 0)
                ::close(fd);
            return;
        }
        if (errMessage.length() > 0)
            fprintf(f, "WexaLegacyTraceLog: Failed to log error - %s\n",
                    static_cast<const char*>(errMessage));
        else
            fprintf(f, "WexaLegacyTraceLog: Failed to log error\n");
        fclose(f);
    } catch (...) {
    }
}

void WexaLegacyTraceLog::setSeverity(WexaTraceLog::LoggingFacility facility,
                                     WexaTraceLog::Severity severity)
{
    if (facility >= 0 && facility < WexaTraceLog::FACILITY_MAXCOUNT)
        _severityThreshold[facility] = severity;
}

WexaTraceLog::Severity WexaLegacyTraceLog::getSeverity(WexaTraceLog::LoggingFacility facility) const
{
    if (facility >= 0 && facility < WexaTraceLog::FACILITY_MAXCOUNT)
        return _severityThreshold[facility];
    return WexaTraceLog::WEXA_NO_SEVERITY;
}

void WexaLegacyTraceLog::setVerbosity(WexaTraceLog::LoggingFacility facility,
                                      WexaTraceLog::Verbosity verbosity)
{
    if (facility >= 0 && facility < WexaTraceLog::FACILITY_MAXCOUNT)
        _verbosityThreshold[facility] = verbosity;
}

WexaTraceLog::Verbosity WexaLegacyTraceLog::getVerbosity(
    WexaTraceLog::LoggingFacility facility) const
{
    if (facility >= 0 && facility < WexaTraceLog::FACILITY_MAXCOUNT)
        return _verbosityThreshold[facility];
    return WexaTraceLog::WEXA_NO_VERBOSITY;
}

WexaTraceLog::Severity WexaLegacyTraceLog::stringToSeverity(const WXNString& name)
{
    static const struct {
        const WXNString* name;
        WexaTraceLog::Severity value;
    } table[] = {
        {&WexaTraceStrings::WEXA_NO_SEVERITY_STRING, WexaTraceLog::WEXA_NO_SEVERITY},
        {&WexaTraceStrings::WEXA_CRITICAL_STRING, WexaTraceLog::WEXA_CRITICAL},
        {&WexaTraceStrings::WEXA_ERROR_STRING, WexaTraceLog::WEXA_ERROR},
        {&WexaTraceStrings::WEXA_WARNING_STRING, WexaTraceLog::WEXA_WARNING},
        {&WexaTraceStrings::WEXA_INFORMATION_STRING, WexaTraceLog::WEXA_INFORMATION},
        {&WexaTraceStrings::WEXA_TRACE_STRING, WexaTraceLog::WEXA_TRACE},
    };
    for (const auto& row : table)
        if (name.equalsIgnoreCase(*row.name))
            return row.value;
    std::cerr << "Invalid severityString " << name << " for " << WexaTraceStrings::SEVERITY
              << std::endl;
    return WexaTraceLog::WEXA_NO_SEVERITY;
}

WexaTraceLog::Verbosity WexaLegacyTraceLog::stringToVerbosity(const WXNString& name)
{
    static const struct {
        const WXNString* name;
        WexaTraceLog::Verbosity value;
    } table[] = {
        {&WexaTraceStrings::WEXA_NO_VERBOSITY_STRING, WexaTraceLog::WEXA_NO_VERBOSITY},
        {&WexaTraceStrings::WEXA_DEBUG_LOW_STRING, WexaTraceLog::WEXA_DEBUG_LOW},
        {&WexaTraceStrings::WEXA_DEBUG_MEDIUM_STRING, WexaTraceLog::WEXA_DEBUG_MEDIUM},
        {&WexaTraceStrings::WEXA_DEBUG_HIGH_STRING, WexaTraceLog::WEXA_DEBUG_HIGH},
    };
    for (const auto& row : table)
        if (name.equalsIgnoreCase(*row.name))
            return row.value;
    std::cerr << "Invalid verbosityString " << name << " for " << WexaTraceStrings::VERBOSITY
              << std::endl;
    return WexaTraceLog::WEXA_NO_VERBOSITY;
}

WXNString WexaLegacyTraceLog::severityToString(WexaTraceLog::Severity severity)
{
    switch (severity) {
    case WexaTraceLog::WEXA_CRITICAL:
        return WexaTraceStrings::WEXA_CRITICAL_STRING;
    case WexaTraceLog::WEXA_ERROR:
        return WexaTraceStrings::WEXA_ERROR_STRING;
    case WexaTraceLog::WEXA_WARNING:
        return WexaTraceStrings::WEXA_WARNING_STRING;
    case WexaTraceLog::WEXA_INFORMATION:
        return WexaTraceStrings::WEXA_INFORMATION_STRING;
    case WexaTraceLog::WEXA_TRACE:
        return WexaTraceStrings::WEXA_TRACE_STRING;
    default:
        return WexaTraceStrings::WEXA_NO_SEVERITY_STRING;
    }
}

WXNString WexaLegacyTraceLog::verbosityToString(WexaTraceLog::Verbosity verbosity)
{
    switch (verbosity) {
    case WexaTraceLog::WEXA_DEBUG_LOW:
        return WexaTraceStrings::WEXA_DEBUG_LOW_STRING;
    case WexaTraceLog::WEXA_DEBUG_MEDIUM:
        return WexaTraceStrings::WEXA_DEBUG_MEDIUM_STRING;
    case WexaTraceLog::WEXA_DEBUG_HIGH:
        return WexaTraceStrings::WEXA_DEBUG_HIGH_STRING;
    default:
        return WexaTraceStrings::WEXA_NO_VERBOSITY_STRING;
    }
}

WXNString WexaLegacyTraceLog::sizeToString(uint64_t size)
{
    return WXNString(std::to_string(size).c_str());
}

WexaTraceLog::LoggingFacility WexaLegacyTraceLog::stringToFacility(const WXNString& name)
{
    if (name.equalsIgnoreCase(WexaTraceStrings::CONSOLE))
        return WexaTraceLog::WEXA_CONSOLE_LOG;
    if (name.equalsIgnoreCase(WexaTraceStrings::TRACE_FILE))
        return WexaTraceLog::WEXA_TRACE_FILE;
    return WexaTraceLog::FACILITY_MAXCOUNT;
}
