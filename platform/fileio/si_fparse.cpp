// File-name completion and path search: six-field specifications merged
// field by field, "../" and "./" resolved in the text.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <atomic>
#include <initializer_list>

#include "dv_si_fparse.h"
#include "dv_si_syslog.h"
#include "dv_si_wildcard.h"

namespace {

const char SUBTYPE_PATTERN[] = ".bak|.<->|.\\~<->\\~";

// Longest current directory that is merged (room for "/" and the end).
const size_t CWD_MAX = DV_FP_MAXLEN - 2;

// Shared read-only once compiled.
std::atomic<dv_wildcard_t *> subtypePattern{nullptr};

dv_wildcard_t *compileSubtypePattern()
{
    dv_wildcard_t *w = subtypePattern.load(std::memory_order_acquire);
    if (w != nullptr)
        return w;
    w = dv_si_compile_pattern(SUBTYPE_PATTERN);
    if (w == nullptr)
        return nullptr;
    dv_wildcard_t *expected = nullptr;
    if (!subtypePattern.compare_exchange_strong(expected, w, std::memory_order_acq_rel)) {
        dv_si_free_wildcard(w);  // another thread was first
        return expected;
    }
    return w;
}

struct part {
    const char *addr;
    size_t length;
};

struct file_spec {
    char all[DV_FP_MAXLEN + 1];
    part scheme, host, directory, filename, type, subtype;
    size_t allsize;  // capacity for the text
};

// Last occurrence of c among the first n characters of s.
const char *lastOf(const char *s, size_t n, char c)
{
    while (n > 0) {
        n--;
        if (s[n] == c)
            return s + n;
    }
    return nullptr;
}

// Locates the six fields in the text.
void locate(file_spec *fs)
{
    const char *t = fs->all;
    size_t n = strlen(t);
    size_t pos = 0;

    const char *colon = strchr(t, ':');
    fs->scheme = {t, colon != nullptr ? static_cast<size_t>(colon - t) + 1 : 0};
    pos = fs->scheme.length;

    fs->host = {t + pos, 0};
    if (t[pos] == '/' && t[pos + 1] == '/') {
        const char *slash = strchr(t + pos + 2, '/');
        if (slash != nullptr) {
            fs->host.length = static_cast<size_t>(slash - (t + pos));
            pos += fs->host.length;
        }
    }

    const char *last = lastOf(t + pos, n - pos, '/');
    fs->directory = {t + pos, last != nullptr ? static_cast<size_t>(last - (t + pos)) + 1 : 0};
    pos += fs->directory.length;

    const char *name = t + pos;
    size_t namelen = n - pos;
    fs->subtype = {name + namelen, 0};
    const char *dot = lastOf(name, namelen, '.');
    dv_wildcard_t *w = compileSubtypePattern();
    if (dot != nullptr && w != nullptr && dv_si_match_wildcard(w, dot) == 0) {
        fs->subtype = {dot, namelen - static_cast<size_t>(dot - name)};
        namelen = static_cast<size_t>(dot - name);
    }
    dot = lastOf(name, namelen, '.');
    fs->type = {name + namelen, 0};
    if (dot != nullptr) {
        fs->type = {dot, namelen - static_cast<size_t>(dot - name)};
        namelen = static_cast<size_t>(dot - name);
    }
    fs->filename = {name, namelen};
}

void setText(file_spec *fs, const char *text, size_t allsize)
{
    size_t n = strlen(text);
    memcpy(fs->all, text, n + 1);
    fs->allsize = allsize;
    locate(fs);
}

bool startsWith(const char *s, size_t n, const char *prefix)
{
    size_t k = strlen(prefix);
    return n >= k && memcmp(s, prefix, k) == 0;
}

// Appends n characters to an output buffer, tracking its length.
void append(char *out, size_t &len, const char *s, size_t n)
{
    memcpy(out + len, s, n);
    len += n;
    out[len] = '\0';
}

// Drops the last component of a directory ("/a/b/" -> "/a/", "a/" -> "").
void dropLastComponent(const char *e, size_t &n)
{
    if (n == 1 && e[0] == '/')
        return;
    size_t k = n;
    if (k > 0 && e[k - 1] == '/')
        k--;
    const char *slash = lastOf(e, k, '/');
    n = slash != nullptr ? static_cast<size_t>(slash - e) + 1 : 0;
}

// The current directory, when it can be read and is short enough to merge.
bool currentDirectory(char *buf, size_t size)
{
    if (getcwd(buf, size) == nullptr)
        return false;
    return strlen(buf) <= CWD_MAX;
}

// Directory of the merge of L into R: R's directory d, completed from L's e.
void mergeDirectory(const part &rd, const part &ld, char *out, size_t &len)
{
    const char *d = rd.addr;
    size_t dn = rd.length;
    const char *e = ld.addr;
    size_t en = ld.length;
    while (dn > 0 && en > 0) {
        if (startsWith(d, dn, "./")) {
            en = 0;
        } else if (startsWith(d, dn, "../")) {
            d += 3;
            dn -= 3;
            dropLastComponent(e, en);
        } else {
            break;
        }
    }

    len = 0;
    out[0] = '\0';
    if (dn == 0) {
        append(out, len, e, en);
        return;
    }
    if (startsWith(d, dn, "./")) {
        char cwd[DV_FP_MAXLEN + 1];
        if (currentDirectory(cwd, sizeof cwd)) {
            append(out, len, cwd, strlen(cwd));
            append(out, len, "/", 1);
            append(out, len, d + 2, dn - 2);
        } else {
            append(out, len, d, dn);  // no current directory: left incomplete
        }
        return;
    }
    if (startsWith(d, dn, "../")) {
        append(out, len, d, dn);
        return;
    }
    bool dAbs = d[0] == '/';
    bool eAbs = en > 0 && e[0] == '/';
    if (eAbs && !dAbs) {
        append(out, len, e, en);
        append(out, len, d, dn);
    } else if (!eAbs && dAbs) {
        append(out, len, d, dn);
        append(out, len, e, en);
    } else {
        append(out, len, d, dn);
    }
}

const part &either(const part &r, const part &l)
{
    return r.length > 0 ? r : l;
}

// Merges the lower-priority L into R; R's non-empty fields win.
dv_err_t merge(file_spec *r, const file_spec *l)
{
    // d and e are each at most the text limit; the current directory adds as much again.
    char dir[3 * DV_FP_MAXLEN + 2];
    size_t dirlen = 0;
    mergeDirectory(r->directory, l->directory, dir, dirlen);

    const part pieces[] = {
        either(r->scheme, l->scheme),
        either(r->host, l->host),
        {dir, dirlen},
        either(r->filename, l->filename),
        either(r->type, l->type),
        either(r->subtype, l->subtype),
    };
    size_t total = 0;
    for (const part &p : pieces)
        total += p.length;
    if (total > r->allsize)
        return E2BIG;

    char text[DV_FP_MAXLEN + 1];
    size_t len = 0;
    text[0] = '\0';
    for (const part &p : pieces)
        append(text, len, p.addr, p.length);
    memcpy(r->all, text, len + 1);
    locate(r);
    return 0;
}

// '/a/b/../c' -> '/a/c'; stops at a "../" at the start or one with no "/"
// before the component it would remove.
void resolveParents(char *t)
{
    for (;;) {
        char *p = strstr(t, "../");
        if (p == nullptr || p == t)
            return;
        size_t at = static_cast<size_t>(p - t);
        const char *slash = at >= 2 ? lastOf(t, at - 1, '/') : nullptr;
        if (slash == nullptr)
            return;
        char *from = t + (slash - t);
        memmove(from, p + 2, strlen(p + 2) + 1);
    }
}

// Removes every "./" except one at the very start.
void removeCurrent(char *t)
{
    if (t[0] == '\0')
        return;
    for (;;) {
        char *p = strstr(t + 1, "./");
        if (p == nullptr)
            return;
        memmove(p, p + 2, strlen(p + 2) + 1);
    }
}

// Start of the first non-empty field among the given ones, or null.
const char *firstNonEmpty(std::initializer_list<const part *> parts)
{
    for (const part *p : parts) {
        if (p->length > 0)
            return p->addr;
    }
    return nullptr;
}

} // namespace

