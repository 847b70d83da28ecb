// The standard options: taking them out of argv, and the callback that
// applies those that need privileges, a terminal or a known identity.
#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <initializer_list>

#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_logroll.h"
#include "dv_si_option.h"
#include "dv_si_privopen.h"
#include "dv_si_security.h"
#include "dv_si_stdopt.h"
#include "dv_si_syslog.h"
#include "dv_si_version.h"
#include "main/si_logroll_internal.h"

extern "C" {
dv_bool_t dv_si_main_debug_opt_extern = 0;
int dv_si_main_callback_flags_extern = 0;
}

namespace {

// On the command line every name follows "--", so the last four take three.
enum OptionIndex {
    OPT_DAEMON,
    OPT_LOGLEVEL,
    OPT_ERRLEVEL,
    OPT_TRACELEVEL,
    OPT_LOGNAME,
    OPT_PREDEBUG,
    OPT_OUTPUT,
    OPT_ACCEPT,
    OPT_USEIF,
    OPT_VERSION,
    OPT_PRIVOPEN,
    OPT_IDENT,
    OPT_USER,
    OPT_AUTH,
    OPT_COUNT
};

const char *const OPTIONS[OPT_COUNT + 1] = {
    "daemon", "loglevel", "errlevel", "tracelevel", "logname", "predebug",
    "output", "accept", "useif", "version", "-privopen", "-ident", "-user",
    "-auth", nullptr,
};

const char kDefaultName[] = "DORVIK";

// Remembered between the parser and the callback; the output name is the
// log roll's dv_si_output_name.
dv_bool_t daemon_requested = 0;
char *logname_requested = nullptr;
char *user_requested = nullptr;
// The output name of the last roll done here, to roll again only for a
// different one.
char *last_rolled = nullptr;
dv_bool_t rolled = 0;

void printLine(const char *level, const char *text)
{
    fprintf(stderr, "%s-%s-%s\n", "MAIN", level, text);
}

void printCause(dv_err_t err)
{
    char table[DV_ERR_TABLE_NAME_LEN];
    dv_si_error_table_name(err, table);
    fprintf(stderr, " %s-%s\n", table[0] ? table : "<SYS>", dv_si_strerror(err));
}

// The texts of MAIN_EBADARGVAL and MAIN_EBADOUTPUT carry one "%.100s".
void printFormatted(const char *level, dv_err_t msg, const char *arg)
{
    char text[512];
    snprintf(text, sizeof text, dv_si_strerror(msg), arg);
    printLine(level, text);
}

void replaceText(char **slot, char *text)
{
    free(*slot);
    *slot = text;
}

// Replaces the output name: null, the use-the-log-name marker, or a copy of
// value. Under the name's lock, which a roll on SIGUSR1 also takes.
dv_err_t setOutputName(const char *value, bool useLogname)
{
    char *copy = nullptr;
    if (value) {
        copy = strdup(value);
        if (!copy)
            return ENOMEM;
    }
    si_output_name_lock();
    if (dv_si_output_name != dv_si_output_use_logname)
        free(dv_si_output_name);
    dv_si_output_name = useLogname ? dv_si_output_use_logname : copy;
    si_output_name_unlock();
    return 0;
}

// A copy of the output name to roll to (the log name taking the place of
// the marker), or null when there is none.
char *outputNameToRoll()
{
    si_output_name_lock();
    if (dv_si_output_name == dv_si_output_use_logname) {
        const char *name = dv_si_logname_extern ? dv_si_logname_extern : kDefaultName;
        dv_si_output_name = strdup(name);
    }
    char *copy = dv_si_output_name ? strdup(dv_si_output_name) : nullptr;
    si_output_name_unlock();
    return copy;
}

dv_err_t usageError()
{
    dv_si_main_usage(nullptr);
    return EINVAL;
}

dv_err_t badValueError(int optidx)
{
    badValue(optidx);
    return EINVAL;
}

dv_err_t setLevel(int optidx, const char *value)
{
    if (!value)
        return badValueError(optidx);
    dv_err_t err = optidx == OPT_LOGLEVEL   ? dv_si_parseloglevel(value)
                   : optidx == OPT_ERRLEVEL ? dv_si_parseerrlevel(value)
                                            : dv_si_parsetracelevel(value);
    return err ? badValueError(optidx) : 0;
}

dv_err_t rememberCopy(char **slot, const char *value)
{
    char *copy = strdup(value);
    if (!copy)
        return ENOMEM;
    replaceText(slot, copy);
    return 0;
}

dv_err_t requestPrivileged(char *rest, char *value)
{
    if (!value)
        return usageError();
    si_privopen_lock();
    dv_err_t err = 0;
    if (!(strcmp(value, "none") == 0 && *rest == '\0')) {
        err = privopen_parse(&rest, value);
        while (!err && dv_si_moreoptval(&rest, &value))
            err = privopen_parse(&rest, value);
    }
    si_privopen_unlock();
    if (!err)
        return 0;
    fprintf(stderr, dv_si_strerror(err), OPTIONS[OPT_PRIVOPEN]);
    fputc('\n', stderr);
    dv_si_main_usage(nullptr);
    return err == ENOMEM ? ENOMEM : EINVAL;
}

// word is the untouched command-line word; its whole value (commas
// included) is what the descriptor parser reads.
dv_err_t parseAuthority(int optidx, const char *word)
{
    const char *eq = strchr(word, '=');
    char *whole = nullptr;
    if (eq && !(whole = strdup(eq + 1)))
        return ENOMEM;
    idauth *target = optidx == OPT_IDENT ? &authorities.ident : &authorities.auth;
    dv_err_t err = authparse(const_cast<char *>(OPTIONS[optidx]), whole, target);
    free(whole);
    return err;
}

dv_err_t handleOption(int optidx, char *rest, char *value, const char *word,
                      const char *program)
{
    switch (optidx) {
    case OPT_DAEMON:
        if (value)
            return usageError();
        daemon_requested = 1;
        return 0;
    case OPT_LOGLEVEL:
    case OPT_ERRLEVEL:
    case OPT_TRACELEVEL:
        return setLevel(optidx, value);
    case OPT_LOGNAME:
        return value ? rememberCopy(&logname_requested, value) : badValueError(optidx);
    case OPT_PREDEBUG:
        if (value)
            return usageError();
        dv_si_main_debug_opt_extern = 1;
        return 0;
    case OPT_OUTPUT:
        return setOutputName(value, !value);
    case OPT_ACCEPT:
        return value ? si_accept_parse(&rest, value) : badValueError(optidx);
    case OPT_USEIF:
        return value ? si_useif_parse(value) : badValueError(optidx);
    case OPT_VERSION:
        if (value)
            si_print_normalised_version();
        else
            si_print_main_version(program);
        return 4;
    case OPT_PRIVOPEN:
        return requestPrivileged(rest, value);
    case OPT_USER:
        return value ? rememberCopy(&user_requested, value) : usageError();
    case OPT_IDENT:
    case OPT_AUTH:
        return parseAuthority(optidx, word);
    default:
        return EINVAL;
    }
}

dv_err_t scanWords(char **argv, char **clone, size_t argc, char **kept)
{
    const char *program = argv[0] ? argv[0] : kDefaultName;
    size_t nkept = 0;
    if (argc > 0)
        kept[nkept++] = argv[0];

    size_t i = 1;
    bool after_dash = false;
    for (; i < argc; ++i) {
        const char *word = argv[i];
        if (strcmp(word, "--") == 0)
            break;
        if (word[0] == '-' && word[1] == '-') {
            char *rest = clone[i] + 2;
            char *value = nullptr;
            int optidx = dv_si_getsubopt(&rest, OPTIONS, &value);
            if (optidx < 0) {
                kept[nkept++] = argv[i];
            } else {
                dv_err_t err = handleOption(optidx, rest, value, word, program);
                if (err)
                    return err;
            }
        } else if (word[0] == '-') {
            kept[nkept++] = argv[i];
        } else if (!after_dash) {
            break;
        } else {
            kept[nkept++] = argv[i];
        }
        after_dash = word[0] == '-';
    }

    dv_si_setlogname(argv[0] && argv[0][0] ? argv[0] : kDefaultName, 0);

    while (i < argc)
        kept[nkept++] = argv[i++];
    kept[nkept] = nullptr;
    memcpy(argv, kept, (nkept + 1) * sizeof *argv);
    return 0;
}

// A user switch that did not happen must not leave the program running with
// the privileges it was started with.
[[noreturn]] void userSwitchFailed(dv_err_t err)
{
    printLine("F", dv_si_strerror(MAIN_EBADINIT));
    printCause(err);
    fflush(stdout);
    fflush(stderr);
    _exit(EXIT_FAILURE);
}

void switchUser()
{
    if (!user_requested)
        return;
    dv_err_t err = dv_si_setuser(user_requested);
    // ERANGE: switched, only the name was too long to record.
    if (err && err != ERANGE)
        userSwitchFailed(err);
    replaceText(&user_requested, nullptr);
}

void startAuthority()
{
    idauth &ident = authorities.ident;
    idauth &auth = authorities.auth;
    if (!ident.specified && !auth.specified)
        return;
    dv__invoke_ci_auth_initializer(ident.in, ident.out, ident.prog, auth.in,
                                   auth.out, auth.prog);
    for (idauth *d : {&ident, &auth}) {
        free(d->prog);
        d->prog = nullptr;
        d->in = -1;
        d->out = -1;
        d->specified = 0;
    }
}

// First phase of the output roll; null when there is nothing to roll or it
// failed (then it says so).
dv_roll_ctx_t *prepareOutput()
{
    char *name = outputNameToRoll();
    if (!name)
        return nullptr;
    if (rolled && last_rolled && strcmp(name, last_rolled) == 0) {
        free(name);
        return nullptr;
    }

    dv_roll_ctx_t *ctx = nullptr;
    dv_err_t err = dv_si_roll_err_file(name, &ctx);
    if (err) {
        printFormatted("W", MAIN_EBADOUTPUT, name);
        printCause(err);
        ctx = nullptr;
    }
    free(name);
    return ctx;
}

void detach(int flags)
{
    if (!daemon_requested)
        return;
    daemon_requested = 0;
    if (flags & DV_SI_MAIN_NODAEMON) {
        printLine("W", dv_si_strerror(MAIN_ENODAEMON));
        return;
    }
    dv_err_t err = dv_si_daemonize();
    if (err) {
        printLine("W", dv_si_strerror(MAIN_EERRDAEMONIZING));
        printCause(err);
    }
}

void redirectOutput(dv_roll_ctx_t *ctx)
{
    if (!ctx)
        return;
    char *name = ctx->newname ? strdup(ctx->newname) : nullptr;
    dv_err_t err = dv_si_roll_err_file(nullptr, &ctx);
    if (err && name) {
        printFormatted("W", MAIN_EBADOUTPUT, name);
        printCause(err);
    }
    replaceText(&last_rolled, name);
    rolled = 1;
}

} // namespace

