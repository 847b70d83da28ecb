#include "CWexaValue.h"

#include <cstring>
#include <new>
#include <strings.h>
#include <sstream>

#include "CI_Exception.h"
#include "CI_Lex.h"
#include "CI_fmt.h"
#include "CWexaClientObject.h"
#include "CWexaInstanceName.h"
#include "CWexaProviderException.h"
#include "IWexaClass.h"
#include "IWexaInstanceName.h"
#include "IWexaObject.h"

namespace {

const char* const kAccessing = "Accessing value";

// CIM type names compare without regard to case.
bool nameIs(const WXNString& name, const char* cimName)
{
    return name.compareTo(cimName, 0) == 0;
}

// The name of a shared scalar descriptor, known by its address, or null.
const char* sharedName(const IWexaType* type)
{
    static const struct {
        const WXNSmrPtr<IWexaType>* type;
        const char* name;
    } table[] = {
        {&CWexaType::string, "string"},     {&CWexaType::uint32, "uint32"},
        {&CWexaType::boolean, "boolean"},   {&CWexaType::uint16, "uint16"},
        {&CWexaType::sint32, "sint32"},     {&CWexaType::uint64, "uint64"},
        {&CWexaType::sint64, "sint64"},     {&CWexaType::datetime, "datetime"},
        {&CWexaType::uint8, "uint8"},       {&CWexaType::real64, "real64"},
        {&CWexaType::real32, "real32"},     {&CWexaType::sint16, "sint16"},
        {&CWexaType::sint8, "sint8"},       {&CWexaType::char16, "char16"},
    };
    for (const auto& row : table) {
        if (row.type->Get() == type)
            return row.name;
    }
    return nullptr;
}

// Instance names, objects and classes are named after their class, which
// may read like a CIM type ("string"); their payload is a handle, never a
// scalar, so their names must not select a scalar member.
bool holdsHandle(const IWexaType& type)
{
    return type.isReference() || type.isObject() || type.isClass();
}

// A type's name for the getters' comparisons. The shared descriptors never
// change and live until exit, so theirs is taken without building a string;
// any other type is asked once. A handle type matches no scalar name.
class TypeName {
public:
    explicit TypeName(const IWexaType& type) : _text(sharedName(&type))
    {
        if (_text == nullptr && holdsHandle(type)) {
            _text = "";
        } else if (_text == nullptr) {
            _held = type.getName();
            _text = _held.isNull() ? "" : _held.data();
        }
    }
    TypeName(const TypeName&) = delete;
    TypeName& operator=(const TypeName&) = delete;
    const char* text() const { return _text; }

private:
    const char* _text;
    WXNString _held;
};

bool nameIs(const TypeName& name, const char* cimName)
{
    return strcasecmp(name.text(), cimName) == 0;
}

CI_String ciText(const WXNString& text) { return CI_String(text.data()); }

// The shared descriptor that a scalar copy takes, or null for names that are
// not converted scalar by scalar (char16, void, class names).
WXNSmrPtr<IWexaType> sharedScalarType(const WXNString& name)
{
    static const struct {
        const char* name;
        WXNSmrPtr<IWexaType>* type;
    } table[] = {
        {"string", &CWexaType::string}, {"datetime", &CWexaType::datetime},
        {"sint32", &CWexaType::sint32}, {"uint32", &CWexaType::uint32},
        {"sint64", &CWexaType::sint64}, {"uint64", &CWexaType::uint64},
        {"real32", &CWexaType::real32}, {"real64", &CWexaType::real64},
        {"boolean", &CWexaType::boolean}, {"uint16", &CWexaType::uint16},
        {"sint16", &CWexaType::sint16}, {"sint8", &CWexaType::sint8},
        {"uint8", &CWexaType::uint8},
    };
    for (const auto& row : table) {
        if (nameIs(name, row.name))
            return *row.type;
    }
    return WXNSmrPtr<IWexaType>();
}

IWexaType* newType(const WXNString& name, bool atomic, bool reference, bool array, bool cimClass,
                   bool object)
{
    return new CWexaType(name, atomic, reference, array, cimClass, object);
}

// The handle a cell holds, or a null handle for an empty cell.
template <class T>
WXNSmrPtr<T> heldOrNull(const WXNSmrPtr<T>* cell)
{
    return cell == nullptr ? WXNSmrPtr<T>() : *cell;
}

}  // namespace

