#include "WXNXMLAttributeList.h"

WXNXMLAttributeList::WXNXMLAttributeList() {}

WXNXMLAttributeList::~WXNXMLAttributeList() {}

void WXNXMLAttributeList::addAttribute(const WXNString& name, const WXNString& value)
{
    _attributes.prepend(Attribute(name, value));
}

void WXNXMLAttributeList::addAttribute(const WXNString& name, WXNString&& value)
{
    _attributes.prepend(Attribute(name, static_cast<WXNString&&>(value)));
}

void WXNXMLAttributeList::clear()
{
    _attributes.clear();
}

void WXNXMLAttributeList::setAttributeAt(size_t index, const WXNString& name, WXNString&& value)
{
    Attribute& attribute = _attributes.at(index);
    attribute.Name = name;
    attribute.Value = static_cast<WXNString&&>(value);
}

size_t WXNXMLAttributeList::getNumberOfAttributes() const
{
    return static_cast<size_t>(_attributes.entries());
}

void WXNXMLAttributeList::getAttributeAt(size_t index, WXNString& name, WXNString& value) const
{
    const Attribute& attribute = _attributes.at(index);
    name = attribute.Name;
    value = attribute.Value;
}

bool WXNXMLAttributeList::getAttributeByName(const WXNString& name, WXNString& value) const
{
    WXNValSlistIterator<Attribute> it(_attributes);
    while (it()) {
        const Attribute& attribute = it.key();
        if (attribute.Name.compareTo(name, 0) == 0) {
            value = attribute.Value;
            return true;
        }
    }
    return false;
}
