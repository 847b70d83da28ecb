#include "WXNCIMReturnValue.h"

#include "CWexaValue.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
#include "WXNCIMValueArray.h"
#include "WXNXMLError.h"

WXNCIMReturnValue::WXNCIMReturnValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                                     bool isIntrinsic, const WXNString& typeName)
    : _sax(&sax),
      _parentElementHandler(&parent),
      _parentBodyHandler(&parentBody),
      _isIntrinsic(isIntrinsic),
      _typeName(typeName)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMReturnValue::~WXNCIMReturnValue() {}

bool WXNCIMReturnValue::processStartElement(const WXNString& elementName, const WXNXMLAttributeList& attributes)
{
    typedef WXNCIMHandOver H;
    if (H::is(elementName, WXNCIMStrings::VALUEDOTNAMEDINSTANCE) ||
        H::is(elementName, WXNCIMStrings::VALUEDOTOBJECTWITHPATH)) {
        WXNSmrPtr<WXNCIMNamedInstance> named(new WXNCIMNamedInstance(*_sax, *this, *this));
        if (_namedInstances.IsNull())
            _namedInstances = new WXNValSlist<WXNSmrPtr<WXNCIMNamedInstance> >();
        _namedInstances->append(named);
    } else if (H::is(elementName, WXNCIMStrings::VALUE)) {
        if (_typeName.length() == 0)
            H::readAttribute(attributes, WXNCIMStrings::TYPE, _typeName);
        _value = new WXNCIMValue(*_sax, *this, *this, _typeName, WXNString(), true);
    } else if (H::is(elementName, WXNCIMStrings::VALUEARRAY) || H::is(elementName, WXNCIMStrings::VALUEREFARRAY)) {
        _value = new WXNCIMValueArray(*_sax, *this, *this, _typeName);
    } else if (H::is(elementName, WXNCIMStrings::INSTANCE)) {
        WXNString className = H::attribute(attributes, WXNCIMStrings::CLASSNAME);
        _instance = new WXNCIMInstance(className, *_sax, *this, *this, WXNSmrPtr<IWexaInstanceName>());
    }
    return true;
}

bool WXNCIMReturnValue::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    typedef WXNCIMHandOver H;
    if (!H::is(elementName, WXNCIMStrings::IRETURNVALUE) && !H::is(elementName, WXNCIMStrings::RETURNVALUE))
        return true;
    if (!_isIntrinsic && _value.IsNull() && !_namedInstances.IsNull() && !_namedInstances->isEmpty()) {
        WXNSmrPtr<IWexaObject> first;
        CopySmrPtr(first, _namedInstances->first());
        // The value is typed by the instance name's class: without one the
        // answer is malformed, not a null dereference.
        if (first->getInstanceName().IsNull())
            throw WXNXMLError(WXNString("VALUE.NAMEDINSTANCE element without INSTANCENAME element"));
        _value = new CWexaValue(first);
    }
    H::giveBack(*_sax, *_parentElementHandler, *_parentBodyHandler);
    return true;
}

bool WXNCIMReturnValue::processBody(const WXNString&)
{
    return true;
}
