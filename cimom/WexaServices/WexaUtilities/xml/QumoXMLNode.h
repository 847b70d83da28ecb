// The node of the in-memory XML tree. Children and properties keep insertion
// order; the node shares them through WXNSmrPtr.
#ifndef QUMO_XML_NODE_H
#define QUMO_XML_NODE_H

#include "INode.h"
#include "IProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace xml {

class QumoXMLNode : public INode
{
public:
    QumoXMLNode();
    explicit QumoXMLNode(const WXNString& name);
    virtual ~QumoXMLNode();

    virtual void setName(const WXNString& name);
    virtual WXNString getName();
    virtual void setValue(const WXNString& value);
    virtual WXNString getValue();
    virtual void addChild(WXNSmrPtr<INode>& child);
    virtual uint32_t numberOfChildren();
    virtual const WXNValSlist<WXNSmrPtr<INode> >& getChildren();
    virtual bool findChild(const WXNString& name, WXNSmrPtr<INode>& child);
    virtual const WXNValSlist<WXNSmrPtr<IProperty> >& getProperties();
    virtual bool findProperty(const WXNString& name, WXNSmrPtr<IProperty>& property);

    void addProperty(WXNSmrPtr<IProperty>& property);

private:
    QumoXMLNode(const QumoXMLNode&);
    QumoXMLNode& operator=(const QumoXMLNode&);

    WXNString m_sName;
    WXNString m_sValue;
    WXNValSlist<WXNSmrPtr<INode> > m_pChildNodes;
    WXNValSlist<WXNSmrPtr<IProperty> > m_pProperties;
};

} // namespace xml
} // namespace qumo

#endif
