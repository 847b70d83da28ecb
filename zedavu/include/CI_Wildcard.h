// CI_Wildcard: one compiled pattern of the portability layer, either in its
// own wildcard language (WILD) or a POSIX extended regular expression
// (REGEXP). Matching is always against the whole string. An empty pattern
// matches everything.
//
// The text form is "W[pattern]" or "R[pattern]" (serialize / deserialize).
//
// Each object owns its compiled form; copies compile their own. Matching
// does not change the object, so several threads may match at once; changing
// the pattern while others match is the caller's business to keep apart.
//
// Failures: CI_ExError CI_EBADPATTERN (pattern that does not compile, text
// form that does not parse), CI_EINVALID (unknown style). A failed change
// leaves the object as it was.
#ifndef CI_WILDCARD_H
#define CI_WILDCARD_H

#include "CI_String.h"
#include "dv_si_types.h"
#include "dv_si_wildcard.h"

class CI_Wildcard {
public:
    // A fixed type, so that a number outside the list stays a value the code can refuse.
    enum Style : int { WILD = 0, REGEXP = 1 };

    explicit CI_Wildcard(CI_String const& pattern = CI_String(), Style style = WILD);
    CI_Wildcard(CI_Wildcard const& other);
    CI_Wildcard& operator=(CI_Wildcard const& other);
    ~CI_Wildcard();

    // Compiles first; only on success is anything replaced.
    void setPattern(CI_String const& pattern, Style style);
    void setPattern(CI_String const& pattern);
    // Recompiles the current pattern in the new style.
    void setStyle(Style style);

    CI_String const& getPattern() const { return _pattern; }
    Style getStyle() const { return _style; }

    dv_bool_t matches(CI_String const& s) const;
    dv_bool_t matches(char const* s) const;

    // "Wildcard " / "Regexp " and the pattern when full, else the pattern.
    CI_String asString(dv_bool_t full = 0) const;
    // "W[" or "R[", the pattern, "]".
    CI_String serialize() const;
    // A new object from serialize's form; the caller deletes it.
    static CI_Wildcard* deserialize(CI_String const& text);

    // Same style and pattern text.
    bool operator==(CI_Wildcard const& other) const;
    bool operator!=(CI_Wildcard const& other) const { return !(*this == other); }

protected:
    void freeCompiled();

private:
    union Compiled {
        dv_wildcard_t* wild;
        dv_regexp_t* regexp;
    };

    // Compiles pattern in style into out; throws on failure.
    static void compile(CI_String const& pattern, Style style, Compiled& out);

    CI_String _pattern;
    Style _style;
    Compiled _compiled;
};

#endif
