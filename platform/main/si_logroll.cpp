// Rolling the output log: backups, the new log file and the redirection of
// standard output and standard error into it.
#include "dv_si_logroll.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_fparse.h"
#include "dv_si_glob.h"
#include "dv_si_mutex.h"
#include "dv_si_syslog.h"
#include "dv_si_time.h"
#include "main/si_logroll_internal.h"

extern "C" {
char dv_si_output_use_logname[1] = "";
char *dv_si_output_name = nullptr;
}

namespace {

si_mutex_untracked_t output_name_mutex = SI_MUTEX_INITIALIZER;

const char LOG_SUFFIX[] = ".log";
const char BAK_SUFFIX[] = ".bak";
// Logs may carry whatever a process writes; keep them from other users.
const mode_t LOG_MODE = 0640;
const int DEFAULT_BACKUPS = 3;
const long MAX_BACKUPS = 999;
const size_t MAX_FILE_NAME = 4081;
const int GLOB_ROOM = 1001;
const size_t PATH_ROOM = DV_FP_MAXLEN + 1;

// Where the log goes: the first list that yields a writable directory.
struct LogPlace {
    const char *path_var;
    const char *subdir;
};
const LogPlace LOG_PLACES[] = {
    {"$DV_LOGFILES", nullptr},
    {"$DV_WRITEABLE", "logs/"},
};

dv_err_t find_log_path(const char *name, const char *path_var, const char *subdir,
                       const char *suffix, char *buffer, size_t bufsize)
{
    char file[PATH_ROOM];
    dv_err_t rc = dv_si_fparse(suffix, name, nullptr, 0, DV_FP_FILETYPESUB, file,
                               sizeof file, 0);
    if (rc != 0)
        return rc;
    return dv_si_pathparse(file, path_var, subdir, DV_PP_WRITE | DV_PP_CREATE, buffer,
                           bufsize);
}

int backup_limit()
{
    const char *value = getenv("DV_BACKUP_FILE_LIMIT");
    if (value == nullptr || *value == '\0')
        value = "3";
    // Digits only: strtol would let blanks and a sign through.
    long n = 0;
    const char *c = value;
    for (; *c >= '0' && *c <= '9'; ++c)
        n = n > MAX_BACKUPS ? n : n * 10 + (*c - '0');
    if (*c != '\0') {
        char text[501];
        snprintf(text, sizeof text, "DV_BACKUP_FILE_LIMIT%s%s",
                 dv_si_strerror(MAIN_EBADENV), value);
        dv_si_syslog(SI_LOG_ERR, "%s-%s-%s\n", "MAIN", "E", text);
        return DEFAULT_BACKUPS;
    }
    return static_cast<int>(n > MAX_BACKUPS ? MAX_BACKUPS : n);
}

// The file name as a wildcard literal.
void escape_pattern(const char *s, char *out)
{
    for (; *s != '\0'; ++s) {
        if (strchr("\\*?[]<>()&~|", *s) != nullptr)
            *out++ = '\\';
        *out++ = *s;
    }
    *out = '\0';
}

int compare_descending(const void *a, const void *b)
{
    return strcmp(*static_cast<char *const *>(b), *static_cast<char *const *>(a));
}

int backup_number(const char *name)
{
    return atoi(name + strlen(name) - 3);
}

class Backups {
public:
    Backups(const char *dir, const char *file) : dir_(dir), file_(file) {}

