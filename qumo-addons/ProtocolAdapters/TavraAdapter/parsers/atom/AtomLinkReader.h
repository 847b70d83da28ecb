// tavra::parsers::AtomLinkReader: copies the attributes of a request's link
// element (href, rel, type, title) onto a model link; shared by the feed
// and entry parsers.
#ifndef TAVRA_PARSERS_ATOMLINKREADER_H
#define TAVRA_PARSERS_ATOMLINKREADER_H

#include "Element.h"
#include "Link.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomLinkReader {
public:
    static void read(const WXNSmrPtr<xml::Element>& element, const WXNSmrPtr<atom::Link>& link);

private:
    AtomLinkReader() = delete;
};

}  // namespace parsers
}  // namespace tavra

#endif
