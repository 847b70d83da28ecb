// The error registry: facility tables by base, names to numbers, and the
// per-thread buffers that hold generated texts.
#include <errno.h>
#include <search.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DV_SI_ERROR_NO_STATIC_REGISTRARS
#include "dv_si_error.h"
#include "dv_si_mutex.h"
#include "dv_si_syslog.h"
#include "dv_si_thread.h"
#include "dv_si_wildcard.h"
#include "misc/si_error_internal.h"

namespace {

struct si_error_table {
    dv_err_t base;
    uint32_t nmsgs;
    const char *const *names;
    const char *const *msgs;
    unsigned char *flags;
};

struct private_data {
    char text[257];
    char table[DV_ERR_TABLE_NAME_LEN];
};

// Both trees only grow; their nodes live for the process.
void *table_root = nullptr;
void *name_root = nullptr;

bool component_once = false;
// Until the component has started there is one thread: no lock, and one
// shared buffer.
bool component_started = false;
si_mutex_untracked_t error_lock;
si_thread_key_t buffer_key;
private_data startup_buffer;

char no_memory_text[] = "!MEM";

class ErrorLock {
public:
    ErrorLock() : held_(component_started)
    {
        if (held_ && dv_si_mutex_untracked_lock(&error_lock) != 0)
            DV_SI_PANIC();
    }
    ~ErrorLock()
    {
        if (held_ && dv_si_mutex_untracked_unlock(&error_lock) != 0)
            DV_SI_PANIC();
    }
    ErrorLock(const ErrorLock &) = delete;
    ErrorLock &operator=(const ErrorLock &) = delete;

private:
    bool held_;
};

int compare_base(const void *a, const void *b)
{
    dv_err_t x = static_cast<const si_error_table *>(a)->base;
    dv_err_t y = static_cast<const si_error_table *>(b)->base;
    return x < y ? -1 : x > y ? 1 : 0;
}

int compare_name(const void *a, const void *b)
{
    return strcmp(static_cast<const si_error_pair *>(a)->name,
                  static_cast<const si_error_pair *>(b)->name);
}

private_data *thread_buffer()
{
    if (!component_started)
        return &startup_buffer;
    auto *pd = static_cast<private_data *>(dv_si_thread_getspecific(buffer_key));
    if (pd != nullptr)
        return pd;
    pd = static_cast<private_data *>(calloc(1, sizeof *pd));
    if (pd == nullptr)
        return nullptr;
    if (dv_si_thread_setspecific(buffer_key, pd) != 0) {
        free(pd);
        return nullptr;
    }
    return pd;
}

char code_char(unsigned code)
{
    if (code <= 26)
        return static_cast<char>('A' + code - 1);
    if (code <= 52)
        return static_cast<char>('a' + code - 27);
    if (code <= 62)
        return static_cast<char>('0' + code - 53);
    return '_';
}

// The three per-name patterns; a variable that is unset or does not compile
// contributes nothing.
struct NamePatterns {
    static constexpr const char *vars[3] = {"DV_FORCE_WARNING", "DV_FORCE_TRACE",
                                            "DV_SPECIAL_TRACE"};
    dv_wildcard_t *p[3] = {nullptr, nullptr, nullptr};
    bool bad[3] = {false, false, false};

    NamePatterns()
    {
        for (int i = 0; i < 3; ++i) {
            const char *v = getenv(vars[i]);
            if (v == nullptr)
                continue;
            p[i] = dv_si_compile_pattern(v);
            bad[i] = p[i] == nullptr;
        }
    }
    ~NamePatterns()
    {
        for (dv_wildcard_t *w : p)
            dv_si_free_wildcard(w);
    }
    NamePatterns(const NamePatterns &) = delete;
    NamePatterns &operator=(const NamePatterns &) = delete;

