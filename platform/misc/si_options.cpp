// Option scanning, sub-options, argument vectors, environment copies and
// line input.
#include "dv_si_option.h"

#include <ctype.h>
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_error.h"
#include "dv_si_syslog.h"

extern char **environ;

namespace {

// Marks a sub-option list that ended with a comma; recognised by address.
const char list_marker[] = ",";

inline char *marker() { return const_cast<char *>(list_marker); }

void report_bad_getopt_args(const char **argv)
{
    if (argv != nullptr && argv[0] != nullptr)
        dv_si_syslog(SI_LOG_ERR, "%s: getopt_r: %s", argv[0], dv_si_strerror(EFAULT));
    else
        dv_si_syslog(SI_LOG_ERR, "getopt_r: argv: %s", dv_si_strerror(EFAULT));
}

// A word that may serve as an option's argument.
inline bool looks_like_value(const char *w)
{
    return w[0] != '-' || w[1] == '\0';
}

// Start of a working argument vector: pointers into one text.
dv_err_t clone_words(char ***argvp, char **words)
{
    return dv_si_argv_clone(argvp, const_cast<const char **>(words));
}

} // namespace

extern "C" int dv_si_getopt(const char **argv, const char *optstring, char **scanptr,
                            int *optind, char **optarg)
{
    if (optind == nullptr) {
        report_bad_getopt_args(argv);
        return -1;
    }
    // The state pointers are needed on every call, not only the first.
    if (argv == nullptr || argv[0] == nullptr || optstring == nullptr ||
        scanptr == nullptr || optarg == nullptr) {
        report_bad_getopt_args(argv);
        return -1;
    }
    if (*optind == 0) {
        *scanptr = nullptr;
        *optind = 1;
    }

    if (*scanptr == nullptr || **scanptr == '\0') {
        *optarg = nullptr;
        int idx = *optind;
        const char *word = argv[idx];
        if (word == nullptr || word[0] != '-' || word[1] == '\0') {
            *optind = idx;
            return -1;
        }
        *optind = idx + 1;
        if (strcmp(word, "--") == 0)
            return -1;
        *scanptr = const_cast<char *>(word) + 1;
    }

    char *at = *scanptr;
    char c = *at;
    *scanptr = at + 1;
    const bool quiet = optstring[0] == '?';
    const char *entry = (c != ':' && c != '?') ? strchr(optstring, c) : nullptr;

    if (entry != nullptr) {
        if (entry[1] != ':') {
            *optarg = nullptr;
            return c;
        }
        if (**scanptr != '\0') {
            *optarg = *scanptr;
            *scanptr += strlen(*scanptr);
            return c;
        }
        const char *next = argv[*optind];
        if (next != nullptr && looks_like_value(next)) {
            *optarg = const_cast<char *>(next);
            ++*optind;
            return c;
        }
        if (!quiet)
            dv_si_syslog(SI_LOG_WARNING, "%s: option requires an argument -- %c",
                         argv[0], c);
    } else if (c != '?' && !quiet) {
        dv_si_syslog(SI_LOG_WARNING, "%s: illegal option -- %c", argv[0], c);
    }
    *optarg = at;
    return '?';
}

namespace {

// Matches name against tokens; -1 when none.
int find_token(const char *name, const char *const *tokens)
{
    for (int i = 0; tokens[i] != nullptr; ++i)
        if (strcmp(name, tokens[i]) == 0)
            return i;
    return -1;
}

// Splits "name=value" in place; returns the value or null, *eq the '='.
char *split_value(char *start, char *end, char **eq)
{
    *eq = nullptr;
    for (char *p = start; p < end; ++p) {
        if (*p == '=') {
            *eq = p;
            *p = '\0';
            return p + 1;
        }
    }
    return nullptr;
}

int match_element(char *name, char *value, char *eq, const char *const *tokens,
                  char **valuep)
{
    int idx = find_token(name, tokens);
    if (idx >= 0) {
        *valuep = value;
        return idx;
    }
    if (eq != nullptr)
        *eq = '=';
    *valuep = name;
    return -1;
}

} // namespace

