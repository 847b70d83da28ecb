#include "WXNCIMPropertyArray.h"

#include "WXNCIMHandOver.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValueArray.h"

WXNCIMPropertyArray::WXNCIMPropertyArray(WXNSAX& sax, WXNSAXElementHandler& parent,
                                         WXNSAXBodyHandler& parentBody, const WXNString& name,
                                         const WXNString& typeName,
                                         const WXNString& embeddedObject)
    : _name(name),
      _typeName(typeName),
      _embeddedObject(embeddedObject),
      _parent(&parent),
      _parentBody(&parentBody),
      _sax(&sax),
      _inQualifier(false)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMPropertyArray::~WXNCIMPropertyArray() {}

bool WXNCIMPropertyArray::processStartElement(const WXNString& elementName,
                                              const WXNXMLAttributeList&)
{
    if (_inQualifier)
        return true;
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::QUALIFIER))
        _inQualifier = true;
    else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEARRAY) ||
             WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEREFARRAY))
        _valueArray = new WXNCIMValueArray(*_sax, *this, *this, _typeName, _embeddedObject);
    return true;
}

bool WXNCIMPropertyArray::processEndElement(const WXNString& elementName,
                                            const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::QUALIFIER))
        _inQualifier = false;
    else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTYARRAY))
        WXNCIMHandOver::giveBack(*_sax, *_parent, *_parentBody);
    return true;
}

bool WXNCIMPropertyArray::processBody(const WXNString&) { return true; }

const WXNString& WXNCIMPropertyArray::getName() const { return _name; }

const WXNSmrPtr<IWexaValue> WXNCIMPropertyArray::getValue() const { return _valueArray; }
