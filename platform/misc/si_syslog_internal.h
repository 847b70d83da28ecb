// System-log internals: start-up of the log lock, and a seam through which
// tests see the records that would go to the operating system's log.
#ifndef SI_SYSLOG_INTERNAL_H
#define SI_SYSLOG_INTERNAL_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Creates the log lock; from then on the system-log mask is read and written
// under it. Run by the misc system component.
dv_err_t si_syslog_component_init(void);

// Receives each record (NUL-terminated, at most 129 characters) with its
// level. Null restores the default, which hands it to syslog(3).
typedef void (*si_syslog_record_sink_t)(int level, const char *record);
si_syslog_record_sink_t si_syslog_set_record_sink(si_syslog_record_sink_t sink);

DV_EXTERN_C_END

#endif