extern "C" dv_err_t dv_si_pathparse_init(void)
{
    if (compileSubtypePattern() == nullptr) {
        dv_si_syslog(2, "si_fparse unable to compile wildcard pattern\n");
        return EINVAL;
    }
    return 0;
}

extern "C" dv_err_t dv_si_fparse(const char *primary, const char *deflt, const char *related,
                                 int option, dv_fparse_fld_t field,
                                 char *buffer, size_t bufsize, dv_bool_t slashcvt)
{
    (void)slashcvt;  // names use "/" only here
    if (buffer == nullptr)
        return EINVAL;

    // The result keeps room for its terminator.
    size_t capacity = bufsize > 0 ? bufsize - 1 : 0;
    if (capacity > DV_FP_MAXLEN)
        capacity = DV_FP_MAXLEN;

    file_spec result;
    setText(&result, "", capacity);

    const char *specs[] = {primary, deflt, related};
    const int refuse[] = {DV_FP_NOESCAPE_PRIMARY, DV_FP_NOESCAPE_DEFAULT, DV_FP_NOESCAPE_RELATED};
    file_spec lower;
    for (int i = 0; i < 3; i++) {
        const char *s = specs[i];
        if (s == nullptr || s[0] == '\0')
            continue;
        if (strlen(s) > DV_FP_MAXLEN)
            return E2BIG;
        if ((option & refuse[i]) != 0 && strstr(s, "../") != nullptr)
            return EINVAL;
        setText(&lower, s, DV_FP_MAXLEN);
        dv_err_t rc = merge(&result, &lower);
        if (rc != 0)
            return rc;
    }

    if ((option & DV_FP_NOCWD) == 0) {
        char cwd[DV_FP_MAXLEN + 1];
        if (currentDirectory(cwd, sizeof cwd)) {
            strcat(cwd, "/");
            setText(&lower, cwd, DV_FP_MAXLEN);
            dv_err_t rc = merge(&result, &lower);
            if (rc != 0)
                return rc;
        }
    }

    resolveParents(result.all);
    if (strstr(result.all, "../") == nullptr)
        removeCurrent(result.all);
    locate(&result);

    // The text is at most capacity long, so the cleared buffer terminates it.
    memset(buffer, 0, bufsize);
    const part *fields[] = {&result.scheme, &result.host, &result.directory,
                            &result.filename, &result.type, &result.subtype};
    part out = {nullptr, 0};
    switch (field) {
    case DV_FP_SCHEME:
    case DV_FP_HOST:
    case DV_FP_DIRECTORY:
    case DV_FP_FILENAME:
    case DV_FP_TYPE:
    case DV_FP_SUBTYPE:
        out = *fields[field - DV_FP_SCHEME];
        break;
    case DV_FP_FILESPEC:
        out.addr = firstNonEmpty({&result.directory, &result.filename, &result.type,
                                  &result.subtype});
        break;
    case DV_FP_FILETYPESUB:
        out.addr = firstNonEmpty({&result.filename, &result.type, &result.subtype});
        break;
    default:
        out.addr = result.all;
        break;
    }
    if (out.addr != nullptr && out.length == 0 && (field < DV_FP_SCHEME || field > DV_FP_SUBTYPE))
        out.length = strlen(out.addr);
    if (out.length > 0)
        memcpy(buffer, out.addr, out.length);
    return 0;
}

