#include "WXNCIMParamValue.h"

#include <iostream>

#include "CIMUtil.h"
#include "CI_String.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMInstance.h"
#include "WXNCIMInstanceName.h"
#include "WXNCIMMethodCall.h"
#include "WXNCIMMethodResponse.h"
#include "WXNCIMNamedInstance.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"
#include "WXNCIMValue.h"
#include "WXNCIMValueArray.h"
#include "WXNCIMValueReference.h"
#include "WXNXMLError.h"

namespace {

const char* const kInstanceName = "InstanceName";
const char* const kReference = "reference";

// Text values: a string, or an array whose type name may be empty, as when
// the type is given on the parameter only.
bool isText(const IWexaType& type)
{
    if (type.isObject() || type.isReference())
        return false;
    const WXNString name = type.getName();
    return name.equalsIgnoreCase("string") || (type.isArray() && name.isNull());
}

// The embedded instance a string value's text holds; null when the text is
// no INSTANCE document. No text is an embedded object without data, as the
// VALUE reader gives it.
WXNSmrPtr<IWexaValue> instanceOfText(const IWexaValue& text)
{
    const WXNString body = text.getAsString();
    if (body.isNull())
        return new CWexaValue(WXNSmrPtr<IWexaObject>());
    try {
        return CIMUtil::parseEmbeddedInstance(body);
    } catch (const WXNXMLError&) {
        return WXNSmrPtr<IWexaValue>();
    }
}

// A string or string array of an answer read as embedded instances; null
// (the text stays) unless every entry is an instance text.
WXNSmrPtr<IWexaValue> embeddedAnswer(const WXNSmrPtr<IWexaValue>& value)
{
    const WXNSmrPtr<IWexaType> type = value->getType();
    if (type.IsNull() || !isText(*type))
        return WXNSmrPtr<IWexaValue>();
    if (!type->isArray())
        return instanceOfText(*value);
    const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > texts = value->getArray();
    if (texts.IsNull())
        return WXNSmrPtr<IWexaValue>();
    WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > objects(
        new WXNValSlist<WXNSmrPtr<IWexaValue> >());
    WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(*texts);
    while (next()) {
        const WXNSmrPtr<IWexaValue>& entry = next.key();
        if (entry.IsNull() || entry->getType().IsNull() || entry->getType()->isArray() ||
            !isText(*entry->getType()))
            return WXNSmrPtr<IWexaValue>();
        WXNSmrPtr<IWexaValue> object = instanceOfText(*entry);
        if (object.IsNull())
            return WXNSmrPtr<IWexaValue>();
        objects->append(object);
    }
    const WXNSmrPtr<IWexaType> objectArray(
        new CWexaType(WXNString("string"), false, false, true, false, true));
    return new CWexaValue(objects, objectArray);
}

}  // namespace

WXNCIMParamValue::WXNCIMParamValue(const WXNString& name, WXNSmrPtr<IWexaValue> value,
                                   bool isIntrinsic)
    : _name(name),
      _value(value),
      _isIntrinsic(isIntrinsic),
      _isErrorReturn(false),
      _hasOutputDone(false),
      _unknownType(false),
      _sax(nullptr),
      _methodCall(nullptr),
      _methodResponse(nullptr),
      _unknownElementCount(0)
{
}

WXNCIMParamValue::WXNCIMParamValue(const WXNString& classNamespace, WXNSAX& sax,
                                   WXNCIMMethodCall& methodCall, const WXNString& name,
                                   const WXNString& typeName, bool isIntrinsic)
    : WXNCIMParamValue(sax, methodCall, name, typeName, WXNString(), isIntrinsic)
{
    // Taking over the parser reads nothing yet, so setting this after is safe.
    _classNamespace = classNamespace;
}

WXNCIMParamValue::WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodCall& methodCall,
                                   const WXNString& name, const WXNString& typeName,
                                   const WXNString& embeddedObject, bool isIntrinsic)
    : _name(name),
      _typeName(typeName),
      _embeddedObject(embeddedObject),
      _isIntrinsic(isIntrinsic),
      _isErrorReturn(false),
      _hasOutputDone(false),
      _unknownType(false),
      _sax(&sax),
      _methodCall(&methodCall),
      _methodResponse(nullptr),
      _unknownElementCount(0)
{
    _initialize();
}

