// QumoXPathNode: one item of an XPath result, a SOAP element of the
// evaluated tree (shared with it) or a text.
#ifndef QUMO_XPATH_QUMOXPATHNODE_H
#define QUMO_XPATH_QUMOXPATHNODE_H

#include <string>

#include "SOAPElement.h"
#include "WXNSmrPtr.h"

namespace qumo {
namespace xpath {

class QumoXPathNode {
public:
    enum NodeType { UNKNOWN = 0, ELEMENT = 1, TEXT = 2 };

    // The text is the element's own text, "" when it has none.
    QumoXPathNode(const WXNSmrPtr<SOAPElement>& element, NodeType type);
    explicit QumoXPathNode(const std::string& text);

    NodeType getNodeType() const { return m_type; }
    std::string getNodeText() const { return m_text; }
    WXNSmrPtr<SOAPElement> getSOAPElement() const { return mptr_element; }

private:
    WXNSmrPtr<SOAPElement> mptr_element;
    NodeType m_type;
    std::string m_text;
};

}  // namespace xpath
}  // namespace qumo

#endif