// ---- construction -------------------------------------------------------

CWexaValue::CWexaValue(const WXNSmrPtr<IWexaType>& type)
    : _type(type), _isAssigned(false), _ownsUntypedArray(false)
{
    clearPayload();
    if (_type.IsNull())
        _type = newType(WXNString("void"), true, false, false, false, false);
}

#define WXN_SCALAR_CONSTRUCTOR(ARG, MEMBER)                                          \
    CWexaValue::CWexaValue(ARG value, const WXNSmrPtr<IWexaType>& type)              \
        : _type(type), _isAssigned(true), _ownsUntypedArray(false)                   \
    {                                                                                \
        clearPayload();                                                              \
        _value.MEMBER = value;                                                       \
    }

WXN_SCALAR_CONSTRUCTOR(bool, _boolValue)
WXN_SCALAR_CONSTRUCTOR(char, _sint8Value)
WXN_SCALAR_CONSTRUCTOR(unsigned char, _uint8Value)
WXN_SCALAR_CONSTRUCTOR(short, _sint16Value)
WXN_SCALAR_CONSTRUCTOR(unsigned short, _uint16Value)
WXN_SCALAR_CONSTRUCTOR(int, _int32Value)
WXN_SCALAR_CONSTRUCTOR(unsigned int, _uint32Value)
WXN_SCALAR_CONSTRUCTOR(WXNsint64, _int64Value)
WXN_SCALAR_CONSTRUCTOR(WXNuint64, _uint64Value)
WXN_SCALAR_CONSTRUCTOR(float, _floatValue)
WXN_SCALAR_CONSTRUCTOR(double, _doubleValue)

#undef WXN_SCALAR_CONSTRUCTOR

CWexaValue::CWexaValue(const char* value, const WXNSmrPtr<IWexaType>& type)
    : _type(type), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    _value._stringValue = new (_textCell) WXNString(value);
    _ownsText = true;
}

CWexaValue::CWexaValue(const WXNString& value, const WXNSmrPtr<IWexaType>& type)
    : _type(type), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    _value._stringValue = new (_textCell) WXNString(value);
    _ownsText = true;
}

CWexaValue::CWexaValue(const WXNString& value)
    : _type(CWexaType::string), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    _value._stringValue = new (_textCell) WXNString(value);
    _ownsText = true;
}

CWexaValue::CWexaValue(const WXNdatetime& value)
    : _type(CWexaType::datetime), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    _value._stringValue = new (_textCell) WXNString(value);
    _ownsText = true;
}

CWexaValue::CWexaValue(WXNSmrPtr<IWexaInstanceName> reference)
    : _isAssigned(false), _ownsUntypedArray(false)
{
    clearPayload();
    if (reference.IsNull())
        return;
    _type = newType(reference->getClassname(), false, true, false, false, false);
    _value._instanceNameValue = new WXNSmrPtr<IWexaInstanceName>(reference);
    _isAssigned = true;
}

CWexaValue::CWexaValue(WXNSmrPtr<IWexaObject> object) : _isAssigned(false), _ownsUntypedArray(false)
{
    clearPayload();
    if (object.IsNull())
        return;
    _type = newType(object->getInstanceName()->getClassname(), false, false, false, false, true);
    _value._objectValue = new WXNSmrPtr<IWexaObject>(object);
    _isAssigned = true;
}

