// Version records: the platform's own record, the list of loaded
// components' records, and their one-line texts.
#include "dv_si_version.h"

#include <locale.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_syslog.h"
#include "dv_si_time.h"
#include "misc/si_time_internal.h"

// Settings of the build; a build may override any of them.
#ifndef DV_PLATFORM_VERSION_MAJOR
#define DV_PLATFORM_VERSION_MAJOR 1
#endif
#ifndef DV_PLATFORM_VERSION_MINOR
#define DV_PLATFORM_VERSION_MINOR 0
#endif
#ifndef DV_PLATFORM_VERSION_PATCH
#define DV_PLATFORM_VERSION_PATCH 0
#endif
#ifndef DV_PLATFORM_BUILDNUM
#define DV_PLATFORM_BUILDNUM 1
#endif
#ifndef DV_PLATFORM_VERSION_TEXT
#define DV_PLATFORM_VERSION_TEXT "V1.0.0"
#endif
#ifndef DV_PLATFORM_VENDOR
#define DV_PLATFORM_VENDOR "Qumo"
#endif
#ifndef DV_PLATFORM_COPYRIGHT
#define DV_PLATFORM_COPYRIGHT "Copyright (c) Qumo contributors"
#endif
#ifndef DV_PLATFORM_HOMEURL
#define DV_PLATFORM_HOMEURL "https://qumo.invalid/"
#endif
#ifndef DV_PLATFORM_BANNER
#define DV_PLATFORM_BANNER "@(#)+Foundation " DV_PLATFORM_VERSION_TEXT " INTERNAL BUILD"
#endif
// Seconds since the epoch.
#ifndef DV_PLATFORM_BUILD_TIME
#define DV_PLATFORM_BUILD_TIME 1704067200L
#endif

namespace {

const char BUILD_BITS[] = "/64";
// Written with escapes so that no trigraph is read.
const char UNKNOWN_DATE[] = "?\?-?\?\?-?\?\?\? ?\?:?\?";

char platform_builddate[100] = "";

dv_version_info_t platform_record = {
    DV_PLATFORM_VERSION_MAJOR, DV_PLATFORM_VERSION_MINOR, DV_PLATFORM_VERSION_PATCH,
    DV_PLATFORM_BUILDNUM, "Foundation", DV_PLATFORM_VERSION_TEXT, platform_builddate,
    DV_PLATFORM_VENDOR, DV_PLATFORM_COPYRIGHT, DV_PLATFORM_HOMEURL, "D", "INTERNAL BUILD",
    DV_PLATFORM_BANNER, nullptr};

bool version_ready = false;
bool version_lock_ready = false;
si_mutex_t version_lock = SI_MUTEX_INITIALIZER;

const char *suite_versions = nullptr;

inline const char *text(const char *s) { return s != nullptr ? s : ""; }

void lock_versions()
{
    DV_SI_PANIC_IF(dv_si_mutex_lock(&version_lock) != 0);
}

void unlock_versions()
{
    DV_SI_PANIC_IF(dv_si_mutex_unlock(&version_lock) != 0);
}

// The build time in UTC, formatted in the C locale whatever the process uses.
void format_build_date()
{
    struct tm tm;
    size_t n = 0;
    if (dv_si_gmtime(static_cast<time_t>(DV_PLATFORM_BUILD_TIME), &tm) == 0) {
        locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
        if (c != static_cast<locale_t>(0)) {
            n = strftime_l(platform_builddate, sizeof platform_builddate,
                           "%d-%b-%Y %X", &tm, c);
            freelocale(c);
        }
    }
    if (n == 0)
        snprintf(platform_builddate, sizeof platform_builddate, "%s", UNKNOWN_DATE);
}

// Room for the text of a banner-only record, or for a full record's line.
size_t needed_size(const dv_version_info_t *vi, int show_component)
{
    if (vi->major_version == -1)
        return strlen(vi->sccs) + 1;
    size_t n = strlen(text(vi->version)) + strlen(text(vi->builddate)) +
               strlen(text(vi->copyright)) + strlen(text(vi->BV)) +
               strlen(text(vi->comment)) + 48;
    if (show_component)
        n += strlen(text(vi->component)) + 2;
    return n;
}

} // namespace

extern "C" {
dv_version_info_t *dv_platform_version = nullptr;
}

extern "C" dv_err_t si_version_lock_init(void)
{
    if (version_lock_ready)
        return 0;
    dv_err_t rc = dv_si_mutex_init(&version_lock, nullptr);
    if (rc == 0)
        version_lock_ready = true;
    return rc;
}