    // Bit i set (1 warn, 2 trace, 4 special trace) when pattern i matches.
    dv_err_flags_t flags(const char *name) const
    {
        dv_err_flags_t f = 0;
        for (int i = 0; i < 3; ++i)
            if (p[i] != nullptr && dv_si_match_wildcard(p[i], name) == 0)
                f |= 1u << i;
        return f;
    }
};
constexpr const char *NamePatterns::vars[3];

void log_bad_pattern(const char *value, const char *var)
{
    dv_si_syslog(SI_LOG_ERR, dv_si_strerror(MISC_EBADDV_FORCE_VAR), value, var);
}

// Flags forced on a whole facility. Asked about "?", it reports variables
// that do not compile; only the error component asks, once.
dv_err_flags_t table_flags(const char *facility)
{
    static const struct {
        const char *var;
        dv_err_flags_t bit;
    } vars[] = {{"DV_FORCE_TABLE_WARNING", SI_ERR_FORCE_WARN},
                {"DV_FORCE_TABLE_TRACE", SI_ERR_FORCE_TRACE}};
    dv_err_flags_t f = 0;
    for (const auto &v : vars) {
        const char *value = getenv(v.var);
        if (value == nullptr)
            continue;
        dv_wildcard_t *w = dv_si_compile_pattern(value);
        if (w == nullptr) {
            if (strcmp(facility, "?") == 0)
                log_bad_pattern(value, v.var);
            continue;
        }
        if (dv_si_match_wildcard(w, facility) == 0)
            f |= v.bit;
        dv_si_free_wildcard(w);
    }
    return f;
}

} // namespace

