// Stack traces of the whole process through the stack-trace tool dv_logerror.
//
// The tool is started once at start-up (when DV_HOME is set) and waits on a
// pipe; a request sends it this process's id, the tool runs gdb (or the JDK's
// jstack) into an unlinked temporary file, and the request copies that file to
// standard error, followed by the lock tables.
//
// Requests are serialised: a request that finds another one running waits for
// a bounded time, and a request nested on the same thread (a fault during a
// trace) gives up at once, so a fatal-signal handler never blocks for ever.
#ifndef DV_SI_STACKTRACE_H
#define DV_SI_STACKTRACE_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Starts the tool; runs once from the misc component's start-up. Returns 0
// (also when DV_HOME is unset or the temporary file cannot be made) or the
// error of starting the tool.
dv_err_t dv_POSIXstacktrace_init(void);

// Writes a trace of every thread to standard error, preceded by the process
// report when stdinfo is true. line and file name the caller for the message
// written when no trace is possible.
void dv_POSIXstacktrace(dv_bool_t stdinfo, int line, const char *file);

// Records the JDK whose jstack traces a process that hosts a Java VM (null
// or empty: trace with gdb). Set by the VM start before any trace is wanted.
void si_stacktrace_set_jdk(const char *jdk_home);

DV_EXTERN_C_END

#endif
