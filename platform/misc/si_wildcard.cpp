// The layer's wildcard language: compiled once into one node list per term,
// matched many times without allocating.
#include <errno.h>
#include <stdlib.h>
#include <string.h>

#include "dv_si_rwlock.h"
#include "dv_si_wildcard.h"
#include "misc/si_wildcard_internal.h"

namespace {

const size_t NODE_GROWTH = 2;

Basic *newBasic()
{
    Basic *b = static_cast<Basic *>(calloc(1, sizeof(Basic)));
    if (b == nullptr)
        return nullptr;
    b->nodes = static_cast<Node *>(calloc(NODE_GROWTH, sizeof(Node)));
    if (b->nodes == nullptr) {
        free(b);
        return nullptr;
    }
    b->last = NODE_GROWTH - 1;
    return b;
}

// Index of a new zeroed node of the given type, or -1 without memory. The
// node array may move, so callers keep indices, never pointers.
long addNode(Basic *b, int type)
{
    if (b->next > b->last) {
        size_t slots = b->last + 1 + NODE_GROWTH;
        Node *n = static_cast<Node *>(realloc(b->nodes, slots * sizeof(Node)));
        if (n == nullptr)
            return -1;
        memset(n + b->last + 1, 0, NODE_GROWTH * sizeof(Node));
        b->nodes = n;
        b->last = slots - 1;
    }
    long i = static_cast<long>(b->next++);
    b->nodes[i].type = type;
    return i;
}

bool validType(int t)
{
    return t >= EOP && t <= NEXTALT;
}

// Counts in range, unused slots empty, known node types.
bool shapeOk(const Basic *b)
{
    if (b->nodes == nullptr || b->next > b->last + 1)
        return false;
    for (size_t i = 0; i < b->next; i++) {
        if (!validType(b->nodes[i].type))
            return false;
    }
    for (size_t i = b->next; i <= b->last; i++) {
        if (b->nodes[i].type != EOP || b->nodes[i].val.next != 0)
            return false;
    }
    return true;
}

// Frees a term; one whose shape is damaged is left alone rather than risk
// freeing pointers that are not ours.
void freeBasic(Basic *b)
{
    if (b == nullptr || !shapeOk(b))
        return;
    for (size_t i = 0; i < b->next; i++) {
        Node &n = b->nodes[i];
        switch (n.type) {
        case LITERAL:
            free(n.val.text);
            break;
        case CSET:
            free(n.val.cset);
            break;
        case RANGE:
            free(n.val.range);
            break;
        default:
            break;
        }
    }
    free(b->nodes);
    free(b);
}

void freeAll(dv_wildcard_t *w)
{
    if (w->m != nullptr) {
        for (Matcher *m = w->m; m->bp != nullptr; m++)
            freeBasic(m->bp);
        free(w->m);
    }
    if (w->lock != nullptr) {
        dv_si_rw_destroy(w->lock);
        free(w->lock);
    }
    w->magic = DV_WILDCARD_MAGIC_FREE;
    free(w);
}

bool isDigit(unsigned char c)
{
    return c >= '0' && c <= '9';
}

// Characters that end a run of literal text.
bool isSpecial(char c)
{
    switch (c) {
    case '\0': case '&': case '~': case '|': case '*': case '?':
    case '[': case '<': case '(': case ')': case '>': case ']':
        return true;
    default:
        return false;
    }
}

void setBit(Cset *s, unsigned char c)
{
    s->bits[c >> 3] |= static_cast<unsigned char>(1u << (c & 7));
}

bool hasBit(const Cset *s, unsigned char c)
{
    return (s->bits[c >> 3] >> (c & 7)) & 1;
}

// "[" set "]" starting at p (on the "["); returns the position after "]",
// or null on a syntax error or lack of memory.
const char *compileSet(const char *p, Basic *b)
{
    p++;
    bool invert = false;
    if (*p == '^') {
        invert = true;
        p++;
    }
    Cset set;
    memset(&set, 0, sizeof set);
    bool first = true;
    for (;;) {
        unsigned char c = static_cast<unsigned char>(*p);
        if (c == '\0')
            return nullptr;
        if (c == ']' && !first)
            break;
        first = false;
        if (p[1] == '-' && p[2] != ']' && p[2] != '\0') {
            unsigned char hi = static_cast<unsigned char>(p[2]);
            for (unsigned v = c; v <= hi; v++)
                setBit(&set, static_cast<unsigned char>(v));
            p += 3;
        } else {
            setBit(&set, c);
            p++;
        }
    }
    if (invert) {
        for (unsigned char &byte : set.bits)
            byte = static_cast<unsigned char>(~byte);
    }
    set.bits[0] &= static_cast<unsigned char>(~1u);  // character 0 never matches

    Cset *copy = static_cast<Cset *>(malloc(sizeof(Cset)));
    if (copy == nullptr)
        return nullptr;
    *copy = set;
    long i = addNode(b, CSET);
    if (i < 0) {
        free(copy);
        return nullptr;
    }
    b->nodes[i].val.cset = copy;
    return p + 1;
}

// Decimal bound of a range; false when it does not fit 32 bits.
bool readBound(const char *&p, uint32_t &value)
{
    uint64_t v = 0;
    while (isDigit(static_cast<unsigned char>(*p))) {
        v = v * 10 + static_cast<uint64_t>(*p - '0');
        if (v > UINT32_MAX)
            return false;
        p++;
    }
    value = static_cast<uint32_t>(v);
    return true;
}

// "<" low "-" high ">" starting at p (on the "<").
const char *compileRange(const char *p, Basic *b)
{
    p++;
    Range r = {0, UINT32_MAX};
    if (isDigit(static_cast<unsigned char>(*p)) && !readBound(p, r.low))
        return nullptr;
    if (*p != '-')
        return nullptr;
    p++;
    if (isDigit(static_cast<unsigned char>(*p)) && !readBound(p, r.high))
        return nullptr;
    if (*p != '>')
        return nullptr;
    Range *copy = static_cast<Range *>(malloc(sizeof(Range)));
    if (copy == nullptr)
        return nullptr;
    *copy = r;
    long i = addNode(b, RANGE);
    if (i < 0) {
        free(copy);
        return nullptr;
    }
    b->nodes[i].val.range = copy;
    return p + 1;
}

// A run of literal characters (escapes removed) starting at p.
const char *compileLiteral(const char *p, Basic *b)
{
    size_t len = 0;
    const char *q = p;
    while (!isSpecial(*q)) {
        if (*q == '\\' && *++q == '\0')
            return nullptr;  // a trailing "\" escapes nothing
        q++;
        len++;
    }
    char *text = static_cast<char *>(malloc(len + 1));
    if (text == nullptr)
        return nullptr;
    for (size_t n = 0; n < len; n++) {
        if (*p == '\\')
            p++;
        text[n] = *p++;
    }
    text[len] = '\0';
    long i = addNode(b, LITERAL);
    if (i < 0) {
        free(text);
        return nullptr;
    }
    b->nodes[i].val.text = text;
    return p;
}

// Compiles one term up to "&", "~" or the end of the pattern; returns the
// position of that terminator, or null on a syntax error or lack of memory.
const char *compileTerm(const char *p, Basic *b)
{
    long alt = addNode(b, NEXTALT);
    if (alt < 0)
        return nullptr;
    for (;;) {
        char c = *p;
        if (c == '\0' || c == '&' || c == '~')
            return addNode(b, EOP) < 0 ? nullptr : p;
        switch (c) {
        case '|': {
            if (addNode(b, EOP) < 0)
                return nullptr;
            long i = addNode(b, NEXTALT);
            if (i < 0)
                return nullptr;
            b->nodes[alt].val.next = static_cast<size_t>(i);
            alt = i;
            p++;
            break;
        }
        case '*':
            if (addNode(b, FILL) < 0)
                return nullptr;
            while (*p == '*')
                p++;
            break;
        case '?': {
            size_t n = 0;
            while (*p == '?') {
                n++;
                p++;
            }
            long i = addNode(b, ANY);
            if (i < 0)
                return nullptr;
            b->nodes[i].val.count = n;
            break;
        }
        case '[':
            p = compileSet(p, b);
            break;
        case '<':
            p = compileRange(p, b);
            break;
        case '(': case ')': case '>': case ']':
            return nullptr;
        default:
            p = compileLiteral(p, b);
            break;
        }
        if (p == nullptr)
            return nullptr;
    }
}

// Appends a term, keeping the array ended by an entry with a null bp.
bool addMatcher(dv_wildcard_t *w, size_t &count, dv_bool_t dont, Basic *b)
{
    Matcher *m = static_cast<Matcher *>(realloc(w->m, (count + 2) * sizeof(Matcher)));
    if (m == nullptr)
        return false;
    w->m = m;
    m[count].dont = dont;
    m[count].bp = b;
    count++;
    m[count].dont = 0;
    m[count].bp = nullptr;
    return true;
}

dv_err_t matchAlternative(const Basic *b, size_t i, const unsigned char *s);

// Shortest run first: the rest of the alternative at every position up to
// the end of the string.
dv_err_t matchFill(const Basic *b, size_t rest, const unsigned char *s)
{
    for (;;) {
        dv_err_t rc = matchAlternative(b, rest, s);
        if (rc != ENOENT)
            return rc;
        if (*s == '\0')
            return ENOENT;
        s++;
    }
}

// The nodes of one alternative from index i against the rest of the string.
dv_err_t matchAlternative(const Basic *b, size_t i, const unsigned char *s)
{
    for (;; i++) {
        if (i >= b->next)
            return EINVAL;
        const Node &n = b->nodes[i];
        switch (n.type) {
        case EOP:
            return *s == '\0' ? 0 : ENOENT;
        case LITERAL: {
            if (n.val.text == nullptr)
                return EINVAL;
            size_t len = strlen(n.val.text);
            if (strncmp(reinterpret_cast<const char *>(s), n.val.text, len) != 0)
                return ENOENT;
            s += len;
            break;
        }
        case ANY:
            for (size_t k = 0; k < n.val.count; k++) {
                if (*s == '\0')
                    return ENOENT;
                s++;
            }
            break;
        case FILL:
            return matchFill(b, i + 1, s);
        case CSET:
            if (n.val.cset == nullptr)
                return EINVAL;
            if (*s == '\0' || !hasBit(n.val.cset, *s))
                return ENOENT;
            s++;
            break;
        case RANGE: {
            if (n.val.range == nullptr)
                return EINVAL;
            if (!isDigit(*s))
                return ENOENT;
            // Saturate: any value past 32 bits is above every bound.
            uint64_t v = 0;
            while (isDigit(*s)) {
                if (v <= UINT32_MAX)
                    v = v * 10 + static_cast<uint64_t>(*s - '0');
                s++;
            }
            if (v < n.val.range->low || v > n.val.range->high)
                return ENOENT;
            break;
        }
        default:  // NEXTALT inside an alternative, or an unknown type
            return EINVAL;
        }
    }
}

// Tries the alternatives of a term from left to right.
dv_err_t matchTerm(const Basic *b, const unsigned char *s)
{
    if (b->nodes == nullptr || b->next > b->last + 1)
        return EINVAL;
    size_t i = 0;
    for (;;) {
        if (i >= b->next || b->nodes[i].type != NEXTALT)
            return EINVAL;
        size_t v = b->nodes[i].val.next;
        if (v != 0 && (v <= i || v >= b->next))
            return EINVAL;
        dv_err_t rc = matchAlternative(b, i + 1, s);
        if (rc != ENOENT)
            return rc;
        if (v == 0)
            return ENOENT;
        i = v;
    }
}

} // namespace

