// The standard help text, followed by the site's own contact text.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <stdio.h>

#include "dv_si_fparse.h"
#include "dv_si_stdopt.h"
#include "dv_si_version.h"

namespace {

const char *const kStandardUsage[] = {
    "",
    "Standard Options:",
    "    --help                  Print help and exit.",
    "    --version               Print program version and exit.",
    "    --daemon                Run process as a daemon.",
    "    --logname=<name>        Use <name> to identify sender in the system log.",
    "                            Default: The program's name.",
    "    --loglevel=<level>      Minimum system logging level.  Default: Error.",
    "    --errlevel=<level>      Minimum error printing level.  Default: Warning.",
    "    --tracelevel=<level>    Minimum stack trace level. Default: Fatal.",
    "                            <level>:  One of None, Emergency, Alert,",
    "                            Critical, Error, Warning, Notice, Informational,",
    "                            or Debug.  Fatal is a synonym for Critical.",
    "    --output[=<file>]       Redirect server output (stdout and stderr).  The ",
    "                            file name is <file>, or the --logname value if ",
    "                            <file> is omitted.  Log files are always placed ",
    "                            in $DV_LOGFILES or $DV_WRITEABLE/logs.",
    "    --accept=<host-list>    Accept connections only from hosts on",
    "                            <host-list>, a comma-separated list of host",
    "                            names and IP addresses.  --accept=any allows",
    "                            any host to connect.  Default: --accept=any.",
    "    --useif=<ip-address>    Use this IP address as the source/destination",
    "                            interface address.",
    "    --                      Stop scanning for options.",
    "    --predebug              Stall for debugger before loading program.",
    "                            Undocumented in optimized compiles, and appears",
    "                            as --DVpredebug.",
};

// "%f": the HTML usage page beside the installation's documentation.
void printUsagePage(const char *contact)
{
    char page[DV_FP_MAXLEN + 1];
    fputs("file:", stdout);
    if (dv_si_fparse("index.html", contact, "../doc/html/usage/", 0, DV_FP_ALL,
                     page, sizeof page, 0) == 0)
        fputs(page, stdout);
}

void printHomeAddress()
{
    if (dv_platform_version && dv_platform_version->homeurl)
        fputs(dv_platform_version->homeurl, stdout);
}

// Copies the contact file with its two escapes, "%f" and "%u"; "%" before
// anything else stands for that character.
void printContact(const char *contact)
{
    FILE *f = fopen(contact, "r");
    if (!f)
        return;
    int c;
    while ((c = fgetc(f)) != EOF) {
        if (c != '%') {
            putchar(c);
            continue;
        }
        c = fgetc(f);
        if (c == EOF)
            break;
        if (c == 'f')
            printUsagePage(contact);
        else if (c == 'u')
            printHomeAddress();
        else
            putchar(c);
    }
    fclose(f);
}

} // namespace

extern "C" void dv_si_main_usage(const char **program_usage)
{
    if (program_usage)
        for (const char **line = program_usage; *line; ++line)
            puts(*line);
    for (const char *line : kStandardUsage)
        puts(line);

    char contact[DV_FP_MAXLEN + 1];
    if (dv_si_pathparse("contact.txt", "$DV_FIXED", "conf/", DV_PP_READ, contact,
                        sizeof contact) == 0)
        printContact(contact);
    fflush(stdout);
}