extern "C" int dv_si_getsubopt(char **optionsp, const char *const *tokens, char **valuep)
{
    if (valuep == nullptr)
        return -1;
    if (optionsp == nullptr || *optionsp == nullptr || tokens == nullptr) {
        *valuep = nullptr;
        return -1;
    }
    char *start = *optionsp;
    if (*start == '\0')
        return -1;

    char *end = start;
    while (*end != '\0' && *end != ',')
        ++end;
    char *eq;
    char *value = split_value(start, end, &eq);

    if (*end == '\0') {
        *optionsp = end;
    } else if (end[1] != '\0') {
        *optionsp = end + 1;
    } else {
        // The list ends with this comma: later values come from the marker.
        *optionsp = marker();
        value = marker();
    }
    *end = '\0';
    return match_element(start, value, eq, tokens, valuep);
}

extern "C" int dv_si_getsubopt_complete(char **optionsp, const char *const *tokens,
                                        char **valuep)
{
    if (valuep == nullptr)
        return -1;
    if (optionsp == nullptr || *optionsp == nullptr || tokens == nullptr) {
        *valuep = nullptr;
        return -1;
    }
    char *start = *optionsp;
    if (*start == '\0')
        return -1;
    char *end = start + strlen(start);
    char *eq;
    char *value = split_value(start, end, &eq);
    *optionsp = end;
    return match_element(start, value, eq, tokens, valuep);
}

extern "C" dv_bool_t dv_si_moreoptval(char **olistp, char **valuep)
{
    if (valuep == nullptr)
        return 0;
    if (olistp == nullptr || *olistp == nullptr || **olistp == '\0') {
        *valuep = nullptr;
        return 0;
    }
    char *pos = *olistp;
    *valuep = pos;
    char *end = pos;
    while (*end != '\0' && *end != ',')
        ++end;
    if (*end == '\0') {
        *olistp = end;
    } else if (end[1] != '\0') {
        *end = '\0';
        *olistp = end + 1;
    } else if (pos == list_marker) {
        // The empty value after a trailing comma; the marker is never written.
        *valuep = marker() + 1;
        *olistp = marker() + 1;
    } else {
        *end = '\0';
        *olistp = marker();
    }
    return 1;
}

extern "C" dv_err_t dv_si_argv_clone(char ***argvp, const char **argv2)
{
    if (argvp == nullptr || argv2 == nullptr)
        return EFAULT;
    size_t argc = 0;
    size_t textlen = 0;
    for (; argv2[argc] != nullptr; ++argc)
        textlen += strlen(argv2[argc]) + 1;

    size_t ptrbytes = (argc + 1) * sizeof(char *);
    char **block = static_cast<char **>(malloc(ptrbytes + textlen));
    if (block == nullptr)
        return ENOMEM;
    char *text = reinterpret_cast<char *>(block) + ptrbytes;
    for (size_t i = 0; i < argc; ++i) {
        size_t n = strlen(argv2[i]) + 1;
        memcpy(text, argv2[i], n);
        block[i] = text;
        text += n;
    }
    block[argc] = nullptr;
    *argvp = block;
    return 0;
}

extern "C" void dv_si_argv_delete(char **argv)
{
    free(argv);
}

