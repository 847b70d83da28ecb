// Time formats, the sub-second and interval formatters, the locale lock and
// the clock wrappers.
#include "dv_si_time.h"

#include <errno.h>
#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/time.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "misc/si_time_internal.h"

extern "C" {
dv_time_formats_t *dv_std_time_formats = nullptr;
}

namespace {

// ---- Standard formats ---------------------------------------------------

char *env_or_default(const char *var, const char *dflt)
{
    const char *v = getenv(var);
    return strdup(v != nullptr ? v : dflt);
}

// ---- Formatters -----------------------------------------------------------

const int DEFAULT_PRECISION = 3;

// Bounded output: never writes past the last byte, which is kept for the NUL.
class Out {
public:
    Out(char *buf, size_t size) : p_(buf), end_(buf + size - 1) {}
    void put(char c)
    {
        if (p_ < end_)
            *p_++ = c;
        else
            ok_ = false;
    }
    void put(const char *s)
    {
        while (*s != '\0')
            put(*s++);
    }
    dv_err_t finish()
    {
        *p_ = '\0';
        return ok_ ? 0 : ENOSPC;
    }

private:
    char *p_;
    char *end_;
    bool ok_ = true;
};

// A conversion: '%', an optional precision digit, the letter. Returns the
// letter (0 at the end of fmt) and advances *fmt past what it used.
struct Conversion {
    char letter;
    int precision;
    bool has_digit;
    char digit;
};

Conversion next_conversion(const char **fmt)
{
    Conversion c{0, DEFAULT_PRECISION, false, 0};
    const char *p = *fmt;
    if (*p >= '0' && *p <= '9') {
        c.has_digit = true;
        c.digit = *p;
        c.precision = *p - '0';
        ++p;
    }
    c.letter = *p;
    if (*p != '\0')
        ++p;
    *fmt = p;
    return c;
}

// Copies an unknown conversion unchanged.
void put_unknown(Out &out, const Conversion &c)
{
    out.put('%');
    if (c.has_digit)
        out.put(c.digit);
    if (c.letter != '\0')
        out.put(c.letter);
}

void put_fixed(Out &out, int width, int precision, double value, bool drop_lead,
               bool drop_point)
{
    char tmp[64];
    snprintf(tmp, sizeof tmp, "%#0*.*f", width, precision, value);
    const char *s = tmp;
    // The value is below one, so rounding leaves exactly one integer digit.
    if (drop_lead)
        ++s;
    for (; *s != '\0'; ++s)
        if (!(drop_point && *s == '.'))
            out.put(*s);
}

// ---- Locale lock ------------------------------------------------------------

const size_t TZ_VALUE_MAX = 200;

struct locale_db {
    char *tz;
    char *locale;
};

si_mutex_t locale_lock = SI_MUTEX_INITIALIZER;
si_thread_key_t locale_key;
bool locale_ready = false;

// Handed to putenv, so it must live as long as the process.
char tz_buffer[TZ_VALUE_MAX + 4] = "TZ=";

void free_locale_db(void *p)
{
    locale_db *db = static_cast<locale_db *>(p);
    if (db == nullptr)
        return;
    free(db->tz);
    free(db->locale);
    free(db);
}

locale_db *thread_locale_db()
{
    if (!locale_ready)
        return nullptr;
    return static_cast<locale_db *>(dv_si_thread_getspecific(locale_key));
}

void set_tz_buffer(const char *value)
{
    size_t n = strlen(value);
    if (n > TZ_VALUE_MAX)
        n = TZ_VALUE_MAX;
    // value may be the buffer's own text when TZ came from here.
    memmove(tz_buffer + 3, value, n);
    tz_buffer[3 + n] = '\0';
}

// Replaces *slot by a copy of value unless it already holds that text.
void keep_copy(char **slot, const char *value)
{
    if (*slot != nullptr && strcmp(*slot, value) == 0)
        return;
    char *copy = strdup(value);
    DV_SI_PANIC_IF(copy == nullptr);
    free(*slot);
    *slot = copy;
}

} // namespace

// ---- Start-up ---------------------------------------------------------------

extern "C" void si_time_formats_free(dv_time_formats_t *f)
{
    if (f == nullptr)
        return;
    free(const_cast<char *>(f->date));
    free(const_cast<char *>(f->time));
    free(const_cast<char *>(f->datetime));
    free(const_cast<char *>(f->hptime));
    free(const_cast<char *>(f->interval));
    free(const_cast<char *>(f->hpinterval));
    free(f);
}

