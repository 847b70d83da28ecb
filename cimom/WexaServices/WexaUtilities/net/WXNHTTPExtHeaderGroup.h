// WXNHTTPExtHeaderGroup: the extension headers that one RFC 2774
// declaration ("Man", "Opt", "C-Man", "C-Opt") puts under a namespace URI
// and a numeric prefix. Its fields live in the inherited table without
// their prefix; writeTo writes the declaration line, then each field as
// prefix, "-", name, ": ", value.
//
// Owned by its message and shared through WXNSmrPtr with callers that asked
// for it; used by the message's thread.
#ifndef WXN_HTTP_EXT_HEADER_GROUP_H
#define WXN_HTTP_EXT_HEADER_GROUP_H

#include <iosfwd>

#include "WXNHTTPHeaderGroup.h"
#include "WXNString.h"

class WXNHTTPExtHeaderGroup : public WXNHTTPHeaderGroup {
public:
    enum HTTP_EXT_HEADER_STRENGTH { UNDEFINED_STRENGTH = 0, MANDATORY = 1, OPTION = 2 };
    enum HTTP_EXT_HEADER_SCOPE { UNDEFINED_SCOPE = 0, END_TO_END = 1, HOP_BY_HOP = 2 };

    // Empty URI, both enumerations undefined, prefix 0.
    WXNHTTPExtHeaderGroup();
    WXNHTTPExtHeaderGroup(const WXNString& uri, HTTP_EXT_HEADER_STRENGTH strength,
                          HTTP_EXT_HEADER_SCOPE scope, int prefix);
    ~WXNHTTPExtHeaderGroup() override;

    const WXNString& getURI() const { return _uri; }
    void setURI(const WXNString& uri) { _uri = uri; }
    HTTP_EXT_HEADER_STRENGTH getStrength() const { return _strength; }
    void setStrength(HTTP_EXT_HEADER_STRENGTH strength) { _strength = strength; }
    HTTP_EXT_HEADER_SCOPE getScope() const { return _scope; }
    void setScope(HTTP_EXT_HEADER_SCOPE scope) { _scope = scope; }
    int getPrefix() const { return _prefix; }
    void setPrefix(int prefix) { _prefix = prefix; }

    // ["C-"] "Man"|"Opt" ": \"" URI "\"; ns=" prefix ";" CR LF, then the
    // fields as prefix "-" name ": " value CR LF.
    void writeTo(std::ostream& out) const override;

private:
    WXNString _uri;
    HTTP_EXT_HEADER_STRENGTH _strength;
    HTTP_EXT_HEADER_SCOPE _scope;
    int _prefix;
};

#endif