WXNCIMParamValue::WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodCall& methodCall,
                                   const WXNString& name, const WXNString& typeName,
                                   bool isIntrinsic)
    : WXNCIMParamValue(sax, methodCall, name, typeName, WXNString(), isIntrinsic)
{
}

WXNCIMParamValue::WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodResponse& methodResponse,
                                   const WXNString& name, const WXNString& typeName,
                                   bool isIntrinsic, bool isErrorReturn)
    : WXNCIMParamValue(sax, methodResponse, name, typeName, WXNString(), isIntrinsic,
                       isErrorReturn)
{
}

WXNCIMParamValue::WXNCIMParamValue(WXNSAX& sax, WXNCIMMethodResponse& methodResponse,
                                   const WXNString& name, const WXNString& typeName,
                                   const WXNString& embeddedObject, bool isIntrinsic,
                                   bool isErrorReturn)
    : _name(name),
      _typeName(typeName),
      _embeddedObject(embeddedObject),
      _isIntrinsic(isIntrinsic),
      _isErrorReturn(isErrorReturn),
      _hasOutputDone(false),
      _unknownType(false),
      _sax(&sax),
      _methodCall(nullptr),
      _methodResponse(&methodResponse),
      _unknownElementCount(0)
{
    _initialize();
}

WXNCIMParamValue::~WXNCIMParamValue() {}

void WXNCIMParamValue::_initialize() { WXNCIMHandOver::takeOver(*_sax, *this, *this); }

WXNString WXNCIMParamValue::_callNameSpace() const
{
    return _methodCall != nullptr ? WXNString(_methodCall->getNameSpace()) : WXNString();
}

const WXNString& WXNCIMParamValue::getName() const { return _name; }

WXNSmrPtr<IWexaValue> WXNCIMParamValue::getValue() const { return _value; }

const WXNSmrPtr<IWexaType> WXNCIMParamValue::getType() const
{
    if (_value.IsNull())
        return WXNSmrPtr<IWexaType>();
    return _value->getType();
}

bool WXNCIMParamValue::isUnknownType() const
{
    if (!_cimValue.IsNull())
        return _cimValue->isUnknownType();
    return _unknownType;
}

bool WXNCIMParamValue::processStartElement(const WXNString& elementName,
                                           const WXNXMLAttributeList& attributes)
{
    if (_unknownElementCount > 0) {
        ++_unknownElementCount;
        return true;
    }

    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUE)) {
        _cimValue = new WXNCIMValue(*_sax, *this, *this, _typeName, _readersEmbeddedObject(), true);
        CopySmrPtr(_value, _cimValue);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::CLASSNAME)) {
        const WXNString className = WXNCIMHandOver::attribute(attributes, WXNCIMStrings::NAME);
        _value = WXNCIMReadSupport::classNameValue(className, _name);
        _typeName = className;
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCENAME) ||
               WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCEPATH)) {
        WXNSmrPtr<IWexaInstanceName> reader(new WXNCIMInstanceName(
            *_sax, *this, *this, WXNCIMHandOver::attribute(attributes, WXNCIMStrings::CLASSNAME),
            _callNameSpace()));
        _value = new CWexaValue(reader);
        if (_name.isNull())
            _name = kInstanceName;
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::KEYVALUE)) {
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::VALUETYPE, _typeName);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::INSTANCE)) {
        WXNSmrPtr<IWexaObject> instance(new WXNCIMInstance(
            WXNCIMHandOver::attribute(attributes, WXNCIMStrings::CLASSNAME), _callNameSpace(),
            *_sax, *this, *this, WXNSmrPtr<IWexaInstanceName>()));
        _value = new CWexaValue(instance);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEARRAY) ||
               WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEREFARRAY)) {
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::NAME, _name);
        WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::PARAMTYPE, _typeName);
        if (_typeName.isNull())
            WXNCIMHandOver::readAttribute(attributes, WXNCIMStrings::TYPE, _typeName);
        if (_typeName.isNull() && WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEREFARRAY))
            _typeName = kReference;
        _cimValueArray =
            new WXNCIMValueArray(*_sax, *this, *this, _typeName, _readersEmbeddedObject());
        CopySmrPtr(_value, _cimValueArray);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::FORWARD)) {
        _forward = new WXNCIMForward(*_sax, *this, *this);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTNAMEDINSTANCE)) {
        _tempNamedInstance = new WXNCIMNamedInstance(*_sax, *this, *this, _classNamespace);
    } else if (WXNCIMHandOver::is(elementName, WXNCIMStrings::VALUEDOTREFERENCE)) {
        _value = new WXNCIMValueReference(*_sax, *this, *this);
    } else {
        // Skip this element with everything inside it.
        _unknownElementCount = 1;
    }
    return true;
}

