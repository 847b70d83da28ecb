// tavra::parsers::AtomEntryParserImpl: fills the current entry from the children of an
// entry element: id, title, update time, summary, content and publication time
// once each; any number of links and categories (the last category wins).
#ifndef TAVRA_PARSERS_ATOMENTRYPARSERIMPL_H
#define TAVRA_PARSERS_ATOMENTRYPARSERIMPL_H

#include "AtomStateHandlingBase.h"
#include "Factory.h"
#include "Entry.h"

namespace tavra {
namespace parsers {

class AtomEntryParserImpl : public AtomStateHandlingBase {
public:
    explicit AtomEntryParserImpl(const WXNSmrPtr<Factory>& factory);

    void handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                     WXNSmrPtr<AtomMessageContext>& context) override;

    // Clears the marks: a new entry starts.
    void setEntry(const WXNSmrPtr<atom::Entry>& entry);
    WXNSmrPtr<atom::Entry> getEntry() const { return _entry; }

private:
    WXNSmrPtr<Factory> m_factoryPtr;
    WXNSmrPtr<atom::Entry> _entry;
};

}  // namespace parsers
}  // namespace tavra

#endif