CWexaValue::CWexaValue(WXNSmrPtr<IWexaClass> cimClass) : _isAssigned(false), _ownsUntypedArray(false)
{
    clearPayload();
    if (cimClass.IsNull())
        return;
    _type = newType(cimClass->getName(), false, false, false, true, false);
    _value._classValue = new WXNSmrPtr<IWexaClass>(cimClass);
    _isAssigned = true;
}

CWexaValue::CWexaValue(WXNSmrPtr<ValueList> list, WXNSmrPtr<IWexaType> type)
    : _type(type), _isAssigned(!list.IsNull()), _ownsUntypedArray(false)
{
    clearPayload();
    if (!_type.IsNull() && !_type->isArray()) {
        _type = newType(_type->getName(), _type->isAtomic(), _type->isReference(), true,
                        _type->isClass(), _type->isObject());
    }
    _value._arrayValue = new WXNSmrPtr<ValueList>(list);
    _ownsUntypedArray = _type.IsNull();
}

CWexaValue::CWexaValue(const IWexaValue& source)
    : IWexaValue(), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    try {
        deepCopy(source);
    } catch (...) {
        releasePayload();
        throw CWexaProviderException("Copying value", "Unknown exception thrown", 0);
    }
}

CWexaValue::CWexaValue(const CWexaValue& source)
    : CWexaValue(static_cast<const IWexaValue&>(source))
{
}

CWexaValue::CWexaValue(const IWexaValue& source, const WXNSmrPtr<IWexaType>& target)
    : IWexaValue(), _type(target), _isAssigned(true), _ownsUntypedArray(false)
{
    clearPayload();
    if (_type.IsNull()) {
        _isAssigned = false;
        return;
    }
    try {
        convertingCopy(source);
    } catch (...) {
        releasePayload();
        throw CWexaProviderException("Copying value", "Unknown exception thrown", 0);
    }
}

CWexaValue::~CWexaValue()
{
    try {
        releasePayload();
    } catch (...) {
        // A type whose queries throw cannot tell what the payload is; leak it
        // rather than let a destructor throw.
    }
}

// ---- payload ------------------------------------------------------------

void CWexaValue::clearPayload()
{
    memset(static_cast<void*>(&_value), 0, sizeof(_value));
    _ownsText = false;
}

// Text is released by what the value holds, not by its type's name: a text
// cell may carry any atomic type (char16 among them), while a char16 or
// string type may also come with a plain scalar.
void CWexaValue::releasePayload()
{
    if (_ownsText) {
        _value._stringValue->~WXNString();
    } else if (_type.IsNull()) {
        if (_ownsUntypedArray)
            delete _value._arrayValue;
    } else if (_type->isArray()) {
        delete _value._arrayValue;
    } else if (_type->isReference()) {
        delete _value._instanceNameValue;
    } else if (_type->isObject()) {
        delete _value._objectValue;
    } else if (_type->isClass()) {
        delete _value._classValue;
    }
    clearPayload();
    _ownsUntypedArray = false;
}

WXNString CWexaValue::stringPayload() const
{
    return _value._stringValue != nullptr ? *_value._stringValue : WXNString();
}

void CWexaValue::accessFailure(const char* message)
{
    throw CWexaProviderException(kAccessing, message, 0);
}

// ---- accessors ----------------------------------------------------------

const WXNSmrPtr<IWexaType> CWexaValue::getType() const { return _type; }

const WXNSmrPtr<WXNValSlist<WXNSmrPtr<IWexaValue> > > CWexaValue::getArray() const
{
    if (!_type->isArray())
        accessFailure("Access to non-array value as array");
    return heldOrNull(_value._arrayValue);
}

WXNSmrPtr<IWexaInstanceName> CWexaValue::getReference() const
{
    if (!_type->isReference() || _type->isArray())
        accessFailure("Access to non-reference value as reference");
    return heldOrNull(_value._instanceNameValue);
}

WXNSmrPtr<IWexaObject> CWexaValue::getObject() const
{
    if (!_type->isObject() || _type->isArray())
        accessFailure("Access to non object value as object");
    return heldOrNull(_value._objectValue);
}