extern "C" dv_bool_t dv_si_can_access(const char *path, int rights, dv_bool_t create)
{
    if (path == nullptr)
        return 0;
    if (create) {
        if (access(path, F_OK) == 0)
            return (rights & DV_PP_WRITE) != 0;
        char dir[DV_FP_MAXLEN + 1];
        if (dv_si_fparse(path, nullptr, nullptr, 0, DV_FP_DIRECTORY, dir, sizeof dir, 0) != 0)
            return 0;
        return access(dir, W_OK) == 0;
    }
    int mode = 0;
    if ((rights & DV_PP_READ) != 0)
        mode |= R_OK;
    if ((rights & (DV_PP_WRITE | DV_PP_CREATE)) != 0)
        mode |= W_OK;
    if ((rights & DV_PP_EXECUTE) != 0)
        mode |= X_OK;
    return access(path, mode != 0 ? mode : F_OK) == 0;
}

extern "C" dv_err_t dv_si_pathparse(const char *filename, const char *dirlist,
                                    const char *related, int options,
                                    char *buffer, size_t bufsize)
{
    if (bufsize == 0 || static_cast<unsigned>(options) >= 128 || buffer == nullptr)
        return EINVAL;
    int rights = options & (DV_PP_READ | DV_PP_WRITE | DV_PP_EXECUTE);
    dv_bool_t create = (options & DV_PP_CREATE) != 0;
    int fpopt = options & (DV_FP_NOESCAPE_PRIMARY | DV_FP_NOESCAPE_DEFAULT | DV_FP_NOESCAPE_RELATED);

    const char *list = dirlist;
    if (list != nullptr && list[0] == '$') {
        list = getenv(list + 1);
        if (list == nullptr)
            return EINVAL;
    }

    if (list == nullptr || list[0] == '\0') {
        dv_err_t rc = dv_si_fparse(filename, nullptr, related, fpopt, DV_FP_FILESPEC,
                                   buffer, bufsize, 0);
        if (rc != 0)
            return rc;
        if (dv_si_can_access(buffer, rights, create))
            return 0;
    } else {
        const char *p = list;
        while (*p != '\0') {
            const char *end = strchr(p, ':');
            size_t n = end != nullptr ? static_cast<size_t>(end - p) : strlen(p);
            const char *next = end != nullptr ? end + 1 : p + n;
            if (n > 0) {
                if (n >= CWD_MAX)
                    return E2BIG;
                char dir[DV_FP_MAXLEN + 1];
                memcpy(dir, p, n);
                dir[n] = '/';
                dir[n + 1] = '\0';
                dv_err_t rc = dv_si_fparse(filename, dir, related, fpopt, DV_FP_FILESPEC,
                                           buffer, bufsize, 0);
                if (rc != 0)
                    return rc;
                if (dv_si_can_access(buffer, rights, create))
                    return 0;
            }
            p = next;
        }
    }
    memset(buffer, 0, bufsize);
    return ENOENT;
}
