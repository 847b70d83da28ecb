// Per-thread lock tables: every tracked lock a thread holds is recorded here
// so that a thread ending with a lock still held can be caught and reported.
#include <stdarg.h>
#include <stdio.h>
#include <string.h>
#include <unistd.h>

#include "dv_si_error.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "thread/si_thread_private.h"

namespace {

// The dump must work from a failing thread: stack buffer, one write a line.
void dumpLine(const char *fmt, ...) __attribute__((format(printf, 1, 2)));
void dumpLine(const char *fmt, ...)
{
    char buf[512];
    va_list ap;
    va_start(ap, fmt);
    int n = vsnprintf(buf, sizeof buf, fmt, ap);
    va_end(ap);
    if (n < 0)
        return;
    size_t len = (size_t)n < sizeof buf ? (size_t)n : sizeof buf - 1;
    ssize_t rc = write(2, buf, len);
    (void)rc;
}

void clearEntry(si_lockTableElement_t *e)
{
    e->type = SI_EMPTYLOCK;
    e->lock = nullptr;
}

// Squeezes the holes below last out of the table.
void compact(si_lockTable_t *t)
{
    int i = 0;
    while (i < t->last) {
        if (t->locks[i].type == SI_EMPTYLOCK) {
            memmove(&t->locks[i], &t->locks[i + 1],
                    (size_t)(t->last - i) * sizeof t->locks[0]);
            clearEntry(&t->locks[t->last]);
            t->last--;
        } else {
            i++;
        }
    }
}

} // namespace

extern "C" {

si_lockTable_t *dv_si_thread_getLockTable(void)
{
    return si_thread_current_locktable();
}

void si_thread_recordLock(void *lock, si_locktype_t type)
{
    si_lockTable_t *t = si_thread_current_locktable();
    if (t == nullptr)
        return;
    if (t->last >= SI_LOCKTABLE_ENTRIES - 1) {
        compact(t);
        if (t->last >= SI_LOCKTABLE_ENTRIES - 1) {
            char text[500];
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
#pragma GCC diagnostic ignored "-Wformat-security"
            snprintf(text, sizeof text, dv_si_strerror(THREAD_ELOCKTBLFULL),
                     SI_LOCKTABLE_ENTRIES);
#pragma GCC diagnostic pop
            dv_si_syslog(SI_LOG_ERR, "%s-%s-%s\n", "MISC", "E", text);
            return;
        }
    }
    t->last++;
    t->locks[t->last].type = type;
    t->locks[t->last].lock = lock;
}

void si_thread_releaseLock(void *lock)
{
    si_lockTable_t *t = si_thread_current_locktable();
    if (t == nullptr || t->last < 0)
        return;
    if (t->locks[t->last].lock == lock) {
        clearEntry(&t->locks[t->last]);
        t->last--;
        return;
    }
    for (int i = t->last - 1; i >= 0; i--) {
        if (t->locks[i].lock == lock) {
            clearEntry(&t->locks[i]);
            return;
        }
    }
}

void si_thread_upgradeLock(void *lock, si_locktype_t)
{
    si_lockTable_t *t = si_thread_current_locktable();
    if (t == nullptr)
        return;
    for (int i = t->last; i >= 0; i--) {
        if (t->locks[i].lock == lock) {
            t->locks[i].type = SI_WRITELOCK;
            return;
        }
    }
}

dv_bool_t si_thread_holdingLocks(void)
{
    si_lockTable_t *t = si_thread_current_locktable();
    if (t == nullptr)
        return 0;
    for (int i = 0; i <= t->last; i++) {
        if (t->locks[i].type != SI_EMPTYLOCK)
            return 1;
    }
    return 0;
}

void si_thread_lockExitCheck(void)
{
    if (!si_thread_holdingLocks())
        return;
    dv_si_syslog(SI_LOG_CRIT, "%s-%s-%s\n", "MISC", "F",
                 dv_si_strerror(THREAD_ELOCKHELD));
    char name[64];
    snprintf(name, sizeof name, "si_thread_t %d", (int)dv_si_thread_self());
    dv_si_thread_dump_locktable(si_thread_current_locktable(), name);
    dv_si_panic_internal(__FILE__, (unsigned)__LINE__);
}

void dv_si_thread_dump_locktable(si_lockTable_t *table, const char *name)
{
    if (table == nullptr || table->magic != SI_LOCKTABLE_MAGIC)
        return;
    dumpLine("Thread %d (%d)  %.99s\n", (int)table->id, table->osid,
             name != nullptr ? name : "");
    bool printed = false;
    for (int i = 0; i <= table->last && i < SI_LOCKTABLE_ENTRIES; i++) {
        const si_lockTableElement_t &e = table->locks[i];
        switch (e.type) {
        case SI_MUTEX:
            dumpLine("    MUTEX       %p\n", e.lock);
            break;
        case SI_READLOCK:
            dumpLine("    READLOCK    %p\n", e.lock);
            break;
        case SI_WRITELOCK:
            dumpLine("    WRITELOCK   %p\n", e.lock);
            break;
        case SI_TINY_MUTEX:
            dumpLine("    TINY_MUTEX  %p\n", e.lock);
            break;
        default:
            continue;
        }
        printed = true;
    }
    if (!printed)
        dumpLine("    none\n");
}

} // extern "C"
