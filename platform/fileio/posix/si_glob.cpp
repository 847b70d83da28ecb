// Directory globbing: one directory's entries matched against a wildcard
// pattern, in the order the directory returns them.
#include <dirent.h>
#include <errno.h>
#include <stddef.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_glob.h"

namespace {

// Keeps the entry in the iterator's own buffer, so it stays valid whatever
// the stream does with its internal one.
void keepEntry(dv_glob_t *g, const struct dirent *e)
{
    struct dirent *d = g->RD_dbuf;
    memcpy(d, e, offsetof(struct dirent, d_name));
    size_t len = strnlen(e->d_name, sizeof d->d_name - 1);
    memcpy(d->d_name, e->d_name, len);
    d->d_name[len] = '\0';
    g->RD_d = d;
}

// The next entry whose name matches; after a failure the iterator is
// released.
dv_err_t nextMatch(dv_glob_t *g, char **name)
{
    *name = nullptr;
    if (g->dirp == nullptr || g->RD_dbuf == nullptr)
        return EINVAL;
    for (;;) {
        struct dirent *e = readdir(g->dirp);
        if (e == nullptr)
            return ENOENT;  // end of the directory, or a read error
        keepEntry(g, e);
        dv_err_t rc = dv_si_match_wildcard(g->w, g->RD_d->d_name);
        if (rc == ENOENT)
            continue;
        if (rc != 0) {
            dv_si_fileio_glob_destruct(g);
            return rc;
        }
        char *copy = strdup(g->RD_d->d_name);
        if (copy == nullptr) {
            dv_si_fileio_glob_destruct(g);
            return ENOMEM;
        }
        *name = copy;
        return 0;
    }
}

} // namespace

extern "C" dv_err_t dv_si_fileio_glob_construct(dv_glob_t *g, const char *pattern)
{
    if (g == nullptr)
        return EINVAL;
    memset(g, 0, sizeof *g);
    if (pattern == nullptr)
        return EINVAL;
    g->w = dv_si_compile_pattern(pattern);
    return g->w == nullptr ? EINVAL : 0;
}

extern "C" dv_err_t dv_si_fileio_glob_open(dv_glob_t *g, const char *directory, char **name)
{
    if (g == nullptr || directory == nullptr || name == nullptr)
        return EINVAL;
    *name = nullptr;
    free(g->RD_dbuf);
    g->RD_d = nullptr;
    g->RD_dbuf = static_cast<struct dirent *>(malloc(sizeof(struct dirent)));
    if (g->dirp != nullptr) {
        closedir(g->dirp);
        g->dirp = nullptr;
    }
    if (g->RD_dbuf == nullptr) {
        dv_si_fileio_glob_destruct(g);
        return ENOMEM;
    }
    g->dirp = opendir(directory);
    if (g->dirp == nullptr) {
        dv_si_fileio_glob_destruct(g);
        return EINVAL;
    }
    return nextMatch(g, name);
}

extern "C" dv_err_t dv_si_fileio_glob_next(dv_glob_t *g, char **name)
{
    if (g == nullptr || name == nullptr)
        return EINVAL;
    return nextMatch(g, name);
}

extern "C" dv_err_t dv_si_fileio_glob_destruct(dv_glob_t *g)
{
    if (g == nullptr)
        return EINVAL;
    dv_si_free_wildcard(g->w);
    g->w = nullptr;
    if (g->dirp != nullptr) {
        closedir(g->dirp);
        g->dirp = nullptr;
    }
    free(g->RD_dbuf);
    g->RD_dbuf = nullptr;
    g->RD_d = nullptr;
    return 0;
}

extern "C" dv_err_t dv_si_fileio_glob(const char *directory, const char *pattern,
                                      char **names, int *count)
{
    if (names == nullptr || count == nullptr || *count <= 0)
        return EINVAL;
    dv_glob_t g;
    dv_err_t rc = dv_si_fileio_glob_construct(&g, pattern);
    if (rc != 0)
        return rc;
    char *name = nullptr;
    rc = dv_si_fileio_glob_open(&g, directory, &name);
    int stored = 0;
    while (rc == 0 && name != nullptr && stored < *count) {
        names[stored++] = name;
        rc = dv_si_fileio_glob_next(&g, &name);
    }
    if (rc == 0)
        free(name);  // fetched beyond the room the caller gave
    dv_si_fileio_glob_destruct(&g);
    if (rc != 0 && rc != ENOENT) {
        for (int i = 0; i < stored; i++) {
            free(names[i]);
            names[i] = nullptr;
        }
        *count = 0;
        return rc;
    }
    *count = stored;
    return 0;
}