extern "C" dv_err_t si_time_formats_make(dv_time_formats_t **out)
{
    if (out == nullptr)
        return EFAULT;
    dv_time_formats_t *f =
        static_cast<dv_time_formats_t *>(calloc(1, sizeof(dv_time_formats_t)));
    if (f == nullptr)
        return ENOMEM;

    char *date = env_or_default("DV_FORMAT_DATE", DV_TIME_FORMAT_DATE_DEFAULT);
    char *time = env_or_default("DV_FORMAT_TIME", DV_TIME_FORMAT_TIME_DEFAULT);
    f->date = date;
    f->time = time;
    const char *dt = getenv("DV_FORMAT_DATETIME");
    if (dt != nullptr) {
        f->datetime = strdup(dt);
    } else if (date != nullptr && time != nullptr) {
        size_t n = strlen(date) + strlen(time) + 2;
        char *both = static_cast<char *>(malloc(n));
        if (both != nullptr)
            snprintf(both, n, "%s %s", date, time);
        f->datetime = both;
    }
    f->hptime = env_or_default("DV_FORMAT_HPTIME", DV_TIME_FORMAT_HPTIME_DEFAULT);
    f->interval = env_or_default("DV_FORMAT_INTERVAL", DV_TIME_FORMAT_INTERVAL_DEFAULT);
    f->hpinterval =
        env_or_default("DV_FORMAT_HPINTERVAL", DV_TIME_FORMAT_HPINTERVAL_DEFAULT);

    if (f->date == nullptr || f->time == nullptr || f->datetime == nullptr ||
        f->hptime == nullptr || f->interval == nullptr || f->hpinterval == nullptr) {
        si_time_formats_free(f);
        return ENOMEM;
    }
    *out = f;
    return 0;
}

extern "C" dv_err_t si_time_formats_init(void)
{
    if (dv_std_time_formats != nullptr)
        return 0;
    return si_time_formats_make(&dv_std_time_formats);
}

extern "C" dv_err_t si_locale_init(void)
{
    if (locale_ready)
        return 0;
    dv_err_t rc = dv_si_thread_keycreate(&locale_key, free_locale_db);
    if (rc != 0)
        return rc;
    rc = dv_si_mutex_init(&locale_lock, nullptr);
    if (rc != 0)
        return rc;
    locale_ready = true;
    return 0;
}

// ---- Formatters -------------------------------------------------------------

extern "C" dv_err_t dv_si_format_hptime(char *buf, size_t bufsiz, const char *fmt,
                                        int32_t nsec)
{
    if (buf == nullptr || bufsiz == 0)
        return ENOSPC;
    Out out(buf, bufsiz);
    const char *f = fmt != nullptr ? fmt : "";
    while (*f != '\0') {
        char ch = *f++;
        if (ch != '%') {
            out.put(ch);
            continue;
        }
        Conversion c = next_conversion(&f);
        const int p = c.precision;
        switch (c.letter) {
        case 's':
            put_fixed(out, p + 2, p, nsec * 1e-9, true, false);
            break;
        case 'm':
            put_fixed(out, p + 4, p, nsec * 1e-6, false, p == 0);
            break;
        case 'u':
            put_fixed(out, p + 7, p, nsec * 1e-3, false, p == 0);
            break;
        case '%':
            if (c.has_digit)
                put_unknown(out, c);
            else
                out.put('%');
            break;
        default:
            put_unknown(out, c);
            break;
        }
    }
    return out.finish();
}

extern "C" dv_err_t dv_si_format_interval(char *buf, size_t bufsiz, const char *fmt,
                                          uint32_t allsecs)
{
    if (buf == nullptr || bufsiz == 0)
        return ENOSPC;
    Out out(buf, bufsiz);
    const char *f = fmt != nullptr ? fmt : "";
    char tmp[64];
    while (*f != '\0') {
        char ch = *f++;
        if (ch != '%') {
            out.put(ch);
            continue;
        }
        Conversion c = next_conversion(&f);
        const int p = c.precision;
        tmp[0] = '\0';
        switch (c.letter) {
        case 'd':
            snprintf(tmp, sizeof tmp, "%u", allsecs / 86400u);
            break;
        case 'h':
            snprintf(tmp, sizeof tmp, "%02u", allsecs % 86400u / 3600u);
            break;
        case 'm':
            snprintf(tmp, sizeof tmp, "%02u", allsecs % 3600u / 60u);
            break;
        case 's':
            snprintf(tmp, sizeof tmp, "%02u", allsecs % 60u);
            break;
        case 'H':
            snprintf(tmp, sizeof tmp, "%.*f", p, allsecs / 3600.0);
            break;
        case 'M':
            snprintf(tmp, sizeof tmp, "%.*f", p, allsecs / 60.0);
            break;
        case 'S':
            snprintf(tmp, sizeof tmp, "%.*f", p, static_cast<double>(allsecs));
            break;
        case '%':
            if (c.has_digit)
                put_unknown(out, c);
            else
                out.put('%');
            continue;
        default:
            put_unknown(out, c);
            continue;
        }
        out.put(tmp);
    }
    return out.finish();
}

