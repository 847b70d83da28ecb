// Time formats, the locale lock and clock wrappers.
//
// dv_std_time_formats is the process-wide set of display formats, built once
// at start-up from the DV_FORMAT_* variables and never changed or freed. In a
// datetime, time or interval format "%." marks the place of the sub-second
// part: dv_si_substitute_hp_format turns it into one placeholder character,
// which the caller replaces by the text of dv_si_format_hptime.
//
// Time-zone and locale settings are process-wide, so every local-time
// conversion runs under the locale lock (dv_si_localtime, dv_si_mktime,
// dv_si_strftime do it themselves); a thread can save its TZ and locale with
// dv_si_save_locale and they are applied whenever it takes the lock. The two
// formatters, dv_si_gmtime, dv_si_nanosleep and dv_si_gettime take no lock.
#ifndef DV_SI_TIME_H
#define DV_SI_TIME_H

#include <stddef.h>
#include <time.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef struct dv_time_formats_s {
    const char *date;       // strftime
    const char *time;       // strftime, with the "%." marker
    const char *datetime;   // strftime, with the "%." marker
    const char *hptime;     // dv_si_format_hptime
    const char *interval;   // dv_si_format_interval, with the "%." marker
    const char *hpinterval; // dv_si_format_hptime
} dv_time_formats_t;

// Null until the misc component has started.
extern dv_time_formats_t *dv_std_time_formats;

#define DV_TIME_FORMAT_DATE_DEFAULT "%d-%b-%Y"
#define DV_TIME_FORMAT_TIME_DEFAULT "%X%. %Z"
#define DV_TIME_FORMAT_HPTIME_DEFAULT "+%0mms"
#define DV_TIME_FORMAT_INTERVAL_DEFAULT "%d %h:%m:%s%."
#define DV_TIME_FORMAT_HPINTERVAL_DEFAULT "%s"

// Formats a sub-second count of nanoseconds: %[p]s fraction (".123"),
// %[p]m milliseconds, %[p]u microseconds, p the digits after the point
// (default 3). 28 (ENOSPC) when the text and its NUL do not fit.
dv_err_t dv_si_format_hptime(char *buf, size_t bufsiz, const char *fmt,
                             int32_t nsec);

// Formats an interval of seconds: %d days, %h %m %s two-digit parts,
// %[p]H %[p]M %[p]S the whole interval as a decimal number. 28 on overflow.
dv_err_t dv_si_format_interval(char *buf, size_t bufsiz, const char *fmt,
                               uint32_t allsecs);

// Replaces every "%." in fmt (in place) by sub, or removes it when sub is 0.
void dv_si_substitute_hp_format(char *fmt, char sub);

// Takes the locale lock and applies the calling thread's saved settings.
void dv_si_lock_locale(void);
void dv_si_unlock_locale(void);
// Saves the current TZ and LC_ALL locale as the calling thread's settings.
void dv_si_save_locale(void);

dv_err_t dv_si_localtime(time_t utime, struct tm *btime);
time_t dv_si_mktime(struct tm *timep);
// Returns the length written; 0 with maxsize-1 asterisks when the text does
// not fit; (size_t)-1 for a null argument or maxsize below 2.
size_t dv_si_strftime(char *s, size_t maxsize, const char *fmt,
                      const struct tm *timep);
// 22 for a negative time or one that cannot be converted.
dv_err_t dv_si_gmtime(time_t utime, struct tm *btime);

// Sleeps; rmtp (optional) gets the time not slept, zero when completed.
dv_err_t dv_si_nanosleep(const si_timespec_t *rqtp, si_timespec_t *rmtp);
// Wall-clock time in microsecond steps.
dv_err_t dv_si_gettime(si_timespec_t *timespec);

DV_EXTERN_C_END

#endif
