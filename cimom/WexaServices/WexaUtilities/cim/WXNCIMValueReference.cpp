#include "WXNCIMValueReference.h"

#include "CWexaType.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"

typedef WXNCIMHandOver H;

WXNCIMValueReference::WXNCIMValueReference(WXNSAX& sax,
                                           WXNSAXElementHandler& parentElementHandler,
                                           WXNSAXBodyHandler& parentBodyHandler)
    : _sax(&sax), _parentElementHandler(&parentElementHandler),
      _parentBodyHandler(&parentBodyHandler)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMValueReference::~WXNCIMValueReference() {}

const WXNSmrPtr<IWexaType> WXNCIMValueReference::getType() const
{
    return WXNSmrPtr<IWexaType>(new CWexaType(_className, false, true, false, false, false));
}

WXNString WXNCIMValueReference::getAsString() const { return _className; }

WXNSmrPtr<IWexaInstanceName> WXNCIMValueReference::getReference() const { return _instanceName; }

WXNString WXNCIMValueReference::toString() const
{
    if (_instanceName.IsNull())
        return WXNString();
    return _instanceName->toString();
}

bool WXNCIMValueReference::processBody(const WXNString&) { return true; }

bool WXNCIMValueReference::processStartElement(const WXNString& elementName,
                                               const WXNXMLAttributeList& attributes)
{
    if (H::is(elementName, WXNCIMStrings::CLASSNAME)) {
        H::readAttribute(attributes, WXNCIMStrings::NAME, _className);
    } else if (H::is(elementName, WXNCIMStrings::INSTANCENAME) ||
               H::is(elementName, WXNCIMStrings::INSTANCEPATH) ||
               H::is(elementName, WXNCIMStrings::CLASSPATH) ||
               H::is(elementName, WXNCIMStrings::LOCALCLASSPATH) ||
               H::is(elementName, WXNCIMStrings::LOCALINSTANCEPATH)) {
        // The path forms carry no CLASSNAME attribute: the name stays.
        H::readAttribute(attributes, WXNCIMStrings::CLASSNAME, _className);
    } else {
        return true;
    }
    _instanceName = new WXNCIMInstanceName(*_sax, *this, *this, _className);
    return true;
}

bool WXNCIMValueReference::processEndElement(const WXNString& elementName,
                                             const WXNXMLAttributeList&)
{
    if (!H::is(elementName, WXNCIMStrings::VALUEDOTREFERENCE))
        return true;
    WXNCIMReadSupport::giveBack(*_sax, _parentElementHandler, _parentBodyHandler);
    return true;
}