WXNSmrPtr<IWexaClass> CWexaValue::getClass() const
{
    if (!_type->isClass() || _type->isArray())
        accessFailure("Access to non-Class value as Class");
    return heldOrNull(_value._classValue);
}

bool CWexaValue::isAssigned() const { return _isAssigned; }

void CWexaValue::unAssigned() { _isAssigned = false; }

bool CWexaValue::isNumeric() const { return !nameIs(TypeName(*_type), "string"); }

size_t CWexaValue::size() const
{
    // The shared descriptors answer from their fixed names without a copy of
    // the name per call: comparisons ask this for both operands of every row.
    const IWexaType* const type = _type.Get();
    if (type != nullptr) {
        if (type == CWexaType::uint64.Get() || type == CWexaType::sint64.Get() ||
            type == CWexaType::real64.Get())
            return 8;
        if (type == CWexaType::uint32.Get() || type == CWexaType::sint32.Get() ||
            type == CWexaType::real32.Get())
            return 4;
        if (type == CWexaType::uint16.Get() || type == CWexaType::sint16.Get() ||
            type == CWexaType::char16.Get())
            return 2;
        if (type == CWexaType::uint8.Get() || type == CWexaType::sint8.Get())
            return 1;
        if (type == CWexaType::string.Get() || type == CWexaType::boolean.Get() ||
            type == CWexaType::datetime.Get())
            return 0;
    }
    WXNString name = _type->getName();
    if (name.contains("64", 0))
        return 8;
    if (name.contains("32", 0))
        return 4;
    if (name.contains("16", 0))
        return 2;
    if (name.contains("8", 0))
        return 1;
    return 0;
}

void CWexaValue::setValueAsString(const WXNString& text)
{
    WXNSmrPtr<IWexaType> stringType(newType(WXNString("string"), true, false, false, false, false));
    if (_ownsText) {
        *_value._stringValue = text;
    } else {
        // text may be part of what the payload holds.
        const WXNString held(text);
        releasePayload();
        _value._stringValue = new (_textCell) WXNString(held);
        _ownsText = true;
    }
    _type = stringType;
    _isAssigned = true;
}

// ---- typed getters ------------------------------------------------------

