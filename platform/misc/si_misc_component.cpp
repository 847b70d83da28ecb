// The misc components of start-up: the system one (process id, log lock,
// operating-system version) and the rest (home, locale, formats, locks,
// file specifications, privileged sockets, stack-trace tool, versions).
#include <locale.h>
#include <stdlib.h>
#include <unistd.h>

#include "dv_si_command.h"
#include "dv_si_fparse.h"
#include "dv_si_init.h"
#include "dv_si_privopen.h"
#include "dv_si_stacktrace.h"
#include "dv_si_version.h"
#include "main/si_init_internal.h"
#include "misc/si_syslog_internal.h"
#include "misc/si_time_internal.h"

namespace {

// DV_HOME as it was at start-up; never freed or refreshed.
const char *home = "";

} // namespace

extern "C" {

const char *dv_si_gethome(void)
{
    return home;
}

dv_err_t dv_si_misc_sys_component_init(void)
{
    si_set_linux_pid(getpid());
    dv_err_t err = si_syslog_component_init();
    if (err != 0)
        return err;
    (void)si_osversion_init();
    return 0;
}

dv_err_t dv_si_misc_component_init(void)
{
    const char *h = getenv("DV_HOME");
    home = h != nullptr ? h : "";

    // Numbers are always written and read with a decimal point.
    setlocale(LC_ALL, "");
    setlocale(LC_NUMERIC, "C");

    (void)si_time_formats_init();

    if (si_locale_init() != 0 || si_version_lock_init() != 0 || dv_si_pathparse_init() != 0)
        return 1;

    if (dv_si_main_component_init() != 0 || dv_si_command_init(0) != 0 ||
        dv_POSIXstacktrace_init() != 0 || dv_si_version_component_init() != 0)
        return 1;
    return 0;
}

} // extern "C"
