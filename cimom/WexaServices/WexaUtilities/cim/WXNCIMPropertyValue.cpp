#include "WXNCIMPropertyValue.h"

#include "CIMUtil.h"
#include "CI_String.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
#include "WXNCIMValueArray.h"
#include "WXNCIMValueReference.h"

namespace {

const char* const kInstanceName = "InstanceName";

}  // namespace

WXNCIMPropertyValue::WXNCIMPropertyValue(WXNSAX& sax, WXNCIMInstance& instance,
                                         const WXNString& className,
                                         const WXNString& classNamespace, const WXNString& name,
                                         const WXNString& typeName,
                                         const WXNString& embeddedObject, bool isKey)
    : _classNamespace(classNamespace),
      _className(className),
      _name(name),
      _typeName(typeName),
      _embeddedObject(embeddedObject),
      _instance(nullptr),
      _parentInstance(&instance),
      _sax(&sax),
      _isKey(isKey),
      _inQualifier(false)
{
    WXNCIMHandOver::takeOver(sax, *this, *this);
}

WXNCIMPropertyValue::WXNCIMPropertyValue(WXNSAX& sax, WXNCIMInstance& instance,
                                         const WXNString& name, const WXNString& typeName,
                                         const WXNString& embeddedObject, bool isKey)
    : WXNCIMPropertyValue(sax, instance, WXNString(), WXNString(), name, typeName, embeddedObject, isKey)
{
}

WXNCIMPropertyValue::WXNCIMPropertyValue(const WXNString& name, WXNSmrPtr<IWexaValue> value,
                                         bool isKey)
    : _name(name),
      _typeName(value->getType()->getName()),
      _value(value),
      _instance(nullptr),
      _parentInstance(nullptr),
      _sax(nullptr),
      _isKey(isKey),
      _inQualifier(false)
{
}

WXNCIMPropertyValue::~WXNCIMPropertyValue() { delete _instance; }

bool WXNCIMPropertyValue::processStartElement(const WXNString& elementName,
                                              const WXNXMLAttributeList& attributes)
{
    if (_inQualifier)
        return true;

    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::QUALIFIER)) {
        _inQualifier = true;
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUE)) {
        if (CIMUtil::isReferenceQualified(_classNamespace, _className, _name))
            _value = new WXNCIMValue(*_sax, *this, *this, _typeName, true);
        else
            _value = new WXNCIMValue(*_sax, *this, *this, _typeName, _embeddedObject, true);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTREFERENCE)) {
        _value = new WXNCIMValueReference(*_sax, *this, *this);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::CLASSNAME)) {
        const WXNString className = WXNCIMHandOver::attribute(attributes, WXNCIMStrings::NAME);
        _value = WXNCIMReadSupport::classNameValue(className, _name);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCENAME) ||
               WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCEPATH)) {
        WXNSmrPtr<IWexaInstanceName> reader(new WXNCIMInstanceName(
            *_sax, *this, *this, WXNCIMHandOver::attribute(attributes, WXNCIMStrings::CLASSNAME)));
        _value = new CWexaValue(reader);
        if (_name.isNull())
            _name = kInstanceName;
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::KEYVALUE)) {
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::VALUETYPE, _typeName);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCE)) {
        WXNSmrPtr<IWexaObject> instance(
            new WXNCIMInstance(WXNCIMHandOver::attribute(attributes, WXNCIMStrings::CLASSNAME),
                               *_sax, *this, *this, WXNSmrPtr<IWexaInstanceName>()));
        _value = new CWexaValue(instance);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEARRAY) ||
               WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEREFARRAY)) {
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::NAME, _name);
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::TYPE, _typeName);
        _value = new WXNCIMValueArray(*_sax, *this, *this, _typeName);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTOBJECTWITHPATH)) {
        // An earlier one has ended already; the later child wins.
        IWexaObject* earlier = _instance;
        _instance = nullptr;
        delete earlier;
        _instance = new WXNCIMNamedInstance(*_sax, *this, *this);
    }
    // VALUE.NULL and anything else: ignored.
    return true;
}

bool WXNCIMPropertyValue::processEndElement(const WXNString& elementName,
                                            const WXNXMLAttributeList&)
{
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::QUALIFIER)) {
        _inQualifier = false;
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTY) ||
               WXNCIMHandOver::is(elementName, WXNCIMStrings::PROPERTYDOTREFERENCE)) {
        WXNCIMHandOver::giveBack(*_sax, *_parentInstance, *_parentInstance);
        if (_instance != nullptr) {
            // The shared pointer owns the reader from here on, also if the
            // value cannot be built.
            WXNSmrPtr<IWexaObject> object(_instance);
            _instance = nullptr;
            // An object value takes its class from the instance name.
            if (object->getInstanceName().IsNull())
                throw WXNXMLError(WXNString("VALUE.OBJECTWITHPATH element without INSTANCENAME element"));
            _value = new CWexaValue(object);
        }
    }
    return true;
}

bool WXNCIMPropertyValue::processBody(const WXNString& body)
{
    if (_inQualifier)
        return true;
    WXNSmrPtr<IWexaValue> typed = WXNCIMReadSupport::typedText(_typeName, body);
    _value = typed.IsNull() ? WXNSmrPtr<IWexaValue>(new CWexaValue(body)) : typed;
    return true;
}

const WXNString& WXNCIMPropertyValue::getName() const { return _name; }

const WXNSmrPtr<IWexaValue> WXNCIMPropertyValue::getValue() const { return _value; }

const WXNSmrPtr<IWexaType> WXNCIMPropertyValue::getType() const { return _value->getType(); }

bool WXNCIMPropertyValue::isKey() const { return _isKey; }
