// Compiled form of a wildcard pattern. Each term is a list of nodes:
// NEXTALT, the nodes of the first alternative, EOP, NEXTALT, ..., EOP; each
// NEXTALT holds the index of the next alternative's NEXTALT (0 for the last).
#ifndef SI_WILDCARD_INTERNAL_H
#define SI_WILDCARD_INTERNAL_H

#include <stddef.h>
#include <stdint.h>

#include "dv_si_wildcard.h"

enum Nodetype {
    EOP = 0,
    LITERAL = 1,
    ANY = 2,
    FILL = 3,
    CSET = 4,
    RANGE = 5,
    NEXTALT = 6
};

// One bit per character value.
struct Cset {
    unsigned char bits[32];
};

struct Range {
    uint32_t low;
    uint32_t high;
};

struct Node {
    int type;  // a Nodetype; kept as int so a damaged value can be seen
    union {
        char *text;     // LITERAL
        size_t count;   // ANY
        Cset *cset;     // CSET
        Range *range;   // RANGE
        size_t next;    // NEXTALT
    } val;
};

struct Basic {
    size_t next;   // nodes in use
    size_t last;   // index of the last allocated node
    Node *nodes;
};

struct Matcher {
    dv_bool_t dont;  // the term is negated
    Basic *bp;
};

#endif
