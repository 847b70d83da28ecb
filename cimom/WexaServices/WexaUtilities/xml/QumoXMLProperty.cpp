#include "QumoXMLProperty.h"

namespace qumo {
namespace xml {

QumoXMLProperty::QumoXMLProperty() {}

QumoXMLProperty::QumoXMLProperty(const WXNString& name, const WXNString& value)
    : m_sName(name), m_sValue(value)
{
}

QumoXMLProperty::~QumoXMLProperty() {}

void QumoXMLProperty::setName(const WXNString& name)
{
    m_sName = name;
}

WXNString QumoXMLProperty::getName()
{
    return m_sName;
}

void QumoXMLProperty::setValue(const WXNString& value)
{
    m_sValue = value;
}

WXNString QumoXMLProperty::getValue()
{
    return m_sValue;
}

} // namespace xml
} // namespace qumo
