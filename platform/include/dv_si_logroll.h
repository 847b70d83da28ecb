// Log-file rolling for the output of "--output".
//
// Each roll keeps the previous log as "<log>.bak", turns the previous .bak
// into a numbered backup "<log>.NNN" (a higher number is newer) and keeps at
// most DV_BACKUP_FILE_LIMIT (default 3, at most 999) numbered backups. The
// log lives in the first directory of $DV_LOGFILES, else $DV_WRITEABLE/logs.
//
// The roll has two phases: the first rotates the files and creates the new,
// empty log; the second makes it standard output and standard error. A
// context carries the work from the first to the second, which frees it.
// Rolls happen at start-up before worker threads exist, and on SIGUSR1 from
// the signal-waiting thread; one lock serialises the rolls and the
// layer's own reads and changes of the current output name, so a roll
// on SIGUSR1 during start-up does not meet another half done.
#ifndef DV_SI_LOGROLL_H
#define DV_SI_LOGROLL_H

#include <stddef.h>

#include "dv_si_types.h"

DV_EXTERN_C_BEGIN

typedef struct dv_roll_ctx_s {
    int32_t fileno;  // -1: the second phase opens the file
    char *newname;   // output name current after the roll (heap)
    char *filename;  // full path of the log file (heap)
} dv_roll_ctx_t;

// "--output" without a value: use the system-log name. Known by address,
// never freed or written.
extern char dv_si_output_use_logname[];

// The current output name: heap text, null, or dv_si_output_use_logname.
// After a successful roll it is the name rolled to (the previous heap text
// is freed).
extern char *dv_si_output_name;

// newName null: the current output name. ctx null: both phases at once;
// *ctx null: the first phase, which stores a context in *ctx; *ctx set: the
// second phase, which frees it and clears *ctx.
dv_err_t dv_si_roll_err_file(const char *newName, dv_roll_ctx_t **ctx);

// Older form whose first phase already opens the new log.
dv_err_t si_roll_err_file_old(const char *newName, dv_roll_ctx_t **ctx);

// Finds the log path for newName with the suffix in the directory list
// path_var (for example "$DV_LOGFILES") joined with subdir (may be null),
// stores it in buffer and rotates the backups there.
dv_err_t si_roll_general(const char *newName, const char *path_var,
                         const char *subdir, const char *suffix,
                         char *buffer, size_t bufsize);

// Rotates the backups of the log file outfile and creates it empty.
dv_err_t si_roll_specific(const char *outfile);

DV_EXTERN_C_END

#endif
