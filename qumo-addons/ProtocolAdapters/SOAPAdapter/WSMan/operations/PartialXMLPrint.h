// PartialXMLPrint: writes an enumeration reply item by item while the
// items arrive: the envelope up to the items element's opening tag, each
// item (or its fragment) as it is handed over, then the closing tag and
// the rest of the envelope. Each item is detached once written, so the
// reply tree holds at most one. The items element's tags come from the
// printed tree, whatever its prefix. One object serves one reply on one
// thread.
#ifndef WSMAN_PARTIAL_XML_PRINT_H
#define WSMAN_PARTIAL_XML_PRINT_H

#include <cstddef>
#include <ostream>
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

    // parent is the element the item was written into (the items element,
    // or the Item wrapper); instance is the item, possibly null.
    void newInstance(WXNSmrPtr<SOAPElement> parent, WXNSmrPtr<SOAPElement> instance) override;
    void endOfInstances() override;
    void endOfSequence() override;

    // Where the next item may be written whole, in place of newInstance,
    // for the items element given; null when each item must go through
    // the tree (a fragment or query wrapping applies to it). The envelope is
    // printed once, at the first call: what follows the items element must
    // be in the tree by then.
    std::ostream* itemStream(SOAPElement* itemsElement);

private:
    PartialXMLPrint(const PartialXMLPrint&) = delete;
    PartialXMLPrint& operator=(const PartialXMLPrint&) = delete;

    // The envelope printed with a unique mark as the items element's only
    // content; the text before and after the mark.
    std::pair<std::string, std::string> splitAtItems() const;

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
};

#endif