bool WXNCIMParamValue::processEndElement(const WXNString& elementName,
                                         const WXNXMLAttributeList&)
{
    if (_unknownElementCount > 0) {
        --_unknownElementCount;
        return true;
    }
    if (WXNCIMHandOver::is(elementName, WXNCIMStrings::IPARAMVALUE) ||
        WXNCIMHandOver::is(elementName, WXNCIMStrings::PARAMVALUE) ||
        WXNCIMHandOver::is(elementName, "EXPPARAMVALUE")) {
        if (!_tempNamedInstance.IsNull()) {
            // An object value takes its class from the instance name.
            if (_tempNamedInstance->getInstanceName().IsNull())
                throw WXNXMLError(WXNString("VALUE.NAMEDINSTANCE element without INSTANCENAME element"));
            _value = new CWexaValue(_tempNamedInstance);
        }
        _readEmbeddedAnswer();
        _returnToOwner();
    }
    return true;
}

WXNString WXNCIMParamValue::_readersEmbeddedObject() const
{
    // An answer's text is read after the end tag, where a failure can be kept.
    return _methodResponse != nullptr ? WXNString() : _embeddedObject;
}

void WXNCIMParamValue::_readEmbeddedAnswer()
{
    if (_methodResponse == nullptr || _embeddedObject.isNull() || _value.IsNull())
        return;
    WXNSmrPtr<IWexaValue> read = embeddedAnswer(_value);
    if (!read.IsNull())
        _value = read;
}

void WXNCIMParamValue::_returnToOwner()
{
    if (_methodCall != nullptr)
        WXNCIMHandOver::giveBack(*_sax, *_methodCall, *_methodCall);
    else if (_methodResponse != nullptr)
        WXNCIMHandOver::giveBack(*_sax, *_methodResponse, *_methodResponse);
}

bool WXNCIMParamValue::processBody(const WXNString& body)
{
    if (_unknownElementCount > 0)
        return true;
    WXNSmrPtr<IWexaValue> typed = WXNCIMReadSupport::typedText(_typeName, body);
    if (!typed.IsNull()) {
        _value = typed;
    } else {
        _value = new CWexaValue(CIMUtil::xmlDecode(body));
        if (!_typeName.isNull() && !_typeName.equalsIgnoreCase("string"))
            _unknownType = true;
    }
    return true;
}

void WXNCIMParamValue::_outputParameter()
{
    const WXNString name = getName();
    WXNSmrPtr<IWexaType> type = getType();
    WXNSmrPtr<IWexaValue> value = getValue();

    WXNString line;
    if (!type.IsNull() && type->isArray()) {
        line = name;
        line += ":  ";
        WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > elements = value->getArray();
        if (!elements.IsNull()) {
            bool first = true;
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > it(*elements);
            while (it()) {
                if (!first)
                    line += ", ";
                first = false;
                if (!it.key().IsNull())
                    line += it.key()->getAsString();
            }
        }
    } else {
        if (!name.isNull()) {
            line = name;
            const bool compatible = _sax != nullptr && _sax->isCompatibilityMode();
            if (!compatible) {
                WXNString trimmed(name);
                trimmed.trim(" \t\n");
                line += trimmed.endsWith(":") ? "  " : ":  ";
            }
        }
        line += _convertToString(value, type);
    }
    line += "\n";

    if (line.beginsWith(WXNCIMStrings::CLASSICCLI, 0))
        return;
    std::cout << line.data();
    std::cout.flush();
}

WXNString WXNCIMParamValue::_convertToString(WXNSmrPtr<IWexaValue> value, WXNSmrPtr<IWexaType> type)
{
    // A parameter without content prints nothing after its name.
    if (value.IsNull())
        return WXNString();
    if (!type.IsNull() && type->getName().equalsIgnoreCase("boolean"))
        return value->getAsString().equalsIgnoreCase(WXNCIMStrings::BOOLTRUE) ? WXNString("Yes")
                                                                           : WXNString("No");
    return value->getAsString();
}