int CWexaValue::getAsInt() const
{
    static const char* const failure = "Access to non-sint32 value as sint32";
    const TypeName name(*_type);
    if (nameIs(name, "sint32"))
        return _value._int32Value;
    if (nameIs(name, "uint32"))
        return static_cast<int>(_value._uint32Value);
    if (nameIs(name, "sint16"))
        return _value._sint16Value;
    if (nameIs(name, "uint16"))
        return _value._uint16Value;
    if (nameIs(name, "sint8"))
        return static_cast<signed char>(_value._sint8Value);
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::int32(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

unsigned int CWexaValue::getAsUInt() const
{
    static const char* const failure = "Access to non-uint32 value as uint32";
    const TypeName name(*_type);
    if (nameIs(name, "uint32"))
        return _value._uint32Value;
    if (nameIs(name, "sint32"))
        return static_cast<unsigned int>(_value._int32Value);
    if (nameIs(name, "sint16"))
        return static_cast<unsigned int>(static_cast<int>(_value._sint16Value));
    if (nameIs(name, "uint16"))
        return _value._uint16Value;
    if (nameIs(name, "sint8"))
        return static_cast<unsigned int>(static_cast<int>(static_cast<signed char>(_value._sint8Value)));
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::uint32(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNsint64 CWexaValue::getAsInt64() const
{
    static const char* const failure = "Access to non-sint64 value as sint64";
    // The shared descriptors are told by address, without a name compare.
    const IWexaType* const type = _type.Get();
    if (type == CWexaType::sint64.Get())
        return _value._int64Value;
    if (type == CWexaType::sint32.Get())
        return _value._int32Value;
    if (type == CWexaType::sint16.Get())
        return _value._sint16Value;
    const TypeName name(*_type);
    if (nameIs(name, "sint64"))
        return _value._int64Value;
    if (nameIs(name, "uint32"))
        return _value._uint32Value;
    if (nameIs(name, "sint32"))
        return _value._int32Value;
    if (nameIs(name, "uint16"))
        return _value._uint16Value;
    if (nameIs(name, "sint16"))
        return _value._sint16Value;
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "sint8"))
        return static_cast<signed char>(_value._sint8Value);
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::int64(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNuint64 CWexaValue::getAsUInt64() const
{
    static const char* const failure = "Access to non-uint64 value as uint64";
    // The shared descriptors are told by address, without a name compare.
    const IWexaType* const type = _type.Get();
    if (type == CWexaType::uint64.Get())
        return _value._uint64Value;
    if (type == CWexaType::uint32.Get())
        return _value._uint32Value;
    if (type == CWexaType::uint16.Get())
        return _value._uint16Value;
    const TypeName name(*_type);
    if (nameIs(name, "uint64"))
        return _value._uint64Value;
    if (nameIs(name, "uint32"))
        return _value._uint32Value;
    if (nameIs(name, "sint32"))
        return static_cast<WXNuint64>(static_cast<WXNsint64>(_value._int32Value));
    if (nameIs(name, "uint16"))
        return _value._uint16Value;
    if (nameIs(name, "sint16"))
        return static_cast<WXNuint64>(static_cast<WXNsint64>(_value._sint16Value));
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "sint8"))
        return static_cast<WXNuint64>(
            static_cast<WXNsint64>(static_cast<signed char>(_value._sint8Value)));
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::uint64(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNuint16 CWexaValue::getAsUInt16() const
{
    static const char* const failure = "Access to non-uint16 value as uint16";
    const TypeName name(*_type);
    if (nameIs(name, "uint16"))
        return _value._uint16Value;
    if (nameIs(name, "sint16"))
        return static_cast<WXNuint16>(_value._sint16Value);
    if (nameIs(name, "sint8"))
        return static_cast<WXNuint16>(
            static_cast<WXNsint16>(static_cast<signed char>(_value._sint8Value)));
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::uint16(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNsint16 CWexaValue::getAsSInt16() const
{
    static const char* const failure = "Access to non-sint16 value as sint16";
    const TypeName name(*_type);
    if (nameIs(name, "sint16"))
        return _value._sint16Value;
    if (nameIs(name, "uint16"))
        return static_cast<WXNsint16>(_value._uint16Value);
    if (nameIs(name, "sint8"))
        return static_cast<signed char>(_value._sint8Value);
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "string")) {
        try {
            // The one getter that allows white space around the number.
            return CI_Lex::int16(ciText(stringPayload()), CI_Lex::spacesOK, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNuint8 CWexaValue::getAsUInt8() const
{
    static const char* const failure = "Access to non-uint8 value as uint8";
    const TypeName name(*_type);
    if (nameIs(name, "uint8"))
        return _value._uint8Value;
    if (nameIs(name, "sint8"))
        return static_cast<WXNuint8>(_value._sint8Value);
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::uint8(ciText(stringPayload()), 0, 10);
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

WXNsint8 CWexaValue::getAsSInt8() const
{
    static const char* const failure = "Access to non-sint8 value as sint8";
    const TypeName name(*_type);
    if (nameIs(name, "sint8"))
        return _value._sint8Value;
    if (nameIs(name, "uint8"))
        return static_cast<WXNsint8>(_value._uint8Value);
    if (nameIs(name, "string")) {
        try {
            return static_cast<WXNsint8>(CI_Lex::int8(ciText(stringPayload()), 0, 10));
        } catch (const CI_Exception&) {
        }
    }
    accessFailure(failure);
}

bool CWexaValue::getAsBool() const
{
    if (_type.Get() == CWexaType::boolean.Get())
        return _value._boolValue;
    const TypeName name(*_type);
    if (nameIs(name, "string")) {
        WXNString text = stringPayload();
        if (text.compareTo("false", 0) == 0)
            return false;
        if (text.compareTo("true", 0) == 0)
            return true;
    } else if (nameIs(name, "boolean")) {
        return _value._boolValue;
    }
    accessFailure("Access to non-bool value as bool");
}

float CWexaValue::getAsFloat() const
{
    const TypeName name(*_type);
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::float32(ciText(stringPayload()), 0);
        } catch (const CI_Exception&) {
        }
    } else if (nameIs(name, "real32")) {
        return _value._floatValue;
    }
    accessFailure("Access to non-real32 value as real32");
}

double CWexaValue::getAsDouble() const
{
    const TypeName name(*_type);
    if (nameIs(name, "string")) {
        try {
            return CI_Lex::float64(ciText(stringPayload()), 0);
        } catch (const CI_Exception&) {
        }
    } else if (nameIs(name, "real64")) {
        return _value._doubleValue;
    }
    accessFailure("Access to non-real64 value as real64");
}

// ---- copies -------------------------------------------------------------

bool CWexaValue::copyScalarByName(const WXNString& name, const IWexaValue& source)
{
    WXNSmrPtr<IWexaType> shared = sharedScalarType(name);
    if (shared.IsNull())
        return false;
    WXNSmrPtr<IWexaType> sourceType = source.getType();
    bool sourceIsText = !sourceType.IsNull() && !holdsHandle(*sourceType) &&
                        nameIs(sourceType->getName(), "string");

    _WexaValue v;
    memset(static_cast<void*>(&v), 0, sizeof(v));
    WXNString text;
    bool isText = false;
    if (nameIs(name, "string") || nameIs(name, "datetime")) {
        text = source.getAsString();
        isText = true;
    } else if (nameIs(name, "sint32")) {
        v._int32Value = source.getAsInt();
    } else if (nameIs(name, "uint32")) {
        v._uint32Value = source.getAsUInt();
    } else if (nameIs(name, "sint64")) {
        v._int64Value = source.getAsInt64();
    } else if (nameIs(name, "uint64")) {
        v._uint64Value = source.getAsUInt64();
    } else if (nameIs(name, "real32")) {
        v._floatValue = sourceIsText ? CI_Lex::float32(ciText(source.toString()), CI_Lex::spacesOK)
                                     : source.getAsFloat();
    } else if (nameIs(name, "real64")) {
        v._doubleValue = sourceIsText
                             ? CI_Lex::float64(ciText(source.toString()), CI_Lex::spacesOK)
                             : source.getAsDouble();
    } else if (nameIs(name, "boolean")) {
        v._boolValue = source.getAsBool();
    } else if (nameIs(name, "uint16")) {
        v._uint16Value = source.getAsUInt16();
    } else if (nameIs(name, "sint16")) {
        v._sint16Value = source.getAsSInt16();
    } else if (nameIs(name, "sint8")) {
        v._sint8Value = source.getAsSInt8();
    } else if (nameIs(name, "uint8")) {
        v._uint8Value = source.getAsUInt8();
    }
    releasePayload();
    _type = shared;
    _value = v;
    if (isText)
        _value._stringValue = new (_textCell) WXNString(text);
    _ownsText = isText;
    return true;
}

// Holds a copy of the source's instance name or object, or a share of its
// class, as the given flags select; nothing when the source has none. The
// flags are taken in the order the destructor tests them, so the payload
// always matches what the type says.
void CWexaValue::copyHandle(const IWexaValue& source, const IWexaType& type, bool keepType)
{
    WXNSmrPtr<IWexaType> copiedType;
    if (!keepType)
        copiedType = new CWexaType(type);
    WXNSmrPtr<IWexaInstanceName> reference;
    WXNSmrPtr<IWexaObject> object;
    WXNSmrPtr<IWexaClass> cimClass;
    if (type.isReference()) {
        WXNSmrPtr<IWexaInstanceName> held = source.getReference();
        if (!held.IsNull())
            reference = new CWexaInstanceName(*held);
    } else if (type.isObject()) {
        WXNSmrPtr<IWexaObject> held = source.getObject();
        if (!held.IsNull())
            object = new CWexaClientObject(*held, true);
    } else if (type.isClass()) {
        cimClass = source.getClass();
    }
    if (!keepType)
        _type = copiedType;
    if (!reference.IsNull())
        _value._instanceNameValue = new WXNSmrPtr<IWexaInstanceName>(reference);
    else if (!object.IsNull())
        _value._objectValue = new WXNSmrPtr<IWexaObject>(object);
    else if (!cimClass.IsNull())
        _value._classValue = new WXNSmrPtr<IWexaClass>(cimClass);
}

void CWexaValue::deepCopy(const IWexaValue& source)
{
    WXNSmrPtr<IWexaType> sourceType = source.getType();
    if (sourceType.IsNull()) {
        _isAssigned = false;
        return;
    }
    WXNString name = sourceType->getName();
    if (sourceType->isArray()) {
        WXNSmrPtr<ValueList> list(new ValueList);
        WXNSmrPtr<ValueList> sourceList = source.getArray();
        if (!sourceList.IsNull()) {
            WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(*sourceList);
            while (next()) {
                const WXNSmrPtr<IWexaValue>& element = next.key();
                list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(*element)));
            }
        }
        _type = new CWexaType(*sourceType);
        _value._arrayValue = new WXNSmrPtr<ValueList>(list);
    } else if (holdsHandle(*sourceType) || !copyScalarByName(name, source)) {
        copyHandle(source, *sourceType, false);
    }
    // A CIM NULL stays NULL in its copy.
    _isAssigned = source.isAssigned();
}

void CWexaValue::convertingCopy(const IWexaValue& source)
{
    // A CIM NULL converts to a NULL of the target type.
    if (!source.isAssigned()) {
        _isAssigned = false;
        return;
    }
    if (!_type->isArray()) {
        if (holdsHandle(*_type) || !copyScalarByName(_type->getName(), source))
            copyHandle(source, *_type, true);
        return;
    }

    WXNString targetName = _type->getName();
    WXNSmrPtr<IWexaType> elementType =
        holdsHandle(*_type) ? WXNSmrPtr<IWexaType>() : sharedScalarType(targetName);
    bool toReference = _type->isReference();
    bool toObject = _type->isObject();
    bool toClass = _type->isClass();
    WXNSmrPtr<ValueList> list(new ValueList);
    WXNSmrPtr<ValueList> sourceList = source.getArray();
    if (!sourceList.IsNull()) {
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(*sourceList);
        while (next()) {
            const WXNSmrPtr<IWexaValue>& element = next.key();
            if (element.IsNull()) {
                list->append(element);
            } else if (!elementType.IsNull()) {
                list->append(WXNSmrPtr<IWexaValue>(new CWexaValue(*element, elementType)));
            } else {
                WXNSmrPtr<IWexaValue> converted = element;
                WXNSmrPtr<IWexaInstanceName> reference;
                WXNSmrPtr<IWexaObject> object;
                WXNSmrPtr<IWexaClass> cimClass;
                if (toReference && !(reference = element->getReference()).IsNull())
                    converted = new CWexaValue(reference);
                else if (toObject && !(object = element->getObject()).IsNull())
                    converted = new CWexaValue(object);
                else if (toClass && !(cimClass = element->getClass()).IsNull())
                    converted = new CWexaValue(cimClass);
                list->append(converted);
            }
        }
    }
    _value._arrayValue = new WXNSmrPtr<ValueList>(list);
}

// ---- text forms ---------------------------------------------------------

std::ostream& CWexaValue::getAsStream(std::ostream& os) const
{
    if (!_isAssigned)
        return os;
    if (_type->isArray()) {
        if (_value._arrayValue == nullptr || _value._arrayValue->IsNull())
            return os;
        bool first = true;
        WXNValSlistIterator<WXNSmrPtr<IWexaValue> > next(**_value._arrayValue);
        while (next()) {
            if (!first)
                os << ',';
            first = false;
            os << '"';
            next.key()->getAsStream(os);
            os << '"';
        }
        return os;
    }

    const TypeName name(*_type);
    if (nameIs(name, "string")) {
        if (_value._stringValue != nullptr)
            os << *_value._stringValue;
    } else if (nameIs(name, "sint32")) {
        os << _value._int32Value;
    } else if (nameIs(name, "uint32")) {
        os << _value._uint32Value;
    } else if (nameIs(name, "sint16")) {
        os << _value._sint16Value;
    } else if (nameIs(name, "uint16")) {
        os << _value._uint16Value;
    } else if (nameIs(name, "sint64")) {
        os << _value._int64Value;
    } else if (nameIs(name, "uint64")) {
        os << _value._uint64Value;
    } else if (nameIs(name, "boolean")) {
        os << (_value._boolValue ? "true" : "false");
    } else if (nameIs(name, "sint8")) {
        os << static_cast<int>(static_cast<signed char>(_value._sint8Value));
    } else if (nameIs(name, "uint8")) {
        os << static_cast<unsigned int>(_value._uint8Value);
    } else if (nameIs(name, "real32") || nameIs(name, "real64")) {
        try {
            // Upper-case exponent, alternate form; precision left at the
            // library's default (6 for float, 15 for double).
            CI_String text = nameIs(name, "real32")
                                 ? CI_fmt(_value._floatValue, CI_FMT_SCI | CI_FMT_ALTPOINT)
                                 : CI_fmt(_value._doubleValue, CI_FMT_SCI | CI_FMT_ALTPOINT);
            os.write(text.data(), static_cast<std::streamsize>(text.length()));
        } catch (const CI_Exception&) {
        }
    } else if (nameIs(name, "void")) {
        // nothing
    } else if (_type->isAtomic()) {
        if (!nameIs(name, "datetime"))
            throw CWexaProviderException(
                kAccessing, WXNString("attempted string conversion of unsupported type: ") + name.text(), 0);
        if (_value._stringValue != nullptr)
            os << *_value._stringValue;
    } else if (_type->isClass()) {
        if (_value._classValue != nullptr && !_value._classValue->IsNull())
            os << (*_value._classValue)->getName();
    } else {
        WXNSmrPtr<IWexaInstanceName> shown;
        if (_type->isReference()) {
            if (_value._instanceNameValue != nullptr)
                shown = *_value._instanceNameValue;
        } else if (_type->isObject()) {
            if (_value._objectValue != nullptr && !_value._objectValue->IsNull())
                shown = (*_value._objectValue)->getInstanceName();
        }
        if (!shown.IsNull())
            os << (shown->isClass() ? shown->getClassname() : shown->toString());
    }
    return os;
}

const WXNString* CWexaValue::storedText() const
{
    const IWexaType* type = _type.Get();
    if (!_isAssigned || !_ownsText ||
        (type != CWexaType::string.Get() && type != CWexaType::datetime.Get()))
        return nullptr;
    return _value._stringValue;
}

WXNString CWexaValue::getAsString() const
{
    // Texts and date-times print as they are: share the held text instead
    // of copying it through a stream, unless a NUL inside would cut it.
    const WXNString* held = storedText();
    if (held != nullptr && std::memchr(held->data(), '\0', held->length()) == nullptr)
        return *held;
    std::ostringstream out;
    getAsStream(out);
    // Taken as C text: a NUL inside a string value cuts it.
    return WXNString(out.str().c_str());
}

WXNString CWexaValue::toString() const { return getAsString(); }
