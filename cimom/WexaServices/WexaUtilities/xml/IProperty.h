// An attribute of a node of the in-memory XML tree (see INode.h).
#ifndef QUMO_XML_IPROPERTY_H
#define QUMO_XML_IPROPERTY_H

#include "WXNString.h"

namespace qumo {
namespace xml {

class IProperty
{
public:
    virtual ~IProperty() {}

    virtual void setName(const WXNString& name) = 0;
    virtual WXNString getName() = 0;
    virtual void setValue(const WXNString& value) = 0;
    virtual WXNString getValue() = 0;
};

} // namespace xml
} // namespace qumo

#endif
