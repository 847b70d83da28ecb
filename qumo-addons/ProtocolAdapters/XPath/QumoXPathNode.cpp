#include "QumoXPathNode.h"

namespace qumo {
namespace xpath {

QumoXPathNode::QumoXPathNode(const WXNSmrPtr<SOAPElement>& element, NodeType type)
    : mptr_element(element), m_type(type)
{
    if (element.IsNull())
        return;
    SOAPStringPtr text = element->getTextValue();
    if (!text.IsNull())
        m_text = *text;
}

QumoXPathNode::QumoXPathNode(const std::string& text) : m_type(TEXT), m_text(text) {}

}  // namespace xpath
}  // namespace qumo
