#include "WXNCIMValue.h"

#include <typeinfo>

#include "CIMUtil.h"
#include "CIMValueText.h"
#include "CWexaType.h"
#include "CWexaValue.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"
#include "WXNCIMHandOver.h"
#include "WXNCIMReadSupport.h"
#include "WXNCIMStrings.h"
#include "WXNLog.h"

typedef WXNCIMHandOver H;

namespace {

// The CIM NULL of a numeric, boolean, char16 or datetime type; null for the
// others.
IWexaValue* nullOf(const WXNString& typeName)
{
    if (H::is(typeName, "boolean"))
        return new CWexaValue(false, CWexaType::boolean);
    if (H::is(typeName, "real32"))
        return new CWexaValue(0.0f, CWexaType::real32);
    if (H::is(typeName, "real64"))
        return new CWexaValue(0.0, CWexaType::real64);
    if (H::is(typeName, "sint64"))
        return new CWexaValue(static_cast<WXNsint64>(0), CWexaType::sint64);
    if (H::is(typeName, "sint32"))
        return new CWexaValue(0, CWexaType::sint32);
    if (H::is(typeName, "sint16"))
        return new CWexaValue(static_cast<short>(0), CWexaType::sint16);
    if (H::is(typeName, "sint8"))
        return new CWexaValue(static_cast<char>(0), CWexaType::sint8);
    if (H::is(typeName, "uint64"))
        return new CWexaValue(static_cast<WXNuint64>(0), CWexaType::uint64);
    if (H::is(typeName, "uint32"))
        return new CWexaValue(0u, CWexaType::uint32);
    if (H::is(typeName, "uint16"))
        return new CWexaValue(static_cast<unsigned short>(0), CWexaType::uint16);
    if (H::is(typeName, "uint8"))
        return new CWexaValue(static_cast<unsigned char>(0), CWexaType::uint8);
    if (H::is(typeName, "datetime"))
        return new CWexaValue(WXNString(), CWexaType::datetime);
    if (H::is(typeName, "char16"))
        return new CWexaValue(WXNString(), CWexaType::string);
    return nullptr;
}

bool isBlank(const WXNString& text)
{
    for (size_t i = 0; i < text.length(); ++i) {
        const char c = text.data()[i];
        if (c != ' ' && c != '\t' && c != '\r' && c != '\n')
            return false;
    }
    return true;
}

}  // namespace

WXNCIMValue::WXNCIMValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                         const WXNString& typeName, bool isEmbeddedReference)
    : _typeName(typeName), _isEmbeddedReference(isEmbeddedReference), _isIntrinsic(true),
      _sax(&sax), _parent(&parent), _parentBody(&parentBody), _unknownType(false), _refused(false),
      _empty(true)
{
    install();
}

WXNCIMValue::WXNCIMValue(WXNSAX& sax, WXNSAXElementHandler& parent, WXNSAXBodyHandler& parentBody,
                         const WXNString& typeName, const WXNString& embeddedObject,
                         bool isIntrinsic)
    : _typeName(typeName), _isEmbeddedReference(false), _embeddedObject(embeddedObject),
      _isIntrinsic(isIntrinsic), _sax(&sax), _parent(&parent), _parentBody(&parentBody),
      _unknownType(false), _refused(false), _empty(true)
{
    install();
}

WXNCIMValue::WXNCIMValue(WXNSmrPtr<IWexaValue> value, bool isIntrinsic)
    : _value(value), _isEmbeddedReference(false), _isIntrinsic(isIntrinsic), _sax(nullptr),
      _parent(nullptr), _parentBody(nullptr), _unknownType(false), _refused(false), _empty(false)
{
}

WXNSmrPtr<IWexaValue> WXNCIMValue::refusedText(const WXNString& typeName, const WXNString& text)
{
    IWexaValue* null = nullOf(typeName);
    WXNCIMValue* refused = new WXNCIMValue(WXNSmrPtr<IWexaValue>(null), true);
    WXNSmrPtr<IWexaValue> held(refused);
    refused->_typeName = typeName;
    refused->_refused = true;
    refused->_refusedText = text;
    refused->unAssigned();
    return held;
}

WXNCIMValue::~WXNCIMValue() {}

void WXNCIMValue::install()
{
    _sax->setBodyHandler(*this);
    _sax->setStartElementHandler(*this);
    _sax->setEndElementHandler(*this);
}

WXNSmrPtr<IWexaValue> WXNCIMValue::getValue() const { return _value; }

const WXNSmrPtr<IWexaType> WXNCIMValue::getType() const
{
    if (_value.IsNull())
        return WXNSmrPtr<IWexaType>(new CWexaType(_typeName, true, false, false, false, false));
    return _value->getType();
}

WXNString WXNCIMValue::getAsString() const
{
    if (_value.IsNull())
        return WXNString();
    return _value->getAsString();
}

