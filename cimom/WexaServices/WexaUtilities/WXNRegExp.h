// qumo::WXNRegExp: a POSIX extended regular expression compiled once and
// matched against whole texts. A pattern that does not compile never
// matches; nothing is reported. The object owns its compiled form and is
// not copied; one object may be matched from several threads.
#ifndef WXNREGEXP_H
#define WXNREGEXP_H

#include "WXNRegExpPatterns.h"
#include "WXNString.h"

struct dv_regexp;

namespace qumo {

class WXNRegExp {
public:
    // The flag is kept for callers that pass it; it changes nothing.
    explicit WXNRegExp(const WXNString& pattern, bool unused = false);
    virtual ~WXNRegExp();

    WXNRegExp(const WXNRegExp&) = delete;
    WXNRegExp& operator=(const WXNRegExp&) = delete;

    // True only when the expression matches the text from its first to its
    // last character.
    bool match(const WXNString& text) const;

private:
    struct dv_regexp* _regexp;
};

} // namespace qumo

#endif // WXNREGEXP_H
