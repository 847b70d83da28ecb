// The standard command-line options every program of the layer shares
// (--daemon, --loglevel, --errlevel, --tracelevel, --logname, --predebug,
// --output, --accept, --useif, --version and, for a parent process that starts
// the program, ---privopen, ---ident, ---user, ---auth; "--" ends them), the
// callback that applies what needs privileges or a terminal, and the standard
// help text.
//
// The settings are process-wide: dv_si_parse_main_opts fills them and
// dv_si_main_callback consumes them. Both run at start-up on the main thread
// and are not meant to run concurrently with each other.
#ifndef DV_SI_STDOPT_H
#define DV_SI_STDOPT_H

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Flag of dv_si_main_callback: the program cannot run as a daemon.
#define DV_SI_MAIN_NODAEMON 0x1

// Set by --predebug.
extern dv_bool_t dv_si_main_debug_opt_extern;
// The flags of the last dv_si_main_callback.
extern int dv_si_main_callback_flags_extern;

// Takes the standard options out of argv (null-terminated, compacted in
// place; the texts themselves are left untouched) and leaves every other word
// for the program. The scan ends at "--" (which stays) or at a word that
// neither starts with "-" nor follows one. Returns 0; 4 after printing the
// version (the program is expected to end); 22 for a bad option, value or
// name, after printing why on standard error; 12 when out of memory.
dv_err_t dv_si_parse_main_opts(char **argv);

// Applies the parsed settings in a fixed order: the authority hook, the
// privileged sockets, the user switch (a failed switch ends the process),
// the log name, the output file, detaching as a daemon (unless flags has
// DV_SI_MAIN_NODAEMON), and redirecting output. Other failures are printed
// and the program goes on. A second call redoes nothing that is done.
void dv_si_main_callback(int flags);

// Prints program_usage (null-terminated lines, or null), the standard option
// lines and the site's contact text to standard output.
void dv_si_main_usage(const char **program_usage);

// Prints the "missing, invalid, or ambiguous argument value" line for the
// option of that index of the option table to standard error.
void badValue(int optidx);

DV_EXTERN_C_END

#endif
