// WexaLegacyTraceLog: the built-in log destination. Appends one formatted
// line per entry to a text file and, once the file reaches its maximum
// size, rolls it over into numbered backups (".0" newest).
//
// Holds no lock: the log facade calls it under the log's own critical
// section, so one thread at a time is inside. Failures of the file stay
// inside (messages on standard output, the destination goes silent).
#ifndef WEXALEGACYTRACELOG_H
#define WEXALEGACYTRACELOG_H

#include <stdint.h>
#include <stdio.h>

#include <string>

#include "ILogDestination.h"
#include "WXNString.h"
#include "WexaTraceLog.h"

class WexaLegacyTraceLog : public qumo::log::ILogDestination {
public:
    enum TraceFileStatus { UNINITIALIZED = 0, INITIALIZED = 1, INVALID = 2 };

    // logFacility is not used. The file is opened (created when missing)
    // even when logMode disables writing.
    WexaLegacyTraceLog(const WXNString& dirName, const WXNString& fileName,
                       const WXNString& logMode, const WXNString& logFacility,
                       const WXNString& logSeverity, const WXNString& logVerbosity,
                       const uint64_t& logMaxSize, const uint32_t& maxVersions);
    virtual ~WexaLegacyTraceLog();

    // providerName may be null; msg arrives with every '%' doubled.
    virtual void log(const char* providerName, Severity severity, uint32_t elapsedTime,
                     const char* msg);
    virtual Severity getSeverity() const;
    virtual void setSeverity(Severity severity);
    // Empties the log and removes its backups; 0 or an error number.
    virtual int truncateFile();

    int64_t getMaxSize() const;
    WXNString getTraceFileName();
    // Closes the open file: nothing is written until it is opened again.
    void setTraceFileName(const WXNString& filename, uint32_t flags);
    void setSeverityVerbosity(const WXNString& rSeverity, const WXNString& rVerbosity);

    void tprintf(const WXNString& providerName, WexaTraceLog::Severity severity,
                 WexaTraceLog::Verbosity verbosity, int32_t elapsedTime,
                 const char* formatSpec, ...) __attribute__((format(printf, 6, 7)));

    // Reports a failure of the log itself in "LogError.txt" of the current
    // directory; never raises.
    static void dumpError(const WXNString& errMessage);

    // Per-facility thresholds; kept, never consulted when writing.
    void setSeverity(WexaTraceLog::LoggingFacility facility, WexaTraceLog::Severity severity);
    WexaTraceLog::Severity getSeverity(WexaTraceLog::LoggingFacility facility) const;
    void setVerbosity(WexaTraceLog::LoggingFacility facility, WexaTraceLog::Verbosity verbosity);
    WexaTraceLog::Verbosity getVerbosity(WexaTraceLog::LoggingFacility facility) const;

    // Names ignore ASCII case; an unknown name is reported on standard
    // error and gives -1.
    static WexaTraceLog::Severity stringToSeverity(const WXNString& name);
    static WexaTraceLog::Verbosity stringToVerbosity(const WXNString& name);
    // Values outside 0 to 4 give "WEXA_NO_SEVERITY".
    static WXNString severityToString(WexaTraceLog::Severity severity);
    static WXNString verbosityToString(WexaTraceLog::Verbosity verbosity);
    static WXNString sizeToString(uint64_t size);
    // "TRACE_FILE" 0, "CONSOLE" 1, anything else 2 (ignoring case).
    static WexaTraceLog::LoggingFacility stringToFacility(const WXNString& name);

private:
    WexaLegacyTraceLog(const WexaLegacyTraceLog&) = delete;
    WexaLegacyTraceLog& operator=(const WexaLegacyTraceLog&) = delete;

    // Opens _currentLogFileName in mode; reports a failure and sets the
    // status either way.
    bool openFile(const char* mode);
    void closeFile();
    void writeLine(const std::string& line, bool collapsePercents);
    void rollOver();
    WXNString backupName(uint32_t index) const;
    static std::string prefix(const char* providerName, int severity);

    WexaTraceLog::Severity _severity;
    WexaTraceLog::Verbosity _verbosity;
    WexaTraceLog::Severity _severityThreshold[WexaTraceLog::FACILITY_MAXCOUNT];
    WexaTraceLog::Verbosity _verbosityThreshold[WexaTraceLog::FACILITY_MAXCOUNT];
    [[maybe_unused]] WexaTraceLog::Severity _severityThresholdAll;
    [[maybe_unused]] WexaTraceLog::Verbosity _verbosityThresholdAll;
    FILE* _fp;
    [[maybe_unused]] FILE* _posfp;
    TraceFileStatus _fileStatus;
    WXNString _currentLogFileName;
    WXNString _configFileName;
    uint32_t _fileTraceFlags;
    WXNString _lastModified;
    bool _mode;
    bool _loggingFacility[WexaTraceLog::FACILITY_MAXCOUNT];
    WXNString _tag;
    uint64_t _currentPos;
    uint64_t _maxSize;
    uint32_t _maxVersions;
    [[maybe_unused]] bool _overwriting;
    WXNString _dirName;
    WXNString _fileName;
};

#endif
