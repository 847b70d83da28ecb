// CI_Perl: a Perl script of the installation run as a child process, to
// completion or connected by pipes to its standard input and output.
//
// The interpreter is the command in DV_RUNPERL, read when the library is
// loaded. The child's arguments are the words of that command, "--", then
// the words of the caller's text, split at blanks and started without a
// shell, so no text of the caller is read as shell syntax.
//
// Thread-safety: an object is used by one thread at a time.
#ifndef CI_PERL_H
#define CI_PERL_H

#include <cstdio>

#include "CI_String.h"
#include "dv_si_command.h"
#include "dv_si_types.h"

class CI_Perl {
public:
    CI_Perl();
    virtual ~CI_Perl();

    // Runs the script to completion, its output discarded; the script's
    // exit status goes to estatus. 0, 22 without DV_RUNPERL, or the error
    // of starting it.
    dv_err_t system(CI_String args);
    // Starts the script with pipes to both its standard streams. 0, 16
    // while one is open, 22 without DV_RUNPERL, or the error of starting it.
    dv_err_t pipe(CI_String args);
    FILE* toPerl();
    FILE* fromPerl();
    // Closes the pipes and waits for the piped script; its exit status, or
    // 0 when none was open.
    dv_err_t terminate();

    int estatus;

private:
    CI_Perl(const CI_Perl&);
    CI_Perl& operator=(const CI_Perl&);

    static CI_String cmd;

    dv_bool_t ispiped;
    si_pipe_t io;
};

#endif // CI_PERL_H