extern "C" void badValue(int optidx)
{
    if (optidx < 0 || optidx >= OPT_COUNT)
        return;
    printFormatted("F", MAIN_EBADARGVAL, OPTIONS[optidx]);
}

extern "C" dv_err_t dv_si_parse_main_opts(char **argv)
{
    char **clone = nullptr;
    dv_err_t err = dv_si_argv_clone(&clone, const_cast<const char **>(argv));
    if (err) {
        printLine("F", dv_si_strerror(MAIN_EBADINIT));
        printCause(err);
        return EINVAL;
    }
    size_t argc = 0;
    while (argv[argc])
        ++argc;
    char **kept = static_cast<char **>(malloc((argc + 1) * sizeof *kept));
    if (!kept) {
        dv_si_argv_delete(clone);
        return ENOMEM;
    }
    err = scanWords(argv, clone, argc, kept);
    free(kept);
    dv_si_argv_delete(clone);
    return err;
}

extern "C" void dv_si_main_callback(int flags)
{
    dv_si_main_callback_flags_extern = flags;
    startAuthority();
    si_privopen_setup();
    switchUser();
    if (logname_requested) {
        dv_si_setlogname(logname_requested, 1);
        replaceText(&logname_requested, nullptr);
    }
    dv_roll_ctx_t *ctx = prepareOutput();
    detach(flags);
    redirectOutput(ctx);
}