int WXNCIMValue::getAsInt() const { return _value->getAsInt(); }
unsigned int WXNCIMValue::getAsUInt() const { return _value->getAsUInt(); }
WXNuint64 WXNCIMValue::getAsUInt64() const { return _value->getAsUInt64(); }
WXNsint64 WXNCIMValue::getAsInt64() const { return _value->getAsInt64(); }
WXNuint16 WXNCIMValue::getAsUInt16() const { return _value->getAsUInt16(); }
WXNsint16 WXNCIMValue::getAsSInt16() const { return _value->getAsSInt16(); }
WXNuint8 WXNCIMValue::getAsUInt8() const { return _value->getAsUInt8(); }
WXNsint8 WXNCIMValue::getAsSInt8() const { return _value->getAsSInt8(); }
WXNSmrPtr<IWexaClass> WXNCIMValue::getClass() const { return _value->getClass(); }
bool WXNCIMValue::getAsBool() const { return _value->getAsBool(); }
double WXNCIMValue::getAsDouble() const { return _value->getAsDouble(); }
WXNSmrPtr<IWexaObject> WXNCIMValue::getObject() const { return _value->getObject(); }
WXNSmrPtr<IWexaInstanceName> WXNCIMValue::getReference() const { return _value->getReference(); }

const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > WXNCIMValue::getArray() const
{
    return _value->getArray();
}

WXNString WXNCIMValue::toString() const { return _value->toString(); }

bool WXNCIMValue::processBody(const WXNString& body)
{
    _empty = _empty && isBlank(body);
    if (H::is(_typeName, "string")) {
        if (_isEmbeddedReference)
            _value = CIMUtil::parseEmbeddedInstanceName(body);
        else if (_embeddedObject.equalsIgnoreCase("object"))
            _value = CIMUtil::parseEmbeddedObject(body);
        else if (!_embeddedObject.isNull())
            _value = CIMUtil::parseEmbeddedInstance(body);
        else
            _value = new CWexaValue(body, CWexaType::string);
        return true;
    }
    const CIMValueText::Type type = CIMValueText::typeOf(_typeName);
    if (type == CIMValueText::unknown) {
        _value = new CWexaValue(body, CWexaType::string);
        if (!_typeName.isNull())
            _unknownType = true;
        return true;
    }
    // Blanks alone are no text, as an empty VALUE: a CIM NULL, the form
    // this system's writer gives one.
    if (type != CIMValueText::char16 && isBlank(body))
        return true;
    const WXNSmrPtr<IWexaValue> read =
        CIMValueText::read(type, body.isNull() ? "" : body.data(), body.length(), CIMValueText::cimXml);
    if (read.IsNull()) {
        // The end tag makes it a CIM NULL; the request's reader judges the
        // text by the declared type.
        _refused = true;
        _refusedText = body;
        _value = WXNSmrPtr<IWexaValue>();
        return true;
    }
    _refused = false;
    _value = read;
    return true;
}

bool WXNCIMValue::wantsUntrimmedTextOf(const WXNString& elementName) const
{
    return H::is(elementName, WXNCIMStrings::VALUE);
}

bool WXNCIMValue::processStartElement(const WXNString&, const WXNXMLAttributeList&)
{
    return true;
}

bool WXNCIMValue::processEndElement(const WXNString& elementName, const WXNXMLAttributeList&)
{
    if (!H::is(elementName, WXNCIMStrings::VALUE))
        return true;
    H::giveBack(*_sax, *_parent, *_parentBody);
    if (!_value.IsNull())
        return true;

    _unknownType = false;
    bool markUnassigned = true;
    IWexaValue* fallback = nullOf(_typeName);
    if (fallback == nullptr) {
        if (_typeName.isNull() || H::is(_typeName, "string")) {
            markUnassigned = false;
            if (!_embeddedObject.isNull())
                fallback = new CWexaValue(WXNSmrPtr<IWexaObject>());
            else
                fallback = new CWexaValue(WXNString(), CWexaType::string);
        } else {
            fallback = new CWexaValue(WXNSmrPtr<IWexaType>());
            _unknownType = true;
        }
    }
    _value = fallback;
    if (markUnassigned)
        unAssigned();
    return true;
}

bool WXNCIMValue::isAssigned() const
{
    if (_value.IsNull())
        return IWexaValue::isAssigned();
    return _value->isAssigned();
}

void WXNCIMValue::unAssigned()
{
    if (_value.IsNull())
        return;
    try {
        dynamic_cast<CWexaValue&>(*_value).unAssigned();
    } catch (std::bad_cast& e) {
        WXNString text("Invalid casting in WXNCIMValue::unAssigned() ");
        text += e.what();
        WXNLog::log(WXNString("WXNCIMValue"), text, WexaTraceLog::WEXA_WARNING,
                    WexaTraceLog::WEXA_DEBUG_HIGH, 0, WXNLog::CIMOMLOG);
    }
}

bool WXNCIMValue::isUnknownType() const { return _unknownType; }

const WXNString& WXNCIMValue::getInternalTypeName() const { return _typeName; }

bool WXNCIMValue::wasRefused() const { return _refused; }

bool WXNCIMValue::wasEmpty() const
{
    return _empty && !_refused && (_value.IsNull() || !_value->isAssigned());
}

const WXNString& WXNCIMValue::getRefusedText() const { return _refusedText; }
