#include "WXNCIMKeyBinding.h"

#include "CIMUtil.h"
#include "CWexaValue.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValueReference.h"
#include "WXNXMLError.h"

typedef WXNCIMHandOver H;

WXNCIMKeyBinding::WXNCIMKeyBinding(const WXNString& name, WXNSmrPtr<IWexaValue> value)
    : _name(name), _value(value), _instanceName(nullptr), _sax(nullptr)
{
}

WXNCIMKeyBinding::WXNCIMKeyBinding(WXNSAX& sax, WXNCIMInstanceName& instanceName,
                                   const WXNString& name)
    : _name(name), _instanceName(&instanceName), _sax(&sax)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMKeyBinding::WXNCIMKeyBinding(WXNSAX& sax, WXNCIMInstanceName& instanceName,
                                   const WXNString& name, const WXNString& className,
                                   const WXNString& classNamespace)
    : _name(name), _classNamespace(classNamespace), _className(className),
      _instanceName(&instanceName), _sax(&sax)
{
    H::takeOver(sax, *this, *this);
}

WXNCIMKeyBinding::~WXNCIMKeyBinding() {}

bool WXNCIMKeyBinding::processStartElement(const WXNString& elementName,
                                           const WXNXMLAttributeList& attributes)
{
    if (H::is(elementName, WXNCIMStrings::VALUEDOTREFERENCE)) {
        _value = new WXNCIMValueReference(*_sax, *this, *this);
    } else if (H::is(elementName, WXNCIMStrings::KEYVALUE)) {
        _keyValueType = H::attribute(attributes, WXNCIMStrings::VALUETYPE);
    } else {
        // KEYVALUE text arrives through processBody.
        WXNString text("KEYBINDING contains unexpected element '");
        text += elementName;
        text += "'";
        throw WXNXMLError(text);
    }
    return true;
}

bool WXNCIMKeyBinding::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (H::is(elementName, WXNCIMStrings::KEYBINDING) && _sax != nullptr)
        H::giveBack(*_sax, *_instanceName, *_instanceName);
    return true;
}

const WXNString& WXNCIMKeyBinding::getName() const { return _name; }

const WXNSmrPtr<IWexaType> WXNCIMKeyBinding::getType() const { return _value->getType(); }

const WXNSmrPtr<IWexaValue> WXNCIMKeyBinding::getValue() const { return _value; }

bool WXNCIMKeyBinding::processBody(const WXNString& body)
{
    if (CIMUtil::isReferenceQualified(_classNamespace, _className, _name))
        _value = CIMUtil::parseEmbeddedInstanceName(body);
    else
        _value = new CWexaValue(body);
    return true;
}

bool WXNCIMKeyBinding::wantsUntrimmedTextOf(const WXNString& elementName) const
{
    return H::is(elementName, WXNCIMStrings::KEYVALUE) &&
           WXNCIMReadSupport::keepsKeyText(_keyValueType);
}

bool WXNCIMKeyBinding::isKey() const { return true; }