    void rotate(int limit)
    {
        char *pattern = static_cast<char *>(malloc(2 * strlen(file_) + 20));
        if (pattern == nullptr)
            return;
        escape_pattern(file_, pattern);
        strcat(pattern, ".[0-9][0-9][0-9]");

        char *names[GLOB_ROOM];
        int count = GLOB_ROOM;
        dv_err_t rc = dv_si_fileio_glob(*dir_ != '\0' ? dir_ : ".", pattern, names, &count);
        free(pattern);
        if (rc != 0)
            return;
        if (count >= GLOB_ROOM) {
            release(names, count);
            return;
        }
        qsort(names, static_cast<size_t>(count), sizeof names[0], compare_descending);

        int next = count > 0 ? backup_number(names[0]) + 1 : 1;
        const int keep = limit > 1 ? limit - 1 : 0;
        while (count > keep) {
            --count;
            remove_name(names[count]);
            free(names[count]);
        }

        if (limit != 0) {
            if (next > 999) {
                // Oldest first, so a target is free by the time it is used.
                for (int i = 0; i < count; ++i)
                    move_to_number(names[count - 1 - i], i + 1);
                next = count + 1;
            }
            char bak[PATH_ROOM];
            snprintf(bak, sizeof bak, "%s%s", file_, BAK_SUFFIX);
            move_to_number(bak, next);
        }
        release(names, count);
    }

private:
    void full_path(const char *name, char *out) const
    {
        snprintf(out, PATH_ROOM, "%s%s", dir_, name);
    }

    void remove_name(const char *name) const
    {
        char path[PATH_ROOM];
        full_path(name, path);
        unlink(path);
    }

    // Failures are ignored: a backup that cannot move must not stop the roll.
    void move_to_number(const char *from, int number) const
    {
        char target[PATH_ROOM];
        snprintf(target, sizeof target, "%s.%03d", file_, number);
        if (strcmp(target, from) == 0)
            return;
        char src[PATH_ROOM];
        char dst[PATH_ROOM];
        full_path(from, src);
        full_path(target, dst);
        unlink(dst);
        rename(src, dst);
    }

    static void release(char **names, int count)
    {
        for (int i = 0; i < count; ++i)
            free(names[i]);
    }

    const char *dir_;
    const char *file_;
};

// The "Closing this log file at ..." notice text.
void continue_message(char *msg, size_t size)
{
    const char *dt = dv_std_time_formats != nullptr && dv_std_time_formats->datetime != nullptr
                         ? dv_std_time_formats->datetime
                         : DV_TIME_FORMAT_DATE_DEFAULT " " DV_TIME_FORMAT_TIME_DEFAULT;
    char fmt[256];
    snprintf(fmt, sizeof fmt, "%s", dt);
    dv_si_substitute_hp_format(fmt, '\0');

    char when[101] = "";
    struct tm tm;
    if (dv_si_localtime(time(nullptr), &tm) == 0)
        dv_si_strftime(when, sizeof when, fmt, &tm);
    snprintf(msg, size, dv_si_strerror(MAIN_ELOGCONTINUE), when);
}

dv_err_t dup_onto(int fd, int target)
{
    while (dup2(fd, target) < 0) {
        if (errno != EINTR)
            return errno;
    }
    return 0;
}

// Second phase: announce the new log on the old stream, then switch both
// streams to it. Takes ownership of name, path and fd.
dv_err_t redirect(char *name, char *path, int fd)
{
    char msg[400];
    continue_message(msg, sizeof msg);
    if (fd < 0)
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, LOG_MODE);

    dv_err_t rc = 0;
    flockfile(stderr);
    fprintf(stderr, "%s-%s-%s\n", "MAIN", "N", msg);
    fprintf(stderr, "%s%s\n", "    ", path);
    fflush(stderr);
    rc = fd < 0 ? EBADF : dup_onto(fd, STDERR_FILENO);
    funlockfile(stderr);
    free(path);
    if (rc != 0) {
        if (fd >= 0)
            close(fd);
        free(name);
        return rc;
    }

    flockfile(stdout);
    fflush(stdout);
    rc = dup_onto(fd, STDOUT_FILENO);
    funlockfile(stdout);
    if (fd > STDERR_FILENO)
        close(fd);
    if (rc != 0) {
        free(name);
        return rc;
    }

    setvbuf(stdout, nullptr, _IONBF, 0);
    if (dv_si_output_name != dv_si_output_use_logname)
        free(dv_si_output_name);
    dv_si_output_name = name;
    return 0;
}

