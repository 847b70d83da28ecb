// An element of the in-memory XML tree: name, own text, attributes (called
// properties) and child elements. Nodes are shared through WXNSmrPtr; a
// sub-tree lives as long as someone holds its top. Not synchronised: built
// on one thread, then only read.
#ifndef QUMO_XML_INODE_H
#define QUMO_XML_INODE_H

#include <cstdint>

#include "IProperty.h"
#include "WXNSmrPtr.h"
#include "WXNString.h"
#include "WXNValSlist.h"

namespace qumo {
namespace xml {

class INode
{
public:
    virtual ~INode() {}

    virtual void setName(const WXNString& name) = 0;
    virtual WXNString getName() = 0;
    virtual void setValue(const WXNString& value) = 0;
    virtual WXNString getValue() = 0;
    virtual void addChild(WXNSmrPtr<INode>& child) = 0;
    virtual uint32_t numberOfChildren() = 0;
    virtual const WXNValSlist<WXNSmrPtr<INode> >& getChildren() = 0;
    // First child whose name matches ignoring case; out untouched otherwise.
    virtual bool findChild(const WXNString& name, WXNSmrPtr<INode>& child) = 0;
    virtual const WXNValSlist<WXNSmrPtr<IProperty> >& getProperties() = 0;
    // First property whose name matches ignoring case; out untouched otherwise.
    virtual bool findProperty(const WXNString& name, WXNSmrPtr<IProperty>& property) = 0;
};

} // namespace xml
} // namespace qumo

#endif
