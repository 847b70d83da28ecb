#include "XmlFragmentProcessor.h"

#include "MessageContext.h"
#include "QumoTinyXPathProcessor.h"
#include "QumoXPathNode.h"
#include "WSManConstants.h"
#include "WSManUtil.h"

XmlFragmentProcessor::XmlFragmentProcessor(const SOAPStringPtr& expression, const WXNSmrPtr<SOAPMessage>& request)
    : m_fragmentDialectExpression(expression)
{
    WXNSmrPtr<SOAPQName> wsman = WSManUtil::getMessageContext(request)->getWsManInfo()->getWSManQName();
    m_fragmentTransferElement = SOAPElement::makeElement(
        SOAPStringPtr(new SOAPString(WSManConstants::WS_MANAGEMENT_XMLFRAGMENTS_LOCALNAME)),
        wsman.IsNull() ? SOAPStringPtr() : wsman->getPrefix(), wsman.IsNull() ? SOAPStringPtr() : wsman->getUri());
}

WXNSmrPtr<qumo::xpath::IQumoXPath> XmlFragmentProcessor::newXPathProcessor() const
{
    if (m_fragmentDialectExpression.IsNull())
        return WXNSmrPtr<qumo::xpath::IQumoXPath>();
    return WXNSmrPtr<qumo::xpath::IQumoXPath>(new qumo::xpath::QumoTinyXPathProcessor(*m_fragmentDialectExpression));
}

WXNSmrPtr<SOAPElement> XmlFragmentProcessor::makeXmlFragmentFromXPath(const WXNSmrPtr<SOAPElement>& element) const
{
    WXNSmrPtr<qumo::xpath::IQumoXPath> processor = newXPathProcessor();
    if (processor.IsNull())
        return WXNSmrPtr<SOAPElement>();
    bool found = false;
    const std::list<WXNSmrPtr<qumo::xpath::QumoXPathNode> > nodes = processor->selectNodes(element);
    for (const WXNSmrPtr<qumo::xpath::QumoXPathNode>& node : nodes) {
        if (node.IsNull())
            continue;
        if (node->getNodeType() == qumo::xpath::QumoXPathNode::TEXT) {
            // The last text selected wins.
            m_fragmentTransferElement->setTextValue(node->getNodeText());
            found = true;
        } else if (node->getNodeType() == qumo::xpath::QumoXPathNode::ELEMENT) {
            WXNSmrPtr<SOAPElement> selected = node->getSOAPElement();
            if (selected.IsNull())
                continue;
            WXNSmrPtr<SOAPQName> name = selected->getQname();
            if (!name.IsNull())
                m_fragmentTransferElement->addNamespaceDeclaration(
                    name->getPrefix().IsNull() ? SOAPString() : *name->getPrefix(),
                    name->getUri().IsNull() ? SOAPString() : *name->getUri());
            m_fragmentTransferElement->addChildElement(selected);
            selected->setParent(m_fragmentTransferElement);
            found = true;
        }
    }
    return found ? m_fragmentTransferElement : WXNSmrPtr<SOAPElement>();
}

WXNSmrPtr<SOAPElement> XmlFragmentProcessor::makeXmlFragment(const WXNSmrPtr<SOAPElement>& element) const
{
    const SOAPString uri = element->getNamespaceURI("i", false);
    if (!uri.empty() && uri[uri.size() - 1] == '/') {
        for (const WXNSmrPtr<SOAPElement>& child : element->getChildElementVectorReference()) {
            if (child.IsNull())
                continue;
            m_fragmentTransferElement->addChildElement(child);
            child->setParent(m_fragmentTransferElement);
            if (!child->getQname().IsNull()) {
                child->getQname()->setPrefix(SOAPStringPtr());
                child->getQname()->setUri(SOAPStringPtr());
            }
        }
        return m_fragmentTransferElement;
    }
    WXNSmrPtr<SOAPQName> name = m_fragmentTransferElement->getQname();
    element->setQname(WXNSmrPtr<SOAPQName>(new SOAPQName(name->getLocalName(), name->getPrefix(), name->getUri())));
    return element;
}

bool XmlFragmentProcessor::isValidXPathExpression(const SOAPStringPtr& xpath)
{
    if (xpath.IsNull())
        return false;
    return qumo::xpath::QumoTinyXPathProcessor(*xpath).isValid();
}