dv_err_t roll(const char *newName, dv_roll_ctx_t **ctx, bool open_early)
{
    if (ctx != nullptr && *ctx != nullptr) {
        dv_roll_ctx_t *c = *ctx;
        *ctx = nullptr;
        char *name = c->newname;
        char *path = c->filename;
        int fd = c->fileno;
        free(c);
        return redirect(name, path, fd);
    }

    const char *given = newName != nullptr ? newName : dv_si_output_name;
    if (given == nullptr)
        return EFAULT;
    char *name = strdup(given);
    if (name == nullptr)
        return ENOMEM;
    dv_roll_ctx_t *c = nullptr;
    if (ctx != nullptr) {
        c = static_cast<dv_roll_ctx_t *>(malloc(sizeof *c));
        if (c == nullptr) {
            free(name);
            return ENOMEM;
        }
    }

    char path[PATH_ROOM];
    dv_err_t rc = ENOENT;
    const LogPlace *place = nullptr;
    for (const LogPlace &p : LOG_PLACES) {
        rc = find_log_path(name, p.path_var, p.subdir, LOG_SUFFIX, path, sizeof path);
        if (rc == 0) {
            place = &p;
            break;
        }
    }
    if (rc == 0)
        rc = si_roll_general(name, place->path_var, place->subdir, LOG_SUFFIX, path,
                             sizeof path);

    char *pathcopy = nullptr;
    int fd = -1;
    if (rc == 0) {
        pathcopy = strdup(path);
        if (pathcopy == nullptr)
            rc = ENOMEM;
    }
    if (rc == 0 && open_early) {
        fd = open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, LOG_MODE);
        if (fd < 0)
            rc = errno;
    }
    if (rc != 0) {
        free(pathcopy);
        free(c);
        free(name);
        return rc;
    }

    if (c != nullptr) {
        c->fileno = fd;
        c->newname = name;
        c->filename = pathcopy;
        *ctx = c;
        return 0;
    }
    return redirect(name, pathcopy, fd);
}

} // namespace

extern "C" dv_err_t si_roll_specific(const char *outfile)
{
    if (outfile == nullptr)
        return EFAULT;
    const int limit = backup_limit();

    const char *slash = strrchr(outfile, '/');
    const char *file = slash != nullptr ? slash + 1 : outfile;
    size_t dirlen = static_cast<size_t>(file - outfile);
    char *dir = strndup(outfile, dirlen);
    if (dir == nullptr)
        return ENOMEM;
    if (strlen(file) <= MAX_FILE_NAME)
        Backups(dir, file).rotate(limit);
    free(dir);

    struct stat st;
    if (stat(outfile, &st) == 0) {
        size_t n = strlen(outfile) + sizeof BAK_SUFFIX;
        char *bak = static_cast<char *>(malloc(n));
        if (bak == nullptr)
            return ENOMEM;
        snprintf(bak, n, "%s%s", outfile, BAK_SUFFIX);
        unlink(bak);
        rename(outfile, bak);
        free(bak);
    }

    int fd = open(outfile, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, LOG_MODE);
    if (fd < 0)
        return errno;
    close(fd);
    return 0;
}

extern "C" dv_err_t si_roll_general(const char *newName, const char *path_var,
                                    const char *subdir, const char *suffix, char *buffer,
                                    size_t bufsize)
{
    if (newName == nullptr || buffer == nullptr)
        return EFAULT;
    dv_err_t rc = find_log_path(newName, path_var, subdir, suffix, buffer, bufsize);
    if (rc != 0)
        return rc;
    return si_roll_specific(buffer);
}

extern "C" void si_output_name_lock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_untracked_lock(&output_name_mutex) != 0);
}

extern "C" void si_output_name_unlock(void)
{
    DV_SI_PANIC_IF(dv_si_mutex_untracked_unlock(&output_name_mutex) != 0);
}

extern "C" dv_err_t dv_si_roll_err_file(const char *newName, dv_roll_ctx_t **ctx)
{
    si_output_name_lock();
    dv_err_t rc = roll(newName, ctx, false);
    si_output_name_unlock();
    return rc;
}

extern "C" dv_err_t si_roll_err_file_old(const char *newName, dv_roll_ctx_t **ctx)
{
    si_output_name_lock();
    dv_err_t rc = roll(newName, ctx, true);
    si_output_name_unlock();
    return rc;
}
