#include "WXNCIMInstance.h"

#include "CWexaInstanceName.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMPropertyArray.h"
#include "WXNCIMPropertyValue.h"
#include "WXNCIMStrings.h"

WXNCIMInstance::WXNCIMInstance(const WXNString& className, const WXNString& classNamespace,
                               WXNSAX& sax, WXNSAXElementHandler& parent,
                               WXNSAXBodyHandler& parentBody,
                               WXNSmrPtr<IWexaInstanceName> instanceName)
    : _sax(&sax),
      _parentElementHandler(&parent),
      _parentBodyHandler(&parentBody),
      _className(className),
      _classNamespace(classNamespace),
      _instanceName(instanceName)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMInstance::WXNCIMInstance(const WXNString& className, WXNSAX& sax,
                               WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                               WXNSmrPtr<IWexaInstanceName> instanceName)
    : _sax(&sax),
      _parentElementHandler(&parent),
      _parentBodyHandler(&parentBody),
      _className(className),
      _instanceName(instanceName)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMInstance::~WXNCIMInstance() {}

bool WXNCIMInstance::processStartElement(const WXNString& elementName,
                                         const WXNXMLAttributeList& attributes)
{
    const WXNString name = WXNCIMHandOver::attribute(attributes, WXNCIMStrings::NAME);
    const WXNString embeddedObject =
        WXNCIMHandOver::attribute(attributes, WXNCIMStrings::EMBEDDEDOBJECT);

    const bool isReference = WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTYDOTREFERENCE);
    if (isReference || WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTY)) {
        const bool isKey = _isKeyProperty(name);
        const WXNString typeName =
            isReference ? WXNString() : WXNCIMHandOver::attribute(attributes, WXNCIMStrings::TYPE);
        WXNSmrPtr<IWexaProperty> property(new WXNCIMPropertyValue(
            *_sax, *this, _className, _classNamespace, name, typeName, embeddedObject, isKey));
        _properties.prepend(property);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTYARRAY)) {
        WXNSmrPtr<IWexaProperty> property(new WXNCIMPropertyArray(
            *_sax, *this, *this, name,
            WXNCIMHandOver::attribute(attributes, WXNCIMStrings::TYPE), embeddedObject));
        _propertyArrays.append(property);
        _properties.prepend(property);
    }
    // QUALIFIER and anything else: ignored, children included.
    return true;
}

bool WXNCIMInstance::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCE))
        WXNCIMHandOver::giveBack(*_sax, *_parentElementHandler, *_parentBodyHandler);
    return true;
}

bool WXNCIMInstance::processBody(const WXNString&) { return true; }

const WXNString& WXNCIMInstance::getClassName() const { return _className; }

const WXNSmrPtr<IWexaInstanceName> WXNCIMInstance::getInstanceName() const
{
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaProperty> > > noKeys(
        new WXNValSlist<WXNSmrPtr<IWexaProperty> >());
    return WXNSmrPtr<IWexaInstanceName>(
        new CWexaInstanceName(_className, noKeys, WXNSmrPtr<IWexaNameSpacePath>()));
}

size_t WXNCIMInstance::getNumberOfProperties(bool) const { return _properties.entries(); }

WXNSmrPtr<IWexaProperty> WXNCIMInstance::getPropertyAt(size_t index, bool)
{
    if (index >= _properties.entries())
        return WXNSmrPtr<IWexaProperty>();
    try {
        const WXNSmrPtr<IWexaProperty>& property = _properties.at(index);
        const bool isKey = _isKeyProperty(property->getName());
        WXNSmrPtr<IWexaValue> value = property->getValue();
        if (value.IsNull())
            return WXNSmrPtr<IWexaProperty>();
        return WXNSmrPtr<IWexaProperty>(new WXNCIMPropertyValue(property->getName(), value, isKey));
    } catch (...) {
        // A value without a type cannot make a copy: report no property.
        return WXNSmrPtr<IWexaProperty>();
    }
}

WXNSmrPtr<IWexaProperty> WXNCIMInstance::getPropertyByName(const WXNString& name, bool)
{
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(_properties);
    while (it()) {
        const WXNSmrPtr<IWexaProperty>& property = it.key();
        if (!property->getName().equalsIgnoreCase(name))
            continue;
        WXNSmrPtr<IWexaValue> value = property->getValue();
        if (value.IsNull() || value->getType().IsNull())
            continue;
        return WXNSmrPtr<IWexaProperty>(new WXNCIMPropertyValue(property->getName(), value, false));
    }
    return WXNSmrPtr<IWexaProperty>();
}

WXNSmrPtr<IWexaProperty> WXNCIMInstance::getPropertyArrayByName(const WXNString& name) const
{
    WXNValSlistIterator<WXNSmrPtr<IWexaProperty> > it(_propertyArrays);
    while (it()) {
        if (it.key()->getName().equalsIgnoreCase(name))
            return it.key();
    }
    return WXNSmrPtr<IWexaProperty>();
}

bool WXNCIMInstance::_isKeyProperty(const WXNString& name) const
{
    if (_instanceName.IsNull())
        return false;
    const size_t keys = _instanceName->getNumberOfKeyProperties();
    for (size_t i = 0; i < keys; ++i) {
        WXNSmrPtr<IWexaProperty> key = _instanceName->getKeyPropertyAt(i);
        if (!key.IsNull() && key->getName().equalsIgnoreCase(name))
            return true;
    }
    return false;
}
