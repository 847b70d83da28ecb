// Whole-text POSIX extended regular expressions over the platform's matcher.
#include "WXNRegExp.h"

#include "dv_si_wildcard.h"

namespace qumo {

WXNRegExp::WXNRegExp(const WXNString& pattern, bool)
    : _regexp(dv_si_compile_regexp(pattern.data()))
{
}

WXNRegExp::~WXNRegExp()
{
    dv_si_free_regexp(_regexp);
}

bool WXNRegExp::match(const WXNString& text) const
{
    // The platform refuses a null handle, so a failed compile never matches.
    return dv_si_match_regexp(_regexp, text.data()) == 0;
}

} // namespace qumo