extern "C" dv_err_t dv_si_argv_parse(char ***argvp, const char *cmdstr)
{
    if (argvp == nullptr || cmdstr == nullptr)
        return EFAULT;

    // Words are rebuilt in place in a private copy: unquoting never makes a
    // word longer, so the write position never passes the read position.
    size_t len = strlen(cmdstr);
    char *work = static_cast<char *>(malloc(len + 1));
    if (work == nullptr)
        return ENOMEM;
    memcpy(work, cmdstr, len + 1);
    // At most one word per two characters, plus the terminator.
    char **words = static_cast<char **>(malloc((len / 2 + 2) * sizeof(char *)));
    if (words == nullptr) {
        free(work);
        return ENOMEM;
    }

    enum { PLAIN, SINGLE, DOUBLE } state = PLAIN;
    size_t nwords = 0;
    char *rd = work;
    char *wr = work;
    dv_err_t rc = 0;

    while (isspace(static_cast<unsigned char>(*rd)))
        ++rd;
    while (*rd != '\0' && rc == 0) {
        words[nwords++] = wr;
        for (;;) {
            char c = *rd;
            if (c == '\0') {
                if (state != PLAIN)
                    rc = EINVAL;
                break;
            }
            if (state == PLAIN) {
                if (c == ' ' || c == '\t')
                    break;
                if (c == '\'' || c == '"') {
                    state = c == '\'' ? SINGLE : DOUBLE;
                    ++rd;
                } else if (c == '\\') {
                    if (rd[1] == '\0') {
                        rc = EINVAL;
                        break;
                    }
                    *wr++ = rd[1];
                    rd += 2;
                } else {
                    *wr++ = c;
                    ++rd;
                }
                continue;
            }
            const char close = state == SINGLE ? '\'' : '"';
            const char other = state == SINGLE ? '"' : '\'';
            if (c == close) {
                state = PLAIN;
                ++rd;
            } else if (c == '\\') {
                char n = rd[1];
                if (n == '\0') {
                    rc = EINVAL;
                    break;
                }
                if (n == ' ' || n == '\t' || n == other)
                    *wr++ = '\\';
                *wr++ = n;
                rd += 2;
            } else {
                *wr++ = c;
                ++rd;
            }
        }
        if (rc != 0)
            break;
        // The separator (if any) lies at or after wr, so ending the word
        // here overwrites nothing unread.
        bool more = *rd != '\0';
        *wr++ = '\0';
        if (more)
            ++rd;
        while (isspace(static_cast<unsigned char>(*rd)))
            ++rd;
    }
    words[nwords] = nullptr;

    if (rc == 0)
        rc = clone_words(argvp, words);
    free(words);
    free(work);
    return rc;
}

namespace {

bool needs_quotes(const char *arg)
{
    if (*arg == '\0')
        return true;
    for (const char *p = arg; *p != '\0'; ++p) {
        // Any white space: a leading line feed or return would otherwise be
        // skipped as a separator when the text is split again.
        if (*p == '"' || *p == '\'' || isspace(static_cast<unsigned char>(*p)))
            return true;
    }
    return false;
}

} // namespace

extern "C" dv_err_t dv_si_argv_string(char **cmdstr, const char **argv)
{
    if (cmdstr == nullptr)
        return EFAULT;
    if (argv == nullptr || argv[0] == nullptr)
        return EINVAL;

    size_t total = 0;
    for (size_t i = 0; argv[i] != nullptr; ++i) {
        if (i > 0)
            ++total;
        if (needs_quotes(argv[i]))
            total += 2;
        for (const char *p = argv[i]; *p != '\0'; ++p)
            total += (*p == '"' || *p == '\\') ? 2 : 1;
    }
    char *out = static_cast<char *>(malloc(total + 1));
    if (out == nullptr)
        return ENOMEM;

    char *w = out;
    for (size_t i = 0; argv[i] != nullptr; ++i) {
        if (i > 0)
            *w++ = ' ';
        bool quote = needs_quotes(argv[i]);
        if (quote)
            *w++ = '"';
        for (const char *p = argv[i]; *p != '\0'; ++p) {
            if (*p == '"' || *p == '\\')
                *w++ = '\\';
            *w++ = *p;
        }
        if (quote)
            *w++ = '"';
    }
    *w = '\0';
    *cmdstr = out;
    return 0;
}

extern "C" dv_err_t dv_si_env_clone(char ***envp, const char **env2)
{
    if (envp == nullptr || env2 == nullptr)
        return EFAULT;
    size_t n = 0;
    while (env2[n] != nullptr)
        ++n;
    char **copy = static_cast<char **>(calloc(n + 1, sizeof(char *)));
    if (copy == nullptr)
        return ENOMEM;
    for (size_t i = 0; i < n; ++i) {
        copy[i] = strdup(env2[i]);
        if (copy[i] == nullptr) {
            dv_si_env_delete(copy);
            return ENOMEM;
        }
    }
    *envp = copy;
    return 0;
}

