// PartialXMLPrint: writes an enumeration reply item by item while the
// items arrive: the envelope up to the items element's opening tag, each
// item (or its fragment) as it is handed over, then the closing tag and
// the rest of the envelope. Each item is detached once written, so the
// reply tree holds at most one. The items element's tags come from the
// printed tree, whatever its prefix. One object serves one reply on one
// thread.
//
// The reply keeps within the request's MaxEnvelopeSize (the request's
// message size), once told how it ends (ending): each item is written into
// memory first and goes on only while the whole reply, envelope included,
// stays within the limit. The first item that does not fit fills the
// reply (full): the writer stops there, and the reply says the sequence
// goes on, its EnumerationContext given and no EndOfSequence. A reply that
// would end the sequence is held whole in memory (at most the limit) until
// it is known to hold every item. Without a limit, or before ending, items
// go straight to the stream.
#ifndef WSMAN_PARTIAL_XML_PRINT_H
#define WSMAN_PARTIAL_XML_PRINT_H

#include <cstddef>
#include <ostream>
#include <sstream>
#include <string>

#include "SOAPElement.h"
#include "SOAPEnvelope.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"
#include "WSManUtil.h"

class PartialXMLPrint : public SOAPElement::StreamInstanceCallback {
public:
    // With useXmlFragment, pull replies of objects apply the request's
    // XPath fragment or CQL wrapping to each item.
    PartialXMLPrint(const WXNSmrPtr<SOAPMessage>& request, const WXNSmrPtr<SOAPEnvelope>& envelope,
                    WSManUtil::RESPONSE_TYPE respType, std::ostream& ostr, bool useXmlFragment);
    ~PartialXMLPrint() override;

    // How the reply ends: its EnumerationContext element, the context a
    // reply that goes on gives, and its EndOfSequence element (null when
    // the sequence goes on whatever the reply holds) under response. With
    // mayStop false no reply can follow: items that do not fit are a
    // fault, not a later reply's.
    void ending(SOAPElement* contextElement, const WXNString& context, const WXNSmrPtr<SOAPElement>& endOfSequence,
                SOAPElement* response, bool mayStop);

    // parent is the element the item was written into (the items element,
    // or the Item wrapper); instance is the item, possibly null.
    void newInstance(WXNSmrPtr<SOAPElement> parent, WXNSmrPtr<SOAPElement> instance) override;
    void endOfInstances() override;
    void endOfSequence() override;

    // Where the next item may be written whole, in place of newInstance,
    // for the items element given; null when each item must go through
    // the tree (a fragment or query wrapping applies to it). The envelope is
    // printed once, at the first call: what follows the items element must
    // be in the tree by then. After writing the item, the writer calls
    // itemWritten.
    std::ostream* itemStream(SOAPElement* itemsElement);
    void itemWritten();

    // The last item did not fit: it and those after it are for a later
    // reply (items is how many went into this one).
    bool full() const { return m_full; }
    std::size_t items() const { return m_items; }
    // The limit, and how long the envelope and the first item that did not
    // fit came to.
    std::size_t limit() const { return m_limit; }
    std::size_t refusedLength() const { return m_refusedLength; }

private:
    PartialXMLPrint(const PartialXMLPrint&) = delete;
    PartialXMLPrint& operator=(const PartialXMLPrint&) = delete;

    // The envelope printed with a unique mark as the items element's only
    // content; the text before and after the mark.
    std::pair<std::string, std::string> splitAtItems() const;
    // The reply as one that goes on (context given, no EndOfSequence) or
    // one that ends.
    void shapeAs(bool ends);
    bool limited() const { return m_limit != static_cast<std::size_t>(-1) && m_ending; }
    // Takes the item held in m_item when it fits, writing or holding it.
    void offer();

    std::ostream& m_ostr;
    WXNSmrPtr<SOAPElement> m_rootElement;
    WXNSmrPtr<SOAPEnvelope> m_envelope;
    bool m_beginStreamed;
    size_t m_itemsPos;
    bool m_hasChild;
    bool m_isObjAndEpr;
    bool m_hasXpath;
    bool m_isCQLFilter;
    WSManUtil::RESPONSE_TYPE m_respType;
    SOAPStringPtr m_dialectExpression;
    WXNSmrPtr<SOAPMessage> m_message;
    SOAPElement* m_itemsElement;
    // The envelope after the items, printed with its front by itemStream.
    std::string m_back;
    bool m_backKept;

    // The limit and how the reply ends (see ending).
    std::size_t m_limit;
    bool m_ending;
    bool m_mayStop;
    SOAPElement* m_contextElement;
    WXNString m_context;
    WXNSmrPtr<SOAPElement> m_endOfSequence;
    SOAPElement* m_response;
    // The envelope around the items when the reply goes on and when it
    // ends; what the items may take.
    std::string m_frontOn;
    std::string m_backOn;
    std::string m_frontEnded;
    std::string m_backEnded;
    std::size_t m_room;
    // The item being offered, the items of a reply held until it is known
    // to end, and what was taken.
    std::ostringstream m_item;
    std::string m_held;
    std::size_t m_taken;
    std::size_t m_items;
    bool m_full;
    std::size_t m_refusedLength;
};

#endif
