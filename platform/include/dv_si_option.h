// Option scanning, argument vectors, private environments and line input.
//
// Reentrant short-option scanner (the caller keeps the scan state), a parser
// of comma-separated "name=value" sub-options with their further values,
// copying and freeing argument vectors and environments, splitting a command
// text into words with shell-like quoting and joining words back, editing a
// private environment copy, and reading a line of any length from a stream.
//
// None of these keeps global state: they may run in any number of threads on
// distinct data. Vectors and environments handed out belong to the caller and
// are released with dv_si_argv_delete / dv_si_env_delete. The sub-option list
// marker is a shared constant and is never written.
#ifndef DV_SI_OPTION_H
#define DV_SI_OPTION_H

#include <stddef.h>
#include <stdio.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

// Scans the short options of argv. *optind == 0 starts a new scan; *scanptr
// and *optind carry the position between calls. Returns the option character,
// '?' for an unknown option or a missing argument (then *optarg points at the
// offending character), or -1 at the end of the options.
int dv_si_getopt(const char **argv, const char *optstring, char **scanptr,
                 int *optind, char **optarg);

// Takes the next "name[=value]" element off the writable list *optionsp and
// matches the name against the null-terminated tokens. Returns the token's
// index with *valuep the value (null without "="), or -1 with *valuep the
// whole element.
int dv_si_getsubopt(char **optionsp, const char *const *tokens, char **valuep);

// As dv_si_getsubopt, but the whole remaining text is one element.
int dv_si_getsubopt_complete(char **optionsp, const char *const *tokens,
                             char **valuep);

// Yields the next comma-separated value after an option's first value.
dv_bool_t dv_si_moreoptval(char **olistp, char **valuep);

// Copies argv2 into one heap block (pointers followed by the texts).
dv_err_t dv_si_argv_clone(char ***argvp, const char **argv2);
// Frees a vector made by dv_si_argv_clone or dv_si_argv_parse; null is fine.
void dv_si_argv_delete(char **argv);

// Splits cmdstr into words (blank/tab separated, '...', "...", \x) and
// returns them as a cloned vector. 22 for an unterminated quote or a
// trailing backslash.
dv_err_t dv_si_argv_parse(char ***argvp, const char *cmdstr);

// Joins argv into one text that dv_si_argv_parse reads back into the same
// words; *cmdstr is heap memory the caller frees. 22 when argv is empty.
dv_err_t dv_si_argv_string(char **cmdstr, const char **argv);

// Copies an environment: each "name=value" text and the array separately.
dv_err_t dv_si_env_clone(char ***envp, const char **env2);
// Copies the process environment.
dv_err_t dv_si_env_cloneMyEnv(char ***envp);
// Sets varname to value in the copy *envp; a null or empty value removes it.
dv_err_t si_env_put(char ***envp, const char *varname, const char *value);
// Frees an environment copy; null is fine.
void dv_si_env_delete(char **env);

// Reads one line, line feed included, into *buf (allocated when null, grown
// up to 65534 bytes; the caller frees it) and its length into *len.
// MISC_EOF at the end of the file.
dv_err_t dv_si_fgetln(FILE *fp, size_t *len, char **buf, size_t *buflen);

DV_EXTERN_C_END

#endif
