#include "WXNHTTPExtHeaderGroup.h"

#include <charconv>
#include <ostream>

WXNHTTPExtHeaderGroup::WXNHTTPExtHeaderGroup()
    : _strength(UNDEFINED_STRENGTH), _scope(UNDEFINED_SCOPE), _prefix(0)
{
}

WXNHTTPExtHeaderGroup::WXNHTTPExtHeaderGroup(const WXNString& uri,
                                             HTTP_EXT_HEADER_STRENGTH strength,
                                             HTTP_EXT_HEADER_SCOPE scope, int prefix)
    : _uri(uri), _strength(strength), _scope(scope), _prefix(prefix)
{
}

WXNHTTPExtHeaderGroup::~WXNHTTPExtHeaderGroup() {}

void WXNHTTPExtHeaderGroup::writeTo(std::ostream& out) const
{
    char prefix[16];
    const std::streamsize prefixLength =
        std::to_chars(prefix, prefix + sizeof(prefix), _prefix).ptr - prefix;

    if (_scope == HOP_BY_HOP)
        out.write("C-", 2);
    out.write(_strength == MANDATORY ? "Man: \"" : "Opt: \"", 6);
    out.write(_uri.data(), static_cast<std::streamsize>(_uri.length()));
    out.write("\"; ns=", 6);
    out.write(prefix, prefixLength);
    out.write(";\r\n", 3);
    for (WXNValSlistIterator<WXNSmrPtr<WXNVariable> > it(_variables); it();) {
        const WXNVariable& field = *it.key();
        out.write(prefix, prefixLength);
        out.put('-');
        out.write(field.Name.data(), static_cast<std::streamsize>(field.Name.length()));
        out.write(": ", 2);
        out.write(field.Value.data(), static_cast<std::streamsize>(field.Value.length()));
        out.write("\r\n", 2);
    }
}
