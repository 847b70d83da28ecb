#include "WXNCIMValueObject.h"

#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"

typedef WXNCIMHandOver H;

WXNCIMValueObject::WXNCIMValueObject(WXNSAX& sax, WXNSAXElementHandler& parentElementHandler,
                                     WXNSAXBodyHandler& parentBodyHandler)
    : _sax(&sax), _parentElementHandler(&parentElementHandler),
      _parentBodyHandler(&parentBodyHandler)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMValueObject::~WXNCIMValueObject() {}

WXNString WXNCIMValueObject::getAsString() const { return _value->getAsString(); }

WXNSmrPtr<IWexaObject> WXNCIMValueObject::getObject() const { return _value->getObject(); }

bool WXNCIMValueObject::processBody(const WXNString&) { return true; }

bool WXNCIMValueObject::processStartElement(const WXNString& elementName,
                                            const WXNXMLAttributeList& attributes)
{
    // Only instances are read; a CLASS and its content are ignored.
    if (H::is(elementName, WXNCIMStrings::INSTANCE)) {
        WXNSmrPtr<IWexaObject> instance(
            new WXNCIMInstance(H::attribute(attributes, WXNCIMStrings::CLASSNAME), *_sax, *this,
                               *this, WXNSmrPtr<IWexaInstanceName>()));
        _value = new CWexaValue(instance);
    }
    return true;
}

bool WXNCIMValueObject::processEndElement(const WXNString& elementName,
                                          const WXNXMLAttributeList&)
{
    if (!H::is(elementName, WXNCIMStrings::VALUEOBJECT))
        return true;
    WXNCIMReadSupport::giveBack(*_sax, _parentElementHandler, _parentBodyHandler);
    return true;
}