extern "C" dv_err_t dv_si_env_cloneMyEnv(char ***envp)
{
    return dv_si_env_clone(envp, const_cast<const char **>(environ));
}

extern "C" void dv_si_env_delete(char **env)
{
    if (env == nullptr)
        return;
    for (char **p = env; *p != nullptr; ++p)
        free(*p);
    free(env);
}

extern "C" dv_err_t si_env_put(char ***envp, const char *varname, const char *value)
{
    if (envp == nullptr || varname == nullptr || *varname == '\0' ||
        strchr(varname, '=') != nullptr)
        return EINVAL;

    size_t namelen = strlen(varname);
    char **env = *envp;
    size_t count = 0;
    size_t found = 0;
    bool have = false;
    if (env != nullptr) {
        for (; env[count] != nullptr; ++count) {
            if (!have && strncmp(env[count], varname, namelen) == 0 &&
                env[count][namelen] == '=') {
                found = count;
                have = true;
            }
        }
    }

    const bool remove = value == nullptr || *value == '\0';
    if (!have) {
        if (remove)
            return 0;
        char **grown = static_cast<char **>(realloc(env, (count + 2) * sizeof(char *)));
        if (grown == nullptr)
            return ENOMEM;
        grown[count] = nullptr;
        grown[count + 1] = nullptr;
        *envp = env = grown;
        found = count;
    }

    if (remove) {
        free(env[found]);
        memmove(&env[found], &env[found + 1], (count - found) * sizeof(char *));
        return 0;
    }

    size_t valuelen = strlen(value);
    char *text = static_cast<char *>(realloc(env[found], namelen + valuelen + 2));
    if (text == nullptr)
        return ENOMEM;
    memcpy(text, varname, namelen);
    text[namelen] = '=';
    memcpy(text + namelen + 1, value, valuelen + 1);
    env[found] = text;
    return 0;
}

namespace {

const size_t FGETLN_INITIAL = 255;
const size_t FGETLN_LIMIT = 65534;

dv_err_t read_failure(FILE *fp)
{
    if (feof(fp))
        return MISC_EOF;
    if (ferror(fp) && errno != 0)
        return errno;
    return EIO;
}

} // namespace

extern "C" dv_err_t dv_si_fgetln(FILE *fp, size_t *len, char **buf, size_t *buflen)
{
    if (fp == nullptr || len == nullptr || buf == nullptr || buflen == nullptr)
        return EFAULT;
    if (*buf == nullptr) {
        *buf = static_cast<char *>(malloc(FGETLN_INITIAL));
        if (*buf == nullptr)
            return ENOMEM;
        *buflen = FGETLN_INITIAL;
    }

    if (*buflen < 2)
        return EIO;
    errno = 0;
    if (fgets(*buf, static_cast<int>(*buflen), fp) == nullptr)
        return read_failure(fp);

    size_t have = strlen(*buf);
    for (;;) {
        if (have > 0 && (*buf)[have - 1] == '\n') {
            *len = have;
            return 0;
        }
        // A last line without a line feed.
        if (feof(fp)) {
            *len = have;
            return 0;
        }
        if (ferror(fp))
            return errno != 0 ? errno : EIO;
        if (*buflen >= FGETLN_LIMIT)
            return EIO;

        size_t bigger = *buflen * 2 > FGETLN_LIMIT ? FGETLN_LIMIT : *buflen * 2;
        char *grown = static_cast<char *>(realloc(*buf, bigger));
        if (grown == nullptr)
            return ENOMEM;
        *buf = grown;
        *buflen = bigger;

        errno = 0;
        if (fgets(*buf + have, static_cast<int>(bigger - have), fp) == nullptr) {
            if (feof(fp)) {
                *len = have;
                return 0;
            }
            return errno != 0 ? errno : EIO;
        }
        have += strlen(*buf + have);
    }
}
