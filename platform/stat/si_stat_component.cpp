// System statistics: start-up, contexts, where the proc files are, and the
// services enumeration (there are no services on this platform).
#include <errno.h>
#include <limits.h>
#include <mntent.h>
#include <pthread.h>
#include <stdlib.h>
#include <string.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_init.h"
#include "dv_si_stat.h"
#include "stat/si_stat_internal.h"

namespace {

const char *const kDefaultProcRoot = "/proc";
const char *const kDefaultMountTable = "/etc/mtab";

// The readers may run on any thread, the test seam too.
pthread_mutex_t sources_lock = PTHREAD_MUTEX_INITIALIZER;
char proc_root[PATH_MAX] = "/proc";
char mount_table[PATH_MAX] = "/etc/mtab";

bool copy_source(char *dst, const char *src)
{
    size_t n = strlen(src);
    if (n >= PATH_MAX)
        return false;
    memcpy(dst, src, n + 1);
    return true;
}

void text_free(si_stat_text *t)
{
    free(t->data);
    t->data = nullptr;
    t->size = 0;
}

} // namespace

bool si_stat_proc_path(char *buf, size_t size, const char *rel)
{
    pthread_mutex_lock(&sources_lock);
    int n = snprintf(buf, size, "%s/%s", proc_root, rel);
    pthread_mutex_unlock(&sources_lock);
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool si_stat_mount_table(char *buf, size_t size)
{
    pthread_mutex_lock(&sources_lock);
    int n = snprintf(buf, size, "%s", mount_table);
    pthread_mutex_unlock(&sources_lock);
    return n >= 0 && static_cast<size_t>(n) < size;
}

bool si_stat_text_reserve(si_stat_text *t, size_t size)
{
    if (t->size >= size)
        return true;
    char *grown = static_cast<char *>(realloc(t->data, size));
    if (grown == nullptr)
        return false;
    t->data = grown;
    t->size = size;
    return true;
}

bool si_stat_text_set(si_stat_text *t, const char *src, size_t n)
{
    if (!si_stat_text_reserve(t, n + 1))
        return false;
    memcpy(t->data, src, n);
    t->data[n] = '\0';
    return true;
}

si_stat_private *si_stat_priv(si_stat_t *ctx)
{
    if (ctx == nullptr || ctx->magic != SI_STAT_MAGIC || ctx->sysdata == nullptr)
        return nullptr;
    return static_cast<si_stat_private *>(ctx->sysdata);
}

extern "C" {

dv_err_t si_stat_set_sources(const char *procRoot, const char *mountTable)
{
    const char *root = procRoot != nullptr ? procRoot : kDefaultProcRoot;
    const char *table = mountTable != nullptr ? mountTable : kDefaultMountTable;
    if (strlen(root) >= PATH_MAX || strlen(table) >= PATH_MAX)
        return ENAMETOOLONG;
    pthread_mutex_lock(&sources_lock);
    copy_source(proc_root, root);
    copy_source(mount_table, table);
    pthread_mutex_unlock(&sources_lock);
    return 0;
}

dv_err_t dv_si_stat_component_init(void)
{
    return 0;
}

dv_err_t dv_si_stat_init(si_stat_t *ctx)
{
    if (ctx == nullptr)
        return EINVAL;
    void *state = calloc(1, sizeof(si_stat_private));
    if (state == nullptr)
        return ENOMEM;
    ctx->sysdata = state;
    ctx->magic = SI_STAT_MAGIC;
    return 0;
}

dv_err_t dv_si_stat_destroy(si_stat_t *ctx)
{
    si_stat_private *p = si_stat_priv(ctx);
    if (p == nullptr)
        return EINVAL;
    if (p->mounts != nullptr)
        endmntent(p->mounts);
    if (p->procdir != nullptr)
        closedir(p->procdir);
    free(p->cpus);
    text_free(&p->cmdline);
    text_free(&p->command);
    text_free(&p->line);
    text_free(&p->mntpoint);
    text_free(&p->devname);
    free(p);
    ctx->sysdata = nullptr;
    ctx->magic = SI_STAT_MAGIC_DESTROYED;
    return 0;
}

dv_err_t si_stat_cycle(si_stat_t *)
{
    return 0;
}

dv_err_t dv_si_get_service_stats_first(si_stat_t *, si_service_stat_t *, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    return ENOENT;
}

dv_err_t dv_si_get_service_stats_next(si_stat_t *, si_service_stat_t *, si_uint32_t *mask)
{
    if (mask != nullptr)
        *mask = 0;
    return ENOENT;
}

} // extern "C"
