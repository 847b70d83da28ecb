// The attribute of a QumoXMLNode: a name and a value.
#ifndef QUMO_XML_PROPERTY_H
#define QUMO_XML_PROPERTY_H

#include "IProperty.h"
#include "WXNString.h"

namespace qumo {
namespace xml {

class QumoXMLProperty : public IProperty
{
public:
    QumoXMLProperty();
    QumoXMLProperty(const WXNString& name, const WXNString& value);
    virtual ~QumoXMLProperty();

    virtual void setName(const WXNString& name);
    virtual WXNString getName();
    virtual void setValue(const WXNString& value);
    virtual WXNString getValue();

private:
    WXNString m_sName;
    WXNString m_sValue;
};

} // namespace xml
} // namespace qumo

#endif
