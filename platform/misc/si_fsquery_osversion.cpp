// The operating system and its release as one number, detected at start-up
// from uname against a fixed table and one entry a site may add.
#include <stdlib.h>
#include <string.h>
#include <sys/utsname.h>

#include "dv_si_fsquery.h"
#include "dv_si_init.h"
#include "dv_si_syslog.h"
#include "main/si_init_internal.h"
#include "misc/si_fsquery_internal.h"

namespace {

// Null texts match anything; the others match as prefixes of uname's fields.
struct OSVer {
    const char *sysname;
    const char *version;
    const char *release;
    int numRelease;
};

const OSVer os_table[] = {
    {"SunOS", nullptr, "5.8", 20800},
    {"SunOS", nullptr, "5.9", 20900},
    {"SunOS", nullptr, "5.10", 21000},
    {"HP-UX", nullptr, "B.11.11", 1111},
    {"AIX", "5", "2", 50200},
    {"AIX", "5", "3", 50300},
    {"AIX", "6", "1", 60100},
    {"Linux", nullptr, "2.4.21", 204210000},
    {"Linux", nullptr, "2.6.9", 206090000},
    {"Linux", nullptr, "2.6.18", 206180000},
    {"Linux", nullptr, "2.6.16", 206160000},
    {"Linux", nullptr, "2.6.17", 206170000},
    {"Linux", nullptr, "2.6.19", 206190000},
    {"Linux", nullptr, "2.6.22", 206220000},
    {"Linux", nullptr, "2.6.20", 206200000},
    {"Linux", nullptr, "2.6.5", 206050000},
    {"VMkernel", nullptr, "99.99.99", 999999},
    {"VMkernel", nullptr, "4.0.0", 400000},
    {"VMkernel", nullptr, "4.1.0", 401000},
    {"Linux", nullptr, "2.6.29.3-1", 206290000},
    {"Linux", nullptr, "2.6.27", 206270000},
};

// Written once by the misc system component at start-up.
int32_t detected_code = 0;

bool field_matches(const char *want, const char *have)
{
    return want == nullptr || strncmp(have, want, strlen(want)) == 0;
}

bool entry_matches(const OSVer &e, const struct utsname *u)
{
    return field_matches(e.sysname, u->sysname) && field_matches(e.version, u->version) &&
           field_matches(e.release, u->release);
}

// The site entry: used only when all four variables are set and the code
// starts with a digit; otherwise it can never match.
OSVer site_entry()
{
    OSVer site = {"---", nullptr, "---", 0};
    const char *sys = getenv("DV_ADDITIONAL_OS_VERSION1");
    const char *ver = getenv("DV_ADDITIONAL_OS_VERSION2");
    const char *rel = getenv("DV_ADDITIONAL_OS_VERSION3");
    const char *code = getenv("DV_ADDITIONAL_OS_VERSION4");
    if (sys == nullptr || ver == nullptr || rel == nullptr || code == nullptr ||
        code[0] < '0' || code[0] > '9')
        return site;
    site.sysname = sys;
    site.version = ver[0] != '\0' ? ver : nullptr;
    site.release = rel;
    site.numRelease = static_cast<int>(dv_si_option_value("DV_ADDITIONAL_OS_VERSION4"));
    return site;
}

} // namespace

extern "C" {

int si_osversion_code_for(const struct utsname *u)
{
    for (const OSVer &e : os_table)
        if (entry_matches(e, u))
            return e.numRelease;
    OSVer site = site_entry();
    return entry_matches(site, u) ? site.numRelease : 0;
}

dv_err_t si_osversion_init(void)
{
    struct utsname u;
    DV_SI_PANIC_IF(uname(&u) != 0);
    detected_code = si_osversion_code_for(&u);
    return 0;
}

int dv_si_osversion(void)
{
    return detected_code;
}

} // extern "C"
