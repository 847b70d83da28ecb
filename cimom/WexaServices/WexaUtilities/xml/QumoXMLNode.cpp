#include "QumoXMLNode.h"

namespace qumo {
namespace xml {

namespace {

template <class T>
bool findByName(const WXNValSlist<WXNSmrPtr<T> >& list, const WXNString& name, WXNSmrPtr<T>& out)
{
    WXNValSlistIterator<WXNSmrPtr<T> > it(list);
    while (it()) {
        WXNSmrPtr<T>& candidate = it.key();
        if (!candidate.IsNull() && candidate->getName().compareTo(name, 0) == 0) {
            out = candidate;
            return true;
        }
    }
    return false;
}

} // namespace

QumoXMLNode::QumoXMLNode() {}

QumoXMLNode::QumoXMLNode(const WXNString& name) : m_sName(name) {}

QumoXMLNode::~QumoXMLNode() {}

void QumoXMLNode::setName(const WXNString& name)
{
    m_sName = name;
}

WXNString QumoXMLNode::getName()
{
    return m_sName;
}

void QumoXMLNode::setValue(const WXNString& value)
{
    m_sValue = value;
}

WXNString QumoXMLNode::getValue()
{
    return m_sValue;
}

void QumoXMLNode::addChild(WXNSmrPtr<INode>& child)
{
    m_pChildNodes.append(child);
}

uint32_t QumoXMLNode::numberOfChildren()
{
    return static_cast<uint32_t>(m_pChildNodes.entries());
}

const WXNValSlist<WXNSmrPtr<INode> >& QumoXMLNode::getChildren()
{
    return m_pChildNodes;
}

bool QumoXMLNode::findChild(const WXNString& name, WXNSmrPtr<INode>& child)
{
    return findByName(m_pChildNodes, name, child);
}

const WXNValSlist<WXNSmrPtr<IProperty> >& QumoXMLNode::getProperties()
{
    return m_pProperties;
}

bool QumoXMLNode::findProperty(const WXNString& name, WXNSmrPtr<IProperty>& property)
{
    return findByName(m_pProperties, name, property);
}

void QumoXMLNode::addProperty(WXNSmrPtr<IProperty>& property)
{
    m_pProperties.append(property);
}

} // namespace xml
} // namespace qumo