extern "C" dv_wildcard_t *dv_si_compile_pattern(const char *pattern)
{
    if (pattern == nullptr)
        return nullptr;
    dv_wildcard_t *w = static_cast<dv_wildcard_t *>(calloc(1, sizeof(dv_wildcard_t)));
    if (w == nullptr)
        return nullptr;
    size_t count = 0;
    const char *p = pattern;
    dv_bool_t dont = 0;
    if (*p == '&')
        p++;
    if (*p == '~') {
        dont = 1;
        p++;
    }
    for (;;) {
        Basic *b = newBasic();
        if (b == nullptr) {
            freeAll(w);
            return nullptr;
        }
        const char *end = compileTerm(p, b);
        if (end == nullptr || !addMatcher(w, count, dont, b)) {
            freeBasic(b);
            freeAll(w);
            return nullptr;
        }
        if (*end == '\0')
            break;
        dont = *end == '~';
        p = end + 1;
    }
    w->magic = DV_WILDCARD_MAGIC;
    return w;
}

extern "C" dv_err_t dv_si_match_wildcard(const dv_wildcard_t *pattern, const char *string)
{
    if (pattern == nullptr || string == nullptr || pattern->magic != DV_WILDCARD_MAGIC
        || pattern->m == nullptr)
        return EINVAL;
    const unsigned char *s = reinterpret_cast<const unsigned char *>(string);
    for (const Matcher *m = pattern->m; m->bp != nullptr; m++) {
        dv_err_t rc = matchTerm(m->bp, s);
        if (rc != 0 && rc != ENOENT)
            return rc;
        bool matched = rc == 0;
        if (matched == (m->dont != 0))
            return ENOENT;
    }
    return 0;
}

extern "C" void dv_si_free_wildcard(dv_wildcard_t *pattern)
{
    if (pattern == nullptr || pattern->magic != DV_WILDCARD_MAGIC)
        return;
    freeAll(pattern);
}