extern "C" void dv_si_substitute_hp_format(char *fmt, char sub)
{
    if (fmt == nullptr)
        return;
    char *w = fmt;
    for (const char *r = fmt; *r != '\0';) {
        if (r[0] == '%' && r[1] == '%') {
            *w++ = *r++;
            *w++ = *r++;
        } else if (r[0] == '%' && r[1] == '.') {
            if (sub != '\0')
                *w++ = sub;
            r += 2;
        } else {
            *w++ = *r++;
        }
    }
    *w = '\0';
}

// ---- Locale lock --------------------------------------------------------------

extern "C" void dv_si_lock_locale(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&locale_lock) != 0);
    locale_db *db = thread_locale_db();
    if (db == nullptr)
        return;
    if (db->tz != nullptr && db->tz[0] != '\0') {
        set_tz_buffer(db->tz);
        DV_SI_PANIC_IF(putenv(tz_buffer) != 0);
        // localtime_r does not re-read TZ by itself.
        tzset();
    }
    if (db->locale != nullptr && db->locale[0] != '\0')
        DV_SI_PANIC_IF(setlocale(LC_ALL, db->locale) == nullptr);
}

extern "C" void dv_si_unlock_locale(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&locale_lock) != 0);
}

extern "C" void dv_si_save_locale(void)
{
    DV_SI_PANIC_IF(!locale_ready);
    locale_db *db = thread_locale_db();
    if (db == nullptr) {
        db = static_cast<locale_db *>(calloc(1, sizeof(locale_db)));
        DV_SI_PANIC_IF(db == nullptr);
        if (dv_si_thread_setspecific(locale_key, db) != 0) {
            free(db);
            DV_SI_PANIC();
        }
    }

    const char *tz = getenv("TZ");
    if (tz != nullptr) {
        if (strlen(tz) <= TZ_VALUE_MAX) {
            keep_copy(&db->tz, tz);
            set_tz_buffer(db->tz);
            DV_SI_PANIC_IF(putenv(tz_buffer) != 0);
        } else {
            dv_si_syslog(SI_LOG_CRIT, dv_si_strerror(MISC_ETZTOOLONG),
                         static_cast<int>(TZ_VALUE_MAX));
        }
    }

    const char *loc = setlocale(LC_ALL, nullptr);
    if (loc != nullptr)
        keep_copy(&db->locale, loc);
}

// ---- Conversions ----------------------------------------------------------------

extern "C" dv_err_t dv_si_localtime(time_t utime, struct tm *btime)
{
    if (btime == nullptr)
        return EFAULT;
    dv_si_lock_locale();
    struct tm *r = localtime_r(&utime, btime);
    dv_si_unlock_locale();
    return r != nullptr ? 0 : EINVAL;
}

extern "C" time_t dv_si_mktime(struct tm *timep)
{
    if (timep == nullptr)
        return static_cast<time_t>(-1);
    dv_si_lock_locale();
    time_t t = mktime(timep);
    dv_si_unlock_locale();
    return t;
}

extern "C" size_t dv_si_strftime(char *s, size_t maxsize, const char *fmt,
                                 const struct tm *timep)
{
    if (s == nullptr || fmt == nullptr || timep == nullptr || maxsize < 2)
        return static_cast<size_t>(-1);
    dv_si_lock_locale();
    size_t n = strftime(s, maxsize, fmt, timep);
    dv_si_unlock_locale();
    if (n == 0) {
        // Make a too-small buffer visible to whoever reads it.
        memset(s, '*', maxsize - 1);
        s[maxsize - 1] = '\0';
    }
    return n;
}

extern "C" dv_err_t dv_si_gmtime(time_t utime, struct tm *btime)
{
    if (btime == nullptr)
        return EFAULT;
    if (utime < 0 || gmtime_r(&utime, btime) == nullptr)
        return EINVAL;
    return 0;
}

// ---- Clock ----------------------------------------------------------------------

extern "C" dv_err_t dv_si_nanosleep(const si_timespec_t *rqtp, si_timespec_t *rmtp)
{
    if (rqtp == nullptr)
        return EFAULT;
    struct timespec req;
    req.tv_sec = rqtp->seconds;
    req.tv_nsec = rqtp->nanoseconds;
    struct timespec rem = {0, 0};
    if (nanosleep(&req, &rem) == 0) {
        if (rmtp != nullptr) {
            rmtp->seconds = 0;
            rmtp->nanoseconds = 0;
        }
        return 0;
    }
    int err = errno;
    if (err == EINTR && rmtp != nullptr) {
        rmtp->seconds = static_cast<int32_t>(rem.tv_sec);
        rmtp->nanoseconds = static_cast<int32_t>(rem.tv_nsec);
    }
    return err;
}

extern "C" dv_err_t dv_si_gettime(si_timespec_t *timespec)
{
    if (timespec == nullptr)
        return EFAULT;
    struct timeval tv;
    if (gettimeofday(&tv, nullptr) != 0)
        return ENOSYS;
    timespec->seconds = static_cast<int32_t>(tv.tv_sec);
    timespec->nanoseconds = static_cast<int32_t>(tv.tv_usec * 1000);
    return 0;
}