extern "C" {

char *dv_si_error_table_name(dv_err_t errcode, char *buffer)
{
    uint32_t packed = (static_cast<uint32_t>(errcode) >> 8) & 0xFFFFFFu;
    char *out = buffer;
    bool seen = false;
    for (int shift = 18; shift >= 0; shift -= 6) {
        unsigned code = (packed >> shift) & 63u;
        if (!seen && code == 0)
            continue;
        seen = true;
        if (code == 0) {
            strcpy(buffer, "????");
            return buffer;
        }
        *out++ = code_char(code);
    }
    *out = '\0';
    return buffer;
}

dv_err_t dv_si_error_messages(const char *const *msgs, const char *const *names,
                              dv_err_t base, unsigned nmsgs)
{
    if (base == 0 || (base & 0xFF) != 0 || nmsgs > DV_ERR_TABLE_MAX)
        return EINVAL;
    if (nmsgs == 0)
        return 0;
    if (msgs == nullptr)
        return EFAULT;

    ErrorLock lock;
    auto *t = static_cast<si_error_table *>(malloc(sizeof(si_error_table)));
    auto *flags = static_cast<unsigned char *>(calloc(nmsgs, 1));
    if (t == nullptr || flags == nullptr) {
        free(t);
        free(flags);
        return ENOMEM;
    }
    *t = si_error_table{base, nmsgs, names, msgs, flags};
    void *node = tsearch(t, &table_root, compare_base);
    if (node == nullptr || *static_cast<si_error_table **>(node) != t) {
        // First registration of a facility wins.
        free(flags);
        free(t);
        return node == nullptr ? ENOMEM : 0;
    }

    char facility[DV_ERR_TABLE_NAME_LEN];
    dv_si_error_table_name(base, facility);
    const dv_err_flags_t tflags = table_flags(facility);
    NamePatterns patterns;
    for (unsigned i = 0; i < nmsgs; ++i) {
        flags[i] = static_cast<unsigned char>(tflags);
        if (names == nullptr || names[i] == nullptr)
            continue;
        flags[i] |= static_cast<unsigned char>(patterns.flags(names[i]));
        auto *pair = static_cast<si_error_pair *>(malloc(sizeof(si_error_pair)));
        if (pair == nullptr)
            return ENOMEM;
        *pair = si_error_pair{names[i], static_cast<dv_err_t>(static_cast<uint32_t>(base) + i),
                              flags[i]};
        void *pnode = tsearch(pair, &name_root, compare_name);
        if (pnode == nullptr) {
            free(pair);
            return ENOMEM;
        }
        if (*static_cast<si_error_pair **>(pnode) != pair)
            free(pair);
    }
    return 0;
}

dv_bool_t dv_si_get_error_info(dv_err_t errcode, const char **table,
                               const char **name, const char **text,
                               dv_err_flags_t *flags)
{
    if (errcode == 0) {
        dv_si_get_error_info(MISC_NORMAL, nullptr, nullptr, text, flags);
        if (table != nullptr)
            *table = "<OK>";
        if (name != nullptr)
            *name = "<OK>";
        return 1;
    }

    const unsigned index = DV_ERR_INDEX(errcode);
    const dv_err_t base = DV_ERR_BASE(errcode);
    private_data *pd = nullptr;
    if (table != nullptr || text != nullptr)
        pd = thread_buffer();

    if (table != nullptr) {
        if (pd == nullptr) {
            *table = no_memory_text;
        } else {
            dv_si_error_table_name(errcode, pd->table);
            *table = pd->table[0] != '\0' ? pd->table : "<SYS>";
        }
    }

    {
        ErrorLock lock;
        si_error_table key{base, 0, nullptr, nullptr, nullptr};
        void *node = tfind(&key, &table_root, compare_base);
        if (node != nullptr) {
            const si_error_table *t = *static_cast<si_error_table **>(node);
            // A hole in a table (no text) reads like a missing entry.
            if (index < t->nmsgs && t->msgs[index] != nullptr) {
                if (name != nullptr) {
                    const char *n = t->names != nullptr ? t->names[index] : nullptr;
                    *name = n != nullptr ? n : "???";
                }
                if (text != nullptr)
                    *text = t->msgs[index];
                if (flags != nullptr)
                    *flags = t->flags[index];
                return 1;
            }
        }
    }

    if (name != nullptr || flags != nullptr) {
        const char *n = "???";
        dv_err_flags_t f = 0;
        for (unsigned i = 0; i < si_error_system_name_count; ++i) {
            if (si_error_system_names[i].number == errcode) {
                n = si_error_system_names[i].name;
                f = si_error_system_names[i].flags;
                break;
            }
        }
        if (name != nullptr)
            *name = n;
        if (flags != nullptr)
            *flags = f;
    }

    // strerror of a system number; anything above 767 has no system text.
    const char *sys = nullptr;
    if (errcode <= 767) {
        sys = strerror(errcode);
        if (sys != nullptr && sys[0] == '\0')
            sys = nullptr;
    }
    if (text != nullptr) {
        if (pd == nullptr) {
            *text = no_memory_text;
        } else {
            if (errcode == -1)
                snprintf(pd->text, sizeof pd->text, "Error -1");
            else if (sys != nullptr)
                snprintf(pd->text, sizeof pd->text, "%.256s", sys);
            else {
                char facility[DV_ERR_TABLE_NAME_LEN];
                dv_si_error_table_name(errcode, facility);
                snprintf(pd->text, sizeof pd->text, "%s Error %d", facility,
                         static_cast<int>(index));
            }
            *text = pd->text;
        }
    }
    return sys != nullptr;
}

const char *dv_si_strerror(dv_err_t errcode)
{
    const char *text = nullptr;
    dv_si_get_error_info(errcode, nullptr, nullptr, &text, nullptr);
    return text;
}

const char *dv_si_error_name(dv_err_t errcode)
{
    const char *name = nullptr;
    dv_si_get_error_info(errcode, nullptr, &name, nullptr, nullptr);
    return name;
}

dv_err_t dv_si_error_number(const char *name)
{
    if (name == nullptr)
        return MISC_ENOERRNUMBER;
    si_error_pair key{name, 0, 0};
    ErrorLock lock;
    void *node = tfind(&key, &name_root, compare_name);
    return node != nullptr ? (*static_cast<si_error_pair **>(node))->number
                           : MISC_ENOERRNUMBER;
}

dv_err_t dv_si_error_component_init(void)
{
    if (component_once)
        return 0;
    component_once = true;

    if (dv_si_mutex_untracked_init(&error_lock, nullptr) != 0)
        return 1;
    if (dv_si_thread_keycreate(&buffer_key, free) != 0)
        return 1;
    component_started = true;

    const dv_err_flags_t sysflags = table_flags("<SYS>");
    bool bad[3];
    const char *values[3];
    {
        NamePatterns patterns;
        for (int i = 0; i < 3; ++i) {
            bad[i] = patterns.bad[i];
            values[i] = getenv(NamePatterns::vars[i]);
        }
        ErrorLock lock;
        for (unsigned i = 0; i < si_error_system_name_count; ++i) {
            si_error_pair *pair = &si_error_system_names[i];
            if (tsearch(pair, &name_root, compare_name) == nullptr)
                return ENOMEM;
            pair->flags = sysflags | patterns.flags(pair->name);
        }
    }
    _dv_MISC_error_table_init();

    for (int i = 0; i < 3; ++i)
        if (bad[i])
            log_bad_pattern(values[i], NamePatterns::vars[i]);
    table_flags("?");
    return 0;
}

} // extern "C"
