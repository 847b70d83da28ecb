// tavra::parsers::Parser: a request body parser. Whatever the body's format,
// a parse yields one feed of the Atom request model.
//
// A parser serves one body: construct, parse once, then read the error count
// and the feed. The feed is shared with the caller; its objects refer to the
// parser's model factory, so keep the parser alive while the feed is used.
#ifndef TAVRA_PARSERS_PARSER_H
#define TAVRA_PARSERS_PARSER_H

#include <string>

#include "Feed.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class Parser {
public:
    virtual ~Parser() {}

    // Parses the whole body; failures are thrown (tavra::TavraException for
    // a request error).
    virtual void parse(const std::string& body) = 0;
    virtual int getErrorCount() const = 0;
    // Null when the body held neither a feed nor an entry.
    virtual WXNSmrPtr<atom::Feed> getFeed() const = 0;
};

}  // namespace parsers
}  // namespace tavra

#endif