extern "C" void si_version_list_lock(void)
{
    lock_versions();
}

extern "C" void si_version_list_unlock(void)
{
    unlock_versions();
}

extern "C" dv_err_t dv_si_version_component_init(void)
{
    if (version_ready)
        return 0;
    version_ready = true;
    format_build_date();
    char *sccs = strdup(DV_PLATFORM_BANNER);
    if (sccs != nullptr)
        platform_record.sccs = sccs;
    platform_record.next = nullptr;
    dv_platform_version = &platform_record;
    return 0;
}

extern "C" char *dv_si_format_version(dv_version_info_t *vi, int show_component,
                                      char *buf, size_t size)
{
    if (vi == nullptr)
        return nullptr;
    if (vi->major_version == -1 && vi->sccs == nullptr)
        return nullptr;

    size_t need = needed_size(vi, show_component);
    char *out = buf;
    if (out == nullptr) {
        out = static_cast<char *>(malloc(need));
        if (out == nullptr)
            return nullptr;
    } else if (size < need) {
        return nullptr;
    }

    if (vi->major_version == -1) {
        const char *banner = vi->sccs;
        if (strlen(banner) > 4 && strncmp(banner, "@(#)", 4) == 0) {
            banner += 4;
            if (*banner == '+')
                ++banner;
        }
        memmove(out, banner, strlen(banner) + 1);
        return out;
    }

    size_t used = 0;
    if (show_component)
        used += snprintf(out + used, need - used, "%s: ", text(vi->component));
    if (text(vi->BV)[0] != '\0')
        used += snprintf(out + used, need - used, "%s/%s%s(%d), %s %s",
                         text(vi->version), vi->BV, BUILD_BITS, vi->buildnum,
                         text(vi->builddate), text(vi->copyright));
    else
        used += snprintf(out + used, need - used, "%s%s(%d), %s %s", text(vi->version),
                         BUILD_BITS, vi->buildnum, text(vi->builddate),
                         text(vi->copyright));
    if (text(vi->comment)[0] != '\0')
        snprintf(out + used, need - used, " - %s", vi->comment);
    return out;
}

extern "C" char *dv_si_format_suite_versions(void)
{
    char *line = dv_si_format_version(dv_platform_version, 0, nullptr, 0);
    const char *suite = text(suite_versions);
    static const char FOUNDATION[] = "Foundation ";
    size_t n = strlen(suite) + strlen(FOUNDATION) + strlen(text(line)) + 2;
    char *out = static_cast<char *>(malloc(n));
    if (out != nullptr)
        snprintf(out, n, "%s%s%s\n", suite, FOUNDATION, text(line));
    free(line);
    return out;
}

extern "C" const char *dv_si_set_suite_versions(const char *s)
{
    suite_versions = s;
    return s;
}

extern "C" const char *dv_si_get_suite_versions(void)
{
    return suite_versions;
}

extern "C" dv_err_t dv_si_add_version_info(dv_version_info_t *vi)
{
    if (vi == nullptr)
        return 0;
    vi->next = nullptr;
    lock_versions();
    dv_version_info_t *last = &platform_record;
    while (last->next != nullptr)
        last = last->next;
    last->next = vi;
    unlock_versions();
    return 0;
}

extern "C" void dv_si_remove_version_info(dv_version_info_t *vi)
{
    if (vi == nullptr)
        return;
    lock_versions();
    for (dv_version_info_t *prev = &platform_record; prev->next != nullptr;) {
        if (prev->next == vi)
            prev->next = vi->next;
        else
            prev = prev->next;
    }
    unlock_versions();
}

extern "C" void si_print_main_version(const char *program)
{
    const char *name = text(program);
    const char *slash = strrchr(name, '/');
    if (slash != nullptr)
        name = slash + 1;
    printf("%s:\n", name);
    char *line = dv_si_format_suite_versions();
    if (line != nullptr) {
        fputs(line, stdout);
        free(line);
    } else {
        printf("%s\n", dv_si_strerror(MISC_ENOVERSION));
    }
    fflush(stdout);
}

extern "C" void si_print_normalised_version(void)
{
    const dv_version_info_t *vi = &platform_record;
    printf("%02d%02d%02d%02d%02d%06d%06d\n", 0, vi->major_version, vi->minor_version,
           vi->patch_version, 0, vi->buildnum, 0);
    fflush(stdout);
}
