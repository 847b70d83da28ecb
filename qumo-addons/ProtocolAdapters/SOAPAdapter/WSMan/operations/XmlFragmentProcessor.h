// XmlFragmentProcessor: the "XmlFragment" element that stands for one
// instance element of a reply under WS-Management fragment transfer: the
// nodes an XPath 1.0 expression selects from it, or a CQL query result
// re-wrapped. One processor serves one instance element; its fragment
// element, in the request's WS-Management namespace, goes to the caller.
#ifndef WSMAN_XML_FRAGMENT_PROCESSOR_H
#define WSMAN_XML_FRAGMENT_PROCESSOR_H

#include "IQumoXPath.h"
#include "SOAPElement.h"
#include "SOAPMessage.h"
#include "SOAPTypes.h"

class XmlFragmentProcessor {
public:
    // The request must carry WS-Management headers.
    XmlFragmentProcessor(const SOAPStringPtr& expression, const WXNSmrPtr<SOAPMessage>& request);

    // Null for a null expression.
    WXNSmrPtr<qumo::xpath::IQumoXPath> newXPathProcessor() const;
    // The fragment holding what the expression selects from element (the
    // selected elements move under it); null when nothing is selected.
    WXNSmrPtr<SOAPElement> makeXmlFragmentFromXPath(const WXNSmrPtr<SOAPElement>& element) const;
    // A query result: a classless result's properties unqualified under the
    // fragment element, else element itself renamed to the fragment's name.
    WXNSmrPtr<SOAPElement> makeXmlFragment(const WXNSmrPtr<SOAPElement>& element) const;

    static bool isValidXPathExpression(const SOAPStringPtr& xpath);

private:
    SOAPStringPtr m_fragmentDialectExpression;
    WXNSmrPtr<SOAPElement> m_fragmentTransferElement;
};

#endif
