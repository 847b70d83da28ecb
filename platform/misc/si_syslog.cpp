// The layer's system log: level masks, records for syslog(3), the copy on
// standard error, level names, and the panic that ends the process.
#include <errno.h>
#include <stdarg.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <syslog.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_stacktrace.h"
#include "dv_si_syslog.h"
#include "misc/si_syslog_internal.h"

extern "C" {

int dv_si_logmask = SI_DEFAULT_LOGMASK;
int dv_si_errmask = SI_DEFAULT_ERRMASK;
int dv_si_main_tracelevel_extern = SI_DEFAULT_TRACEMASK;
char *dv_si_logname_extern = nullptr;

// Sorted by name; parselevel relies on the order to detect ambiguity.
const si_level_name_t dv_si_level_names[SI_LEVEL_NAME_COUNT] = {
    {"ALERT", SI_LOGMASK_ALERT},
    {"CRITICAL", SI_LOGMASK_CRITICAL},
    {"DEBUG", SI_LOGMASK_DEBUG},
    {"EMERGENCY", SI_LOGMASK_EMERGENCY},
    {"ERROR", SI_LOGMASK_ERROR},
    {"FATAL", SI_LOGMASK_FATAL},
    {"INFORMATIONAL", SI_LOGMASK_INFORMATIONAL},
    {"NONE", SI_LOGMASK_NONE},
    {"NOTICE", SI_LOGMASK_NOTICE},
    {"WARNING", SI_LOGMASK_WARNING},
};

} // extern "C"

namespace {

bool log_started = false;
si_mutex_untracked_t log_lock;
bool logname_locked = false;
int panicked = 0;

void default_sink(int level, const char *record)
{
    syslog(level, "%s", record);
}

si_syslog_record_sink_t record_sink = default_sink;

void lock_log()
{
    if (log_started && dv_si_mutex_untracked_lock(&log_lock) != 0)
        DV_SI_PANIC();
}

void unlock_log()
{
    if (log_started && dv_si_mutex_untracked_unlock(&log_lock) != 0)
        DV_SI_PANIC();
}

// A record ends at a line feed (dropped), at the end, or after 129
// characters; a trailing line feed leaves a last, empty record.
void send_records(int level, const char *text)
{
    char record[SI_SYSLOG_MAXRECORD + 1];
    const char *p = text;
    for (;;) {
        size_t n = 0;
        while (n < SI_SYSLOG_MAXRECORD && p[n] != '\0' && p[n] != '\n')
            ++n;
        memcpy(record, p, n);
        record[n] = '\0';
        record_sink(level, record);
        if (p[n] == '\n')
            p += n + 1;
        else if (p[n] == '\0')
            break;
        else
            p += n;
    }
}

dv_err_t set_mask_from(const char *lev, int *mask)
{
    int m = dv_si_parselevel(lev);
    if (m < 0)
        return EINVAL;
    *mask = m;
    return 0;
}

} // namespace

