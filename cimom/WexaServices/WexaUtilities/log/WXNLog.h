// WXNLog: the static log facade of the server side. Callers select logs
// with a bit mask (one bit per log) and the facade hands one line to the
// destination of each selected log.
//
// Thread-safety: callable from any thread. The table of logs is guarded by
// one reader-writer lock (read for logging and queries, write for Initialize
// and close); each destination is entered under its own critical section,
// always taken after the table lock. The one-time set-up runs on first use
// and reads the setting LogDestination of category "Log".
#ifndef WXNLOG_H
#define WXNLOG_H

#include <stdint.h>

#include "ILogDestination.h"
#include "WXNString.h"
#include "WexaBaseException.h"
#include "WexaTraceLog.h"

class QumoTraceLogEntry;

class WXNLog {
public:
    static const uint32_t CIMOMLOG = 1;
    static const uint32_t SECURITYLOG = 2;
    static const uint32_t HTTP_TRACE_LOG = 4;
    // The changes of accounts, roles, mappings, settings and certificates
    // (SecurityChangeLog.h), apart from the security log's failures.
    static const uint32_t SECURITYCHANGELOG = 8;

    // Told apart by type alone: every text is empty and the code 0.
    class LogException : public WexaBaseException {
    public:
        LogException();
        virtual ~LogException();
    };
    // A selected log is not registered.
    class LogNotInitializedException : public LogException {
    public:
        LogNotInitializedException();
        virtual ~LogNotInitializedException();
    };
    // The log is registered already.
    class LogAlreadyExistsException : public LogException {
    public:
        LogAlreadyExistsException();
        virtual ~LogAlreadyExistsException();
    };

    explicit WXNLog(const WXNString& name);
    virtual ~WXNLog();

    // Builds the destination of log id (plug-in or the built-in file log)
    // and registers it.
    static void Initialize(uint32_t id, const WXNString& logDir, const WXNString& logFileName,
                           const WXNString& logMode, const WXNString& logFacility,
                           const WXNString& logSeverity, const WXNString& logVerbosity,
                           uint64_t logMaxSize, uint32_t maxVersions);
    // Registers destination under id (exactly one bit); the table owns it,
    // also when registering fails.
    static void Initialize(uint32_t id, qumo::log::ILogDestination* destination,
                           const WXNString& logFileName);

    static void log(const WXNString& who, const WXNString& what, WexaTraceLog::Severity severity,
                    WexaTraceLog::Verbosity verbosity, uint32_t elapsedTime,
                    uint32_t whichLogFiles);
    static void log(const WXNString& who, const WXNString& what,
                    qumo::log::ILogDestination::Severity severity, uint32_t elapsedTime,
                    uint32_t whichLogFiles);
    static void log(const WXNString& who, const WexaBaseException& what,
                    WexaTraceLog::Severity severity, WexaTraceLog::Verbosity verbosity,
                    uint32_t elapsedTime, uint32_t whichLogFiles);
    static void log(const WXNString& who, const WexaBaseException& what,
                    qumo::log::ILogDestination::Severity severity, uint32_t elapsedTime,
                    uint32_t whichLogFiles);

    // One line to the operating system's log; nothing for severity -1 or
    // an empty text.
    static void writeSystemLog(const WXNString& what,
                               qumo::log::ILogDestination::Severity severity);

    static void setSeverity(uint32_t whichLogFiles,
                            qumo::log::ILogDestination::Severity severity);
    static void setSeverity(uint32_t whichLogFiles, const WXNString& logSeverity);
    // Of the lowest selected log; -1 for an empty mask.
    static qumo::log::ILogDestination::Severity getSeverity(uint32_t whichLogFiles);
    // Of the lowest selected log; empty for an empty mask.
    static WXNString getLogFileName(uint32_t whichLogFiles);
    // Empties every selected log; always 0.
    static int deleteLogFile(uint32_t whichLogFiles);
    // Unregisters every selected log and deletes its destination.
    static void close(uint32_t whichLogFiles);
    static void open(uint32_t whichLogFiles);

    static void setHTTPTraceDest(const uint32_t& dest);
    static uint32_t getHTTPTraceDest();
    static void setHTTPTraceMaxFileSize(uint64_t size);
    static uint64_t getHTTPTraceMaxFileSize();

private:
    static const int SLOT_COUNT = 33;

    static void _init();
    static void _ensureInit();
    static QumoTraceLogEntry* _entry(int bit);

    static QumoTraceLogEntry* _traceLogEntriesArray[SLOT_COUNT];
    static uint32_t _httpTraceDest;
    static uint64_t _httpTraceMaxSize;
};

// Severity names (ignoring case) to severities; unknown names give 0.
class str2enum {
public:
    static qumo::log::ILogDestination::Severity severity(const WXNString& str);
};

#endif
