// tavra::parsers::AtomMessageContext: the state the element parser and its
// state parsers share while one body is parsed: the feed under construction
// and the entry under construction (both null at first).
#ifndef TAVRA_PARSERS_ATOMMESSAGECONTEXT_H
#define TAVRA_PARSERS_ATOMMESSAGECONTEXT_H

#include "Entry.h"
#include "Feed.h"
#include "WXNSmrPtr.h"

namespace tavra {
namespace parsers {

class AtomMessageContext {
public:
    AtomMessageContext() {}
    virtual ~AtomMessageContext() {}

    WXNSmrPtr<atom::Feed> getFeed() const { return mptr_feed; }
    void setFeed(const WXNSmrPtr<atom::Feed>& feed) { mptr_feed = feed; }
    WXNSmrPtr<atom::Entry> getCurrentEntry() const { return mptr_currentEntry; }
    void setCurrentEntry(const WXNSmrPtr<atom::Entry>& entry) { mptr_currentEntry = entry; }

private:
    AtomMessageContext(const AtomMessageContext&) = delete;
    AtomMessageContext& operator=(const AtomMessageContext&) = delete;

    WXNSmrPtr<atom::Feed> mptr_feed;
    WXNSmrPtr<atom::Entry> mptr_currentEntry;
};

}  // namespace parsers
}  // namespace tavra

#endif