extern "C" {

dv_err_t si_syslog_component_init(void)
{
    dv_err_t err = dv_si_mutex_untracked_init(&log_lock, nullptr);
    if (err != 0)
        return err;
    log_started = true;
    return 0;
}

si_syslog_record_sink_t si_syslog_set_record_sink(si_syslog_record_sink_t sink)
{
    si_syslog_record_sink_t old = record_sink;
    record_sink = sink != nullptr ? sink : default_sink;
    return old == default_sink ? nullptr : old;
}

void dv_si_syslog(int priority, const char *message, ...)
{
    const int level = priority & 7;
    const int bit = 1 << level;
    lock_log();
    const int logmask = dv_si_logmask;
    unlock_log();
    const int errmask = dv_si_errmask;
    if ((logmask & bit) == 0 && (errmask & bit) == 0)
        return;

    char buf[SI_SYSLOG_MAXMSG + 1];
    buf[0] = '\0';
    va_list ap;
    va_start(ap, message);
    int n = message != nullptr ? vsnprintf(buf, sizeof buf, message, ap) : 0;
    va_end(ap);
    if (n < 0 || n > SI_SYSLOG_MAXMSG) {
        buf[SI_SYSLOG_MAXMSG] = '\0';
        size_t len = strlen(buf);
        if (n > SI_SYSLOG_MAXMSG)
            len = SI_SYSLOG_MAXMSG;
        else if (len < 4)
            len = 4;
        memcpy(buf + len - 4, "...\n", 5);
    }

    if (errmask & bit) {
        flockfile(stderr);
        fprintf(stderr, "%s\n", buf);
        funlockfile(stderr);
    }
    if (logmask & bit)
        send_records(level, buf);
}

int dv_si_setlogmask(int maskpri)
{
    lock_log();
    int old = dv_si_logmask;
    dv_si_logmask = maskpri;
    unlock_log();
    return old;
}

void dv_si_setlogname(const char *name, dv_bool_t lock)
{
    if (logname_locked || name == nullptr)
        return;
    logname_locked = lock != 0;
    char *copy = strdup(name);
    if (copy == nullptr)
        return;
    char *old = dv_si_logname_extern;
    dv_si_logname_extern = copy;
    lock_log();
    const int logmask = dv_si_logmask;
    unlock_log();
    // The previous name stays allocated here: an open connection may still
    // use it as its identity.
    if (logmask == 0)
        return;
    closelog();
    free(old);
    openlog(copy, LOG_PID, LOG_DAEMON);
}

int dv_si_parselevel(const char *lev)
{
    if (lev == nullptr)
        return -1;
    const size_t len = strnlen(lev, 100);
    if (len >= 100)
        return -1;
    char up[100];
    // ASCII only, whatever the locale.
    for (size_t i = 0; i < len; ++i)
        up[i] = lev[i] >= 'a' && lev[i] <= 'z' ? static_cast<char>(lev[i] - 'a' + 'A') : lev[i];
    up[len] = '\0';
    for (int i = 0; i < SI_LEVEL_NAME_COUNT; ++i) {
        const char *name = dv_si_level_names[i].name;
        if (strncmp(name, up, len) != 0)
            continue;
        if (strcmp(name, up) == 0 || i + 1 == SI_LEVEL_NAME_COUNT ||
            strncmp(dv_si_level_names[i + 1].name, up, len) != 0)
            return dv_si_level_names[i].mask;
        return -1;
    }
    return -1;
}

dv_err_t dv_si_parseloglevel(const char *lev)
{
    int m = dv_si_parselevel(lev);
    if (m < 0)
        return EINVAL;
    dv_si_setlogmask(m);
    return 0;
}

dv_err_t dv_si_parseerrlevel(const char *lev)
{
    return set_mask_from(lev, &dv_si_errmask);
}

dv_err_t dv_si_parsetracelevel(const char *lev)
{
    return set_mask_from(lev, &dv_si_main_tracelevel_extern);
}

void dv_si_panic_internal(const char *filename, unsigned lineno)
{
    if (!panicked) {
        panicked = 1;
        char buf[296];
        snprintf(buf, sizeof buf, "fatal internal error at %s:%d",
                 filename != nullptr ? filename : "?", static_cast<int>(lineno));
        dv_si_syslog(SI_LOG_CRIT, "%s", buf);
        dv_POSIXstacktrace(1, __LINE__, __FILE__);
    }
    abort();
}

void dv_si_print_stacktrace_internal(int line, const char *file)
{
    flockfile(stderr);
    fprintf(stderr, dv_si_strerror(MISC_ENOTRACEBACK), file != nullptr ? file : "?", line);
    fputc('\n', stderr);
    funlockfile(stderr);
}

int dv_si_print_stacktrace_initinternal(void)
{
    return 0;
}

void dv_si_win32_eventlog(int, int, int, const char *, const char *, const char *,
                          const char *, const char *, const char *)
{
}

} // extern "C"
