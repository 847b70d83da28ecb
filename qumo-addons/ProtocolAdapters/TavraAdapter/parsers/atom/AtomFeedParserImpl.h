// tavra::parsers::AtomFeedParserImpl: fills the context's feed from the children of
// the feed element: id, title and update time once each, any number of links.
#ifndef TAVRA_PARSERS_ATOMFEEDPARSERIMPL_H
#define TAVRA_PARSERS_ATOMFEEDPARSERIMPL_H

#include "AtomStateHandlingBase.h"
#include "Factory.h"

namespace tavra {
namespace parsers {

class AtomFeedParserImpl : public AtomStateHandlingBase {
public:
    explicit AtomFeedParserImpl(const WXNSmrPtr<Factory>& factory);

    void handleState(unsigned int tag, WXNSmrPtr<xml::Element>& element,
                     WXNSmrPtr<AtomMessageContext>& context) override;

private:
    WXNSmrPtr<Factory> m_factoryPtr;
};

}  // namespace parsers
}  // namespace tavra

#endif
