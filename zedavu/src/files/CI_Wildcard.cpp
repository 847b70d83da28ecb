// Wildcard and regular-expression patterns over the portability layer.
#include "CI_Wildcard.h"

#include "CI_Errors.h"
#include "CI_Exception.h"

namespace {

const CI_String kWildAll("*");
const CI_String kRegexpAll(".*");

} // namespace

CI_Wildcard::CI_Wildcard(CI_String const& pattern, Style style)
    : _pattern(), _style(WILD)
{
    _compiled.wild = nullptr;
    setPattern(pattern, style);
}

CI_Wildcard::CI_Wildcard(CI_Wildcard const& other)
    : _pattern(), _style(WILD)
{
    _compiled.wild = nullptr;
    setPattern(other._pattern, other._style);
}

CI_Wildcard& CI_Wildcard::operator=(CI_Wildcard const& other)
{
    if (this != &other)
        setPattern(other._pattern, other._style);
    return *this;
}

CI_Wildcard::~CI_Wildcard()
{
    freeCompiled();
}

void CI_Wildcard::compile(CI_String const& pattern, Style style, Compiled& out)
{
    switch (style) {
    case REGEXP:
        out.regexp = dv_si_compile_regexp(pattern.isNull() ? kRegexpAll.data() : pattern.data());
        if (out.regexp == nullptr)
            CI_ExError(CI_EBADPATTERN, pattern).throwThis();
        return;
    case WILD:
        out.wild = dv_si_compile_pattern(pattern.isNull() ? kWildAll.data() : pattern.data());
        if (out.wild == nullptr)
            CI_ExError(CI_EBADPATTERN, pattern).throwThis();
        return;
    }
    CI_ExError(CI_EINVALID).throwThis();
}

void CI_Wildcard::setPattern(CI_String const& pattern, Style style)
{
    Compiled fresh;
    fresh.wild = nullptr;
    compile(pattern, style, fresh);
    freeCompiled();
    _pattern = pattern;
    _style = style;
    _compiled = fresh;
}

void CI_Wildcard::setPattern(CI_String const& pattern)
{
    setPattern(pattern, _style);
}

void CI_Wildcard::setStyle(Style style)
{
    // Copy first: setPattern replaces _pattern.
    CI_String keep(_pattern);
    setPattern(keep, style);
}

void CI_Wildcard::freeCompiled()
{
    if (_style == REGEXP)
        dv_si_free_regexp(_compiled.regexp);
    else
        dv_si_free_wildcard(_compiled.wild);
    _compiled.wild = nullptr;
}

dv_bool_t CI_Wildcard::matches(char const* s) const
{
    dv_err_t rc = _style == REGEXP ? dv_si_match_regexp(_compiled.regexp, s)
                                   : dv_si_match_wildcard(_compiled.wild, s);
    return rc == 0;
}

dv_bool_t CI_Wildcard::matches(CI_String const& s) const
{
    return matches(s.data());
}

CI_String CI_Wildcard::asString(dv_bool_t full) const
{
    if (!full)
        return _pattern;
    return CI_String(_style == REGEXP ? "Regexp " : "Wildcard ") + _pattern;
}

CI_String CI_Wildcard::serialize() const
{
    CI_String out(_style == REGEXP ? "R[" : "W[");
    out += _pattern;
    out += ']';
    return out;
}

CI_Wildcard* CI_Wildcard::deserialize(CI_String const& text)
{
    size_t n = text.length();
    if (n > 2 && text[1] == '[' && text[n - 1] == ']') {
        CI_String pattern(text.data() + 2, n - 3);
        if (text[0] == 'W')
            return new CI_Wildcard(pattern, WILD);
        if (text[0] == 'R')
            return new CI_Wildcard(pattern, REGEXP);
    }
    CI_ExError(__LINE__, CI_String("zedavu/ci_wildcard"), CI_EBADPATTERN).throwThis();
}

bool CI_Wildcard::operator==(CI_Wildcard const& other) const
{
    return _style == other._style && _pattern == other._pattern;
}
