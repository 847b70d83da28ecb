/*
 * System log, log levels and panic of the portability layer.
 *
 * Every diagnostic of the layer and of the class library goes through
 * dv_si_syslog. A message has a level 0 (emergency) to 7 (debug); the
 * system-log mask sends it to the operating system's log, the error mask
 * copies it to standard error. The trace mask is kept here for the class
 * library, which writes stack traces for exceptions of the levels it holds.
 *
 * Thread-safety: any thread may log. The system-log mask is read and written
 * under the log lock once the layer has started; the error and trace masks
 * are plain variables, normally set once at start-up.
 */
#ifndef DV_SI_SYSLOG_H
#define DV_SI_SYSLOG_H

#include "dv_si_types.h"

/* Levels, the same as the system log's. */
#define SI_LOG_EMERG   0
#define SI_LOG_ALERT   1
#define SI_LOG_CRIT    2
#define SI_LOG_ERR     3
#define SI_LOG_WARNING 4
#define SI_LOG_NOTICE  5
#define SI_LOG_INFO    6
#define SI_LOG_DEBUG   7

/* Masks: bit n set when level n is wanted; each named level includes every
 * more urgent one. */
#define SI_LOGMASK_NONE          0
#define SI_LOGMASK_EMERGENCY     1
#define SI_LOGMASK_ALERT         3
#define SI_LOGMASK_CRITICAL      7
#define SI_LOGMASK_FATAL         7
#define SI_LOGMASK_ERROR         15
#define SI_LOGMASK_WARNING       31
#define SI_LOGMASK_NOTICE        63
#define SI_LOGMASK_INFORMATIONAL 127
#define SI_LOGMASK_DEBUG         255

/* Mask defaults. */
#define SI_DEFAULT_LOGMASK   SI_LOGMASK_ERROR
#define SI_DEFAULT_ERRMASK   SI_LOGMASK_WARNING
#define SI_DEFAULT_TRACEMASK SI_LOGMASK_FATAL

/* Longest formatted message; longer ones are cut and end in "...\n". */
#define SI_SYSLOG_MAXMSG 10240
/* Longest record handed to the system log; longer lines are split. */
#define SI_SYSLOG_MAXRECORD 129

DV_EXTERN_C_BEGIN

/* Level names accepted by dv_si_parselevel, in table order. */
typedef struct si_level_name {
    const char *name;
    int mask;
} si_level_name_t;
#define SI_LEVEL_NAME_COUNT 10
extern const si_level_name_t dv_si_level_names[SI_LEVEL_NAME_COUNT];

/* System-log mask: use dv_si_setlogmask to change it. */
extern int dv_si_logmask;
/* Error mask: levels copied to standard error. */
extern int dv_si_errmask;
/* Trace mask: exception levels for which the class library writes traces. */
extern int dv_si_main_tracelevel_extern;
/* Current log identity (heap copy), null until dv_si_setlogname. */
extern char *dv_si_logname_extern;

void dv_si_syslog(int priority, const char *message, ...)
    __attribute__((format(printf, 2, 3)));
/* Stores a new system-log mask, returns the previous one. */
int dv_si_setlogmask(int maskpri);
/* Sets the identity for the system log; once set with lock true, later
 * names are ignored. */
void dv_si_setlogname(const char *name, dv_bool_t lock);

/* Mask of a (case-insensitive, unambiguous prefix of a) level name, or -1. */
int dv_si_parselevel(const char *lev);
/* Set the system-log, error or trace mask from a level name; 22 if unknown. */
dv_err_t dv_si_parseloglevel(const char *lev);
dv_err_t dv_si_parseerrlevel(const char *lev);
dv_err_t dv_si_parsetracelevel(const char *lev);

/* Logs "fatal internal error at FILE:LINE" and a stack trace (first panic of
 * the process only), then aborts. */
void dv_si_panic_internal(const char *filename, unsigned lineno)
    __attribute__((noreturn));

void dv_si_print_stacktrace_internal(int line, const char *file);
int dv_si_print_stacktrace_initinternal(void);

/* Event log of other platforms; does nothing here. */
void dv_si_win32_eventlog(int event_type, int category, int eventID,
                          const char *s1, const char *s2, const char *s3,
                          const char *s4, const char *s5, const char *s6);

DV_EXTERN_C_END

/* Panic at the caller's own source position. */
#define dv_si_panic() dv_si_panic_internal(__FILE__, (unsigned)__LINE__)
#define DV_SI_PANIC() dv_si_panic_internal(__FILE__, (unsigned)__LINE__)
/* Panic unless a lock or unlock (or any call that cannot fail in a sound
 * process) returned 0. */
#define DV_SI_PANIC_IF(cond) \
    do { if (cond) dv_si_panic_internal(__FILE__, (unsigned)__LINE__); } while (0)
#define dv_si_print_stacktrace() \
    dv_si_print_stacktrace_internal(__LINE__, __FILE__)

#endif /* DV_SI_SYSLOG_H */
